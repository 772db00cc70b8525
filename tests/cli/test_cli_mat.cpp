// celforge-cli info and convert on MAT files built here and on real ones.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/bmp.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;

TEST(CliMat, InfoShowsWhatTheMainWindowWould) {
    test::TempDir dir;
    const std::string single = dir.file("wall.mat"), colour = dir.file("flat.MAT");
    test::MatBuilder::rgb565().texture(64, 32, 1, 4).save(single);
    test::MatBuilder::colourMat(2, 5).save(colour);
    auto r = runCli({"info", single, colour});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::linesOf(r.out), (std::vector<std::string>{
                                        single + ": MAT 64x32 16-bit 565, textures 1, mipmaps 4",
                                        colour + ": MAT colour (no pixels), textures 2, mipmaps 0"}));
}

TEST(CliMat, ConvertWritesTheChosenCelInItsOwnFormat) {
    test::TempDir dir;
    const std::string mat = dir.file("anim.mat");
    test::MatBuilder::argb1555().texture(8, 4, 1).texture(8, 4, 2).texture(8, 4, 3).save(mat);
    auto r = runCli({"convert", mat, "--cel", "2", "-o", dir.file("cel2.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture cel = loadbmp(dir.file("cel2.bmp"));
    EXPECT_EQ(cel.format(), PixelFormat::Rgb555);
    EXPECT_EQ(cel.width(), 8);

    r = runCli({"convert", mat, "--cel", "3", "-o", dir.file("none.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(mat), std::string::npos);
}

TEST(CliMat, FilesWithoutAPictureFailNamingTheFile) {
    test::TempDir dir;
    const std::string colour = dir.file("flat.mat"), junk = dir.file("junk.mat");
    test::MatBuilder::colourMat(1, 5).save(colour);
    test::writeBytes(junk, {'N', 'O', 'P', 'E'});
    for (const auto& file : {colour, junk}) {
        auto r = runCli({"convert", file, "-o", dir.file("x.bmp")});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err.rfind(file + ": ", 0), 0u) << r.err;
    }
}

#include "gob_builder.h"

namespace {

// A CMP whose every entry is one colour, so a decoded pixel tells which colour map coloured it.
std::vector<std::uint8_t> flatCmp(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool header = true) {
    std::vector<std::uint8_t> out;
    if (header) {
        out = {'C', 'M', 'P', ' '};
        out.resize(64, 0);
    }
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {red, green, blue});
    return out;
}

}  // namespace

TEST(CliMat, ContainerEntriesAreColouredByTheirLevelMapUnlessOneIsNamed) {
    test::TempDir dir;
    const std::string gob = dir.file("Res2.GOB");
    test::writeBytes(gob, test::GobBuilder()
                              .add("mat\\01wall.mat", test::MatBuilder::indexed8().texture(4, 2).bytes())
                              .add("misc\\cmp\\01narsh.cmp", flatCmp(10, 20, 30))
                              .add("misc\\cmp\\other.cmp", flatCmp(40, 50, 60))
                              .build());
    test::writeBytes(dir.file("mine.cmp"), flatCmp(70, 80, 90, false));
    struct Case { std::vector<std::string> extra; Rgb expected; };
    const Case cases[] = {
        {{}, {10, 20, 30}},                                   // the level map choosecmp names
        {{"--cmp", dir.file("mine.cmp")}, {70, 80, 90}},      // a CMP file named by the user
        {{"--gob", gob, "--name", "other.cmp"}, {40, 50, 60}},  // a container entry named by the user
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", gob + ">mat\\01wall.mat", "-o", dir.file("out.bmp")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p = loadbmp(dir.file("out.bmp"));
        EXPECT_EQ(p.format(), PixelFormat::Pal8);
        EXPECT_EQ(p.width(), 4);
        EXPECT_EQ(p.pixel(3, 1), c.expected);
    }
    auto r = runCli({"convert", gob + ">mat\\nothere.mat", "-o", dir.file("none.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no entry named mat\\nothere.mat"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.bmp")));
}
