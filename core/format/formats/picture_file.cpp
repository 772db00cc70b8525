#include "core/format/formats/picture_file.h"

#include "core/format/formats/bmp.h"
#include "core/format/formats/gif.h"
#include "core/system/errors.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/system/paths.h"

namespace celforge {

Picture loadPictureFile(const std::string& path) {
    const std::string kind = upperExtension(path);
    if (kind == ".BMP") return loadbmp(path);
    if (kind == ".JPG") return loadjpeg(path);
    if (kind == ".PNG") return loadpng(path);
    if (kind == ".GIF") return loadgif(path);
    throw Error(msg::unsupportedPictureFile(extensionOf(path)));
}

std::vector<Picture> loadPictureFrames(const std::string& path) {
    if (upperExtension(path) == ".GIF") return loadGifFrames(path);
    std::vector<Picture> frames;
    frames.push_back(loadPictureFile(path));
    return frames;
}

bool isPictureFile(const std::string& path) {
    const std::string kind = upperExtension(path);
    return kind == ".BMP" || kind == ".JPG" || kind == ".PNG" || kind == ".GIF";
}

void savePictureFile(const Picture& picture, const std::string& path, DeferredFlush* run) {
    if (upperExtension(path) == ".PNG")
        savepng(picture, path, run);
    else
        savebmp(picture, path, run);
}

}  // namespace celforge
