#include "cli/mat_input.h"

#include "core/format/mat_file.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::cli {

bool isMatPath(const std::string& path) { return upperExtension(path) == ".MAT"; }

std::string describeMatFile(const std::string& path) {
    const MatFile mat = readMat(path);
    const std::string textures = ", textures " + std::to_string(mat.textureCount());
    if (mat.isColourMaterial()) return "MAT colour (no pixels)" + textures + ", mipmaps 0";
    const std::string layout = mat.pixelLayout();
    std::string line = "MAT " + std::to_string(mat.width()) + "x" + std::to_string(mat.height()) + " " +
                       std::to_string(mat.bitsPerPixel()) + "-bit" + (layout.empty() ? "" : " " + layout) + textures +
                       ", mipmaps " + std::to_string(mat.mipCountDeclared());
    const int present = mat.levelsPresent();
    if (present != mat.mipCountDeclared())
        line += ", levels present " + std::to_string(present);
    return line;
}

Picture readMatCel(const std::string& path, int cel, const Palette768& palette) {
    const MatFile mat = readMat(path);
    if (mat.isColourMaterial()) throw Error(MatFlatColour);
    if (mat.textures().empty()) throw Error("no picture could be read from this MAT file: it holds no texture");
    if (cel < 0 || static_cast<std::size_t>(cel) >= mat.textures().size()) throw Error("no cel " + std::to_string(cel));
    return mat.decode(cel, 0, pictureColours(palette));
}

}  // namespace celforge::cli
