#pragma once
// Colour maps: the one active palette of the process and its built-in start.
#include <array>
#include <cstdint>

namespace celforge {

// 256 entries of red, green, blue.
using Palette768 = std::array<std::uint8_t, 768>;

// The palette in force at start-up: colour ramps in entries 0-191, magenta in 192-254, white in 255.
const Palette768& DefaultPalette();

// The palette every 8-bit decode, the colour grid and the palette writers read. One per process;
// replaced only as a whole, and only after a complete read.
Palette768& ActivePalette();

}  // namespace celforge
