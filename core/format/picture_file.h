#pragma once
// Loading a picture file whose kind is decided by its extension alone.
#include <string>

#include "core/format/picture.h"

namespace celforge {

// ".BMP" (any letter case) through loadbmp, ".JPG" through loadjpeg, ".PNG" through loadpng. Any other extension
// raises Error(msg::unsupportedPictureFile(extension)) without touching the file.
Picture loadPictureFile(const std::string& path);

namespace msg {
inline std::string unsupportedPictureFile(const std::string& extension) {
    return "Unsupported picture file type '" + extension + "' (expected .bmp, .jpg or .png)";
}
}  // namespace msg

}  // namespace celforge
