/*
 * Writes 8-bit indexed MAT files. indexedFileStart lays down the header and one material record
 * per texture, then appendIndexedTexture adds each texture header and its levels, each quantised
 * to the target's colours. A single NearestEntry search is built once per file and shared by every
 * level of every texture. encodeIndexedMat makes the levels from each cel itself, while
 * encodeIndexedMatLevels takes levels already made and checks them first. Every check runs before
 * any quantising.
 */
#include "core/format/formats/mat_write8.h"

#include <algorithm>
#include <bit>

#include "core/format/formats/bytes.h"
#include "core/format/formats/mat.h"
#include "core/format/resample/resample.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

IndexedMatSettings indexedMatSettings(const MatWriteSettings& written, bool dither, bool excludeSelfLit) {
    IndexedMatSettings settings;
    // With mipmaps off only level 0 is asked for; otherwise mipLevels is passed on unclamped, and
    // indexedLevels clamps it later.
    settings.levels = written.mipmaps ? written.mipLevels : 1;
    settings.quantise.dither = dither;
    settings.quantise.excludeSelfLit = excludeSelfLit;
    // Without transparency, the quantise settings keep their default transparency and
    // keyOverAlpha.
    if (written.transparent) {
        settings.quantise.transparency = written.key;
        settings.quantise.keyOverAlpha = written.alphaUse == AlphaUse::ColourKey;
    }
    return settings;
}

namespace {

// As the game's 8-bit files have it: no channel fields, the word at 20 zero.
MatHeader indexedHeader(int textures) {
    // Magic, version 50 and type 2 come from the MatHeader defaults.
    MatHeader h;
    h.RecordCount = textures;
    h.TextureCount = textures;
    h.Word20 = 0;
    h.BitsPerPixel = 8;
    h.RedBits = h.GreenBits = h.BlueBits = 0;
    h.RedShift = h.GreenShift = h.BlueShift = 0;
    h.RedLoss = h.GreenLoss = h.BlueLoss = 0;
    return h;
}

// The four floats at 8 to 20 are 1.0 in the game's 8-bit files; the two words after them,
// which hold leftovers there, are written 0.
MatMaterialRecord indexedRecord(int index) {
    // The bit pattern of 1.0f goes into the int32 fields, so the words at 8, 12 and 16 read back
    // as float 1.0.
    const std::int32_t one = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(1.0f));
    MatMaterialRecord r;
    r.Words8 = {one, one, one};
    r.Float20 = 1.0f;
    r.Word28 = 0;
    r.Word32 = 0;
    r.TextureIndex = index;
    return r;
}

void checkCels(const std::vector<Picture>& cels) {
    // Checks run in this order: an empty list, unequal sizes, a side over 65535, then an empty
    // first cel.
    if (cels.empty()) throw Error("No cels to write");
    const int width = cels[0].width(), height = cels[0].height();
    for (const Picture& cel : cels)
        if (cel.width() != width || cel.height() != height) throw Error(msg::CelSizeRefusal);
    if (width > 65535 || height > 65535) throw Error("Picture too large for a MAT texture (sides up to 65535 pixels)");
    if (cels[0].empty()) throw Error("No picture to write");
}

// Level 0 is the cel itself; the others are resampled from it with Hermite, as the 16-bit
// writer makes its levels.
std::vector<Picture> levelsOf(const Picture& cel, int levels) {
    std::vector<Picture> out;
    out.reserve(static_cast<std::size_t>(levels));
    // Level 0 is the cel unchanged, in its own pixel format.
    out.push_back(cel);
    if (levels == 1) return out;
    // A picture with alpha keeps it: the resampler carries alpha into the levels.
    Picture source = cel.hasAlpha() ? cel : cel.converted(PixelFormat::Bgr24);
    for (int k = 1; k < levels; ++k) out.emplace_back(cel.width() >> k, cel.height() >> k, PixelFormat::Bgr24);
    std::vector<Picture*> targets;
    for (std::size_t k = 1; k < out.size(); ++k) targets.push_back(&out[k]);
    const FilterEntry& hermite = filtertable[HermiteFilter];
    resamplelevels(source, targets, hermite.kernel, hermite.support);
    return out;
}

// Checks made before anything is quantised: the textures' levels are those a game texture of
// the first level 0's size holds.
void checkLevels(const std::vector<std::vector<Picture>>& textures) {
    // Because of this check, `levels` below is at least 1.
    if (textures.empty() || textures[0].empty()) throw Error("No cels to write");
    const int width = textures[0][0].width(), height = textures[0][0].height();
    const std::size_t levels = textures[0].size();
    // The count must be one indexedLevels would not lower; for example 4x16 with 4 levels fails,
    // since level 3 would be 0x2.
    if (levels > 4 || indexedLevels(width, height, static_cast<int>(levels)) != static_cast<int>(levels))
        throw Error("A texture of " + std::to_string(width) + "x" + std::to_string(height) + " cannot hold " +
                    std::to_string(levels) + " levels");
    for (const std::vector<Picture>& texture : textures) {
        // Every texture needs the same count, and each level k must be exactly (width >> k) x
        // (height >> k) of the first texture's level 0.
        if (texture.size() != levels) throw Error("The textures differ in their number of levels");
        for (std::size_t k = 0; k < levels; ++k)
            if (texture[k].width() != width >> k || texture[k].height() != height >> k) throw Error(msg::CelSizeRefusal);
    }
    if (width > 65535 || height > 65535) throw Error("Picture too large for a MAT texture (sides up to 65535 pixels)");
    if (textures[0][0].empty()) throw Error("No picture to write");
}

// The header and material records of a file of `count` textures.
ByteWriter indexedFileStart(int count) {
    ByteWriter out;
    appendMatHeader(out, indexedHeader(count));
    for (int k = 0; k < count; ++k) appendMatMaterialRecord(out, indexedRecord(k));
    return out;
}

void appendIndexedTexture(ByteWriter& out, const std::vector<Picture>& levels, const IndexedTarget& target,
                          NearestEntry& search, const QuantiseSettings& settings) {
    const bool keyed = settings.transparency.has_value();
    const int count = static_cast<int>(levels.size());
    // Word 16 always holds TransparentIndex; only the Transparent field depends on whether a key
    // is set.
    appendMatTextureHeader(out, {levels[0].width(), levels[0].height(), keyed ? 1 : 0, 0, TransparentIndex, count});
    for (const Picture& level : levels) {
        // Each level is quantised on its own with the same search and settings, and its indices
        // are appended as stored.
        const Picture indices = quantise(level, target.colours, search, settings);
        out.bytes(indices.data(), indices.byteSize());
    }
}

}  // namespace

int indexedLevels(int width, int height, int asked) {
    // This is the same rule as mipCount, but it does not depend on any mipmap switch.
    int levels = std::clamp(asked, 1, 4);
    while (levels > 1 && ((width >> (levels - 1)) < 1 || (height >> (levels - 1)) < 1)) --levels;
    return levels;
}

std::vector<std::uint8_t> encodeIndexedMat(const std::vector<Picture>& cels, const IndexedTarget& target,
                                           const IndexedMatSettings& settings) {
    checkCels(cels);
    const int width = cels[0].width(), height = cels[0].height();
    const int levels = indexedLevels(width, height, settings.levels);
    const int count = static_cast<int>(cels.size());
    // The search is limited to the entries usableEntries allows for the target's light and the
    // quantise settings.
    NearestEntry search(target.colours, usableEntries(target.colours, target.light, settings.quantise));
    ByteWriter out = indexedFileStart(count);
    for (const Picture& cel : cels) appendIndexedTexture(out, levelsOf(cel, levels), target, search, settings.quantise);
    return std::move(out.bytes());
}

std::vector<std::uint8_t> encodeIndexedMatLevels(const std::vector<std::vector<Picture>>& textures,
                                                 const IndexedTarget& target, const QuantiseSettings& settings) {
    checkLevels(textures);
    NearestEntry search(target.colours, usableEntries(target.colours, target.light, settings));
    ByteWriter out = indexedFileStart(static_cast<int>(textures.size()));
    for (const std::vector<Picture>& texture : textures) appendIndexedTexture(out, texture, target, search, settings);
    return std::move(out.bytes());
}

void writeIndexedMat(const std::string& path, const std::vector<Picture>& cels, const IndexedTarget& target,
                     const IndexedMatSettings& settings, DeferredFlush* run) {
    // The caller's DeferredFlush is passed on to the atomic write.
    writeFileAtomic(path, encodeIndexedMat(cels, target, settings), run);
}

}  // namespace celforge
