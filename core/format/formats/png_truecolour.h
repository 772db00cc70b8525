#pragma once
// The common PNG, 8-bit colour with or without alpha and not interlaced, read without libspng's
// row decoder: the image data chunks are checked here (checksums, order, sizes), the stream is
// inflated whole by libdeflate, and the rows are unfiltered into the picture's own memory.
// libspng has already read and checked every chunk before the image data.
#include <cstdint>
#include <span>

#include "core/format/formats/png.h"

namespace celforge::detail {

// The chunks from the image data to the end and the image data's zlib stream, checked as
// decodeTrueColour checks them (image data and end chunks by their checksums, no critical chunk
// after the image data, ancillary chunks within MaxPngChunkBytes, the end chunk whole; the
// stream inflating to exactly `inflatedBytes` and ending with its Adler-32 checksum), a piece at
// a time, so that every PNG meets the same rules before its picture is allocated. Raises
// decodepng's errors.
void checkImageData(std::span<const std::uint8_t> bytes, std::uint64_t inflatedBytes);

// Whether decodeTrueColour reads files of this header.
bool isPlainTrueColour(const PngHeader& header);

// The picture of a file whose header (checked by readpngheader) isPlainTrueColour: Bgra32 for
// colour with alpha, Bgr24 for colour. The errors of decodepng.
Picture decodeTrueColour(std::span<const std::uint8_t> bytes, const PngHeader& header);

}  // namespace celforge::detail
