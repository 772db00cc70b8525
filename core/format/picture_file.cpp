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
    throw Error(msg::unsupportedPictureFile(extensionOf(path)));
}

}  // namespace celforge
