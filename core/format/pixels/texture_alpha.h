#pragma once
// The alpha that 16-bit MAT words carry, as pictures with alpha: ARGB4444 words decoded whole,
// and the transparency bit of ARGB1555 words made an alpha channel for output that keeps it.
#include <cstdint>
#include <span>

#include "core/format/pixels/picture.h"

namespace celforge {

// Bgra32 from width x height little-endian ARGB4444 words, rows top first: bits 15-12 alpha,
// 11-8 red, 7-4 green, 3-0 blue, each widened by replication (15 becomes 255). `words` holds at
// least 2 x width x height bytes.
Picture pictureFrom4444(std::span<const std::uint8_t> words, int width, int height);

// A picture of ARGB1555 words (Rgb555 holding bit 15 as stored) as Bgra32: opaque where bit 15
// is set, fully transparent where it is clear, the colour kept either way. Any other picture is
// returned as it is.
Picture withAlphaFromBit15(const Picture& argb1555);

}  // namespace celforge
