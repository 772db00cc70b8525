#pragma once
// The MAT side of `celforge-cli info` and `celforge-cli convert`: what the main window would
// show of a MAT file, and one cel of it as a BMP. Both report a failure as "FILE: message" on
// standard error and give ExitFailure.
#include <ostream>
#include <string>

namespace celforge::cli {

bool isMatPath(const std::string& path);
// One line as the main window would show the file: "FILE: MAT 64x64 16-bit 565, textures 1,
// mipmaps 4", or "FILE: MAT colour (no pixels), ..." for a flat-colour material.
int matInfo(const std::string& path, std::ostream& out);
// Cel `cel` (0 for a single texture) in the picture's own format: 8-bit with the active
// palette's colours, or the 16-bit or 15-bit format of the texture.
int matConvert(const std::string& path, const std::string& output, int cel);

}  // namespace celforge::cli
