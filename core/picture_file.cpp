/*
 * Opens a picture by choosing a loader from the path's extension.
 */
#include "core/picture_file.h"

#include "core/bmp.h"
#include "core/errors.h"
#include "core/jpeg.h"
#include "core/paths.h"

namespace celforge {

Picture loadPictureFile(const std::string& path) {
    const std::string kind = upperExtension(path);
    if (kind == ".BMP") return loadbmp(path);
    if (kind == ".JPG") return loadjpeg(path);
    // Any extension other than BMP or JPG, MAT included, raises an error built from the path's
    // extension.
    throw Error(msg::unsupportedPictureFile(extensionOf(path)));
}

}  // namespace celforge
