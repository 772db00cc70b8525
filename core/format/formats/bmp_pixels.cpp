/*
 * Turns the pixel bytes that a checked BmpHeader points at into a Picture's rows. decodeBmpRows
 * picks, row by row, one of five paths: index unpacking, masked unpacking with or without alpha, a
 * straight copy, or dropping the fourth byte of plain 32-bit pixels. Stored rows are read
 * bottom-up unless topDown is set. Both RLE entry points share walkBmpRle, which feeds an
 * RleCanvas; checkBmpRle passes no picture, so the same walk only tracks the position and raises
 * the same errors before a picture exists. The picture handed to the decoders must already have
 * the format bmpPictureFormat gives, since each path writes that format's bytes.
 */
#include "core/format/formats/bmp_pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/format/formats/bytes.h"

namespace celforge {

namespace {

bool hasMasks(const BmpHeader& h, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return h.masks[0] == red && h.masks[1] == green && h.masks[2] == blue;
}

// One colour channel of a masked pixel, brought to 8 bits. Narrower channels replicate their
// high bits downwards, as the picture's own 5- and 6-bit formats widen; wider ones are scaled
// to the nearest 8-bit value, since dropping their low bits would darken them.
class MaskChannel {
public:
    // The mask must be nonzero and contiguous (checkMasks and usableAlphaMask see to that): its
    // lowest set bit gives the shift and its bit count the channel width.
    explicit MaskChannel(std::uint32_t mask)
        : mask_(mask), shift_(std::countr_zero(mask)), bits_(std::popcount(mask)) {}

    std::uint8_t operator()(std::uint32_t pixel) const {
        std::uint32_t v = (pixel & mask_) >> shift_;
        if (bits_ > 8) {
            const std::uint64_t top = (std::uint64_t{1} << bits_) - 1;
            // Rounds to the nearest step; for a 10-bit channel, top is 1023, so v = 1023 gives 255
            // and v = 512 gives (130560 + 511) / 1023 = 128.
            return static_cast<std::uint8_t>((v * std::uint64_t{255} + top / 2) / top);
        }
        // For 5 bits, v = 31 becomes 248, then 248 | 7 = 255; v = 16 becomes 128 | 4 = 132. A
        // 1-bit channel doubles its filled width each pass (1, 2, 4), so 1 becomes 255. At 8 bits
        // the loop never runs.
        std::uint32_t out = v << (8 - bits_);
        for (int filled = bits_; filled < 8; filled *= 2) out |= out >> filled;
        return static_cast<std::uint8_t>(out);
    }

private:
    std::uint32_t mask_;
    int shift_;
    int bits_;
};

// Indices are packed from the high bits down. For 4 bits, x = 3 gives shift 8 - 4 * 2 = 0, the low
// nibble of in[1]; for 1 bit, x = 0 takes bit 7 of in[0].
void unpackIndices(const std::uint8_t* in, int bitCount, int width, std::uint8_t* out) {
    if (bitCount == 8) {
        std::memcpy(out, in, static_cast<std::size_t>(width));
        return;
    }
    const int perByte = 8 / bitCount;
    const unsigned valueMask = (1u << bitCount) - 1;
    for (int x = 0; x < width; ++x) {
        int shift = 8 - bitCount * (x % perByte + 1);
        out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & valueMask);
    }
}

void unpackMasked(const std::uint8_t* in, const BmpHeader& h, int width, std::uint8_t* out) {
    const MaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    const int step = h.bitCount / 8;
    for (int x = 0; x < width; ++x, in += step, out += 3) {
        // Only 16- and 32-bit pixels come here (step 2 or 4); 24-bit rows are copied in
        // decodeBmpRows. The output order blue, green, red is that of Bgr24.
        std::uint32_t pixel = step == 2 ? loadU16(in) : static_cast<std::uint32_t>(loadI32(in));
        out[0] = blue(pixel), out[1] = green(pixel), out[2] = red(pixel);
    }
}

void unpackMaskedAlpha(const std::uint8_t* in, const BmpHeader& h, int width, std::uint8_t* out) {
    const MaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.alphaMask);
    const int step = h.bitCount / 8;
    for (int x = 0; x < width; ++x, in += step, out += 4) {
        std::uint32_t pixel = step == 2 ? loadU16(in) : static_cast<std::uint32_t>(loadI32(in));
        out[0] = blue(pixel), out[1] = green(pixel), out[2] = red(pixel), out[3] = alpha(pixel);
    }
}

// For 32-bit pixels with the standard masks: the fourth byte of each pixel is dropped, giving
// Bgr24 without the per-channel mask arithmetic.
void unpackBgrx(const std::uint8_t* in, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
}

// Where RLE pixels land: x across the row, y counted from the bottom row as stored. Without a
// picture the canvas only follows the position, which checks a stream before anything exists.
class RleCanvas {
public:
    RleCanvas(int width, int height, Picture* picture) : width_(width), height_(height), picture_(picture) {}

    // Rows are stored from the bottom, so y_ = 0 lands in the picture's last row. Pixels past the
    // row's end are dropped: x_ stops at width_, so the rest of a long run falls away.
    void put(std::uint8_t index) {
        if (y_ >= height_) throw Error(msg::BmpRle);
        if (picture_ && x_ < width_) picture_->row(height_ - 1 - y_)[x_] = index;
        x_ = std::min(x_ + 1, width_);
    }
    // y_ is capped at height_, so an end of line after the last row leaves the canvas finished
    // instead of going further.
    void endOfLine() { x_ = 0, y_ = std::min(y_ + 1, height_); }
    // A delta may reach the row's end or the line past the last row, never beyond.
    void move(int dx, int dy) {
        // dx and dy come from unsigned bytes, so a delta only moves right or up the stored
        // picture.
        if (x_ + dx > width_ || y_ + dy > height_) throw Error(msg::BmpRle);
        x_ += dx, y_ += dy;
    }
    bool finished() const { return y_ >= height_; }

private:
    int width_;
    int height_;
    Picture* picture_;
    int x_ = 0;
    int y_ = 0;
};

// count pixels taken alternately from the high and low nibble (RLE4) or whole (RLE8).
void putRun(RleCanvas& canvas, int count, std::uint8_t value, bool nibbles) {
    // For RLE4 a run starts with the high nibble and alternates; with count 3 and value 0x12 it
    // puts 1, 2, 1.
    for (int i = 0; i < count; ++i)
        canvas.put(nibbles ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
}

void putAbsolute(RleCanvas& canvas, ByteReader& r, int count, bool nibbles) {
    // Absolute data is padded to an even byte count: RLE4 with 5 pixels needs 3 bytes and reads 4;
    // RLE8 with 3 pixels reads 4.
    std::size_t bytes = nibbles ? (static_cast<std::size_t>(count) + 1) / 2 : static_cast<std::size_t>(count);
    auto data = r.read(bytes + bytes % 2);  // absolute runs are padded to 16 bits
    for (int i = 0; i < count; ++i) {
        std::uint8_t b = data[nibbles ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i)];
        canvas.put(nibbles ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 15) : b);
    }
}

// Returns false at the end of the bitmap.
bool rleEscape(RleCanvas& canvas, ByteReader& r, std::uint8_t code, bool nibbles) {
    // Codes 0 to 2 are escapes (end of line, end of bitmap, delta); any higher code is a count of
    // absolute pixels.
    switch (code) {
    case 0: canvas.endOfLine(); return true;
    case 1: return false;
    case 2: {
        int dx = r.u8();
        int dy = r.u8();
        canvas.move(dx, dy);
        return true;
    }
    default: putAbsolute(canvas, r, code, nibbles); return true;
    }
}

}  // namespace

// The alpha test comes before the 16-bit mask tests, so a bit-fields file with a usable alpha mask
// gives Bgra32 even when its colour masks are 5-5-5 or 5-6-5.
PixelFormat bmpPictureFormat(const BmpHeader& h) {
    if (h.bitCount <= 8) return PixelFormat::Pal8;
    if (h.alphaMask != 0) return PixelFormat::Bgra32;
    if (h.bitCount == 16 && hasMasks(h, 0x7C00, 0x03E0, 0x001F)) return PixelFormat::Rgb555;
    if (h.bitCount == 16 && hasMasks(h, 0xF800, 0x07E0, 0x001F)) return PixelFormat::Rgb565;
    return PixelFormat::Bgr24;
}

// Each stored row starts on a 4-byte boundary, so rows are found by stride, never by the picture's
// own row width.
void decodeBmpRows(std::span<const std::uint8_t> pixels, const BmpHeader& h, Picture& picture) {
    const auto stride = static_cast<std::size_t>(bmpRowBytes(static_cast<std::uint64_t>(h.width),
                                                             static_cast<std::uint64_t>(h.bitCount)));
    const bool plain32 = h.bitCount == 32 && hasMasks(h, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < h.height; ++y) {
        // For a bottom-up picture of height 3, y = 0 reads stored row 2.
        const std::uint8_t* in = pixels.data() + stride * static_cast<std::size_t>(h.topDown ? y : h.height - 1 - y);
        std::uint8_t* out = picture.row(y);
        if (h.bitCount <= 8)
            unpackIndices(in, h.bitCount, h.width, out);
        else if (picture.hasAlpha())
            unpackMaskedAlpha(in, h, h.width, out);
        else if (picture.format() != PixelFormat::Bgr24 || h.bitCount == 24)
            std::memcpy(out, in, picture.rowBytes());
        else if (plain32)
            unpackBgrx(in, h.width, out);
        else
            unpackMasked(in, h, h.width, out);
    }
}

namespace {

void walkBmpRle(std::span<const std::uint8_t> stream, const BmpHeader& h, Picture* picture) {
    const bool nibbles = h.compression == BmpRle4;
    RleCanvas canvas(h.width, h.height, picture);
    ByteReader r(stream);
    // After the last row, the walk keeps reading while two bytes remain, so a trailing end of line
    // or end of bitmap is accepted. A further pixel raises in put, and a single stray byte at the
    // end is ignored.
    while (!canvas.finished() || r.remaining() >= 2) {
        std::uint8_t count = r.u8();
        std::uint8_t value = r.u8();
        // A nonzero first byte is an encoded run of that many pixels; zero makes the second byte
        // an escape code.
        if (count > 0)
            putRun(canvas, count, value, nibbles);
        else if (!rleEscape(canvas, r, value, nibbles))
            return;
    }
}

}  // namespace

// With no picture, the walk writes nothing, but every bound check and read still runs.
void checkBmpRle(std::span<const std::uint8_t> stream, const BmpHeader& h) { walkBmpRle(stream, h, nullptr); }

void decodeBmpRle(std::span<const std::uint8_t> stream, const BmpHeader& h, Picture& picture) {
    walkBmpRle(stream, h, &picture);
}

}  // namespace celforge
