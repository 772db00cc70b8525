#include "core/format/mat_write8.h"

#include <algorithm>
#include <bit>

#include "core/format/bytes.h"
#include "core/format/mat_read.h"
#include "core/format/resample.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

// As the game's 8-bit files have it: no channel fields, the word at 20 zero.
MatHeader indexedHeader(int textures) {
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

}  // namespace

int indexedLevels(int width, int height, int asked) {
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
    NearestEntry search(target.colours, usableEntries(target.colours, target.light, settings.quantise));
    ByteWriter out;
    appendMatHeader(out, indexedHeader(count));
    for (int k = 0; k < count; ++k) appendMatMaterialRecord(out, indexedRecord(k));
    const bool keyed = settings.quantise.transparency.has_value();
    for (const Picture& cel : cels) {
        appendMatTextureHeader(out, {width, height, keyed ? 1 : 0, 0, TransparentIndex, levels});
        for (const Picture& level : levelsOf(cel, levels)) {
            const Picture indices = quantise(level, target.colours, search, settings.quantise);
            out.bytes(indices.data(), indices.byteSize());
        }
    }
    return std::move(out.bytes());
}

void writeIndexedMat(const std::string& path, const std::vector<Picture>& cels, const IndexedTarget& target,
                     const IndexedMatSettings& settings) {
    writeFileAtomic(path, encodeIndexedMat(cels, target, settings));
}

}  // namespace celforge
