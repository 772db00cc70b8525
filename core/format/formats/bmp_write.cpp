// Writing BMP files in the picture's own format, with the standard 40-byte info header.
#include <cstring>

#include "core/format/formats/bmp.h"
#include "core/format/formats/bmp_pixels.h"
#include "core/format/formats/bytes.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

constexpr std::uint32_t FileHeaderBytes = 14;
constexpr std::uint32_t InfoHeaderBytes = 40;

// The stored form of one picture format: bits per pixel, the compression named in the header, and
// the bytes between the info header and the pixels.
struct Layout {
    int bitCount;
    std::uint32_t compression;
    std::uint32_t tableBytes;  // colour table or masks between the header and the pixels
};

Layout layoutOf(PixelFormat format) {
    switch (format) {
    // The colour table always has 256 entries of 4 bytes, matching the 256 that writeHeaders gives
    // as colours used.
    case PixelFormat::Pal8: return {8, BmpRgb, 256 * 4};
    case PixelFormat::Rgb555: return {16, BmpRgb, 0};
    // 5-6-5 needs bit fields: the three masks follow the 40-byte header in 12 bytes.
    case PixelFormat::Rgb565: return {16, BmpBitfields, 3 * 4};
    case PixelFormat::Bgr24:
    case PixelFormat::Bgra32: return {24, BmpRgb, 0};  // encodebmp drops the alpha first
    }
    // Reached only by a value outside the enum's cases.
    return {24, BmpRgb, 0};
}

void writeHeaders(ByteWriter& w, const Picture& picture, const Layout& layout, std::uint32_t imageBytes) {
    // Pixels begin after both headers and the table: 14 + 40 + 1024 = 1078 for Pal8, 66 for Rgb565
    // and 54 otherwise.
    const std::uint32_t offset = FileHeaderBytes + InfoHeaderBytes + layout.tableBytes;
    w.u8('B');
    w.u8('M');
    w.u32(offset + imageBytes);
    w.u32(0);
    w.u32(offset);
    w.u32(InfoHeaderBytes);
    w.i32(picture.width());
    w.i32(picture.height());  // positive: bottom-up
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(layout.bitCount));
    w.u32(layout.compression);
    w.u32(imageBytes);
    w.i32(0);  // no pixel density
    w.i32(0);
    w.u32(layout.bitCount == 8 ? 256 : 0);
    w.u32(0);
}

void writeTable(ByteWriter& w, const Picture& picture) {
    if (picture.format() == PixelFormat::Pal8) {
        // Entries are written blue, green, red, then a zero byte, the order of 4-byte BMP palette
        // entries.
        for (const PaletteEntry& e : picture.palette()) {
            w.u8(e.blue);
            w.u8(e.green);
            w.u8(e.red);
            w.u8(0);
        }
    } else if (picture.format() == PixelFormat::Rgb565) {
        w.u32(0xF800);
        w.u32(0x07E0);
        w.u32(0x001F);
    }
}

void writeRow(const Picture& picture, int y, std::uint8_t* out) {
    std::memcpy(out, picture.row(y), picture.rowBytes());
    if (picture.format() != PixelFormat::Rgb555) return;
    // Bit 15 of a 5-5-5 word is not part of the colour; the file holds it as 0.
    for (std::size_t i = 1; i < picture.rowBytes(); i += 2) out[i] &= 0x7F;
}

}  // namespace

std::vector<std::uint8_t> encodebmp(const Picture& picture) {
    if (picture.empty()) throw Error(msg::EmptyPicture);
    // The converted picture has no alpha, so this recursion goes only one level deep.
    if (picture.hasAlpha()) return encodebmp(picture.converted(PixelFormat::Bgr24));
    const Layout layout = layoutOf(picture.format());
    // Rows are padded to 4 bytes: a 24-bit picture 5 pixels wide stores 15 bytes of pixels plus 1
    // of padding, 16 in all.
    const auto stride = static_cast<std::size_t>(
        bmpRowBytes(static_cast<std::uint64_t>(picture.width()), static_cast<std::uint64_t>(layout.bitCount)));
    const std::size_t imageBytes = stride * static_cast<std::size_t>(picture.height());
    ByteWriter w;
    w.reserve(FileHeaderBytes + InfoHeaderBytes + layout.tableBytes + imageBytes);
    writeHeaders(w, picture, layout, static_cast<std::uint32_t>(imageBytes));
    writeTable(w, picture);
    std::uint8_t* pixels = w.grow(imageBytes);  // zero-filled, so the padding bytes are 0
    for (int y = 0; y < picture.height(); ++y)
        writeRow(picture, y, pixels + stride * static_cast<std::size_t>(picture.height() - 1 - y));
    return std::move(w.bytes());
}

void savebmp(const Picture& picture, const std::string& path, DeferredFlush* run) {
    writeFileAtomic(path, encodebmp(picture), run);
}

}  // namespace celforge
