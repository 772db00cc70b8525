/*
 * Builds a 16-bit MAT file in memory and hands the finished bytes to writeFileAtomic. The file is
 * a header, one material record per texture, then for each texture its texture header, level 0 and
 * its mip levels. writetexture first converts level 0 in place through write565 or write1555, then
 * writemips resamples the smaller levels from the picture as that conversion left it. encodeMat
 * and encodeMatCels reserve the buffer from texturebytes before any write.
 */
#include "core/format/formats/mat_write.h"

#include <algorithm>

#include "core/format/formats/bmp.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/format/resample/resample.h"
#include "core/format/pixels/pixel_rows.h"

namespace celforge {

namespace {

// These sizes must match what the writers below emit: "MAT " plus 18 words is 76 bytes, 9 words
// plus a float is 40, and 6 words is 24.
constexpr std::size_t MatHeaderBytes = 76, MaterialRecordBytes = 40, TextureHeaderBytes = 24;


// Texture headers hold 16-bit sides; a larger picture cannot be described, so it is refused
// rather than written with a wrong header.
void checktexturesize(const Picture& picture) {
    if (picture.width() > 65535 || picture.height() > 65535)
        throw Error("Picture too large for a MAT texture (sides up to 65535 pixels)");
}

// After "MAT " come version 50, type 2, the record and texture counts (both `records`), word 20 =
// 1 and 16 bits per pixel. Then come the bits, shifts and losses of red, green and blue. ARGB1555
// differs from RGB565 only in green bits 5 against 6, red shift 10 against 11 and green loss 3
// against 2. Three zero tail words follow.
void writematheader(ByteWriter& s, int records, const MatWriteSettings& settings) {
    const bool argb = settings.transparent;
    s.text("MAT ");
    for (int v : {50, 2, records, records, 1, 16, 5, argb ? 5 : 6, 5, argb ? 10 : 11, 5, 0, 3, argb ? 3 : 2, 3, 0, 0, 0})
        s.i32(v);
}

void writematerialrecord(ByteWriter& s, int index) {
    // Kind 8, colour index 0 and the three words at 8 are zero; the float at 20 is 1.0, then 0, 4,
    // 4 and the texture index.
    for (int v : {8, 0, 0, 0, 0}) s.i32(v);
    s.f32(1.0f);
    for (int v : {0, 4, 4, index}) s.i32(v);
}

// Bytes of one texture: header and every level.
std::size_t texturebytes(int width, int height, int levels) {
    // Two bytes per pixel for each level, at the writer's halved sides; for example 64x32 with 2
    // levels gives 24 + 4096 + 1024 = 5144. The result is only used to reserve room.
    std::size_t total = TextureHeaderBytes;
    for (int k = 0; k < levels; ++k)
        total += 2 * static_cast<std::size_t>(width >> k) * static_cast<std::size_t>(height >> k);
    return total;
}

void writelevel(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings) {
    // Transparency alone picks 1555; write1555 then decides between the picture's alpha and the
    // colour key.
    if (settings.transparent)
        write1555(picture, stream, settings);
    else
        write565(picture, stream);
}

void writetexture(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings,
                  const MipLevelsMade& levelsMade) {
    // Level 0 is converted in place before writemips, so the mip levels are resampled from the
    // converted picture.
    writelevel(picture, stream, settings);
    if (settings.mipmaps) writemips(picture, stream, settings, levelsMade);
}

}  // namespace

int mipCount(int width, int height, const MatWriteSettings& settings) {
    if (!settings.mipmaps) return 1;
    // For example 4x16 with mipLevels 4: level 3 would be 0x2, so the count drops to 3 (level 2 is
    // 1x4).
    int levels = std::clamp(settings.mipLevels, 1, 4);
    while (levels > 1 && ((width >> (levels - 1)) < 1 || (height >> (levels - 1)) < 1)) --levels;
    return levels;
}

bool writingUsesKey(const Picture& picture, const MatWriteSettings& settings) {
    // Without transparency the key is never used; with it, the key is used for a picture without
    // alpha, or for any picture when ColourKey is chosen.
    return settings.transparent && (!picture.hasAlpha() || settings.alphaUse == AlphaUse::ColourKey);
}

bool celsUseKey(const std::vector<Picture>& cels, const MatWriteSettings& settings) {
    return std::any_of(cels.begin(), cels.end(), [&](const Picture& cel) { return writingUsesKey(cel, settings); });
}

void saveDebugLevels(const std::vector<Picture>& levels) {
    // The file number is k, so level k + 1 goes to file k.
    for (std::size_t k = 0; k < levels.size(); ++k)
        savebmp(levels[k], "Celforge_debug_miptest" + std::to_string(k) + ".bmp");
}

std::string debugLevelsText(std::size_t count) { return "Created " + std::to_string(count) + "Mip maps for main Image"; }

void writetexheader(ByteWriter& stream, int width, int height, const MatWriteSettings& settings) {
    // The mip count comes from the same sides and settings that writemips uses, so the header's
    // count matches the levels that follow.
    for (int v : {width, height, settings.transparent ? 1 : 0, 0, 0, mipCount(width, height, settings)}) stream.i32(v);
}

void writematheaders(ByteWriter& stream, int width, int height, const MatWriteSettings& settings) {
    // One record with index 0; 76 + 40 + 24 = 140 bytes.
    writematheader(stream, 1, settings);
    writematerialrecord(stream, 0);
    writetexheader(stream, width, height, settings);
}

void write565(Picture& picture, ByteWriter& stream) {
    picture.convertTo(PixelFormat::Rgb565);  // drops the low bits of each channel (and alpha)
    stream.bytes(picture.data(), picture.byteSize());
}

void write1555(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings) {
    // The product is taken in size_t, because two sides of up to 65535 would overflow int.
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    // With its own alpha the picture is read as it is, unconverted, into two bytes per pixel of
    // room from grow.
    if (picture.hasAlpha() && settings.alphaUse == AlphaUse::OwnAlpha) {
        rowAlphaTo1555(picture.data(), pixels, stream.grow(2 * pixels));
        return;
    }
    // Otherwise it is brought to 24-bit so the keyed conversion reads three bytes per pixel.
    picture.convertTo(PixelFormat::Bgr24);
    rowToKeyed1555(picture.data(), pixels, settings.key, stream.grow(2 * pixels));
}

void writemips(Picture& picture, ByteWriter& stream, const MatWriteSettings& settings,
               const MipLevelsMade& levelsMade) {
    // This is 0 when mipmaps are off or the sides allow only level 0.
    const int made = mipCount(picture.width(), picture.height(), settings) - 1;
    std::vector<Picture> levels;
    // Each level is made 24-bit at sides >> k; for example 256x128 with 3 levels gives 128x64 and
    // 64x32.
    for (int k = 1; k <= made; ++k) levels.emplace_back(picture.width() >> k, picture.height() >> k, PixelFormat::Bgr24);
    if (made > 0) {
        std::vector<Picture*> targets;
        for (Picture& level : levels) targets.push_back(&level);
        const FilterEntry& hermite = filtertable[HermiteFilter];
        // All levels are resampled from the whole picture in one call, not each from the previous
        // level.
        resamplelevels(picture, targets, hermite.kernel, hermite.support, settings.threadLimit);
    }
    for (Picture& level : levels) writelevel(level, stream, settings);
    // The callback is told even when no level was made.
    if (levelsMade) levelsMade(levels);
}

std::vector<std::uint8_t> encodeMat(Picture& picture, const MatWriteSettings& settings, const MipLevelsMade& levelsMade) {
    // The side limit is checked before any buffer is reserved or pixel converted.
    checktexturesize(picture);
    const int width = picture.width(), height = picture.height();
    ByteWriter stream;
    stream.reserve(MatHeaderBytes + MaterialRecordBytes + texturebytes(width, height, mipCount(width, height, settings)));
    writematheaders(stream, width, height, settings);
    writetexture(picture, stream, settings, levelsMade);
    return std::move(stream.bytes());
}

std::vector<std::uint8_t> encodeMatCels(Picture& work, const std::vector<Picture>& cels,
                                        const MatWriteSettings& settings, const MipLevelsMade& levelsMade) {
    // Checks run in this order: an empty list, then unequal sizes, then the side limit of the
    // first cel.
    if (cels.empty()) throw Error("No cels to write");
    const int width = cels[0].width(), height = cels[0].height();
    for (const Picture& cel : cels)
        if (cel.width() != width || cel.height() != height) throw Error(msg::CelSizeRefusal);
    checktexturesize(cels[0]);
    const int count = static_cast<int>(cels.size());
    ByteWriter stream;
    stream.reserve(MatHeaderBytes + MaterialRecordBytes * cels.size() +
                   texturebytes(width, height, mipCount(width, height, settings)) * cels.size());
    writematheader(stream, count, settings);
    // All material records come before the first texture header.
    for (int k = 0; k < count; ++k) writematerialrecord(stream, k);
    for (const Picture& cel : cels) {
        // Each cel is copied into `work` and converted there, so `cels` is left untouched.
        work = cel;
        writetexheader(stream, width, height, settings);
        writetexture(work, stream, settings, levelsMade);
    }
    return std::move(stream.bytes());
}

void writeMat(const std::string& path, const std::vector<Picture>& cels, const MatWriteSettings& settings,
              const MipLevelsMade& levelsMade) {
    Picture work;
    // An empty list goes to encodeMatCels, which raises "No cels to write".
    if (cels.size() == 1) {
        work = cels[0];
        writeFileAtomic(path, encodeMat(work, settings, levelsMade));
    } else {
        writeFileAtomic(path, encodeMatCels(work, cels, settings, levelsMade));
    }
}

void writeMat(const std::string& path, std::vector<Picture>&& cels, const MatWriteSettings& settings,
              const MipLevelsMade& levelsMade) {
    // Only a single cel is converted in place in cels[0]; any other count takes the copying path.
    if (cels.size() != 1) {
        writeMat(path, static_cast<const std::vector<Picture>&>(cels), settings, levelsMade);
        return;
    }
    writeFileAtomic(path, encodeMat(cels[0], settings, levelsMade));
}

}  // namespace celforge
