#pragma once
// Colour maps as values: the built-in palette, CMP files, the level colour map of a container's
// texture, and the palette files of paint programs. Which colour map is in force is the business
// of whoever shows the pictures; every function here takes or gives the palette it works with.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/format/pixels/picture.h"

namespace celforge {

// 256 entries of red, green, blue.
using Palette768 = std::array<std::uint8_t, 768>;

// A CMP file: a 64-byte header starting "CMP ", then the 768-byte palette.
inline constexpr std::size_t CmpHeaderSize = 64;
bool isCmpMagic(std::span<const std::uint8_t> header);

// A colour map's light tables: for each of the 64 light levels (0 darkest) the entry each of
// the 256 entries becomes at that level, 64 x 256 bytes, level after level.
using LightTables = std::array<std::uint8_t, 64 * 256>;

// What a CMP file holds that Celforge uses: its palette and, when the file holds them whole, the
// light tables that follow it (from which the self-lit colours are known). A bare palette and the
// built-in colour map have none.
struct ColourMap {
    Palette768 palette{};
    std::optional<LightTables> light{};
    const LightTables* lightTables() const { return light ? &*light : nullptr; }
    friend bool operator==(const ColourMap&, const ColourMap&) = default;
};

// The palette of a colour map before any is read: colour ramps in entries 0-191, magenta in
// 192-254, white in 255.
const Palette768& DefaultPalette();

// The palette at offset 64 after a "CMP " header, or the first 768 bytes of a file without one,
// and the light tables at offset 832 when there is a header and the bytes hold all 16384 of them.
// Raises "Read beyond end of file" when the bytes end before the palette does.
ColourMap parseCmp(std::span<const std::uint8_t> bytes);
// parseCmp over a file, after the file errors ("File not found", "File access denied").
ColourMap readCmp(const std::string& path);

// The colours of a picture for a palette: entry i is (blue, green, red, 0) of the palette's
// entry i, as BMP files and 8-bit pictures hold them.
Palette pictureColours(const Palette768& palette);

// The bare name of the level colour map for a texture entry of a container ("dflt.cmp" unless
// the entry's first two characters name a level of a ".GOB" or ".GOO" container).
std::string choosecmp(const std::string& entryName, const std::string& containerPath);

// A palette as a JASC-PAL text palette (CR LF lines) or as a 768-byte ACT palette, written
// through writeFileAtomic.
void writepal(const std::string& path, const Palette768& palette);
void writeact(const std::string& path, const Palette768& palette);

}  // namespace celforge
