// celforge-cli convert and batch writing 8-bit MATs against a colour map, run end to end.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/quantise/quantise.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;

namespace {

// A colour map file: entry i is (i, 255 - i, (i * 37) % 256); the light tables darken every
// entry to 0 at level 0 except entry 200, which stays itself: it is self-lit.
std::vector<std::uint8_t> cmpFile() {
    // Layout: a 64-byte header, 768 palette bytes, then 64 light tables of 256 bytes each (so they
    // start at 64 + 768 = 832), then 65536 zero bytes.
    std::vector<std::uint8_t> out = {'C', 'M', 'P', ' '};
    out.resize(64, 0);
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 37 % 256)});
    for (int level = 0; level < 64; ++level)
        for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(level == 0 && i != 200 ? 0 : i));
    out.resize(out.size() + 65536, 0);
    return out;
}

// The 256 RGB triples right after the 64-byte header.
std::array<std::uint8_t, 768> coloursOf(const std::vector<std::uint8_t>& cmp) {
    std::array<std::uint8_t, 768> c{};
    std::copy_n(cmp.begin() + 64, 768, c.begin());
    return c;
}

Picture pattern(int w, int h, int seed) {
    Picture p(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, {std::uint8_t(x * 9 + seed), std::uint8_t(y * 5 + seed), std::uint8_t((x + y) * 3)});
    return p;
}

// One texture as stored: its header words in file order (one skipped, unnamed) and the pixel bytes
// of each level.
struct Texture {
    std::int32_t width, height, transparent, word16, levels;
    std::vector<std::vector<std::uint8_t>> pixels;
};

// The textures of an 8-bit MAT by the game's layout; the whole file must be used.
std::vector<Texture> texturesOf(const std::vector<std::uint8_t>& bytes) {
    // Reads the texture count at offset 12 and the bit depth at 24, then skips the 76-byte header
    // and one 40-byte record per texture; with 3 textures the texture data starts at 196.
    ByteReader in(bytes);
    in.seek(12);
    const std::int32_t count = in.i32();
    in.seek(24);
    EXPECT_EQ(in.i32(), 8) << "bits per pixel";
    in.seek(76 + 40 * static_cast<std::uint64_t>(count));
    std::vector<Texture> out;
    for (int k = 0; k < count; ++k) {
        Texture t{};
        t.width = in.i32(), t.height = in.i32(), t.transparent = in.i32();
        in.i32();
        t.word16 = in.i32(), t.levels = in.i32();
        // Level l holds (width >> l) x (height >> l) bytes; for 13 x 7 with 3 levels that is 91 +
        // 18 + 3 = 112 bytes.
        for (int level = 0; level < t.levels; ++level) {
            auto p = in.read(static_cast<std::size_t>(t.width >> level) * static_cast<std::size_t>(t.height >> level));
            t.pixels.emplace_back(p.begin(), p.end());
        }
        out.push_back(std::move(t));
    }
    // Nothing may be left over, so a wrong level count or trailing bytes fail the test.
    EXPECT_EQ(in.remaining(), 0u);
    return out;
}

// The picture's bytes as they stand; comparing them with MAT levels relies on byteSize being width
// x height for these 8-bit pictures.
std::vector<std::uint8_t> indicesOf(const Picture& p) { return {p.data(), p.data() + p.byteSize()}; }

}  // namespace

TEST(CliEightBit, CelsAreQuantisedToTheChosenColourMapWithoutItsSelfLitColours) {
    TempDir dir;
    const auto cmp = cmpFile();
    test::writeBytes(dir.file("level.cmp"), cmp);
    const auto colours = coloursOf(cmp);
    std::vector<std::string> args = {"convert"};
    for (int k = 0; k < 3; ++k) {
        // Seeds 0, 40 and 80 make three different cels of the same size.
        savebmp(pattern(13, 7, k * 40), dir.file("c" + std::to_string(k) + ".bmp"));
        args.push_back(dir.file("c" + std::to_string(k) + ".bmp"));
    }
    args.insert(args.end(), {"-o", dir.file("out.mat"), "--depth", "8", "--to-cmp", dir.file("level.cmp"),
                             "--no-resize", "--mips", "4"});
    const auto run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto textures = texturesOf(test::readBytes(dir.file("out.mat")));
    ASSERT_EQ(textures.size(), 3u);
    // The light tables sit at 832 = 64 + 768; passing them lets the reference quantise leave out
    // entry 200, which does not darken, just as the command must.
    LightTables light{};
    std::copy_n(cmp.begin() + 832, light.size(), light.begin());
    for (int k = 0; k < 3; ++k) {
        const Texture& t = textures[static_cast<std::size_t>(k)];
        EXPECT_EQ((std::vector<int>{t.width, t.height, t.transparent, t.levels}), (std::vector<int>{13, 7, 0, 3}));
        EXPECT_EQ(t.pixels[0], indicesOf(quantise(pattern(13, 7, k * 40), colours, &light, {})));
        // No level, including the smaller ones, may use the self-lit index.
        for (const auto& level : t.pixels)
            for (std::uint8_t index : level) ASSERT_NE(index, 200) << "a self-lit colour";
    }
}

TEST(CliEightBit, SelfLitColoursOnlyWhenAllowed) {
    TempDir dir;
    const auto cmp = cmpFile();
    test::writeBytes(dir.file("level.cmp"), cmp);
    Picture glow(4, 4, PixelFormat::Bgr24);
    // Exactly the colour of entry 200 in cmpFile, so only the self-lit rule keeps it from being
    // chosen.
    glow.fill({200, 55, static_cast<std::uint8_t>(200 * 37 % 256)});
    savebmp(glow, dir.file("glow.bmp"));
    for (bool allow : {false, true}) {
        std::vector<std::string> args = {"convert", dir.file("glow.bmp"), "-o", dir.file("glow.mat"), "--depth", "8",
                                         "--to-cmp", dir.file("level.cmp"), "--no-mips"};
        if (allow) args.push_back("--allow-self-lit");
        const auto run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto textures = texturesOf(test::readBytes(dir.file("glow.mat")));
        // Index 200 appears only when --allow-self-lit was given.
        EXPECT_EQ(textures[0].pixels[0][0] == 200, allow);
    }
}

TEST(CliEightBit, ColourMapFromAContainerTransparencyAndDithering) {
    TempDir dir;
    const auto cmp = cmpFile();
    // The colour map sits in a container under a folder; --to-name finds it by its file name.
    test::writeBytes(dir.file("res.gob"), test::GobBuilder().add("misc\\level.cmp", cmp).build());
    Picture picture = pattern(16, 16, 3);
    // The black 4 x 4 corner is the part expected to become transparent.
    picture.fill(0, 0, 4, 4, {0, 0, 0});
    savebmp(picture, dir.file("in.bmp"));
    const auto run = runCli({"convert", dir.file("in.bmp"), "-o", dir.file("t.mat"), "--depth", "8", "--to-gob",
                             dir.file("res.gob"), "--to-name", "level.cmp", "--trans", "--dither"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto textures = texturesOf(test::readBytes(dir.file("t.mat")));
    ASSERT_EQ(textures.size(), 1u);
    const Texture& t = textures[0];
    EXPECT_EQ(t.transparent, 1);
    EXPECT_EQ(t.word16, 0);
    // Two levels: the default mip count when --mips is not given.
    EXPECT_EQ(t.levels, 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(t.pixels[0][static_cast<std::size_t>(y * 16 + x)] == 0, x < 4 && y < 4) << x << "," << y;
    QuantiseSettings plain;
    plain.transparency = ColourKey{};
    // The reference here is quantised without dithering, so an equal result would mean --dither
    // had no effect.
    EXPECT_NE(t.pixels[0], indicesOf(quantise(picture, coloursOf(cmp), nullptr, plain))) << "dithered";

    // A missing colour-map entry fails with status 1 and writes no MAT.
    const auto missing = runCli({"convert", dir.file("in.bmp"), "-o", dir.file("u.mat"), "--depth", "8", "--to-gob",
                                 dir.file("res.gob"), "--to-name", "other.cmp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no entry named other.cmp"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("u.mat")));
}

TEST(CliEightBit, BatchWritesEightBitTexturesAndBitmapsCanBeEightBit) {
    TempDir dir;
    test::writeBytes(dir.file("level.cmp"), cmpFile());
    savebmp(pattern(32, 32, 1), dir.file("a.bmp"));
    savebmp(pattern(64, 16, 2), dir.file("b.bmp"));
    const auto run = runCli({"batch", dir.file("a.bmp"), dir.file("b.bmp"), "--depth", "8", "--to-cmp",
                             dir.file("level.cmp"), "--mips", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto a = texturesOf(test::readBytes(dir.file("a.mat")));
    const auto b = texturesOf(test::readBytes(dir.file("b.mat")));
    EXPECT_EQ(a[0].levels, 3);
    EXPECT_EQ(b[0].width, 64);
    // b.mat is 76 header + 40 record + 24 texture header + 1024 + 256 + 64 bytes for 64 x 16, 32 x
    // 8 and 16 x 4 levels: 1484 in all.
    EXPECT_EQ(test::readBytes(dir.file("b.mat")).size(), 76u + 40 + 24 + 64 * 16 + 32 * 8 + 16 * 4);

    // An 8-bit BMP output gets the same indices as a.mat's first level, so both paths share one
    // quantiser.
    const auto bmp = runCli({"convert", dir.file("a.bmp"), "-o", dir.file("a8.bmp"), "--depth", "8", "--to-cmp",
                             dir.file("level.cmp")});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    const Picture eight = loadbmp(dir.file("a8.bmp"));
    EXPECT_EQ(eight.format(), PixelFormat::Pal8);
    EXPECT_EQ(indicesOf(eight), a[0].pixels[0]) << "the same quantiser as the MAT's level 0";
}

// The animated 8-bit textures of the real files: every cel on the command line equals a decode of
// the same bytes by the game's layout (header, 40-byte records, 24-byte texture headers, cels back
// to back with levels of (w >> k) x (h >> k)), coloured by the same colour map.
TEST(CliEightBit, EveryCelOfTheRealAnimatedTexturesDecodes) {
    // Real game files, used only when present; otherwise the test is skipped.
    const auto root = test::realdata() / "jk" / "saberworks__massassi-static" / "source";
    const auto cmp = test::realdata() / "jk" / "LegendaryGuard__TDiR" / "misc" / "cmp" / "dflt.cmp";
    const std::filesystem::path files[] = {
        root / "tutorials/easy_sprites/easy_sprites.zip__unzipped/FIRE_ANI.MAT",
        root / "cogfiles/both/both.zip__unzipped/clock.zip__unzipped/snumbers.mat",
        root / "cogfiles/mp/counter2.zip__unzipped/rednumbers.mat",
    };
    if (!std::filesystem::exists(cmp) || !std::filesystem::exists(files[0])) GTEST_SKIP() << "no ../shared/realdata";
    const auto colours = coloursOf(test::readBytes(cmp));
    TempDir dir;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = test::readBytes(file);
        ByteReader in(bytes);
        in.seek(12);
        const std::int32_t count = in.i32();
        in.seek(76 + 40 * static_cast<std::uint64_t>(count));
        for (int k = 0; k < count; ++k) {
            const std::int32_t w = in.i32(), h = in.i32();
            // Skips the transparency, unnamed and 16-bit words of the texture header to reach the
            // level count.
            in.skip(12);
            const std::int32_t levels = in.i32();
            auto level0 = in.read(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            // The smaller levels are skipped so the reader lands on the next cel's header.
            for (int j = 1; j < levels; ++j) in.skip(static_cast<std::uint64_t>(w >> j) * static_cast<std::uint64_t>(h >> j));
            // --cel picks cel k of the MAT and --cmp supplies the colours for the 8-bit BMP.
            const auto run = runCli({"convert", file.string(), "--cel", std::to_string(k), "--cmp", cmp.string(), "-o",
                                     dir.file("cel.bmp")});
            ASSERT_EQ(run.status, 0) << run.err;
            const Picture cel = loadbmp(dir.file("cel.bmp"));
            ASSERT_EQ(cel.format(), PixelFormat::Pal8);
            ASSERT_EQ(cel.width(), w);
            EXPECT_EQ(indicesOf(cel), std::vector<std::uint8_t>(level0.begin(), level0.end())) << "cel " << k;
            // Each BMP palette entry holds the map's triple in reverse order (blue, green, red)
            // and a zero fourth byte.
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(cel.palette()[static_cast<std::size_t>(i)],
                          (PaletteEntry{colours[static_cast<std::size_t>(3 * i + 2)], colours[static_cast<std::size_t>(3 * i + 1)],
                                        colours[static_cast<std::size_t>(3 * i)], 0}));
        }
        // Every byte of the real file must be accounted for by this layout.
        EXPECT_EQ(in.remaining(), 0u);
    }
}
