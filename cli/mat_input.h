#pragma once
// MAT files as input of `celforge-cli info` and `celforge-cli convert`: the facts a file's
// headers state, and one cel of it as a picture.
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge::cli {

bool isMatPath(const std::string& path);

// "MAT 64x64 16-bit 565, textures 1, mipmaps 4" from the file's headers, with ", levels present
// N" when the file holds fewer levels than its first texture declares, or "MAT colour, cels 2,
// indices 105 21" for a colour MAT (", records present N" added when the file holds fewer
// records than it announces). Raises the reading's Error for a file that is not a MAT or whose
// textures are damaged.
std::string describeMatFile(const std::string& path);

// The sides of the flat swatch that shows a colour MAT's cel.
struct SwatchSize {
    int width = 64, height = 64;
};

// Level 0 of cel `cel` (0 for a single texture) in the texture's own format: 8-bit with the
// palette's colours, or the 16-bit or 15-bit format of the texture; of a colour MAT, a 24-bit
// swatch of the cel's entry of the palette. Raises the reading's Error, and "no cel N" for a
// cel the file does not hold.
Picture readMatCel(const std::string& path, int cel, const Palette768& palette, SwatchSize swatch = {});
// Every cel so, in order.
std::vector<Picture> readMatCels(const std::string& path, const Palette768& palette, SwatchSize swatch = {});

}  // namespace celforge::cli
