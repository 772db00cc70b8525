#pragma once
// Builds BMP files field by field, so tests can make any header, valid or not.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge::test {

struct BmpLayout {
    std::uint32_t headerSize = 40;  // 12 writes the OS/2 1.x layout (16-bit sides, 3-byte entries)
    std::int32_t width = 1;
    std::int32_t height = 1;        // negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Inside the info header when it has room for them (52 bytes and more), else right after it.
    std::vector<std::uint32_t> masks;
    std::vector<PaletteEntry> palette;
    std::optional<std::uint32_t> coloursUsed;  // default: the palette's size (0 when empty)
    std::vector<std::uint8_t> pixels;          // as stored, padding included
    std::optional<std::uint32_t> fileSize;     // default: the real size
    std::optional<std::uint32_t> imageSize;    // default: pixels.size()
    std::optional<std::uint32_t> pixelOffset;  // default: right after the palette
};

std::vector<std::uint8_t> buildBmp(const BmpLayout& layout);

// Stored rows, bottom row first when given top row first and bottomUp is set, each padded to
// 4 bytes with `pad`.
std::vector<std::uint8_t> storedRows(const std::vector<std::vector<std::uint8_t>>& topFirst, bool bottomUp = true,
                                     std::uint8_t pad = 0);

// n entries with distinct colours (entry i: blue i, green 2i, red 3i, each modulo 256).
std::vector<PaletteEntry> rampPalette(std::size_t n);

}  // namespace celforge::test
