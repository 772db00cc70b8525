/*
 * Builds a 16-bit MAT file as one byte buffer: the 76-byte header, one 40-byte material record per
 * texture, then for each texture its 24-byte header, level 0 and its Hermite mip levels. The entry
 * points check sizes first, reserve the estimated total, append through writelevel, and only then
 * save with writeFileAtomic. CheckBox3 switches header fields and levels between RGB565 and
 * ARGB1555.
 */
#include "core/format/mat_write.h"

#include <algorithm>

#include "core/format/bmp.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/forms/host.h"
#include "core/forms/options.h"
#include "core/format/resample.h"
#include "core/format/pixel_rows.h"

namespace celforge {

namespace {

constexpr std::size_t MatHeaderBytes = 76, MaterialRecordBytes = 40, TextureHeaderBytes = 24;

bool transparency(const Options& options) { return options.CheckBox3; }

// Texture headers hold 16-bit sides; a larger picture cannot be described, so it is refused
// rather than written with a wrong header.
void checktexturesize(const Picture& picture) {
    if (picture.width() > 65535 || picture.height() > 65535)
        throw Error("Picture too large for a MAT texture (sides up to 65535 pixels)");
}

// The 18 words follow the header's field order after the magic: in ARGB1555 mode GreenBits 5,
// RedShift 10 and GreenLoss 3 describe 5-5-5, otherwise 6, 11 and 2 describe 5-6-5; 4 + 18 x 4 =
// 76 bytes.
void writematheader(ByteWriter& s, int records, const Options& options) {
    const bool argb = transparency(options);
    s.text("MAT ");
    for (int v : {50, 2, records, records, 1, 16, 5, argb ? 5 : 6, 5, argb ? 10 : 11, 5, 0, 3, argb ? 3 : 2, 3, 0, 0, 0})
        s.i32(v);
}

// Ten 4-byte fields, 40 bytes: Kind 8, four zero words, Float20 1.0, then 0, 4, 4 and the
// texture's index.
void writematerialrecord(ByteWriter& s, int index) {
    for (int v : {8, 0, 0, 0, 0}) s.i32(v);
    s.f32(1.0f);
    for (int v : {0, 4, 4, index}) s.i32(v);
}

// Bytes of one texture: header and every level.
std::size_t texturebytes(int width, int height, int levels) {
    std::size_t total = TextureHeaderBytes;
    for (int k = 0; k < levels; ++k)
        total += 2 * static_cast<std::size_t>(width >> k) * static_cast<std::size_t>(height >> k);
    return total;
}

void writelevel(Picture& picture, ByteWriter& stream, const Options& options) {
    if (transparency(options))
        write1555(picture, stream, options);
    else
        write565(picture, stream);
}

// Level 0 is written before the mips are made, so writemips resamples from the picture as
// writelevel left it.
void writetexture(Picture& picture, ByteWriter& stream, const Options& options, Host& host) {
    writelevel(picture, stream, options);
    if (options.CheckBox1) writemips(picture, stream, options, host);
}

}  // namespace

int mipcount(int width, int height, const Options& options) {
    if (!options.CheckBox1) return 1;
    // The setting is held to 1..4, then lowered while the last level would lose a side: 8 x 2
    // asking 4 tries level 3 at 1 x 0, level 2 at 2 x 0, and settles on 2 levels.
    int levels = std::clamp(options.TrackBar1, 1, 4);
    while (levels > 1 && ((width >> (levels - 1)) < 1 || (height >> (levels - 1)) < 1)) --levels;
    return levels;
}

void writetexheader(ByteWriter& stream, int width, int height, const Options& options) {
    // Transparent is 1 in ARGB1555 mode; the words at 12 and 16 are 0, and MipCount is mipcount's
    // result.
    for (int v : {width, height, transparency(options) ? 1 : 0, 0, 0, mipcount(width, height, options)}) stream.i32(v);
}

void writematheaders(ByteWriter& stream, int width, int height, const Options& options) {
    writematheader(stream, 1, options);
    writematerialrecord(stream, 0);
    writetexheader(stream, width, height, options);
}

void write565(Picture& picture, ByteWriter& stream) {
    picture.convertTo(PixelFormat::Bgr24);
    picture.convertTo(PixelFormat::Rgb565);  // drops the low bits of each channel
    // Pixels are packed with no row filler, so the whole buffer is the level as the file stores
    // it.
    stream.bytes(picture.data(), picture.byteSize());
}

void write1555(Picture& picture, ByteWriter& stream, const Options& options) {
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    // A picture with alpha is encoded from its own alpha unless the options put the colour key
    // first; it is then left unconverted.
    if (picture.hasAlpha() && !options.keyOverAlpha) {
        rowAlphaTo1555(picture.data(), pixels, stream.grow(2 * pixels));
        return;
    }
    picture.convertTo(PixelFormat::Bgr24);
    rowToKeyed1555(picture.data(), pixels, options.colourKey(), stream.grow(2 * pixels));
}

void writemips(Picture& picture, ByteWriter& stream, const Options& options, Host& host) {
    const int made = mipcount(picture.width(), picture.height(), options) - 1;
    std::vector<Picture> levels;
    for (int k = 1; k <= made; ++k) levels.emplace_back(picture.width() >> k, picture.height() >> k, PixelFormat::Bgr24);
    if (made > 0) {
        std::vector<Picture*> targets;
        for (Picture& level : levels) targets.push_back(&level);
        const FilterEntry& hermite = filtertable[HermiteFilter];
        // Every level is resampled in one call from the full picture, not each from the one
        // before.
        resamplelevels(picture, targets, hermite.kernel, hermite.support);
    }
    for (int k = 1; k <= made; ++k) {
        Picture& level = levels[static_cast<std::size_t>(k - 1)];
        writelevel(level, stream, options);
        // As converted: a 16-bit BMP in RGB565 mode, a 24-bit one in ARGB1555 mode.
        if (options.debugbox) savebmp(level, "Celforge_debug_miptest" + std::to_string(k - 1) + ".bmp");
    }
    if (options.debugbox) host.showMessage("Created " + std::to_string(made) + "Mip maps for main Image");
}

void writemat(Picture& picture, const std::string& FileName, const Options& options, Host& host) {
    checktexturesize(picture);
    const int width = picture.width(), height = picture.height();
    ByteWriter stream;
    stream.reserve(MatHeaderBytes + MaterialRecordBytes +
                   texturebytes(width, height, mipcount(width, height, options)));
    writematheaders(stream, width, height, options);
    writetexture(picture, stream, options, host);
    writeFileAtomic(FileName, stream.bytes());
}

// All cels are compared with the first's size before anything is written, so checking the first's
// sides covers every cel. Each cel is copied into `picture`, which the level writers convert in
// place, leaving the cels themselves untouched.
void writematcels(Picture& picture, const std::vector<Picture>& cels, const std::string& FileName,
                  const Options& options, Host& host) {
    if (cels.empty()) throw Error("No cels to write");
    const int width = cels[0].width(), height = cels[0].height();
    for (const Picture& cel : cels)
        if (cel.width() != width || cel.height() != height) throw Error(msg::CelSizeRefusal);
    checktexturesize(cels[0]);
    const int count = static_cast<int>(cels.size());
    ByteWriter stream;
    stream.reserve(MatHeaderBytes + MaterialRecordBytes * cels.size() +
                   texturebytes(width, height, mipcount(width, height, options)) * cels.size());
    writematheader(stream, count, options);
    for (int k = 0; k < count; ++k) writematerialrecord(stream, k);
    for (const Picture& cel : cels) {
        picture = cel;
        writetexheader(stream, width, height, options);
        writetexture(picture, stream, options, host);
    }
    writeFileAtomic(FileName, stream.bytes());
}

}  // namespace celforge
