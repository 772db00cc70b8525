#pragma once
// An 8-bit texture as the game's software renderer draws a surface at a light level: each pixel's
// entry goes through that level's row of the colour map's light tables, so entry i shows
// palette[light[level][i]]. In the games' maps row 63 leaves every entry as it is (full light)
// and row 0 is the darkest; self-lit entries map to themselves in every row and stay bright.
#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge {

inline constexpr int LightLevelCount = 64;
inline constexpr int BrightestLightLevel = 63;

// The colours of the 256 entries at the level (clamped to 0-63), as an 8-bit picture's palette
// holds them: entry i is the colour of palette[light[level][i]]. A map without light tables
// gives its palette's own colours at every level.
Palette litColours(const ColourMap& map, int level);

// The 8-bit picture's indices shown at the level: the same pixels with litColours as palette.
// A picture of any other format is given back as it is.
Picture atLightLevel(Picture indexed, const ColourMap& map, int level);

// Whether the map's row for the level leaves every entry as it is.
bool lightRowIsIdentity(const ColourMap& map, int level);

}  // namespace celforge
