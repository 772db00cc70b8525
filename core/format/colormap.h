#pragma once
// Colour maps: the one active palette of the process, its built-in start, CMP files, the level
// colour map of a container's texture, and the palette files of paint programs.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace celforge {

// 256 entries of red, green, blue.
using Palette768 = std::array<std::uint8_t, 768>;

// A CMP file: a 64-byte header starting "CMP ", then the 768-byte palette.
inline constexpr std::size_t CmpHeaderSize = 64;
bool isCmpMagic(std::span<const std::uint8_t> header);

// The palette in force at start-up: colour ramps in entries 0-191, magenta in 192-254, white in 255.
const Palette768& DefaultPalette();

// The palette every 8-bit decode, the colour grid and the palette writers read. One per process;
// replaced only as a whole, and only after a complete read.
Palette768& ActivePalette();

// Reads a CMP file into the ActivePalette: the palette at offset 64 after a "CMP " header, or
// the first 768 bytes of a file without one. Raises the file errors ("File not found",
// "File access denied", "Read beyond end of file") and then leaves the ActivePalette unchanged.
void readcmp(const std::string& path);

// The bare name of the level colour map for a texture entry of a container ("dflt.cmp" unless
// the entry's first two characters name a level of a ".GOB" or ".GOO" container).
std::string choosecmp(const std::string& entryName, const std::string& containerPath);

// The ActivePalette as a JASC-PAL text palette (CR LF lines) or as a 768-byte ACT palette.
void writepal(const std::string& path);
void writeact(const std::string& path);

}  // namespace celforge
