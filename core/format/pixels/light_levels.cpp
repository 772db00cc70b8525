/*
 * Builds the palette an 8-bit picture shows at a light level by looking up each entry in that
 * level's 256-byte row of the light tables, then taking the map's own colour for the result.
 */
#include "core/format/pixels/light_levels.h"

#include <algorithm>

namespace celforge {

namespace {

int clampedLevel(int level) { return std::clamp(level, 0, LightLevelCount - 1); }

}  // namespace

Palette litColours(const ColourMap& map, int level) {
    const Palette own = pictureColours(map.palette);
    if (!map.light) return own;
    // Rows are 256 bytes each, so level 10 starts at byte 2560; clamping keeps any level inside
    // the 64 rows.
    const std::uint8_t* row = map.light->data() + static_cast<std::size_t>(clampedLevel(level)) * 256;
    Palette lit{};
    for (std::size_t i = 0; i < 256; ++i) lit[i] = own[row[i]];
    return lit;
}

Picture atLightLevel(Picture indexed, const ColourMap& map, int level) {
    if (indexed.format() == PixelFormat::Pal8) indexed.palette() = litColours(map, level);
    return indexed;
}

bool lightRowIsIdentity(const ColourMap& map, int level) {
    if (!map.light) return true;
    const std::uint8_t* row = map.light->data() + static_cast<std::size_t>(clampedLevel(level)) * 256;
    for (int i = 0; i < 256; ++i)
        if (row[i] != i) return false;
    return true;
}

}  // namespace celforge
