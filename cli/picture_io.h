#pragma once
// Picture input and output for the command line, chosen by extension. Later kinds (MAT files,
// container entries) join here, so every subcommand reads and writes them the same way.
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge::cli {

// What the command line can read: ".BMP", ".JPG", ".JPEG", ".PNG" and ".GIF" in any letter case.
enum class InputKind { Bmp, Jpeg, Png, Gif, Unsupported };
inline constexpr const char* UnsupportedInput = "unsupported input type (expected .bmp, .jpg, .jpeg, .png or .gif)";
InputKind inputKind(const std::string& path);

// The picture of a BMP, JPEG, PNG or GIF file (its first frame); raises Error for any other
// extension or a file that fails.
Picture loadInputPicture(const std::string& path);
// Every frame of an animated GIF; of any other kind the one picture.
std::vector<Picture> loadInputFrames(const std::string& path);

// One line describing a file: kind, size and the file's own bits per pixel, as
// "BMP 127x64 8-bit" (a PNG's bits are those of all its channels). Of a BMP or JPEG only the
// headers are decoded, checked against the file: one cut short (rows or runs missing, no JPEG
// end marker) raises its Error without costing a picture. A PNG is decoded whole. A GIF is
// "GIF 64x32, frames 5": its screen and frames, every frame's data walked but not decoded.
std::string describePictureFile(const std::string& path);

}  // namespace celforge::cli
