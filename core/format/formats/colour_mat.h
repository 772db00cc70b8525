#pragma once
// Colour MATs: materials that hold no texture, only one colour-map index per cel. The game draws
// such a cel (sparks, rain, snow, teleport effects) in the colour map's entry at that index, lit
// through the light tables. Every real file shares one layout: the 76-byte header with MatType 0,
// the record count N (the cels) at offset 12, texture count 0 at 16, 0 at 20, 8 bits per pixel
// at 24 and zeros from 28 to 75; then N records of 24 bytes (type 0, the colour index, four
// floats 1.0); nothing after them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge {

inline constexpr std::size_t ColourRecordSize = 24;

// The whole file for these indices, one cel each. Raises an Error for no index, or an index
// outside 0-255.
std::vector<std::uint8_t> encodeColourMat(const std::vector<std::int32_t>& indices);
// encodeColourMat saved through the atomic writer.
void writeColourMat(const std::string& path, const std::vector<std::int32_t>& indices);

// The colour of entry `index` of a colour map; raises colourIndexOutside for an index outside 0-255.
Rgb colourMapEntry(const Palette768& palette, std::int32_t index);

// A flat 24-bit picture of width x height in that entry's colour: how Celforge shows a colour
// MAT's cel. Raises the Error of colourMapEntry, and the picture's own for a bad size.
Picture colourSwatch(const Palette768& palette, std::int32_t index, int width, int height);

// The entry of the colour map nearest to a colour, by the 8-bit writer's rule (Oklab, ties to
// the lower index), every entry allowed, self-lit ones included: a colour MAT's effects glow.
int nearestColourMapEntry(const Palette768& palette, Rgb colour);

namespace msg {
inline std::string colourIndexOutside(std::int64_t index) {
    return "Colour index " + std::to_string(index) + " lies outside the colour map (0 to 255)";
}
}  // namespace msg

}  // namespace celforge
