#pragma once
// The small picture a file manager shows for a MAT file: level 0 of its first texture (or the
// swatch of a flat-colour material) fitted inside a square, its aspect kept. File managers ask
// for one for every file they show, so a file too large to be a texture is refused before it is
// read.
#include <cstdint>
#include <string>
#include <utility>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/format/pixels/picture.h"

namespace celforge {

// Larger files, and textures of more pixels, are no textures a game loads; refused at once.
inline constexpr std::uint64_t ThumbnailMaxFileBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t ThumbnailMaxPixels = std::uint64_t{1} << 24;
inline constexpr const char* ThumbnailTooLarge = "Too large for a thumbnail";

// The sides a width x height picture takes inside a size x size square: the larger side becomes
// size (rounded to the nearest pixel, at least 1), the other follows it; a picture that fits
// already keeps its sides.
std::pair<int, int> thumbnailSides(int width, int height, int size);

// The picture fitted inside the square by the triangle filter, as 24-bit colour (with alpha
// when the picture has it).
Picture fitThumbnail(Picture picture, int size);

// The MAT file read for a thumbnail: "Too large for a thumbnail" for a file over
// ThumbnailMaxFileBytes, before any of it is read, then readMat's errors.
MatFile readThumbnailMat(const std::string& path);

// The thumbnail of a MAT: its first texture's level 0 (8-bit indices coloured by the palette,
// 16-bit words as declared, the transparency bit of ARGB1555 as alpha), or a 64 x 64 swatch of
// the first colour index of a flat-colour material; then fitted. Raises ThumbnailTooLarge for a
// level 0 over ThumbnailMaxPixels, and the decoder's errors.
Picture matThumbnail(const MatFile& mat, const Palette768& palette, int size);

}  // namespace celforge
