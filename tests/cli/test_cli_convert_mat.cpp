// celforge-cli convert with MAT output, run end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/forms/host.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "core/format/resample/resample.h"
#include "core/forms/workspace.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;

namespace {

// A repeatable picture for a seed; each component wraps modulo 256.
Picture pattern(int w, int h, int seed) {
    Picture p(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, {std::uint8_t(x * seed), std::uint8_t(y * 3 + seed), std::uint8_t((x + y) * 5)});
    return p;
}

// What a written MAT reads back as: header and texture records from readMat, and the workspace as
// matopen fills it for the window.
struct ReadBack {
    MatHeader header;
    std::vector<MatTextureLocation> textures;
    Workspace ws;
};

void readback(const std::string& path, ReadBack& out) {
    NullHost host;
    matopen(out.ws, host, path);
    const MatFile mat = readMat(path);
    out.header = mat.header();
    out.textures = mat.textures();
}

}  // namespace

// With no flags the output is 16-bit with 6 green bits (5-6-5), two mip levels, and the picture
// fitted to powers of two.
TEST(CliConvertMat, OneInputIsFittedAndWrittenWithTheDefaults) {
    TempDir dir;
    const Picture source = pattern(100, 300, 2);
    savebmp(source, dir.file("in.bmp"));
    auto run = runCli({"convert", dir.file("in.bmp"), "-o", dir.file("out.mat")});
    ASSERT_EQ(run.status, 0) << run.err;
    ReadBack mat;
    readback(dir.file("out.mat"), mat);
    EXPECT_EQ(mat.header.GreenBits, 6);
    ASSERT_EQ(mat.textures.size(), 1u);
    EXPECT_EQ(mat.textures[0].header.MipCount, 2);
    // 100 x 300 fits to the nearer powers of two, 128 x 256, through the default Mitchell filter.
    const FilterEntry& mitchell = filterEntry(Filter::Mitchell);
    Picture fitted(128, 256, PixelFormat::Bgr24), from = source;
    resamplebitmap(from, fitted, mitchell.kernel, mitchell.support);
    // The main image must match, bit for bit, a direct resample through the library converted to
    // 5-6-5.
    EXPECT_EQ(mat.ws.Image1, fitted.converted(PixelFormat::Rgb565));
}

TEST(CliConvertMat, SeveralInputsBecomeCelsWithTheFlagsSettings) {
    TempDir dir;
    for (int k = 0; k < 3; ++k) savebmp(pattern(24, 40, k + 1), dir.file("c" + std::to_string(k) + ".bmp"));
    // --trans turns the 16-bit format to 5-5-5 (GreenBits 5), --no-resize keeps 24 x 40 and --mips
    // 3 sets three levels per cel.
    auto run = runCli({"convert", dir.file("c0.bmp"), dir.file("c1.bmp"), dir.file("c2.bmp"), "-o", dir.file("cels.mat"),
                       "--trans", "--mips", "3", "--no-resize", "--key", "10,20,30", "--tolerance", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    ReadBack mat;
    readback(dir.file("cels.mat"), mat);
    EXPECT_EQ(mat.header.GreenBits, 5);
    ASSERT_EQ(mat.textures.size(), 3u);
    for (const auto& t : mat.textures) {
        EXPECT_EQ(t.header.Width, 24);
        EXPECT_EQ(t.header.MipCount, 3);
        EXPECT_EQ(t.header.Transparent, 1);
    }
    ASSERT_EQ(mat.ws.ImageList1.count(), 3);
    // The third cel comes from c2.bmp, drawn with seed 3.
    const Picture& last = mat.ws.ImageList1.cels()[2];
    // The window shows bit 15 as alpha; the colours are the 5-5-5 ones.
    EXPECT_EQ(last.converted(PixelFormat::Bgr24), pattern(24, 40, 3).converted(PixelFormat::Rgb555).converted(PixelFormat::Bgr24));
}

TEST(CliConvertMat, MipsOffDebugAndRefusals) {
    TempDir dir;
    savebmp(pattern(64, 64, 1), dir.file("a.bmp"));
    savebmp(pattern(32, 32, 1), dir.file("b.bmp"));
    auto none = runCli({"convert", dir.file("a.bmp"), "-o", dir.file("none.mat"), "--no-mips"});
    ASSERT_EQ(none.status, 0) << none.err;
    // --no-mips leaves a single level: 2 bytes for each of the 64 x 64 pixels after the header.
    EXPECT_EQ(std::filesystem::file_size(dir.file("none.mat")), 140u + 64 * 64 * 2);

    const auto here = std::filesystem::current_path();
    // --debug writes its BMP into the working directory; that directory is restored before any
    // ASSERT can end the test early.
    std::filesystem::current_path(dir.path());
    auto debug = runCli({"convert", dir.file("a.bmp"), "-o", dir.file("d.mat"), "--debug", "--mips", "3"});
    std::filesystem::current_path(here);
    ASSERT_EQ(debug.status, 0) << debug.err;
    // Of the three levels asked for, the two below the main image are the ones reported.
    EXPECT_EQ(debug.out, "Created 2Mip maps for main Image\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("Celforge_debug_miptest1.bmp")));

    // Inputs of different sizes fail with status 1, name the second file, and write nothing.
    auto sizes = runCli({"convert", dir.file("a.bmp"), dir.file("b.bmp"), "-o", dir.file("x.mat")});
    EXPECT_EQ(sizes.status, 1);
    EXPECT_EQ(sizes.err, dir.file("b.bmp") + ": Warning : Bitmaps are not the same size!\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mat")));
    // Several inputs into a .bmp, --mips 5 and an unknown filter name are each refused as usage
    // errors (status 2).
    EXPECT_EQ(runCli({"convert", dir.file("a.bmp"), dir.file("b.bmp"), "-o", dir.file("x.bmp")}).status, 2);
    EXPECT_EQ(runCli({"convert", dir.file("a.bmp"), "-o", dir.file("x.mat"), "--mips", "5"}).status, 2);
    EXPECT_EQ(runCli({"convert", dir.file("a.bmp"), "-o", dir.file("x.mat"), "--filter", "cubic"}).status, 2);
}
