/*
 * Makes the thumbnail of a MAT file: readThumbnailMat refuses oversized files before reading them,
 * matThumbnail decodes level 0 of the first texture or paints a swatch for a flat-colour material,
 * and fitThumbnail shrinks the result to the sides thumbnailSides rounds out.
 */
#include "core/format/jobs/thumbnail.h"

#include <algorithm>
#include <cmath>

#include "core/format/resample/resample.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

constexpr int SwatchSide = 64;

int scaledSide(int side, int longer, int size) {
    // Rounds side * size / longer to the nearest integer in 64 bits: side 100, longer 300, size 64
    // gives (12800 + 300) / 600 = 21.
    const long long scaled = (static_cast<long long>(side) * size * 2 + longer) / (2LL * longer);
    return static_cast<int>(std::max(1LL, scaled));
}

Picture flatColourSwatch(const MatFile& mat, const Palette768& palette) {
    if (mat.colourIndices().empty()) throw Error(msg::ReadBeyondEnd);
    // Masking to the low byte keeps the index below 256, so palette[3 * index + 2] stays within
    // the 768 entries.
    const std::size_t index = static_cast<std::uint32_t>(mat.colourIndices().front()) & 0xFFu;
    Picture swatch(SwatchSide, SwatchSide, PixelFormat::Bgr24);
    swatch.fill(Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    return swatch;
}

}  // namespace

std::pair<int, int> thumbnailSides(int width, int height, int size) {
    const int longer = std::max(width, height);
    if (longer <= size) return {width, height};
    return {scaledSide(width, longer, size), scaledSide(height, longer, size)};
}

Picture fitThumbnail(Picture picture, int size) {
    const PixelFormat format = picture.hasAlpha() ? PixelFormat::Bgra32 : PixelFormat::Bgr24;
    const auto [width, height] = thumbnailSides(picture.width(), picture.height(), size);
    // A picture that fits already is only converted to the output format, never resampled.
    if (width == picture.width() && height == picture.height()) {
        picture.convertTo(format);
        return picture;
    }
    Picture fitted(width, height, format);
    const FilterEntry& triangle = filterEntry(Filter::Triangle);
    resamplebitmap(picture, fitted, triangle.kernel, triangle.support, 1);
    return fitted;
}

MatFile readThumbnailMat(const std::string& path) {
    InputFile file(path);
    if (file.size() > ThumbnailMaxFileBytes) throw Error(ThumbnailTooLarge);
    return MatFile(file.read(static_cast<std::size_t>(file.size())));
}

Picture matThumbnail(const MatFile& mat, const Palette768& palette, int size) {
    if (mat.isColourMaterial()) return fitThumbnail(flatColourSwatch(mat, palette), size);
    if (mat.textures().empty()) throw Error(MatNotValid);
    // The 64-bit product is checked before decoding, so a huge declared size is refused before any
    // pixels are allocated.
    if (static_cast<std::uint64_t>(mat.width()) * static_cast<std::uint64_t>(mat.height()) > ThumbnailMaxPixels)
        throw Error(ThumbnailTooLarge);
    return fitThumbnail(withAlphaFromBit15(mat.decode(0, 0, pictureColours(palette))), size);
}

}  // namespace celforge
