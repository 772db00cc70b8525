#pragma once
// Whole rows of pixels between 24-bit blue-green-red and the 16-bit layouts (little-endian words):
// the inner loops of picture conversion and MAT writing. Narrowing drops the low bits of each
// channel; widening replicates the high bits, so 31 and 63 become 255.
#include <cstddef>
#include <cstdint>

#include "core/format/pixels/colour_key.h"

namespace celforge {

void rowTo565(const std::uint8_t* in, int width, std::uint8_t* out);
void rowTo555(const std::uint8_t* in, int width, std::uint8_t* out);
void rowFrom565(const std::uint8_t* in, int width, std::uint8_t* out);
void rowFrom555(const std::uint8_t* in, int width, std::uint8_t* out);
// Between 24-bit and 32-bit blue-green-red-alpha: alpha dropped, or added as 255 (opaque).
void rowBgraToBgr(const std::uint8_t* in, int width, std::uint8_t* out);
void rowBgrToBgra(const std::uint8_t* in, int width, std::uint8_t* out);
// 5-5-5 words with bit 15 set where any channel lies above the key's (opaque), clear elsewhere.
void rowToKeyed1555(const std::uint8_t* in, std::size_t pixels, ColourKey key, std::uint8_t* out);
// 32-bit blue-green-red-alpha pixels as 5-5-5 words with bit 15 set where alpha is 128 or more.
void rowAlphaTo1555(const std::uint8_t* in, std::size_t pixels, std::uint8_t* out);

}  // namespace celforge
