/*
 * Writes a BMP byte image from a BmpLayout field by field: the file header, the info header cut or
 * padded to headerSize, the masks, the palette, filler up to the pixel offset, and then the pixels
 * exactly as given. Each layout field that is unset is derived from the others, so a test sets
 * only the fields it wants to differ. storedRows and rampPalette build the pixel and palette
 * inputs.
 */
#include "bmpbuilder.h"

#include "core/format/formats/bytes.h"

namespace celforge::test {

std::vector<std::uint8_t> buildBmp(const BmpLayout& s) {
    const bool core = s.headerSize == 12;
    const bool masksInside = s.headerSize >= 52;
    const std::uint32_t entryBytes = core ? 3 : 4;
    // Masks count toward the offset only when they follow the header; with a 52-byte or larger
    // header they are written inside it.
    const auto masksAfter = static_cast<std::uint32_t>(masksInside ? 0 : s.masks.size() * 4);
    const auto paletteBytes = static_cast<std::uint32_t>(s.palette.size() * entryBytes);
    // For example, a 40-byte header with no masks and a 2-entry palette gives 14 + 40 + 0 + 8 =
    // 62.
    const std::uint32_t offset = s.pixelOffset.value_or(14 + s.headerSize + masksAfter + paletteBytes);
    // The max keeps the total covering the headers and palette even when a forced pixelOffset
    // points inside them; in that case the filler loop writes nothing and the pixels follow the
    // palette directly.
    const std::uint32_t total = std::max<std::uint32_t>(offset, 14 + s.headerSize + masksAfter + paletteBytes) +
                                static_cast<std::uint32_t>(s.pixels.size());
    ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32(s.fileSize.value_or(total));
    w.u32(0);
    w.u32(offset);
    w.u32(s.headerSize);
    if (core) {
        w.u16(static_cast<std::uint16_t>(s.width));
        w.u16(static_cast<std::uint16_t>(s.height));
    } else {
        w.i32(s.width);
        w.i32(s.height);
    }
    w.u16(s.planes);
    w.u16(s.bitCount);
    // Headers shorter than 40 bytes stop after bitCount, and the padding below fills any remainder
    // up to headerSize.
    if (s.headerSize >= 40) {
        w.u32(s.compression);
        w.u32(s.imageSize.value_or(static_cast<std::uint32_t>(s.pixels.size())));
        w.i32(2835);
        w.i32(2835);
        w.u32(s.coloursUsed.value_or(static_cast<std::uint32_t>(s.palette.size())));
        w.u32(0);
    }
    const std::size_t headerEnd = 14 + s.headerSize;
    // A mask inside the header is written only while its 4 bytes fit before headerEnd. A 52-byte
    // header takes masks at bytes 54, 58 and 62, ending at 66, and drops a fourth.
    for (std::uint32_t m : s.masks)
        if (!masksInside || w.size() + 4 <= headerEnd) w.u32(m);
    while (w.size() < headerEnd) w.u8(0);
    for (const PaletteEntry& e : s.palette) {
        w.u8(e.blue);
        w.u8(e.green);
        w.u8(e.red);
        if (!core) w.u8(0x55);  // the reserved byte is not part of the colour
    }
    while (w.size() < offset) w.u8(0xEE);
    w.bytes(s.pixels.data(), s.pixels.size());
    return std::move(w.bytes());
}

std::vector<std::uint8_t> storedRows(const std::vector<std::vector<std::uint8_t>>& topFirst, bool bottomUp,
                                     std::uint8_t pad) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < topFirst.size(); ++i) {
        // With bottomUp set, rows A, B, C are stored as C, B, A.
        const auto& row = topFirst[bottomUp ? topFirst.size() - 1 - i : i];
        // The output length is a multiple of 4 after every row, so each row is padded on its own.
        // Two 5-byte rows give 16 bytes.
        out.insert(out.end(), row.begin(), row.end());
        while (out.size() % 4 != 0) out.push_back(pad);
    }
    return out;
}

std::vector<PaletteEntry> rampPalette(std::size_t n) {
    std::vector<PaletteEntry> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(3 * i), 0});
    return out;
}

}  // namespace celforge::test
