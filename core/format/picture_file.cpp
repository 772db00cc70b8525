/*
 * Picks the BMP, JPEG or PNG reader or writer for a path by its extension alone, compared
 * upper-cased, so the file's contents never decide.
 */
#include "core/format/picture_file.h"

#include "core/format/bmp.h"
#include "core/system/errors.h"
#include "core/format/jpeg.h"
#include "core/format/png.h"
#include "core/system/paths.h"

namespace celforge {

Picture loadPictureFile(const std::string& path) {
    const std::string kind = upperExtension(path);
    if (kind == ".BMP") return loadbmp(path);
    if (kind == ".JPG") return loadjpeg(path);
    if (kind == ".PNG") return loadpng(path);
    // The message quotes the extension as the path spells it, through extensionOf, not the
    // upper-cased form.
    throw Error(msg::unsupportedPictureFile(extensionOf(path)));
}

bool isPictureFile(const std::string& path) {
    const std::string kind = upperExtension(path);
    return kind == ".BMP" || kind == ".JPG" || kind == ".PNG";
}

void savePictureFile(const Picture& picture, const std::string& path) {
    // Only .PNG is written as PNG; any other extension, .JPG included, is written as BMP.
    if (upperExtension(path) == ".PNG")
        savepng(picture, path);
    else
        savebmp(picture, path);
}

}  // namespace celforge
