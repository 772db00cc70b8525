#pragma once
// Loading and saving a picture file whose kind is decided by its extension alone.
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/system/fileio.h"

namespace celforge {

// ".BMP" (any letter case) through loadbmp, ".JPG" through loadjpeg, ".PNG" through loadpng,
// ".GIF" through loadgif (the first frame). Any other extension raises
// Error(msg::unsupportedPictureFile(extension)) without touching the file.
Picture loadPictureFile(const std::string& path);
// Every frame of a GIF, composed; of any other kind the one picture loadPictureFile gives.
std::vector<Picture> loadPictureFrames(const std::string& path);

// True for the extensions loadPictureFile reads: ".BMP", ".JPG", ".PNG", ".GIF" in any letter case.
bool isPictureFile(const std::string& path);

// ".PNG" (any letter case) through savepng, which keeps alpha; any other name through savebmp.
void savePictureFile(const Picture& picture, const std::string& path, DeferredFlush* run = nullptr);

namespace msg {
inline std::string unsupportedPictureFile(const std::string& extension) {
    return "Unsupported picture file type '" + extension + "' (expected .bmp, .jpg, .png or .gif)";
}
}  // namespace msg

}  // namespace celforge
