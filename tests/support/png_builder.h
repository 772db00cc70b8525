#pragma once
// Builds PNG files chunk by chunk with zlib, so tests can state a header and image data that
// disagree: a header announcing other sides, image data that inflates past the picture.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace celforge::test {

struct PngLayout {
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    int bitDepth = 8;
    int colourType = 6;  // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
    std::vector<std::uint8_t> palette;  // red, green, blue triples, for colour type 3
    std::vector<std::uint8_t> transparency;  // the tRNS chunk's data, when not empty
    std::vector<std::uint8_t> rows;  // unfiltered samples
    // The filter of each row (0 none, 1 sub, 2 up, 3 average, 4 Paeth, or any other byte as
    // stored), cycling; none given: every row unfiltered.
    std::vector<std::uint8_t> filters;
    // The compressed stream split into IDAT chunks of this many bytes; 0: one chunk.
    std::size_t imageDataChunk = 0;
    // Chunks between the image data and the end chunk, as type and data.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> afterImageData;
    // The header's interlace method: Adam7 when set. The rows are stored as given, not in passes,
    // so only files whose pixels do not matter are built interlaced.
    bool interlaced = false;
    // Damage done to the stored rows (filter bytes and samples) before they are deflated, and to
    // the zlib stream before it is cut into chunks.
    std::function<void(std::vector<std::uint8_t>&)> editRows;
    std::function<void(std::vector<std::uint8_t>&)> editStream;
};

// The samples of layout.rows, each row filtered and prefixed by its filter byte, deflated into
// IDAT chunks.
std::vector<std::uint8_t> buildPng(const PngLayout& layout);

// A PNG of the header given whose single IDAT holds `inflated` zero bytes, deflated (about a
// thousandth of that size): filter bytes and samples of zero, however many rows it makes. The
// header's editStream applies.
std::vector<std::uint8_t> buildPngOfZeros(const PngLayout& header, std::uint64_t inflated);

// A zlib stream of `count` zero bytes.
std::vector<std::uint8_t> deflatedZeros(std::uint64_t count);

// The chunk inserted right after the IHDR chunk of a built PNG.
std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data);

// One chunk: length, type, data, CRC.
void appendPngChunk(std::vector<std::uint8_t>& png, const std::string& type, const std::vector<std::uint8_t>& data);

}  // namespace celforge::test
