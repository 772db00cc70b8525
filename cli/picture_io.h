#pragma once
// Picture input and output for the command line, chosen by extension. Later kinds (MAT files,
// container entries) join here, so every subcommand reads and writes them the same way.
#include <string>

#include "core/format/picture.h"

namespace celforge::cli {

// What the command line can read: ".BMP", ".JPG", ".JPEG" and ".PNG" in any letter case.
enum class InputKind { Bmp, Jpeg, Png, Unsupported };
inline constexpr const char* UnsupportedInput = "unsupported input type (expected .bmp, .jpg, .jpeg or .png)";
InputKind inputKind(const std::string& path);

// The picture of a BMP, JPEG or PNG file; raises Error for any other extension or a file that fails.
Picture loadInputPicture(const std::string& path);

// One line describing a file: kind, size and the file's own bits per pixel, as
// "BMP 127x64 8-bit" (a PNG's bits are those of all its channels). The whole file is decoded, so a file that fails raises its Error.
std::string describePictureFile(const std::string& path);

}  // namespace celforge::cli
