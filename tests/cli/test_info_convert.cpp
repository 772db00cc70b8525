// celforge-cli info and convert, run as a script would run them.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/jpeg.h"
#include "jpeg_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::linesOf;
using celforge::test::runCli;

namespace {

// This is the file's path under the real-data folder. Every test that uses it skips when that
// folder is absent.
std::string real(const std::string& relative) { return (celforge::test::realdata() / relative).string(); }

}  // namespace

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also skips the test body, so no test in this fixture runs without
        // real files.
        if (!celforge::test::haveRealdata()) GTEST_SKIP() << "no real files";
    }
    celforge::test::TempDir dir;
};

TEST_F(Cli, InfoPrintsOneLinePerFile) {
    // Each expected line is the format, the sides and the bit depth from the headers. A 16-bit
    // colour-and-alpha PNG reports 64-bit, a CMYK JPEG 32-bit, and a grey JPEG or grey PNG 8-bit.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"bmpsuite/g/pal8.bmp", "BMP 127x64 8-bit"},
        {"bmpsuite/g/pal4rle.bmp", "BMP 127x64 4-bit"},
        {"bmpsuite/g/rgb16-565.bmp", "BMP 127x64 16-bit"},
        {"bmpsuite/g/rgb32bf.bmp", "BMP 127x64 32-bit"},
        {"bmpsuite/g/pal8nonsquare.bmp", "BMP 127x32 8-bit"},
        {"jpeg/pillow__hopper.jpg", "JPEG 128x128 24-bit"},
        {"jpeg/pillow__hopper_gray.jpg", "JPEG 128x128 8-bit"},
        {"jpeg/pillow__pil_sample_cmyk.jpg", "JPEG 100x100 32-bit"},
        {"pngsuite/basn3p04.png", "PNG 32x32 4-bit"},
        {"pngsuite/basn6a16.png", "PNG 32x32 64-bit"},
        {"pngsuite/basi0g08.png", "PNG 32x32 8-bit"},
    };
    std::vector<std::string> arguments = {"info"};
    std::vector<std::string> expected;
    // All files go in one run, and the output lines must follow the order of the arguments.
    for (const auto& [file, line] : files) {
        arguments.push_back(real(file));
        expected.push_back(real(file) + ": " + line);
    }
    const auto r = runCli(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesOf(r.out), expected);
    // A fully successful run writes nothing to stderr.
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, InfoReportsEachFailedFileOnOneLineAndGoesOn) {
    const std::string bad = real("bmpsuite/b/badplanes.bmp"), good = real("bmpsuite/g/pal1.bmp");
    const std::string missing = dir.file("missing.bmp"), text = dir.file("notes.txt");
    celforge::test::writeBytes(text, {'n', 'o', 't', 'e', 's', '\n'});
    // Three failures come before the good file. It is still described, so one failure does not
    // stop the run; the status is 1 because at least one file failed.
    const auto r = runCli({"info", bad, missing, text, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.out), std::vector<std::string>{good + ": BMP 127x64 1-bit"});
    // Each failure is one stderr line, in argument order. The text file is refused for its bytes,
    // with the message listing the formats read.
    EXPECT_EQ(linesOf(r.err), (std::vector<std::string>{
                                  bad + ": Not a valid BMP file",
                                  missing + ": File not found",
                                  text + ": not a picture Celforge reads (BMP, JPEG, PNG)",
                              }));
}

// info states what the headers say and checks them against the file, without decoding: a frame
// announcing more than its data codes is described, and only the decode refuses it.
TEST(CliInfo, JpegInfoReadsTheHeadersOnly) {
    celforge::test::TempDir dir;
    // A valid 16x16 three-component JPEG whose frame sides are then rewritten to 16384, while the
    // coded data still covers 16x16.
    auto bytes = celforge::test::buildJpeg({.width = 16, .height = 16, .components = 3});
    celforge::test::setJpegSides(bytes, 16384, 16384);
    const std::string announcing = dir.file("announcing.jpg");
    celforge::test::writeBytes(announcing, bytes);
    auto r = runCli({"info", announcing});
    EXPECT_EQ(r.status, 0) << r.err;
    // info reports the announced sides as they stand and exits 0, since it does not decode.
    EXPECT_EQ(linesOf(r.out), std::vector<std::string>{announcing + ": JPEG 16384x16384 24-bit"});
    // convert decodes the picture and must fail. Only the status is checked here.
    r = runCli({"convert", announcing, "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 1);
    // Removing the last two bytes makes even info fail, since it checks the headers against what
    // the file holds.
    bytes.resize(bytes.size() - 2);
    const std::string cut = dir.file("cut.jpg");
    celforge::test::writeBytes(cut, bytes);
    r = runCli({"info", cut});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.err), std::vector<std::string>{cut + ": " + msg::JpegPrematureEnd});
}

TEST_F(Cli, ConvertWritesTheDepthAsked) {
    const std::string jpeg = real("jpeg/pillow__hopper.jpg");
    const Picture decoded = loadjpeg(jpeg);
    struct Case { std::vector<std::string> depth; PixelFormat format; };
    // No --depth gives 24-bit. 16 and 15 give Rgb565 and Rgb555.
    const Case cases[] = {{{}, PixelFormat::Bgr24},
                          {{"--depth", "24"}, PixelFormat::Bgr24},
                          {{"--depth", "16"}, PixelFormat::Rgb565},
                          {{"--depth", "15"}, PixelFormat::Rgb555}};
    for (const Case& c : cases) {
        // An upper-case .BMP extension must be accepted as a BMP output.
        const std::string out = dir.file("out.BMP");
        std::vector<std::string> arguments = {"convert", jpeg, "-o", out};
        arguments.insert(arguments.end(), c.depth.begin(), c.depth.end());
        const auto r = runCli(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        // A successful convert is silent on both streams.
        EXPECT_EQ(r.out + r.err, "");
        // The reference is the decoded JPEG converted in memory to the asked format, so the CLI
        // must do the same conversion.
        EXPECT_EQ(loadbmp(out), decoded.converted(c.format)) << static_cast<int>(c.format);
    }
}

TEST_F(Cli, ConvertKeepsAnEightBitPictureEightBit) {
    const std::string in = real("bmpsuite/g/pal8rle.bmp"), out = dir.file("copy.bmp");
    // --depth 16 does not apply to a Pal8 source: the copy stays Pal8 and equals the original
    // picture.
    const auto r = runCli({"convert", in, "-o", out, "--depth", "16"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture copy = loadbmp(out);
    EXPECT_EQ(copy.format(), PixelFormat::Pal8);
    EXPECT_EQ(copy, loadbmp(in));
}

TEST_F(Cli, ConvertFailuresNameTheFile) {
    const std::string good = real("bmpsuite/g/rgb24.bmp");
    // The parent folders do not exist, so creating the output fails.
    const std::string missing = dir.file("none.jpg"), unwritable = dir.file("no/such/folder/out.bmp");
    auto r = runCli({"convert", missing, "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.err), std::vector<std::string>{missing + ": File not found"});
    r = runCli({"convert", real("bmpsuite/b/shortfile.bmp"), "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.err), std::vector<std::string>{real("bmpsuite/b/shortfile.bmp") + ": Read beyond end of file"});
    r = runCli({"convert", good, "-o", unwritable});
    EXPECT_EQ(r.status, 1);
    // A write failure is prefixed with the output path, and the message names that path again.
    EXPECT_EQ(linesOf(r.err), std::vector<std::string>{unwritable + ": Cannot create file " + unwritable});
    // None of the failed converts may have left out.bmp behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.bmp"));
}

// An input's name is no usage error: the file is read as what its bytes are.
TEST_F(Cli, UsageErrorsExitWithTwo) {
    const std::string good = real("bmpsuite/g/rgb24.bmp"), out = dir.file("out.bmp");
    // The cases are: no command, info with no files, convert without -o, an unsupported depth of
    // 12, an output extension with no writer, and an unknown command. Each must exit 2 with a
    // message and write no output.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"info"},
        {"convert", good},
        {"convert", good, "-o", out, "--depth", "12"},
        {"convert", good, "-o", dir.file("out.tga")},
        {"frobnicate"},
    };
    for (const auto& arguments : cases) {
        const auto r = runCli(arguments);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(r.err, "") << testing::PrintToString(arguments);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}
