// celforge-cli info and convert on MAT files built here and on real ones.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/bmp.h"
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
