// celforge-cli resample and alpha, run end to end.
#include <gtest/gtest.h>

#include "clirun.h"
#include "testsupport.h"
#include "core/format/formats/bmp.h"
#include "core/format/resample/resample.h"

using namespace celforge;
using celforge::test::TempDir;
using celforge::test::runCli;

namespace {

// Fills each pixel from its coordinates so that neighbouring pixels differ on every channel. Red
// is x*7, green y*11 and blue x XOR y. For example, pixel (3,5) gets 21, 55, 6; in a 30x20 picture
// no value passes 255.
Picture gradient(int w, int h) {
    Picture p(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t(x ^ y)});
    return p;
}

}  // namespace

TEST(CliResample, WritesThe24BitResultOfEachFilter) {
    TempDir dir;
    Picture source = gradient(30, 20);
    // Saving as Rgb565 makes the input a 16-bit file, so each run checks that the result is still
    // written as 24-bit. The converted picture is also the reference source, so both paths start
    // from the same pixels.
    source.convertTo(PixelFormat::Rgb565);
    savebmp(source, dir.file("in.bmp"));
    // Each name is paired with its index in filtertable for the reference resample. "Triangle" is
    // capitalised yet must still run with status 0.
    const std::pair<const char*, int> filters[] = {{"box", 0}, {"Triangle", 1}, {"hermite", 2}, {"bell", 3},
                                                   {"b-spline", 4}, {"lanczos3", 5}, {"mitchell", 6}};
    for (auto [name, index] : filters) {
        auto run = runCli({"resample", dir.file("in.bmp"), "-o", dir.file("out.bmp"), "--size", "17x41",
                                "--filter", name});
        ASSERT_EQ(run.status, 0) << run.err;
        Picture expected(17, 41, PixelFormat::Bgr24);
        // The reference is built from a copy of the same 16-bit pixels the CLI reads back from
        // in.bmp.
        Picture from = source;
        resamplebitmap(from, expected, filtertable[index].kernel, filtertable[index].support);
        EXPECT_EQ(loadbmp(dir.file("out.bmp")), expected) << name;
    }
    // No --filter is given, and the result must equal filtertable[6] (mitchell), so that is the
    // default filter. A --threads value is accepted alongside.
    auto defaults = runCli({"resample", dir.file("in.bmp"), "-o", dir.file("m.bmp"), "--size", "8x8", "--threads", "1"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    Picture mitchell(8, 8, PixelFormat::Bgr24);
    resamplebitmap(source, mitchell, filtertable[6].kernel, filtertable[6].support);
    EXPECT_EQ(loadbmp(dir.file("m.bmp")), mitchell);
}

TEST(CliResample, RefusesBadSizesFiltersAndFiles) {
    TempDir dir;
    savebmp(gradient(4, 4), dir.file("in.bmp"));
    // Each of these sizes must be a usage error (status 2): a zero side, a single number, a
    // negative side, non-numbers and three parts.
    for (const char* size : {"0x4", "4", "4x-1", "axb", "4x4x4"})
        EXPECT_EQ(runCli({"resample", dir.file("in.bmp"), "-o", dir.file("o.bmp"), "--size", size}).status, 2) << size;
    EXPECT_EQ(runCli({"resample", dir.file("in.bmp"), "-o", dir.file("o.bmp"), "--size", "2x2", "--filter", "cubic"})
                  .status, 2);
    // A missing input is a run failure, status 1, not a usage error. The message is the path, a
    // colon and "File not found".
    auto missing = runCli({"resample", dir.file("none.bmp"), "-o", dir.file("o.bmp"), "--size", "2x2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir.file("none.bmp") + ": File not found\n");
}

TEST(CliAlpha, WritesTheMaskWithTheKeyAndTolerance) {
    TempDir dir;
    // Within 10 of 11,21,31 on every channel, from below and from above; then 11 below, 11 above.
    const Rgb colours[] = {{1, 11, 21}, {21, 31, 41}, {0, 21, 31}, {11, 21, 42}};
    Picture p(4, 1, PixelFormat::Bgr24);
    for (int x = 0; x < 4; ++x) p.setPixel(x, 0, colours[x]);
    savebmp(p, dir.file("in.bmp"));
    auto run = runCli({"alpha", dir.file("in.bmp"), "-o", dir.file("mask.bmp"), "--key", "11,21,31", "--tolerance", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    Picture mask = loadbmp(dir.file("mask.bmp"));
    ASSERT_EQ(mask.format(), PixelFormat::Bgr24);
    // Pixels within the tolerance on every channel become black, the others white. A miss of 11 on
    // a single channel is enough for white, so a difference of exactly 10 still counts as a match.
    EXPECT_EQ(mask.pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(mask.pixel(1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(mask.pixel(2, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(mask.pixel(3, 0), (Rgb{255, 255, 255}));
    // No --key is given here, and the malformed tolerance alone gives status 2 with a message
    // quoting the bad value.
    auto bad = runCli({"alpha", dir.file("in.bmp"), "-o", dir.file("m2.bmp"), "--tolerance", "x"});
    EXPECT_EQ(bad.status, 2);  // a malformed value is a usage error
    EXPECT_NE(bad.err.find("'x' is not a valid integer value"), std::string::npos) << bad.err;
}
