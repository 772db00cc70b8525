/*
 * Holds a picture as one packed pixel buffer in one of five formats, with a palette used by the
 * 8-bit one. Every conversion goes through 24-bit BGR rows: bgr24ToRow encodes one, rowToBgr24
 * decodes one, and convertTo chains them when neither side is 24-bit. Single colours are written
 * by encoding them once with bgr24ToRow and copying the result.
 */
#include "core/format/picture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/system/errors.h"
#include "core/format/pixel_rows.h"

namespace celforge {

namespace {

// Squared RGB distance over all 256 entries; the strict < keeps the lowest index on a tie, e.g.
// (10,10,10) is 300 from both (0,0,0) and (20,20,20), and whichever has the lower index wins.
int nearestEntry(const Palette& pal, Rgb c) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
        int dr = pal[i].red - c.r, dg = pal[i].green - c.g, db = pal[i].blue - c.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

void bgr24ToRow(const std::uint8_t* in, int width, PixelFormat target, const Palette& pal, std::uint8_t* out) {
    switch (target) {
    case PixelFormat::Bgr24:
        std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        break;
    case PixelFormat::Rgb565:
        rowTo565(in, width, out);
        break;
    case PixelFormat::Rgb555:
        rowTo555(in, width, out);
        break;
    case PixelFormat::Bgra32:
        rowBgrToBgra(in, width, out);
        break;
    case PixelFormat::Pal8:
        // The input is blue, green, red, so red is read from byte 2.
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(nearestEntry(pal, {in[3 * x + 2], in[3 * x + 1], in[3 * x]}));
        break;
    }
}

}  // namespace

int bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Pal8: return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Bgr24: return 3;
    case PixelFormat::Bgra32: return 4;
    }
    return 3;
}

Picture::Picture(int width, int height, PixelFormat format) { reset(width, height, format); }

void Picture::reset(int width, int height, PixelFormat format) {
    // Zero sides are allowed and give an empty buffer; only negative ones are refused.
    if (width < 0 || height < 0) throw Error("Invalid picture size");
    // The product is taken in 64 bits and checked before the buffer is allocated.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxPixels)
        throw Error("Picture too large");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                     celforge::bytesPerPixel(format));
    // The new buffer is built first and swapped in, so a failed allocation leaves the picture as
    // it was.
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
}

int Picture::bitsPerPixel() const {
    switch (format_) {
    case PixelFormat::Pal8: return 8;
    // 15 for 5-5-5 words, though each pixel still takes 2 bytes.
    case PixelFormat::Rgb555: return 15;
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Bgr24: return 24;
    case PixelFormat::Bgra32: return 32;
    }
    return 24;
}

std::uint8_t Picture::alpha(int x, int y) const {
    // Only Bgra32 stores alpha, as the fourth byte; every other format reads as opaque 255.
    return format_ == PixelFormat::Bgra32 ? row(y)[static_cast<std::size_t>(x) * 4 + 3] : 255;
}

Rgb Picture::pixel(int x, int y) const {
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * bytesPerPixel();
    switch (format_) {
    case PixelFormat::Pal8: {
        const PaletteEntry& e = palette_[*p];
        return {e.red, e.green, e.blue};
    }
    case PixelFormat::Rgb555: return rgbFrom555(loadWord(p));
    case PixelFormat::Rgb565: return rgbFrom565(loadWord(p));
    case PixelFormat::Bgr24:
    case PixelFormat::Bgra32: return {p[2], p[1], p[0]};
    }
    return {};
}

// Goes through fill, so a position outside the picture is clipped away and nothing is written.
void Picture::setPixel(int x, int y, Rgb c) { fill(x, y, 1, 1, c); }

void Picture::fill(int x, int y, int w, int h, Rgb c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // The rectangle is clipped to the picture: x = -2, w = 5 on a width of 10 gives columns 0 to
    // 2.
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint8_t px[4];
    // The colour is encoded once; px holds up to 4 bytes, the widest pixel.
    bgr24ToRow(std::array<std::uint8_t, 3>{c.b, c.g, c.r}.data(), 1, format_, palette_, px);
    const int bpp = bytesPerPixel();
    for (int yy = y0; yy < y1; ++yy) {
        std::uint8_t* r = row(yy) + static_cast<std::size_t>(x0) * bpp;
        for (int xx = x0; xx < x1; ++xx, r += bpp) std::memcpy(r, px, static_cast<std::size_t>(bpp));
    }
}

void rowToBgr24(const Picture& source, int y, std::uint8_t* out) {
    const std::uint8_t* in = source.row(y);
    const int w = source.width();
    switch (source.format()) {
    case PixelFormat::Bgr24:
        std::memcpy(out, in, static_cast<std::size_t>(w) * 3);
        break;
    case PixelFormat::Rgb565:
        rowFrom565(in, w, out);
        break;
    case PixelFormat::Rgb555:
        rowFrom555(in, w, out);
        break;
    case PixelFormat::Bgra32:
        rowBgraToBgr(in, w, out);
        break;
    case PixelFormat::Pal8: {
        const Palette& pal = source.palette();
        for (int x = 0; x < w; ++x) {
            const PaletteEntry& e = pal[in[x]];
            out[3 * x] = e.blue, out[3 * x + 1] = e.green, out[3 * x + 2] = e.red;
        }
        break;
    }
    }
}

void Picture::convertTo(PixelFormat target) {
    if (target == format_) return;
    // The result is built beside the original, whose rows are read throughout, and replaces it
    // only at the end.
    Picture result(width_, height_, target);
    // The palette goes along, so a Pal8 target picks nearest entries from this picture's palette
    // and a Pal8 source keeps its own.
    result.palette_ = palette_;
    if (format_ == PixelFormat::Bgr24) {
        for (int y = 0; y < height_; ++y) bgr24ToRow(row(y), width_, target, palette_, result.row(y));
    } else if (target == PixelFormat::Bgr24) {
        for (int y = 0; y < height_; ++y) rowToBgr24(*this, y, result.row(y));
    } else {
        // Between two formats that are not 24-bit: through one 24-bit row.
        std::vector<std::uint8_t> wide(static_cast<std::size_t>(width_) * 3);
        for (int y = 0; y < height_; ++y) {
            rowToBgr24(*this, y, wide.data());
            bgr24ToRow(wide.data(), width_, target, palette_, result.row(y));
        }
    }
    *this = std::move(result);
}

Picture Picture::converted(PixelFormat target) const {
    Picture copy = *this;
    copy.convertTo(target);
    return copy;
}

bool operator==(const Picture& a, const Picture& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_ || a.pixels_ != b.pixels_)
        return false;
    // Palettes count only for Pal8 pictures; two 24-bit pictures with equal pixels are equal
    // whatever their palettes hold.
    return a.format_ != PixelFormat::Pal8 || a.palette_ == b.palette_;
}

}  // namespace celforge
