/*
 * Implements Picture: allocation with size checks, reading and filling pixels, and conversion
 * between the five pixel formats. Conversions go through 24-bit blue-green-red rows: bgr24ToRow
 * converts out of 24-bit, rowToBgr24 converts into it, and convertRow chains both when neither
 * format is 24-bit. Both reset and the constructor that takes pixels check sizes through
 * checkedByteSize. convertTo reuses the picture's own buffer when its capacity is large enough.
 */
#include "core/format/pixels/picture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/system/errors.h"
#include "core/format/pixels/pixel_rows.h"

namespace celforge {

namespace {

// Squared distance over the three channels; a tie keeps the first entry, so a colour repeated in
// the palette maps to its lower index. The largest distance, 3*255*255, fits in int.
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
        // Each pixel scans all 256 palette entries.
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(nearestEntry(pal, {in[3 * x + 2], in[3 * x + 1], in[3 * x]}));
        break;
    }
}

}  // namespace

namespace msg {

namespace {

// A count with its thousands grouped by commas, as the user reads it.
std::string grouped(int value) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end,
        // itself included: 1234567 gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string notEnoughMemoryFor(int width, int height) {
    return "Not enough memory for a " + grouped(width) + "x" + grouped(height) + " picture";
}

}  // namespace msg

int bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Pal8: return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Bgr24: return 3;
    case PixelFormat::Bgra32: return 4;
    }
    // Reached only for a value outside the enumeration, which is answered as Bgr24.
    return 3;
}

Picture::Picture(int width, int height, PixelFormat format) { reset(width, height, format); }

namespace {

// The bytes of a picture of that size and format, after the size's checks.
std::size_t checkedByteSize(int width, int height, PixelFormat format) {
    if (width < 0 || height < 0) throw Error("Invalid picture size");
    // The pixel count is multiplied in 64 bits, so two large sides cannot overflow before the
    // check; within the cap the byte count is at most 2^30, since Bgra32 takes 4 bytes per pixel.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxPixels)
        throw Error(msg::PictureTooLarge);
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * celforge::bytesPerPixel(format);
}

}  // namespace

Picture::Picture(int width, int height, PixelFormat format, PixelBytes&& pixels) {
    // Checking before the move leaves the caller's vector untouched when the size is refused.
    if (pixels.size() != checkedByteSize(width, height, format)) throw Error("Pixel data does not match the picture's size");
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
}

void Picture::reset(int width, int height, PixelFormat format) {
    const std::size_t bytes = checkedByteSize(width, height, format);
    // Allocating into a local vector and swapping only after success leaves the picture as it was
    // when memory runs out; the palette is kept either way.
    PixelBytes pixels;
    try {
        pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        throw Error(msg::notEnoughMemoryFor(width, height));
    }
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
}

int Picture::bitsPerPixel() const {
    switch (format_) {
    case PixelFormat::Pal8: return 8;
    case PixelFormat::Rgb555: return 15;
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Bgr24: return 24;
    case PixelFormat::Bgra32: return 32;
    }
    return 24;
}

std::uint8_t Picture::alpha(int x, int y) const {
    // Only Bgra32 stores alpha, as its fourth byte; every other format reads as opaque.
    return format_ == PixelFormat::Bgra32 ? row(y)[static_cast<std::size_t>(x) * 4 + 3] : 255;
}

Rgb Picture::pixel(int x, int y) const {
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * bytesPerPixel();
    switch (format_) {
    case PixelFormat::Pal8: {
        const PaletteEntry& e = palette_[*p];
        return {e.red, e.green, e.blue};
    }
    // Both 16-bit formats store little-endian words, low byte first, as loadWord reads them.
    case PixelFormat::Rgb555: return rgbFrom555(loadWord(p));
    case PixelFormat::Rgb565: return rgbFrom565(loadWord(p));
    case PixelFormat::Bgr24:
    case PixelFormat::Bgra32: return {p[2], p[1], p[0]};
    }
    return {};
}

void Picture::setPixel(int x, int y, Rgb c) { fill(x, y, 1, 1, c); }

void Picture::fill(int x, int y, int w, int h, Rgb c) {
    // The rectangle is clipped to the picture: x = -2 with w = 5 covers columns 0 to 2, and a
    // rectangle wholly outside returns before any conversion.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint8_t px[4];
    // The colour is converted once, as a one-pixel 24-bit row, into px (room for the widest
    // format, 4 bytes), then copied to every pixel; in 8-bit this runs the nearest-entry search
    // only once.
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

void Picture::convertRow(int y, PixelFormat target, std::uint8_t* wide, std::uint8_t* out) const {
    if (format_ == PixelFormat::Bgr24) {
        // A 24-bit source goes straight to the target, and any source goes straight to a 24-bit
        // target; only other pairs need the wide row.
        bgr24ToRow(row(y), width_, target, palette_, out);
    } else if (target == PixelFormat::Bgr24) {
        rowToBgr24(*this, y, out);
    } else {
        // Between two formats that are not 24-bit: through one 24-bit row.
        rowToBgr24(*this, y, wide);
        bgr24ToRow(wide, width_, target, palette_, out);
    }
}

// Within the picture's own memory when it can hold the result, one row at a time through a row
// buffer: top down when rows shrink and bottom up when they grow, so that no row is overwritten
// before it is read. A large picture would otherwise fault in a fresh buffer of its size, which
// costs more than the conversion.
void Picture::convertTo(PixelFormat target) {
    if (target == format_) return;
    const std::size_t from = rowBytes();
    const std::size_t to = static_cast<std::size_t>(width_) * static_cast<std::size_t>(celforge::bytesPerPixel(target));
    const std::size_t size = to * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(width_) * 3);
    // Capacity, not size, decides: a buffer too small for the result gets a fresh picture,
    // converted row by row and keeping the palette.
    if (size > pixels_.capacity()) {
        Picture result(width_, height_, target);
        result.palette_ = palette_;
        for (int y = 0; y < height_; ++y) convertRow(y, target, wide.data(), result.row(y));
        *this = std::move(result);
        return;
    }
    std::vector<std::uint8_t> converted(to);
    auto place = [&](int y) {
        convertRow(y, target, wide.data(), converted.data());
        std::copy(converted.begin(), converted.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(to * static_cast<std::size_t>(y)));
    };
    // When rows shrink, row y lands at y*to, at or before where row y+1 starts (y+1)*from. Each
    // row is converted into the buffer before it is written, so its own bytes may be overwritten.
    // From Bgra32 to Bgr24 at width 10, row 1 goes to byte 30 while row 2 is still read from byte
    // 80.
    if (to <= from) {
        for (int y = 0; y < height_; ++y) place(y);
        pixels_.resize(size);
    } else {
        // Growing within capacity keeps the buffer where it is, so the old rows stay in place.
        // Going bottom up, row y is written from y*to, which lies at or after the end of row y-1
        // at y*from.
        pixels_.resize(size);
        for (int y = height_ - 1; y >= 0; --y) place(y);
    }
    format_ = target;
}

Picture Picture::converted(PixelFormat target) const {
    // The copy keeps the palette, which an 8-bit source or target needs.
    Picture copy = *this;
    copy.convertTo(target);
    return copy;
}

bool operator==(const Picture& a, const Picture& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_ || a.pixels_ != b.pixels_)
        return false;
    // The palette counts only for Pal8; pictures in other formats are equal even when their stored
    // palettes differ.
    return a.format_ != PixelFormat::Pal8 || a.palette_ == b.palette_;
}

}  // namespace celforge
