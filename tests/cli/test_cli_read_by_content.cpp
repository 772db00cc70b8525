// celforge-cli reads a picture as what its bytes are, whatever its name: info and convert of a
// misnamed file give what the rightly named file gives, with a note on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/png.h"
#include "jpeg_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Picture ramp() {
    Picture picture(5, 3, PixelFormat::Bgr24);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, {std::uint8_t(50 * x), std::uint8_t(80 * y), 9});
    return picture;
}

struct Sample {
    std::string format;
    std::string extension;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// A PNG, a JPEG and a BMP, each under the other two extensions.
TEST(CliReadByContent, AMisnamedPictureIsReadAsWhatItIsWithANote) {
    TempDir dir;
    const std::vector<Sample> samples = {
        {"BMP", ".bmp", encodebmp(ramp())},
        {"JPEG", ".jpg", test::buildJpeg({.width = 16, .height = 8})},
        {"PNG", ".png", encodepng(ramp())},
    };
    for (const Sample& sample : samples) {
        const std::string right = dir.file("right" + sample.extension);
        test::writeBytes(right, sample.bytes);
        const auto rightInfo = runCli({"info", right});
        ASSERT_EQ(rightInfo.status, 0) << rightInfo.err;
        ASSERT_EQ(rightInfo.out.rfind(right + ": " + sample.format + " ", 0), 0u) << rightInfo.out;
        const std::string description = rightInfo.out.substr(right.size());
        ASSERT_EQ(runCli({"convert", right, "-o", dir.file("right-out.bmp")}).status, 0);
        for (const Sample& other : samples) {
            if (other.extension == sample.extension) continue;
            SCOPED_TRACE(sample.format + " named " + other.extension);
            const std::string misnamed = dir.file("x" + other.extension);
            test::writeBytes(misnamed, sample.bytes);
            const std::string note = misnamed + ": a " + sample.format + " file, read as " + sample.format + "\n";
            const auto info = runCli({"info", misnamed});
            EXPECT_EQ(info.status, 0);
            EXPECT_EQ(info.out, misnamed + description);
            EXPECT_EQ(info.err, note);
            const std::string out = dir.file("out.bmp");
            const auto convert = runCli({"convert", misnamed, "-o", out});
            EXPECT_EQ(convert.status, 0);
            EXPECT_EQ(convert.err, note);
            EXPECT_EQ(contentOf(out), contentOf(dir.file("right-out.bmp")));
            std::filesystem::remove(out);
        }
    }
}

// Bytes of no picture format under a name of none: one line naming the file as given, and
// nothing written. Under a picture's name, that format's reader says what is wrong.
TEST(CliReadByContent, AFileOfNoFormatIsNotAPicture) {
    TempDir dir;
    const std::string notes = dir.file("notes.txt");
    test::writeBytes(notes, {'n', 'o', 't', 'e', 's', '\n'});
    const std::string out = dir.file("out.bmp");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", notes}, {"convert", notes, "-o", out}, {"resample", notes, "-o", out, "--size", "2x2"}}) {
        SCOPED_TRACE(args[0]);
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, notes + ": not a picture Celforge reads (BMP, JPEG, PNG)\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const std::string named = dir.file("notes.png");
    test::writeBytes(named, {'n', 'o', 't', 'e', 's', '\n'});
    const auto r = runCli({"info", named});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(named + ": " + msg::NotAPng, 0), 0u) << r.err;
}
