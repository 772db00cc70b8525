// celforge-cli info and convert on MAT files built here and on real ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;

// info prints one line per file; the second file's upper-case ".MAT" is read as a MAT all the
// same.
TEST(CliMat, InfoShowsWhatTheMainWindowWould) {
    test::TempDir dir;
    const std::string single = dir.file("wall.mat"), colour = dir.file("flat.MAT");
    test::MatBuilder::rgb565().texture(64, 32, 1, 4).save(single);
    test::MatBuilder::colourMat(2, 5).save(colour);
    auto r = runCli({"info", single, colour});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::linesOf(r.out), (std::vector<std::string>{
                                        single + ": MAT 64x32 16-bit 565, textures 1, mipmaps 4",
                                        colour + ": MAT colour, cels 2, indices 5 5"}));
}

// With three textures, --cel 2 succeeds and --cel 3 fails, so cels are counted from 0 and 2 is the
// last one.
TEST(CliMat, ConvertWritesTheChosenCelInItsOwnFormat) {
    test::TempDir dir;
    const std::string mat = dir.file("anim.mat");
    test::MatBuilder::argb1555().texture(8, 4, 1).texture(8, 4, 2).texture(8, 4, 3).save(mat);
    auto r = runCli({"convert", mat, "--cel", "2", "-o", dir.file("cel2.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture cel = loadbmp(dir.file("cel2.bmp"));
    // An ARGB1555 cel is written as an Rgb555 BMP, 8 pixels wide like the texture.
    EXPECT_EQ(cel.format(), PixelFormat::Rgb555);
    EXPECT_EQ(cel.width(), 8);

    r = runCli({"convert", mat, "--cel", "3", "-o", dir.file("none.bmp")});
    EXPECT_EQ(r.status, 1);
    // The failure message names the MAT file given.
    EXPECT_NE(r.err.find(mat), std::string::npos);
}

TEST(CliMat, FilesWithoutAPictureFailNamingTheFile) {
    test::TempDir dir;
    const std::string junk = dir.file("junk.mat");
    test::writeBytes(junk, {'N', 'O', 'P', 'E'});
    // rfind from position 0 is a starts-with test: stderr must begin with the file and ": ".
    for (const auto& file : {junk}) {
        auto r = runCli({"convert", file, "-o", dir.file("x.bmp")});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err.rfind(file + ": ", 0), 0u) << r.err;
    }
}

#include "gob_builder.h"

namespace {

// A CMP whose every entry is one colour, so a decoded pixel tells which colour map coloured it.
std::vector<std::uint8_t> flatCmp(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool header = true) {
    // With the header the result is 64 bytes ("CMP " then zeros) followed by 256 RGB triples, 832
    // bytes in all. Without it, only the 768-byte table is returned, as given to --cmp below.
    std::vector<std::uint8_t> out;
    if (header) {
        out = {'C', 'M', 'P', ' '};
        out.resize(64, 0);
    }
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {red, green, blue});
    return out;
}

}  // namespace

// Three ways of choosing the colour map for a MAT stored in a container, told apart by the flat
// colour the decoded pixel takes.
TEST(CliMat, ContainerEntriesAreColouredByTheirLevelMapUnlessOneIsNamed) {
    test::TempDir dir;
    const std::string gob = dir.file("Res2.GOB");
    test::writeBytes(gob, test::GobBuilder()
                              .add("mat\\01wall.mat", test::MatBuilder::indexed8().texture(4, 2).bytes())
                              .add("misc\\cmp\\01narsh.cmp", flatCmp(10, 20, 30))
                              .add("misc\\cmp\\other.cmp", flatCmp(40, 50, 60))
                              .build());
    // This map has no header, and --cmp is expected to accept the bare table.
    test::writeBytes(dir.file("mine.cmp"), flatCmp(70, 80, 90, false));
    struct Case { std::vector<std::string> extra; Rgb expected; };
    const Case cases[] = {
        {{}, {10, 20, 30}},                                   // the level map choosecmp names
        {{"--cmp", dir.file("mine.cmp")}, {70, 80, 90}},      // a CMP file named by the user
        {{"--gob", gob, "--name", "other.cmp"}, {40, 50, 60}},  // a container entry named by the user
    };
    for (const auto& c : cases) {
        // "container>entry" names an entry inside a container as the input.
        std::vector<std::string> args{"convert", gob + ">mat\\01wall.mat", "-o", dir.file("out.bmp")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = loadbmp(dir.file("out.bmp"));
        EXPECT_EQ(p.format(), PixelFormat::Pal8);
        EXPECT_EQ(p.width(), 4);
        // (3, 1) is the last pixel of the 4 x 2 texture. Every entry of each map is one colour, so
        // whatever index the pixel holds, its colour shows which map was used.
        EXPECT_EQ(p.pixel(3, 1), c.expected);
    }
    // A missing entry fails with status 1, names the entry in the message, and leaves no output
    // behind.
    auto r = runCli({"convert", gob + ">mat\\nothere.mat", "-o", dir.file("none.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no entry named mat\\nothere.mat"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.bmp")));
}

TEST(CliMat, InfoGivesTheHeadersFactsAndTheLevelsPresent) {
    test::TempDir dir;
    // Three 16 x 16 cels. twoOfFour declares 4 mipmaps but keeps only 2 level buffers, which info
    // reports as "levels present 2". cut loses its last byte.
    test::MatBuilder cels = test::MatBuilder::indexed8();
    for (int i = 0; i < 3; ++i) cels.texture(16, 16, i);
    test::MatBuilder twoOfFour = test::MatBuilder::argb1555().texture(32, 16, 1, 4);
    twoOfFour.textures[0].levels.resize(2);
    std::vector<std::uint8_t> cut = test::MatBuilder::rgb565().texture(8, 8).bytes();
    cut.resize(cut.size() - 1);
    cels.save(dir.file("cels.mat"));
    twoOfFour.save(dir.file("two.mat"));
    test::writeBytes(dir.file("cut.mat"), cut);
    // none.mat is never written. Each file is reported in argument order, good ones on stdout and
    // failures on stderr, and the run ends with status 1 because some failed.
    auto r = runCli({"info", dir.file("cels.mat"), dir.file("two.mat"), dir.file("cut.mat"), dir.file("none.mat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test::linesOf(r.out), (std::vector<std::string>{
                                        dir.file("cels.mat") + ": MAT 16x16 8-bit, textures 3, mipmaps 1",
                                        dir.file("two.mat") + ": MAT 32x16 16-bit 1555, textures 1, mipmaps 4, levels present 2"}));
    EXPECT_EQ(test::linesOf(r.err), (std::vector<std::string>{dir.file("cut.mat") + ": Read beyond end of file",
                                                              dir.file("none.mat") + ": File not found"}));
}

TEST(CliMat, InfoOnRealEightBitFiles) {
    // Skipped when the real data folder is absent; both files are 8-bit MATs taken from it.
    if (!test::haveRealdata()) GTEST_SKIP() << "no real files";
    const auto both = test::realdata() / "jk" / "saberworks__massassi-static" / "source" / "cogfiles" / "both";
    const std::string went = (both / "advcams.zip__unzipped" / "03went2.mat").string();
    const std::string numbers = (both / "both.zip__unzipped" / "clock.zip__unzipped" / "snumbers.mat").string();
    auto r = runCli({"info", went, numbers});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::linesOf(r.out), (std::vector<std::string>{went + ": MAT 128x128 8-bit, textures 1, mipmaps 4",
                                                              numbers + ": MAT 16x16 8-bit, textures 10, mipmaps 1"}));
}

TEST(CliMat, ConvertNamesWhyNoPictureCameOut) {
    test::TempDir dir;
    std::vector<std::uint8_t> cut = test::MatBuilder::rgb565().texture(8, 8).bytes();
    cut.resize(cut.size() - 1);
    test::writeBytes(dir.file("cut.mat"), cut);
    // A MAT with a record count of 0 and a 24-byte trailer, expected to give the reason "it holds
    // no texture".
    test::MatBuilder none = test::MatBuilder::rgb565();
    none.recordCount = 0;
    none.trailer.resize(24);
    none.save(dir.file("empty.mat"));
    struct Case { std::string file, reason; };
    const Case cases[] = {
        {dir.file("none.mat"), "File not found"},
        {dir.file("cut.mat"), "Read beyond end of file"},
        {dir.file("empty.mat"), "no picture could be read from this MAT file: it holds no texture"},
    };
    // Each reason follows the file's path alone, and no BMP is left behind after any of them.
    for (const auto& c : cases) {
        auto r = runCli({"convert", c.file, "-o", dir.file("x.bmp")});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.err, c.file + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.bmp")));
    }
}

TEST(CliMat, DepthAppliesToTheCelWhenGiven) {
    test::TempDir dir;
    test::MatBuilder::rgb565().texture(8, 4, 3).save(dir.file("sixteen.mat"));
    test::MatBuilder::indexed8().texture(8, 4, 3).save(dir.file("eight.mat"));
    // Each case pairs a MAT and a --depth flag (none for the default) with the format the BMP must
    // have. Without a flag, the texture keeps its own format.
    struct Case { std::string mat; std::vector<std::string> depth; PixelFormat expected; };
    const Case cases[] = {
        {dir.file("sixteen.mat"), {}, PixelFormat::Rgb565},
        {dir.file("sixteen.mat"), {"--depth", "24"}, PixelFormat::Bgr24},
        {dir.file("sixteen.mat"), {"--depth", "15"}, PixelFormat::Rgb555},
        {dir.file("eight.mat"), {}, PixelFormat::Pal8},
        {dir.file("eight.mat"), {"--depth", "24"}, PixelFormat::Bgr24},
        {dir.file("eight.mat"), {"--depth", "16"}, PixelFormat::Rgb565},
        {dir.file("sixteen.mat"), {"--depth", "8"}, PixelFormat::Pal8},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", c.mat, "-o", dir.file("out.bmp")};
        args.insert(args.end(), c.depth.begin(), c.depth.end());
        auto r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Picture out = loadbmp(dir.file("out.bmp"));
        EXPECT_EQ(out.format(), c.expected) << c.mat << " " << c.depth.size();
        // Only a 16-bit texture asked for depth 8 gets here: its colours are quantised, so only
        // the format is checked.
        if (c.expected == PixelFormat::Pal8 && !c.depth.empty()) continue;  // quantised: checked where quantising is
        // The output at the asked depth, widened to Bgr24, must equal the default output reduced
        // to the asked format and widened the same way. For example, --depth 15 of sixteen.mat
        // must match its 565 picture cut to 555.
        const Picture own = loadbmp(dir.file("out.bmp")).converted(PixelFormat::Bgr24);
        runCli({"convert", c.mat, "-o", dir.file("own.bmp")});
        // The colours are the texture's own, at the precision of the depth asked.
        EXPECT_EQ(own, loadbmp(dir.file("own.bmp")).converted(c.expected).converted(PixelFormat::Bgr24));
    }
    // 12 is not an accepted depth, so the run is a usage error with status 2.
    EXPECT_EQ(runCli({"convert", dir.file("eight.mat"), "-o", dir.file("x.bmp"), "--depth", "12"}).status, 2);
}
