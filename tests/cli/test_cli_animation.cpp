// celforge-cli on colour MATs (info, swatches, the colour command), cel strips and GIF input.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/gif.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/png.h"
#include "gif_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::linesOf;
using celforge::test::runCli;

namespace {

// The colour MATs published mods carry, each with the indices at offset 76 + 24K + 4.
const char* const RealColourMats[] = {
    "jk/colin-hurley__jkrecog/devel/3do/mat/rpt3_1.mat",
    "jk/colin-hurley__jkrecog/devel/3do/mat/rpt3_2.mat",
    "jk/colin-hurley__jkrecog/devel/mat/crossbow_sparks.mat",
    "jk/colin-hurley__jkrecog/devel/mat/deadlysight_pars.mat",
    "jk/saberworks__massassi-static/source/tutorials/easy_particles/easy_particle.zip__unzipped/00teleport.mat",
    "jk/saberworks__massassi-static/source/tutorials/rain_and_snow/rainsnow.zip__unzipped/rain.mat",
    "jk/saberworks__massassi-static/source/tutorials/rain_and_snow/rainsnow.zip__unzipped/snow.mat",
};

// Reads a little-endian 32-bit index 4 bytes into each whole 24-byte record after the 76-byte
// header, and leaves out a partial record at the end. A 124-byte file holds records at 76 and 100,
// so its indices come from bytes 80..83 and 104..107.
std::vector<int> indicesIn(const std::vector<std::uint8_t>& bytes) {
    std::vector<int> out;
    for (std::size_t at = 76; at + 24 <= bytes.size(); at += 24)
        out.push_back(bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24);
    return out;
}

// Entry index of the default palette is the three bytes at 3 × index, so index 9 reads bytes 27,
// 28 and 29.
Rgb builtIn(int index) {
    const Palette768& p = DefaultPalette();
    return {p[3 * index], p[3 * index + 1], p[3 * index + 2]};
}

// A failed ASSERT_EQ returns from this helper only, so a wrong size stops it before the pixel loop
// reads outside the picture, and the first wrong pixel is reported with its x,y.
void expectFlat(const Picture& picture, Rgb colour, int width, int height) {
    ASSERT_EQ(picture.width(), width);
    ASSERT_EQ(picture.height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(picture.pixel(x, y), colour) << x << "," << y;
}

}  // namespace

// Each listed file missing under realdata() is skipped on its own, and the test as a whole is
// skipped only when none is present.
TEST(CliColourMat, RealColourMatsAreDescribedShownAndRebuiltByteForByte) {
    test::TempDir dir;
    int found = 0;
    for (const char* name : RealColourMats) {
        const std::filesystem::path path = test::realdata() / name;
        if (!std::filesystem::exists(path)) {
            std::cout << "skipped, not present: " << path << "\n";
            continue;
        }
        ++found;
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> original = test::readBytes(path);
        const std::vector<int> indices = indicesIn(original);
        // The file must be exactly the header plus whole records, so indicesIn left no trailing
        // bytes unread.
        ASSERT_EQ(original.size(), 76 + 24 * indices.size());

        // Indices 12 and 40, for example, give the expected line "<path>: MAT colour, cels 2,
        // indices 12 40", and the rebuild command gets --index 12 --index 40 in the same order.
        std::string line = path.string() + ": MAT colour, cels " + std::to_string(indices.size()) + ", indices";
        std::vector<std::string> rebuild = {"colour", "-o", dir.file("rebuilt.mat")};
        for (int index : indices) {
            line += " " + std::to_string(index);
            rebuild.insert(rebuild.end(), {"--index", std::to_string(index)});
        }
        auto r = runCli({"info", path.string()});
        EXPECT_EQ(linesOf(r.out), std::vector<std::string>{line});

        for (std::size_t k = 0; k < indices.size(); ++k) {
            // With no --size, cel k becomes a 64 x 64 swatch, flat in the built-in palette's
            // colour for that cel's index.
            r = runCli({"convert", path.string(), "--cel", std::to_string(k), "-o", dir.file("swatch.png")});
            ASSERT_EQ(r.status, 0) << r.err;
            expectFlat(loadpng(dir.file("swatch.png")), builtIn(indices[k]), 64, 64);
        }

        r = runCli(rebuild);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::uint8_t> rebuilt = test::readBytes(dir.file("rebuilt.mat"));
        ASSERT_EQ(rebuilt.size(), original.size());
        // One file carries stray bytes in the header's unused channel fields; nothing reads them.
        if (std::string(name).find("00teleport") != std::string::npos)
            std::copy(original.begin() + 28, original.begin() + 76, rebuilt.begin() + 28);
        // Apart from the bytes copied above for one file, the colour command given a file's
        // indices must write that file back byte for byte.
        EXPECT_EQ(rebuilt, original);
    }
    if (found == 0) GTEST_SKIP() << "no real colour MAT under " << test::realdata();
}

TEST(CliColourMat, SwatchSizeColourMapAndCelRange) {
    test::TempDir dir;
    auto r = runCli({"colour", "-o", dir.file("fx.mat"), "--index", "40", "--index", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The colour map here is 64 header bytes starting with "CMP " and then 768 palette bytes.
    // Entry 7 starts at 64 + 21 and is set to 200, 100, 50, and every other entry stays black.
    std::vector<std::uint8_t> cmp = {'C', 'M', 'P', ' '};
    cmp.resize(64 + 768, 0);
    cmp[64 + 3 * 7] = 200, cmp[64 + 3 * 7 + 1] = 100, cmp[64 + 3 * 7 + 2] = 50;
    test::writeBytes(dir.file("map.cmp"), cmp);

    // Cel 1 holds index 7, so with --cmp the 16 x 8 swatch takes entry 7 of the given map, 200,
    // 100, 50, not the built-in colour.
    r = runCli({"convert", dir.file("fx.mat"), "--cel", "1", "--size", "16x8", "--cmp", dir.file("map.cmp"), "-o",
                dir.file("cel1.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    expectFlat(loadbmp(dir.file("cel1.bmp")), Rgb{200, 100, 50}, 16, 8);

    // The file has cels 0 and 1 only, so asking for cel 2 is a failure (status 1) with the path in
    // the message, not a usage error.
    r = runCli({"convert", dir.file("fx.mat"), "--cel", "2", "-o", dir.file("none.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("fx.mat") + ": no cel 2\n");
    // A zero side, no height, an empty height and a side of 70000 are each usage errors, status 2.
    for (const char* size : {"0x8", "16", "16x", "70000x1"}) {
        r = runCli({"convert", dir.file("fx.mat"), "--size", size, "-o", dir.file("bad.bmp")});
        EXPECT_EQ(r.status, 2) << size;
    }
}

TEST(CliColourMat, ColourWritesOneCelPerFlagInOrderAndRgbTakesTheNearestEntry) {
    test::TempDir dir;
    // An exact colour's nearest entry is the first entry of that colour.
    const Rgb white = builtIn(255);
    // Finds the lowest built-in index with entry 255's colour, and the search ends at 255 at the
    // latest.
    int firstWhite = 0;
    while (builtIn(firstWhite) != white) ++firstWhite;
    const std::string rgb = std::to_string(white.r) + "," + std::to_string(white.g) + "," + std::to_string(white.b);
    // Flags give cels in command-line order, so the --rgb cel lands between the two --index cels
    // as cel 1.
    auto r = runCli({"colour", "-o", dir.file("fx.mat"), "--index", "12", "--rgb", rgb, "--index", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MatFile(test::readBytes(dir.file("fx.mat"))).colourIndices(), (std::vector<std::int32_t>{12, firstWhite, 3}));

    // Against a named colour map: every entry black but entry 9, dark red.
    std::vector<std::uint8_t> cmp = {'C', 'M', 'P', ' '};
    cmp.resize(64 + 768, 0);
    // Entry 9 starts at byte 64 + 27 and gets red 120. Against 255,0,0 it is off by 135 in red and
    // every black entry by 255, so entry 9 is the nearest.
    cmp[64 + 27] = 120;
    test::writeBytes(dir.file("map.cmp"), cmp);
    r = runCli({"colour", "-o", dir.file("red.mat"), "--rgb", "255,0,0", "--to-cmp", dir.file("map.cmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MatFile(test::readBytes(dir.file("red.mat"))).colourIndices(), (std::vector<std::int32_t>{9}));

    // No cel flag, index 256 (past 255), an --rgb with two parts and a part of 300 are each usage
    // errors.
    const std::vector<std::vector<std::string>> usage = {
        {"colour", "-o", dir.file("x.mat")},
        {"colour", "-o", dir.file("x.mat"), "--index", "256"},
        {"colour", "-o", dir.file("x.mat"), "--rgb", "1,2"},
        {"colour", "-o", dir.file("x.mat"), "--rgb", "1,2,300"},
    };
    for (const auto& arguments : usage) {
        r = runCli(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mat")));
}

namespace {

// Frame k of a strip: 16 x 16 of colours that tell frame, row and column apart, exact in 5-6-5.
Picture stripFrame(int k) {
    // Frame 3, pixel x 5, y 2 gets the values 144, 32 and 80: frame, row and column each drive one
    // channel, in steps of 48 or 16.
    Picture frame(16, 16, PixelFormat::Bgr24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            frame.setPixel(x, y, {static_cast<std::uint8_t>(k * 48), static_cast<std::uint8_t>(y * 16),
                                  static_cast<std::uint8_t>(x * 16)});
    return frame;
}

// Frame k fills columns 16k to 16k + 15, so five frames make an 80 x 16 strip.
Picture stripOf(int frames) {
    Picture strip(16 * frames, 16, PixelFormat::Bgr24);
    for (int k = 0; k < frames; ++k) {
        const Picture frame = stripFrame(k);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip.setPixel(16 * k + x, y, frame.pixel(x, y));
    }
    return strip;
}

}  // namespace

TEST(CliStrip, AStripGoesInAsCelsAndComesOutAsTheCelsSideBySide) {
    test::TempDir dir;
    savepng(stripOf(5), dir.file("strip.png"));
    for (const char* count : {"5", "auto"}) {
        SCOPED_TRACE(count);
        // Both a count of 5 and auto must cut the 80 x 16 strip into the same five 16 x 16 cels.
        auto r = runCli({"convert", dir.file("strip.png"), "--strip", count, "-o", dir.file("anim.mat")});
        ASSERT_EQ(r.status, 0) << r.err;
        const MatFile mat(test::readBytes(dir.file("anim.mat")));
        ASSERT_EQ(mat.textures().size(), 5u);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(mat.decode(k, 0, Palette{}), stripFrame(k).converted(PixelFormat::Rgb565)) << "cel " << k;

        r = runCli({"convert", dir.file("anim.mat"), "--cels", "strip", "-o", dir.file("out.png")});
        ASSERT_EQ(r.status, 0) << r.err;
        const Picture out = loadpng(dir.file("out.png"));
        ASSERT_EQ(out.width(), 80);
        ASSERT_EQ(out.height(), 16);
        for (int k = 0; k < 5; ++k) {
            const Picture cel = mat.decode(k, 0, Palette{});
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) ASSERT_EQ(out.pixel(16 * k + x, y), cel.pixel(x, y)) << k << " " << x << "," << y;
        }
    }
}

TEST(CliStrip, StripsThatDoNotCutEvenlyAreUsageErrors) {
    test::TempDir dir;
    savepng(Picture(100, 20, PixelFormat::Bgr24), dir.file("wide.png"));
    // 100 columns do not split into 3 equal parts, and the usage error names both numbers.
    auto r = runCli({"convert", dir.file("wide.png"), "--strip", "3", "-o", dir.file("x.mat")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("100"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" 3 "), std::string::npos) << r.err;
    savepng(Picture(100, 30, PixelFormat::Bgr24), dir.file("odd.png"));
    // Also refused are auto on a 100 x 30 picture, a count of 0, a strip written to PNG, and
    // --cels strip written to a MAT.
    const std::vector<std::vector<std::string>> usage = {
        {"convert", dir.file("odd.png"), "--strip", "auto", "-o", dir.file("x.mat")},
        {"convert", dir.file("wide.png"), "--strip", "0", "-o", dir.file("x.mat")},
        {"convert", dir.file("wide.png"), "--strip", "4", "-o", dir.file("x.png")},
        {"convert", dir.file("wide.png"), "--cels", "strip", "-o", dir.file("x.mat")},
    };
    for (const auto& arguments : usage) {
        r = runCli(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mat")));
}

TEST(CliGif, AnAnimatedGifBecomesOneCelPerFrameWithItsTransparency) {
    test::TempDir dir;
    const std::vector<Rgb> colours = test::distinctColours(4);
    std::vector<std::uint8_t> first(64, 1), second(64, 2);
    second[0] = 3;  // transparent: the first frame's colour stays below it
    first[9] = 3;   // transparent with nothing below: alpha 0
    const std::vector<std::uint8_t> gif = test::GifBuilder(8, 8, colours)
                                               .frame(test::gifFrame(0, 0, 8, 8, first, 1, 3))
                                               .frame(test::gifFrame(0, 0, 8, 8, second, 1, 3))
                                               .bytes();
    test::writeBytes(dir.file("anim.gif"), gif);
    // info reports the logical screen size and the frame count.
    auto r = runCli({"info", dir.file("anim.gif")});
    EXPECT_EQ(linesOf(r.out), std::vector<std::string>{dir.file("anim.gif") + ": GIF 8x8, frames 2"});

    // With --trans the cels hold 16-bit words, and opaque reads the top bit, 0x8000, of the word
    // at x.
    r = runCli({"convert", dir.file("anim.gif"), "--trans", "--no-mips", "-o", dir.file("anim.mat")});
    ASSERT_EQ(r.status, 0) << r.err;
    const MatFile mat(test::readBytes(dir.file("anim.mat")));
    ASSERT_EQ(mat.textures().size(), 2u);
    const Picture cel0 = mat.decode(0, 0, Palette{}), cel1 = mat.decode(1, 0, Palette{});
    const auto opaque = [](const Picture& p, int x, int y) { return (loadWord(p.row(y) + 2 * x) & 0x8000) != 0; };
    // Pixel 1,1 of cel 0 is first[9] (8 × 1 + 1), index 3 with nothing below, so its opaque bit is
    // clear.
    EXPECT_FALSE(opaque(cel0, 1, 1));
    EXPECT_TRUE(opaque(cel0, 0, 0));
    // Cel 1's pixel 0,0 is transparent in the second frame but shows the first frame's colour 1,
    // the same as cel 0 at 1,0, and so is opaque.
    EXPECT_TRUE(opaque(cel1, 0, 0));
    EXPECT_EQ(cel1.pixel(0, 0), cel0.pixel(1, 0));  // the first frame's colour 1 shows through
    EXPECT_NE(cel1.pixel(1, 0), cel0.pixel(1, 0));

    // The two 8 x 8 frames side by side make 16 columns, and column 9 of row 1 is the second
    // frame's pixel 1,1, colour 2, fully opaque.
    r = runCli({"convert", dir.file("anim.gif"), "--cels", "strip", "-o", dir.file("frames.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture strip = loadpng(dir.file("frames.png"));
    EXPECT_EQ(strip.width(), 16);
    EXPECT_EQ(strip.alpha(1, 1), 0);
    EXPECT_EQ(strip.alpha(9, 1), 255);

    // Dropping the last 10 bytes gives a read failure, status 1, reported with the path.
    std::vector<std::uint8_t> cut = gif;
    cut.resize(gif.size() - 10);
    test::writeBytes(dir.file("cut.gif"), cut);
    r = runCli({"convert", dir.file("cut.gif"), "-o", dir.file("cut.mat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("cut.gif") + ": Read beyond end of file\n");
}

TEST(CliGif, BatchWritesAnAnimatedGifAsCelsAndAStillOneAsOneTexture) {
    test::TempDir dir;
    const std::vector<Rgb> colours = test::distinctColours(4);
    test::writeBytes(dir.file("anim.gif"), test::GifBuilder(4, 4, colours)
                                               .frame(test::gifFrame(0, 0, 4, 4, std::vector<std::uint8_t>(16, 1)))
                                               .frame(test::gifFrame(0, 0, 4, 4, std::vector<std::uint8_t>(16, 2)))
                                               .frame(test::gifFrame(1, 1, 2, 2, std::vector<std::uint8_t>(4, 3)))
                                               .bytes());
    test::writeBytes(dir.file("still.gif"),
                     test::GifBuilder(4, 4, colours).frame(test::gifFrame(0, 0, 4, 4, std::vector<std::uint8_t>(16, 3))).bytes());
    // Runs once with the default depth and once with --depth 8. batch writes each MAT beside its
    // GIF: three cels for the three-frame file and one texture for the still one.
    for (const std::vector<std::string>& depth : {std::vector<std::string>{}, std::vector<std::string>{"--depth", "8"}}) {
        std::vector<std::string> arguments = {"batch", dir.file("anim.gif"), dir.file("still.gif")};
        arguments.insert(arguments.end(), depth.begin(), depth.end());
        const auto r = runCli(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MatFile(test::readBytes(dir.file("anim.mat"))).textures().size(), 3u);
        EXPECT_EQ(MatFile(test::readBytes(dir.file("still.mat"))).textures().size(), 1u);
    }
}
