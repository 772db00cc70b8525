#pragma once
// The pixel half of the BMP reader: rows of every depth and the two RLE streams, decoded from
// a header that readbmpheader has already checked against the file.
#include <cstdint>
#include <span>

#include "core/format/formats/bmp.h"

namespace celforge {

// Bytes of one stored row: width * bitCount bits, padded to 4 bytes.
inline std::uint64_t bmpRowBytes(std::uint64_t width, std::uint64_t bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

PixelFormat bmpPictureFormat(const BmpHeader& header);

// Uncompressed rows; `pixels` holds at least bmpRowBytes * height bytes.
void decodeBmpRows(std::span<const std::uint8_t> pixels, const BmpHeader& header, Picture& picture);

// RLE8 or RLE4 into a zero-filled Pal8 picture. Runs are cut at the row's end; pixels that an
// early end of bitmap or a delta leaves alone stay index 0. Raises "Invalid BMP RLE data" for
// pixels past the last row or a delta that leaves the picture, and "Read beyond end of file"
// when the data ends before the last row without an end-of-bitmap code.
// Follows an RLE8 or RLE4 stream without a picture and raises what decodeBmpRle would, so a
// stream that stops short is refused before its picture is allocated.
void checkBmpRle(std::span<const std::uint8_t> stream, const BmpHeader& header);
void decodeBmpRle(std::span<const std::uint8_t> stream, const BmpHeader& header, Picture& picture);

}  // namespace celforge
