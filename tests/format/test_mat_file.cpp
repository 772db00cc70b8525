// MatFile: the facts a MAT file's headers state, and every texture and level decoded from it.
#include <gtest/gtest.h>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/system/errors.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Serialises the builder at the call, so fields changed on a builder after its textures were
// added, such as a record count or a cut level list, are what the MatFile constructor parses.
MatFile matOf(const MatBuilder& builder) { return MatFile(builder.bytes()); }

// Sides of level k of a w x h texture by a layout; the quarter rule keeps the game's sides.
std::pair<int, int> levelSides(MatLevelLayout layout, int w, int h, int k) {
    // Integer halving repeats k times: 6 x 6 gives 1 x 1 at level 2 under plain halving (6, 3, 1)
    // but 2 x 2 under HalvedMinimumTwo (6, 3, then 1 raised to 2); plain halving can reach 0, as 2
    // x 2 does at level 2.
    for (int i = 0; i < k; ++i) {
        if (layout == MatLevelLayout::HalvedMinimumTwo) {
            w = std::max(2, w / 2);
            h = std::max(2, h / 2);
        } else {
            w /= 2;
            h /= 2;
        }
    }
    return {w, h};
}

// Every level of every texture holds its own pattern (seed 10 * cel + level), padded to the size
// the layout gives the level.
MatBuilder patternedLevels(MatBuilder mat, MatLevelLayout layout) {
    const int bpp = mat.bytesPerPixel();
    for (std::size_t cel = 0; cel < mat.textures.size(); ++cel) {
        MatTexture& t = mat.textures[cel];
        for (std::size_t k = 0; k < t.levels.size(); ++k) {
            const auto [w, h] = levelSides(layout, t.header.Width, t.header.Height, static_cast<int>(k));
            // Seeds 10 * cel + k stay distinct for the three textures and three levels used here
            // (0 to 22), so a level read from the wrong offset shows another pattern.
            const int seed = static_cast<int>(10 * cel + k);
            std::vector<std::uint8_t> pixels = bpp == 2 ? pattern16(w, h, seed) : pattern8(w, h, seed);
            // A level keeps at least the bytes the builder gave it, padded with 0xEE. Under
            // QuarterSkip, a 6 x 6 16-bit level 2 holds 4 bytes though its 1 x 1 side needs only
            // 2, so the pad keeps each later level at the offset the layout implies, and the
            // decoder must skip it.
            pixels.resize(std::max(pixels.size(), t.levels[k].size()), 0xEE);
            t.levels[k] = std::move(pixels);
        }
    }
    return mat;
}

Palette768 seeded(std::uint8_t seed) {
    Palette768 p{};
    // The byte cast wraps i * 7 + seed modulo 256, so every one of the 768 entries shifts with the
    // seed.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return p;
}

}  // namespace

TEST(MatFileFacts, AsTheHeadersStateThem) {
    MatBuilder twoLevelsOfFour = MatBuilder::rgb565().texture(32, 16, 1, 4);
    // Keeping two of the four levels the header declares makes mipCountDeclared and levelsPresent
    // differ, 4 against 2.
    twoLevelsOfFour.textures[0].levels.resize(2);
    MatBuilder otherGreen = MatBuilder::rgb565().texture(4, 4);
    // A green bit count of 7 still leaves the file at 16 bits per pixel, but the expected layout
    // name is empty.
    otherGreen.header.GreenBits = 7;
    struct Case {
        const char* what;
        MatBuilder mat;
        int bits, textures, width, height, declared, present;
        std::string layout;
    };
    const Case cases[] = {
        {"565, four levels", MatBuilder::rgb565().texture(64, 32, 1, 4), 16, 1, 64, 32, 4, 4, "565"},
        {"1555", MatBuilder::argb1555().texture(8, 8), 16, 1, 8, 8, 1, 1, "1555"},
        {"4444", MatBuilder::argb4444().texture(8, 4), 16, 1, 8, 4, 1, 1, "4444"},
        {"16-bit, unknown green", otherGreen, 16, 1, 4, 4, 1, 1, ""},
        {"8-bit, four levels", MatBuilder::indexed8().texture(128, 128, 1, 4), 8, 1, 128, 128, 4, 4, ""},
        {"8-bit, ten textures", [] {
             MatBuilder m = MatBuilder::indexed8();
             for (int i = 0; i < 10; ++i) m.texture(16, 16, i);
             return m;
         }(), 8, 10, 16, 16, 1, 1, ""},
        {"four levels declared, two present", twoLevelsOfFour, 16, 1, 32, 16, 4, 2, "565"},
        {"24 bits read as indices", MatBuilder::indexed8().bits(24, 6).texture(4, 4), 24, 1, 4, 4, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MatFile mat = matOf(c.mat);
        EXPECT_FALSE(mat.isColourMaterial());
        EXPECT_EQ(mat.bitsPerPixel(), c.bits);
        EXPECT_EQ(mat.sixteenBit(), c.bits == 16);
        EXPECT_EQ(mat.pixelLayout(), c.layout);
        EXPECT_EQ(mat.textureCount(), c.textures);
        EXPECT_EQ(mat.textures().size(), static_cast<std::size_t>(c.textures));
        EXPECT_EQ(mat.width(), c.width);
        EXPECT_EQ(mat.height(), c.height);
        EXPECT_EQ(mat.mipCountDeclared(), c.declared);
        EXPECT_EQ(mat.levelsPresent(), c.present);
    }
}

TEST(MatFileFacts, AFlatColourMaterialHasColoursAndNoTexture) {
    // colourMat(3, 42) gives three records that all name index 42 and no texture data, so decode
    // refuses with the flat colour error.
    const MatFile mat = matOf(MatBuilder::colourMat(3, 42));
    EXPECT_TRUE(mat.isColourMaterial());
    EXPECT_EQ(mat.textureCount(), 3);
    EXPECT_EQ(mat.colourIndices(), (std::vector<std::int32_t>{42, 42, 42}));
    EXPECT_TRUE(mat.textures().empty());
    EXPECT_EQ(mat.levelsPresent(), 0);
    EXPECT_EQ(errorOf([&] { mat.decode(0, 0, Palette{}); }), MatFlatColour);
    // Records the file lacks are not made up.
    MatBuilder cut = MatBuilder::colourMat(3, 42);
    // Keeping 2 * 24 + 10 bytes leaves two whole 24-byte records and ten bytes of a third, and
    // only the two whole ones yield indices.
    cut.recordBytes->resize(2 * 24 + 10);
    EXPECT_EQ(matOf(cut).colourIndices(), (std::vector<std::int32_t>{42, 42}));
}

TEST(MatFileDecode, EveryTextureAndLevelOfEveryLayout) {
    // 6 x 6 with three levels: the three rules give 20, 26 and 22 bytes after level 0.
    for (MatLevelLayout layout : {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip}) {
        for (bool sixteen : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(layout)) + (sixteen ? " 16-bit" : " 8-bit"));
            MatBuilder builder = sixteen ? MatBuilder::rgb565() : MatBuilder::indexed8();
            // These seeds do not reach the pixels: patternedLevels replaces every level.
            for (int seed = 1; seed <= 3; ++seed) builder.texture(6, 6, seed, 3, layout);
            const MatFile mat = matOf(patternedLevels(builder, layout));
            EXPECT_EQ(mat.levelLayout(), layout);
            ASSERT_EQ(mat.textures().size(), 3u);
            EXPECT_EQ(mat.levelsPresent(), 3);
            const Palette colours = pictureColours(seeded(3));
            for (int cel = 0; cel < 3; ++cel)
                for (int level = 0; level < 3; ++level) {
                    const auto [w, h] = levelSides(layout, 6, 6, level);
                    const Picture p = mat.decode(cel, level, colours);
                    ASSERT_EQ(p.width(), w) << cel << " " << level;
                    ASSERT_EQ(p.height(), h);
                    // Equality with the unpadded pattern shows the decoder takes exactly w * h
                    // pixels of each level and none of the 0xEE pad.
                    EXPECT_EQ(bytesOf(p), sixteen ? pattern16(w, h, 10 * cel + level) : pattern8(w, h, 10 * cel + level))
                        << cel << " " << level;
                    EXPECT_EQ(p.format(), sixteen ? PixelFormat::Rgb565 : PixelFormat::Pal8);
                    if (!sixteen) {
                        EXPECT_EQ(p.palette(), colours);
                    }
                }
        }
    }
}

TEST(MatFileDecode, WordsAsDeclaredOrAlwaysAs565) {
    const MatFile mat = matOf(MatBuilder::argb1555().texture(5, 3, 2));
    // The override changes only the pixel format tag: both pictures hold the same bytes, so no
    // word is converted from 5-5-5 to 5-6-5.
    const Picture declared = mat.decode(0, 0, Palette{});
    const Picture plain = mat.decode(0, 0, Palette{}, MatWords::Rgb565);
    EXPECT_EQ(declared.format(), PixelFormat::Rgb555);
    EXPECT_EQ(plain.format(), PixelFormat::Rgb565);
    EXPECT_EQ(bytesOf(declared), pattern16(5, 3, 2));  // bit 15 kept as stored
    EXPECT_EQ(bytesOf(plain), pattern16(5, 3, 2));
}

TEST(MatFileRefusals, DamagedFilesGiveTheReadersError) {
    std::vector<std::uint8_t> notMat = MatBuilder::rgb565().texture(4, 4).bytes();
    // An otherwise sound file with its first magic byte changed gives MatNotValid rather than a
    // read error.
    notMat[0] = 'm';
    std::vector<std::uint8_t> levelCut = MatBuilder::rgb565().texture(4, 4).bytes();
    levelCut.pop_back();
    std::vector<std::uint8_t> lastTextureCut = MatBuilder::rgb565().texture(4, 4, 1).texture(4, 4, 2).bytes();
    // Dropping three bytes cuts into the second texture's level, the last data in the file, so the
    // shortfall lies in a texture rather than in a header.
    lastTextureCut.resize(lastTextureCut.size() - 3);
    MatBuilder noTextureHeader = MatBuilder::rgb565();
    // A record count of 1 with no texture added promises a texture header that the bytes never
    // hold.
    noTextureHeader.recordCount = 1;
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::string error; };
    const Case cases[] = {
        {"header cut short", std::vector<std::uint8_t>(70, 0), msg::ReadBeyondEnd},
        {"magic", notMat, MatNotValid},
        {"first texture header missing", noTextureHeader.bytes(), msg::ReadBeyondEnd},
        {"level 0 cut short", levelCut, msg::ReadBeyondEnd},
        {"last texture cut short", lastTextureCut, msg::ReadBeyondEnd},
        {"textures of two sizes", MatBuilder::rgb565().texture(4, 4).texture(8, 4).bytes(), "The textures differ in size"},
        {"zero width", MatBuilder::rgb565().texture(0, 4).bytes(), "Invalid picture size"},
        {"2^31 - 1 records", [] {
             MatBuilder m = MatBuilder::rgb565().texture(2, 2);
             // A count of 2^31 - 1 with a single texture present is expected to fail by running
             // out of bytes, like any count the bytes cannot back.
             m.recordCount = INT32_MAX;
             return m.bytes();
         }(), msg::ReadBeyondEnd},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { MatFile mat(c.bytes); }), c.error) << c.what;
}

TEST(MatFileRefusals, TexturesAndLevelsTheFileDoesNotHold) {
    MatBuilder twoOfFour = MatBuilder::rgb565().texture(8, 8, 1, 4);
    twoOfFour.textures[0].levels.resize(2);
    const MatFile cut = matOf(twoOfFour);
    // Both 2 x 2 textures declare three levels: level 1 is 1 x 1, and level 2 would be 0 x 0,
    // which decode refuses as absent although the header declares it.
    const MatFile small = matOf(MatBuilder::rgb565().texture(2, 2, 1, 3).texture(2, 2, 2, 3));
    struct Case { const char* what; const MatFile& mat; int cel, level; std::string error; };
    const Case cases[] = {
        {"cel past the last", small, 2, 0, "No texture 2 in this MAT file"},
        {"negative cel", small, -1, 0, "No texture -1 in this MAT file"},
        {"level past the declared ones", small, 0, 3, "No level 3 in this texture"},
        {"level whose sides halved to 0", small, 1, 2, "No level 2 in this texture"},
        {"declared level the file lacks", cut, 0, 3, msg::ReadBeyondEnd},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { c.mat.decode(c.cel, c.level, Palette{}); }), c.error) << c.what;
    // Levels the file does hold still decode when later declared ones are missing: level 1 of the
    // 8 x 8 texture comes back 4 wide.
    EXPECT_EQ(cut.decode(0, 1, Palette{}).width(), 4);
}

TEST(MatFileRefusals, TheFirstChecksOfEveryTextureReader) {
    std::vector<std::uint8_t> notMat = MatBuilder::rgb565().texture(4, 4).bytes();
    // The fourth magic byte is changed here and 75 bytes is one short of the 76-byte header, so
    // each check is met at its edge.
    notMat[3] = '!';
    MatBuilder noTextureHeader = MatBuilder::rgb565();
    noTextureHeader.recordCount = 2;
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::string error; };
    const Case cases[] = {
        {"header cut short", std::vector<std::uint8_t>(75, 0), msg::ReadBeyondEnd},
        {"magic", notMat, MatNotValid},
        {"flat colour", MatBuilder::colourMat(1, 3).bytes(), MatFlatColour},
        {"first texture header missing", noTextureHeader.bytes(), msg::ReadBeyondEnd},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { checkTextureMatHeader(c.bytes); }), c.error) << c.what;
    // The textures themselves are not looked at.
    const auto unequal = MatBuilder::rgb565().texture(4, 4).texture(8, 8).bytes();
    // The parsed header comes back with its record count of 2 even though the two textures differ
    // in size, which MatFile itself refuses.
    EXPECT_EQ(checkTextureMatHeader(unequal).RecordCount, 2);
}

TEST(MatFileReal, EightBitFilesOfOneAndOfTenTextures) {
    if (!haveRealdata()) GTEST_SKIP() << "no real files";
    const auto both = realdata() / "jk" / "saberworks__massassi-static" / "source" / "cogfiles" / "both";
    const MatFile went = readMat((both / "advcams.zip__unzipped" / "03went2.mat").string());
    EXPECT_EQ(went.width(), 128);
    EXPECT_EQ(went.bitsPerPixel(), 8);
    EXPECT_EQ(went.mipCountDeclared(), 4);
    EXPECT_EQ(went.levelsPresent(), 4);
    // Each declared level halves the 128-pixel width (128, 64, 32, 16), and an empty palette is
    // enough to decode the 8-bit levels for their sides.
    for (int level = 0; level < 4; ++level) EXPECT_EQ(went.decode(0, level, Palette{}).width(), 128 >> level);

    const MatFile numbers = readMat((both / "both.zip__unzipped" / "clock.zip__unzipped" / "snumbers.mat").string());
    EXPECT_EQ(numbers.textureCount(), 10);
    ASSERT_EQ(numbers.textures().size(), 10u);
    for (int cel = 0; cel < 10; ++cel) {
        const Picture p = numbers.decode(cel, 0, Palette{});
        EXPECT_EQ(p.width(), 16);
        EXPECT_EQ(p.height(), 16);
    }
}
