#pragma once
// MAT files as input of `celforge-cli info` and `celforge-cli convert`: the facts a file's
// headers state, and one cel of it as a picture.
#include <string>

#include "core/format/colormap.h"
#include "core/format/picture.h"

namespace celforge::cli {

bool isMatPath(const std::string& path);

// "MAT 64x64 16-bit 565, textures 1, mipmaps 4" from the file's headers, with ", levels present
// N" when the file holds fewer levels than its first texture declares, or "MAT colour (no
// pixels), textures 2, mipmaps 0" for a flat-colour material. Raises the reading's Error for a
// file that is not a MAT or whose textures are damaged.
std::string describeMatFile(const std::string& path);

// Level 0 of cel `cel` (0 for a single texture) in the texture's own format: 8-bit with the
// palette's colours, or the 16-bit or 15-bit format of the texture. Raises the reading's Error,
// and "no cel N" for a cel the file does not hold.
Picture readMatCel(const std::string& path, int cel, const Palette768& palette);

}  // namespace celforge::cli
