#pragma once
// Writing pictures as 8-bit MAT textures against a colour map: each texture (one picture, or one
// per cel) and each of its mip levels quantised to the map's entries. The header is the one the
// game's own 8-bit files carry: 8 bits per pixel and no colour channel fields, the word at 20 zero,
// material records with their four 1.0 floats; a texture keyed on the transparent entry has its
// Transparent word 1 and the entry's index (0) at offset 16.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat_write.h"
#include "core/format/pixels/picture.h"
#include "core/format/quantise/quantise.h"
#include "core/system/fileio.h"

namespace celforge {

// A colour map as the writer takes it: 256 entries of red, green, blue, and the light tables
// when the map's file holds them (null for a bare palette or the built-in one).
struct IndexedTarget {
    std::span<const std::uint8_t, 768> colours;
    const LightTables* light = nullptr;
};
// A colour map as a target, with its light tables when it has them; it must outlive the target.
inline IndexedTarget indexedTarget(const ColourMap& map) { return {map.palette, map.lightTables()}; }

struct IndexedMatSettings {
    // Levels per texture, level 0 included (1 to 4); fewer when a side of level k,
    // (width >> k) x (height >> k), would drop below 1.
    int levels = 1;
    QuantiseSettings quantise;
};

// The 8-bit writer told what the 16-bit writer is told: as many levels as that one makes
// (mipLevels while mipmaps are made, else 1) and, when transparent, its colour key, which
// decides over a picture's own alpha when alphaUse says so. Dithering and leaving out the
// self-lit entries are the quantiser's own choices.
IndexedMatSettings indexedMatSettings(const MatWriteSettings& written, bool dither, bool excludeSelfLit);

// The levels a texture of this size gets for the levels asked.
int indexedLevels(int width, int height, int asked);

// The whole file: every cel (all of the first one's size, sides up to 65535) as a texture whose
// level 0 is the cel quantised and whose level k is the cel resampled with Hermite to
// (width >> k) x (height >> k) and then quantised. Raises an Error for no cels, cels of
// different sizes, or a side over 65535.
std::vector<std::uint8_t> encodeIndexedMat(const std::vector<Picture>& cels, const IndexedTarget& target,
                                           const IndexedMatSettings& settings);
// Textures given with every level already made, such as a MAT read through one colour map and
// written against another: texture t's level k must be (width >> k) x (height >> k) of the first
// texture's level 0, and every texture holds as many levels (1 to 4). Each level is quantised as
// it is; nothing is resampled. Raises an Error for no textures or levels that break that rule.
std::vector<std::uint8_t> encodeIndexedMatLevels(const std::vector<std::vector<Picture>>& textures,
                                                 const IndexedTarget& target, const QuantiseSettings& settings);

// encodeIndexedMat saved through the atomic writer.
void writeIndexedMat(const std::string& path, const std::vector<Picture>& cels, const IndexedTarget& target,
                     const IndexedMatSettings& settings, DeferredFlush* run = nullptr);

}  // namespace celforge
