#pragma once
// Writing pictures as 16-bit MAT textures: RGB565, or ARGB1555 with a keyed transparent colour
// (or the picture's own alpha), each texture followed by its Hermite-resampled mip levels. A file
// is assembled whole in memory and saved in one piece at the end, so a failed write leaves any
// existing file as it was.
#include <functional>
#include <string>
#include <vector>

#include "core/format/formats/bytes.h"
#include "core/format/pixels/colour_key.h"
#include "core/format/pixels/picture.h"

namespace celforge {

struct MatWriteSettings {
    bool transparent = false;  // ARGB1555 with transparency, else RGB565
    ColourKey key;             // pixels the key covers are transparent
    AlphaUse alphaUse = AlphaUse::OwnAlpha;  // what a picture with alpha is made transparent by
    bool mipmaps = true;       // levels after level 0 are made
    int mipLevels = 2;         // levels per texture, level 0 included, 1 to 4, while mipmaps are made
    int threadLimit = 0;       // for the resampler: 0, as many threads as the processor has
};

// Told the levels 1 .. of each texture as they were written (16-bit in RGB565 mode, 24-bit or
// with alpha in ARGB1555 mode), each time mip levels are made, even none.
using MipLevelsMade = std::function<void(const std::vector<Picture>& levels)>;
// Debug mode's files: levels 1 .. of a texture as written, level k + 1 saved as
// "Celforge_debug_miptest<k>.bmp" in the current folder.
void saveDebugLevels(const std::vector<Picture>& levels);
// What debug mode says of them: "Created 2Mip maps for main Image".
std::string debugLevelsText(std::size_t count);

// Levels a texture of this size carries, level 0 included: the mip setting (1 to 4) while
// mipmaps are made, else 1; lowered so that level k, (width >> k) x (height >> k), never has a
// side below 1.
int mipCount(int width, int height, const MatWriteSettings& settings);
// Whether writing the picture takes the colour key (and not only its alpha).
bool writingUsesKey(const Picture& picture, const MatWriteSettings& settings);
// Whether writing any of the cels takes the colour key.
bool celsUseKey(const std::vector<Picture>& cels, const MatWriteSettings& settings);

// The 140 bytes of a single-texture MAT: header, one material record, texture header.
void writematheaders(ByteWriter& stream, int width, int height, const MatWriteSettings& settings);
// One texture header of a multi-texture MAT.
void writetexheader(ByteWriter& stream, int width, int height, const MatWriteSettings& settings);

// Append one level of pixels. write565 leaves the picture holding its 5-6-5 colours (16-bit);
// write1555 brings it to 24-bit and leaves its colours as they were. A picture with alpha is
// instead made transparent where its alpha is below 128 and keeps its alpha, unless the settings
// ask for the colour key over alpha.
void write565(Picture& picture, ByteWriter& stream);
void write1555(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings);
// Appends levels 1 .. mipCount - 1, each resampled from the whole picture with Hermite.
void writemips(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings,
               const MipLevelsMade& levelsMade = {});

// The picture as a single-texture MAT, converted in place as it is written: it ends 24-bit (or
// with its alpha), or 5-6-5 colours widened back to 24-bit in RGB565 mode with mipmaps (16-bit
// without them).
std::vector<std::uint8_t> encodeMat(Picture& picture, const MatWriteSettings& settings,
                                    const MipLevelsMade& levelsMade = {});
// Every cel as one multi-texture MAT, in list order; `work` ends holding the last cel as
// converted. Cels must all have the size of the first.
std::vector<std::uint8_t> encodeMatCels(Picture& work, const std::vector<Picture>& cels,
                                        const MatWriteSettings& settings, const MipLevelsMade& levelsMade = {});

// One cel as a single-texture MAT, several as a multi-texture MAT, written through
// writeFileAtomic; the cels are left as they are.
void writeMat(const std::string& path, const std::vector<Picture>& cels, const MatWriteSettings& settings,
              const MipLevelsMade& levelsMade = {});
// The same for cels the caller gives up: a single cel is converted where it lies instead of
// copied first, which for a large texture saves a copy as large as the picture.
void writeMat(const std::string& path, std::vector<Picture>&& cels, const MatWriteSettings& settings,
              const MipLevelsMade& levelsMade = {});

}  // namespace celforge
