/*
 * Reads MAT files for the info and convert commands: a one-line description, or cels decoded into
 * pictures through a palette. Every reader goes through readMat, and the cel readers refuse a file
 * holding no cels. A flat-colour material has no pixels, so each of its cels becomes a swatch of
 * its palette entry, sized by the caller.
 */
#include "cli/mat_input.h"

#include "core/format/formats/colour_mat.h"
#include "core/format/formats/mat.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::cli {

bool isMatPath(const std::string& path) { return upperExtension(path) == ".MAT"; }

namespace {

// Lists every index the file holds; when that count differs from the declared one (a negative
// declaration counts as 0), it is added: declared 3 with 2 held gives ", records present 2".
std::string describeColourMat(const MatFile& mat) {
    std::string line = "MAT colour, cels " + std::to_string(mat.textureCount()) + ", indices";
    for (std::int32_t index : mat.colourIndices()) line += " " + std::to_string(index);
    const std::size_t held = mat.colourIndices().size();
    if (held != static_cast<std::size_t>(std::max(0, mat.textureCount())))
        line += ", records present " + std::to_string(held);
    return line;
}

// Cels the file really holds: colour records or textures.
std::size_t celCount(const MatFile& mat) {
    return mat.isColourMaterial() ? mat.colourIndices().size() : mat.textures().size();
}

Picture celOf(const MatFile& mat, int cel, const Palette768& palette, SwatchSize swatch) {
    // The range is checked against the cels held, not the declared count.
    if (cel < 0 || static_cast<std::size_t>(cel) >= celCount(mat)) throw Error("no cel " + std::to_string(cel));
    if (mat.isColourMaterial())
        return colourSwatch(palette, mat.colourIndices()[static_cast<std::size_t>(cel)], swatch.width, swatch.height);
    // Only level 0 is decoded.
    return mat.decode(cel, 0, pictureColours(palette));
}

void checkHasCels(const MatFile& mat) {
    if (celCount(mat) == 0) throw Error("no picture could be read from this MAT file: it holds no texture");
}

}  // namespace

std::string describeMatFile(const std::string& path) {
    const MatFile mat = readMat(path);
    if (mat.isColourMaterial()) return describeColourMat(mat);
    const std::string textures = ", textures " + std::to_string(mat.textureCount());
    const std::string layout = mat.pixelLayout();
    std::string line = "MAT " + std::to_string(mat.width()) + "x" + std::to_string(mat.height()) + " " +
                       std::to_string(mat.bitsPerPixel()) + "-bit" + (layout.empty() ? "" : " " + layout) + textures +
                       ", mipmaps " + std::to_string(mat.mipCountDeclared());
    const int present = mat.levelsPresent();
    // The levels-present figure appears only when it differs from the declared mipmap count.
    if (present != mat.mipCountDeclared())
        line += ", levels present " + std::to_string(present);
    return line;
}

Picture readMatCel(const std::string& path, int cel, const Palette768& palette, SwatchSize swatch) {
    const MatFile mat = readMat(path);
    checkHasCels(mat);
    return celOf(mat, cel, palette, swatch);
}

std::vector<Picture> readMatCels(const std::string& path, const Palette768& palette, SwatchSize swatch) {
    const MatFile mat = readMat(path);
    checkHasCels(mat);
    std::vector<Picture> cels;
    // A cel that fails to decode throws, so no partial list is returned.
    for (std::size_t k = 0; k < celCount(mat); ++k) cels.push_back(celOf(mat, static_cast<int>(k), palette, swatch));
    return cels;
}

}  // namespace celforge::cli
