#pragma once
// The colour map in force for the windows: the one that colours 8-bit textures when they are
// opened, previewed or exported, that the colour-map grid shows and that the palette export
// saves. Choosing a game's colour map, loading a CMP file and the container view replace it.
#include "core/format/formats/colour_map.h"

namespace celforge {

// One per process, starting with the built-in palette; replaced only as a whole, and only
// after a complete read.
ColourMap& ActiveColourMap();
inline Palette768& ActivePalette() { return ActiveColourMap().palette; }

}  // namespace celforge
