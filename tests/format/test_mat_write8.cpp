/*
 * Tests the 8-bit MAT writer. Output from encodeIndexedMat and writeIndexedMat is read back by
 * parseIndexedMat, which knows only the layout of magic, 18 header words, ten-word records,
 * six-word texture headers and byte levels, while gameSize predicts the byte count. Level 0 is
 * checked against quantise, smaller levels against nearness to the source colours, transparency
 * against palette entry 0, and an 8-bit picture against remapping through another colour map. A
 * file packed by GobBuilder is read back with readgobmat, and parseCmp is tried on colour maps
 * with and without light tables.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "core/format/formats/bytes.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/quantise/quantise.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;

namespace {

// word12 and word16 are checked only to be zero; transparent is 1 when the quantise settings ask
// for transparency.
struct Texture {
    std::int32_t width, height, transparent, word12, word16, mipCount;
    std::vector<std::vector<std::uint8_t>> levels;
};
struct ParsedMat {
    std::string magic;
    std::vector<std::int32_t> header;  // the 18 words after the magic
    std::vector<std::vector<std::int32_t>> records;
    std::vector<Texture> textures;
};

// Reads an 8-bit MAT back by the game's layout alone: header, 40-byte records, then per texture
// a 24-byte header and levels of (width >> k) x (height >> k) bytes; nothing may be left over.
ParsedMat parseIndexedMat(const std::vector<std::uint8_t>& bytes) {
    ByteReader in(bytes);
    ParsedMat mat;
    auto magic = in.read(4);
    mat.magic.assign(magic.begin(), magic.end());
    for (int i = 0; i < 18; ++i) mat.header.push_back(in.i32());
    // Header word 2 counts both records and textures.
    for (int k = 0; k < mat.header[2]; ++k) {
        std::vector<std::int32_t> record;
        for (int i = 0; i < 10; ++i) record.push_back(in.i32());
        mat.records.push_back(record);
    }
    for (int k = 0; k < mat.header[2]; ++k) {
        Texture t{in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), {}};
        for (int level = 0; level < t.mipCount; ++level) {
            // Levels are one byte per pixel, palette indices, so level k takes (width >> k) *
            // (height >> k) bytes.
            auto pixels = in.read(static_cast<std::size_t>(t.width >> level) * static_cast<std::size_t>(t.height >> level));
            t.levels.emplace_back(pixels.begin(), pixels.end());
        }
        mat.textures.push_back(std::move(t));
    }
    EXPECT_EQ(in.remaining(), 0u) << "bytes after the last level";
    return mat;
}

// The size the game's rule gives: header, records, and per texture its header and levels.
std::size_t gameSize(int cels, int width, int height, int levels) {
    // For one 64 x 32 cel with four levels: 24 + 2048 + 512 + 128 + 32 = 2744 bytes of texture,
    // plus 76 + 40, giving 2860.
    std::size_t texture = 24;
    for (int k = 0; k < levels; ++k) texture += static_cast<std::size_t>(width >> k) * static_cast<std::size_t>(height >> k);
    return 76 + 40 * static_cast<std::size_t>(cels) + texture * static_cast<std::size_t>(cels);
}

// A cel of one colour with a frame of another, so levels differ from level 0 yet stay mostly one colour.
Picture flatCel(int width, int height, Rgb inside) {
    Picture p(width, height, PixelFormat::Bgr24);
    p.fill(inside);
    return p;
}

// Quantises a lone pixel restricted to allowed and returns its index, the entry the writer should
// choose for a flat cel.
int nearest(Rgb colour, const Palette768& colours, const EntrySet& allowed) {
    Picture one(1, 1, PixelFormat::Bgr24);
    one.setPixel(0, 0, colour);
    QuantiseSettings settings;
    settings.allowed = allowed;
    return quantise(one, colours, nullptr, settings).row(0)[0];
}

// Whether an entry's colour lies within 8 of a colour in every channel: resampled levels of a
// flat picture keep its colour to within a few units.
bool near(const Palette768& colours, std::uint8_t index, Rgb colour) {
    // Entries are three bytes read as red, green, blue, so index i starts at byte 3i.
    const std::size_t at = 3 * std::size_t{index};
    return std::abs(colours[at] - colour.r) <= 8 && std::abs(colours[at + 1] - colour.g) <= 8 &&
           std::abs(colours[at + 2] - colour.b) <= 8;
}

}  // namespace

// Some sizes give fewer levels than asked: 5 x 3 asking four gets 5 x 3 and 2 x 1 only, and 1 x 1
// gets one. Header words 2 and 3 hold the cel count, and each record's last word holds its cel's
// index.
TEST(IndexedMat, HeaderRecordsAndSizeAreThoseOfTheGamesFiles) {
    const Palette768 colours = DefaultPalette();
    const Rgb tints[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};  // entries of the map, kept by resampling
    struct Case {
        int cels, width, height, levels, expectedLevels;
    };
    const Case cases[] = {
        {1, 64, 64, 1, 1}, {1, 64, 32, 4, 4}, {3, 32, 32, 2, 2}, {3, 16, 8, 3, 3},
        {1, 5, 3, 4, 2},   {2, 7, 9, 3, 3},   {1, 1, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cels) + " x " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                     " levels " + std::to_string(c.levels));
        std::vector<Picture> cels;
        for (int k = 0; k < c.cels; ++k) cels.push_back(flatCel(c.width, c.height, tints[k % 3]));
        IndexedMatSettings settings;
        settings.levels = c.levels;
        const auto bytes = encodeIndexedMat(cels, {colours}, settings);
        EXPECT_EQ(bytes.size(), gameSize(c.cels, c.width, c.height, c.expectedLevels));
        const ParsedMat mat = parseIndexedMat(bytes);
        EXPECT_EQ(mat.magic, "MAT ");
        EXPECT_EQ(mat.header, (std::vector<std::int32_t>{50, 2, c.cels, c.cels, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Record words 2 to 5 hold the bit pattern of the float 1.0, compared as int32.
        const std::int32_t one = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(1.0f));
        for (int k = 0; k < c.cels; ++k)
            EXPECT_EQ(mat.records[static_cast<std::size_t>(k)], (std::vector<std::int32_t>{8, 0, one, one, one, one, 0, 0, 0, k}));
        for (int k = 0; k < c.cels; ++k) {
            const Texture& t = mat.textures[static_cast<std::size_t>(k)];
            EXPECT_EQ((std::vector<std::int32_t>{t.width, t.height, t.transparent, t.word12, t.word16, t.mipCount}),
                      (std::vector<std::int32_t>{c.width, c.height, 0, 0, 0, c.expectedLevels}));
            const int entry = nearest(tints[k % 3], colours, allEntries());
            // Level 0 of a flat cel is the single nearest entry everywhere, while smaller levels
            // need only be within 8 per channel.
            for (std::uint8_t index : t.levels[0]) ASSERT_EQ(index, entry) << "cel " << k;
            for (const auto& level : t.levels)
                for (std::uint8_t index : level) ASSERT_TRUE(near(colours, index, tints[k % 3])) << "cel " << k;
        }
    }
}

TEST(IndexedMat, LevelZeroIsTheQuantisedPictureAndLevelsComeFromTheWholePicture) {
    // Left half one colour, right half another: every level keeps the split at its middle.
    const Palette768 colours = DefaultPalette();
    Picture cel(32, 16, PixelFormat::Bgr24);
    cel.fill(0, 0, 16, 16, {255, 255, 255});
    cel.fill(16, 0, 16, 16, {0, 0, 255});
    IndexedMatSettings settings;
    settings.levels = 3;
    const ParsedMat mat = parseIndexedMat(encodeIndexedMat({cel}, {colours}, settings));
    const Texture& t = mat.textures[0];
    // Level 0 must equal quantise of the cel with default settings, byte for byte.
    const Picture level0 = quantise(cel, colours, nullptr, {});
    EXPECT_EQ(t.levels[0], std::vector<std::uint8_t>(level0.data(), level0.data() + level0.byteSize()));
    for (int k = 1; k < 3; ++k) {
        const int w = 32 >> k;
        const auto& level = t.levels[static_cast<std::size_t>(k)];
        // level[0] is the top-left pixel, in the white half; level[w - 1] is the last of the first
        // row, in the blue half.
        EXPECT_TRUE(near(colours, level[0], {255, 255, 255})) << k;
        EXPECT_TRUE(near(colours, level[static_cast<std::size_t>(w - 1)], {0, 0, 255})) << k;
    }
}

// ColourKey{} makes black pixels index 0 and all others nonzero at level 0, and both cels get
// transparent 1. In the 8 x 8 level, pixel (0,0) comes from the black corner and (4,4) from inside
// the bright square, which spans 4 to 11 at full size.
TEST(IndexedMat, TransparentTexturesKeyOnEntryZero) {
    const Palette768 colours = DefaultPalette();
    Picture cel(16, 16, PixelFormat::Bgr24);
    cel.fill({0, 0, 0});
    cel.fill(4, 4, 8, 8, {250, 250, 250});
    IndexedMatSettings settings;
    settings.levels = 2;
    settings.quantise.transparency = ColourKey{};
    const ParsedMat mat = parseIndexedMat(encodeIndexedMat({cel, cel}, {colours}, settings));
    for (const Texture& t : mat.textures) {
        EXPECT_EQ(t.transparent, 1);
        EXPECT_EQ(t.word16, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(t.levels[0][static_cast<std::size_t>(y * 16 + x)] == 0, cel.pixel(x, y) == Rgb{}) << x << "," << y;
        EXPECT_EQ(t.levels[1][0], 0) << "a black corner stays transparent in the smaller level";
        EXPECT_NE(t.levels[1][4 * 8 + 4], 0);
    }
}

TEST(IndexedMat, RemapsAnIndexedPictureThroughAnotherColourMap) {
    // An 8-bit picture coloured by map A, written against map B whose entries are A's reversed:
    // every index i becomes 255 - i (where A's colours are distinct).
    Palette768 a{};
    // Red runs 0 to 255 with the index, so all 256 colours of A are distinct and 255 - i is
    // expected for every i.
    for (int i = 0; i < 256; ++i) {
        a[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i);
        a[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(255 - i);
        a[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(i * 7);
    }
    Palette768 b{};
    for (int i = 0; i < 256; ++i)
        std::copy_n(a.begin() + 3 * (255 - i), 3, b.begin() + 3 * i);
    Picture cel(16, 16, PixelFormat::Pal8);
    for (int i = 0; i < 256; ++i) {
        cel.data()[i] = static_cast<std::uint8_t>(i);
        // The picture's own palette entries are filled blue, green, red, then 0.
        cel.palette()[static_cast<std::size_t>(i)] = {a[static_cast<std::size_t>(3 * i + 2)],
                                                      a[static_cast<std::size_t>(3 * i + 1)], a[static_cast<std::size_t>(3 * i)], 0};
    }
    const ParsedMat mat = parseIndexedMat(encodeIndexedMat({cel}, {b}, {}));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(mat.textures[0].levels[0][static_cast<std::size_t>(i)], 255 - i) << i;
}

// The file is packed into a GOB under the name mat\cel.mat, and readgobmat's Pal8 picture must
// equal level 0 of the first texture.
TEST(IndexedMat, WrittenFilesAreReadBackByTheContainerView) {
    test::TempDir dir;
    const Palette768 colours = DefaultPalette();
    Picture cel(8, 4, PixelFormat::Bgr24);
    for (int x = 0; x < 8; ++x) cel.fill(x, 0, 1, 4, {static_cast<std::uint8_t>(x * 30), 255, 0});
    IndexedMatSettings settings;
    settings.levels = 3;
    const std::string path = dir.file("cel.mat");
    writeIndexedMat(path, {cel, cel}, {colours}, settings);
    const ParsedMat mat = parseIndexedMat(test::readBytes(path));
    const std::string container = dir.file("level.gob");
    test::writeBytes(container, test::GobBuilder().add("mat\\cel.mat", test::readBytes(path)).build());
    const Picture shown = readgobmat(container, "mat\\cel.mat", colours);
    ASSERT_EQ(shown.format(), PixelFormat::Pal8);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.data(), shown.data() + shown.byteSize()), mat.textures[0].levels[0]);
}

// An empty cel list and cels of unequal sizes each throw with their own message.
TEST(IndexedMat, RefusesWhatNoTextureCanHold) {
    const Palette768 colours = DefaultPalette();
    EXPECT_EQ(errorOf([&] { encodeIndexedMat({}, {colours}, {}); }), "No cels to write");
    EXPECT_EQ(errorOf([&] { encodeIndexedMat({flatCel(4, 4, {}), flatCel(4, 8, {})}, {colours}, {}); }),
              msg::CelSizeRefusal);
}

// A "CMP " start padded to 64 bytes, 768 palette bytes, then 64 * 256 = 16384 light bytes; entry
// 63 * 256 + 255 = 16383 of the tables holds 16383 / 64 = 255. One byte short of the tables gives
// no light tables, and without the "CMP " start the palette is read from byte 0.
TEST(ColourMap, TakesThePaletteAndTheLightTablesThatFollowIt) {
    std::vector<std::uint8_t> file = {'C', 'M', 'P', ' '};
    file.resize(64, 0);
    for (int i = 0; i < 768; ++i) file.push_back(static_cast<std::uint8_t>(i * 5));
    for (int i = 0; i < 16384; ++i) file.push_back(static_cast<std::uint8_t>(i / 64));
    const ColourMap full = parseCmp(file);
    EXPECT_EQ(full.palette[767], static_cast<std::uint8_t>(767 * 5));
    ASSERT_TRUE(full.light);
    EXPECT_EQ((*full.light)[63 * 256 + 255], static_cast<std::uint8_t>((63 * 256 + 255) / 64));
    file.resize(64 + 768 + 16383);
    EXPECT_FALSE(parseCmp(file).light) << "cut short before the tables end";
    const std::vector<std::uint8_t> bare(file.begin() + 64, file.end());
    const ColourMap plain = parseCmp(bare);
    EXPECT_EQ(plain.palette[0], 0);
    EXPECT_FALSE(plain.light);
    // 800 bytes hold a 768-byte palette with no start marker, while 700 bytes run out and give
    // ReadBeyondEnd.
    EXPECT_EQ(errorOf([&] { parseCmp(std::vector<std::uint8_t>(800, 1)); }), "");
    EXPECT_EQ(errorOf([&] { parseCmp(std::vector<std::uint8_t>(700, 1)); }), msg::ReadBeyondEnd);
}

// The left eight columns have alpha 0. With ColourKey set, each level's first column must be index
// 0 and its last nonzero, so the alpha carries through resampling into every level.
TEST(IndexedMat, APicturesAlphaCarriesIntoItsLevels) {
    const Palette768 colours = DefaultPalette();
    Picture cel(16, 16, PixelFormat::Bgra32);
    cel.fill({250, 250, 250});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) cel.row(y)[4 * x + 3] = 0;  // the left half see-through
    IndexedMatSettings settings;
    settings.levels = 3;
    settings.quantise.transparency = ColourKey{};
    const ParsedMat mat = parseIndexedMat(encodeIndexedMat({cel}, {colours}, settings));
    for (int k = 0; k < 3; ++k) {
        const int w = 16 >> k;
        const auto& level = mat.textures[0].levels[static_cast<std::size_t>(k)];
        EXPECT_EQ(level[0], 0) << k;
        EXPECT_NE(level[static_cast<std::size_t>(w - 1)], 0) << k;
    }
}
