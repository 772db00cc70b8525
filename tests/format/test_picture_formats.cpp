// The table of picture formats: a file is read as what its first bytes are, whatever its name,
// and a file that is no picture is refused with one message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/format/formats/bmp.h"
#include "core/format/formats/picture_file.h"
#include "core/format/formats/png.h"
#include "core/system/errors.h"
#include "jpeg_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::TempDir;

namespace {

// Pixels that tell rows and columns apart.
Picture ramp() {
    Picture picture(6, 4, PixelFormat::Bgr24);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, {std::uint8_t(40 * x), std::uint8_t(60 * y), 200});
    return picture;
}

struct Sample {
    const char* format;
    const char* extension;
    std::vector<std::uint8_t> bytes;
};

std::vector<Sample> samples() {
    return {
        {"BMP", ".bmp", encodebmp(ramp())},
        {"JPEG", ".jpg", test::buildJpeg({.width = 16, .height = 8})},
        {"PNG", ".png", encodepng(ramp())},
    };
}

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Each format saved under the other two extensions reads as the correctly named file does, and
// the note names the file and what it really is.
TEST(PictureFormats, AFileIsReadAsWhatItsBytesAreWhateverItsName) {
    TempDir dir;
    const std::vector<Sample> all = samples();
    for (const Sample& sample : all) {
        const std::string right = dir.file(std::string("right") + sample.extension);
        test::writeBytes(right, sample.bytes);
        const Picture expected = loadPictureFile(right);
        EXPECT_EQ(misnamedPictureNote(right, pictureFormatOf(right)), "");
        for (const Sample& other : all) {
            if (&other == &sample) continue;
            SCOPED_TRACE(std::string(sample.format) + " named " + other.extension);
            const std::string misnamed = dir.file(std::string("x") + other.extension);
            test::writeBytes(misnamed, sample.bytes);
            const PictureFormat& format = pictureFormatOf(misnamed);
            EXPECT_STREQ(format.name, sample.format);
            EXPECT_EQ(misnamedPictureNote(misnamed, format),
                      misnamed + ": a " + sample.format + " file, read as " + sample.format);
            const Picture read = loadPictureFile(misnamed);
            EXPECT_TRUE(read == expected);
            const PictureHeader header = readPictureHeader(misnamed);
            EXPECT_EQ(header.width, expected.width());
            EXPECT_EQ(header.height, expected.height());
        }
    }
}

// Bytes of no format: the one message, whatever the name; under a picture's extension the
// named format's reader gives its own reason; a missing file is the file's error.
TEST(PictureFormats, AFileOfNoFormatIsRefusedByOneMessage) {
    TempDir dir;
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', '\n'};
    for (const char* name : {"notes.txt", "notes", "notes.mat.txt"}) {
        SCOPED_TRACE(name);
        test::writeBytes(dir.file(name), text);
        EXPECT_EQ(errorOf([&] { loadPictureFile(dir.file(name)); }), "not a picture Celforge reads (BMP, JPEG, PNG)");
        EXPECT_EQ(errorOf([&] { readPictureHeader(dir.file(name)); }), msg::NotAPicture);
    }
    test::writeBytes(dir.file("notes.bmp"), text);
    EXPECT_EQ(errorOf([&] { loadPictureFile(dir.file("notes.bmp")); }), msg::NotABmp);
    test::writeBytes(dir.file("empty.png"), {});
    EXPECT_EQ(errorOf([&] { loadPictureFile(dir.file("empty.png")); }), errorOf([&] { decodepng({}); }));
    EXPECT_EQ(errorOf([&] { loadPictureFile(dir.file("missing.txt")); }), msg::FileNotFound);
}

// Names are matched in any letter case; ".jpeg" is a JPEG's as ".jpg" is; the extension alone
// chooses the writer.
TEST(PictureFormats, ExtensionsInAnyLetterCase) {
    struct Case {
        const char* path;
        const char* format;  // nullptr: no format of the table
    };
    const Case cases[] = {
        {"a.BMP", "BMP"}, {"a.Jpg", "JPEG"}, {"a.JPEG", "JPEG"}, {"a.jpeg", "JPEG"}, {"a.pNg", "PNG"},
        {"a.gif", "GIF"}, {"a.mat", nullptr}, {"a.jpe", nullptr}, {"bmp", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const PictureFormat* format = pictureFormatNamed(c.path);
        if (c.format == nullptr) {
            EXPECT_EQ(format, nullptr);
            EXPECT_FALSE(isPictureFile(c.path));
        } else {
            ASSERT_NE(format, nullptr);
            EXPECT_STREQ(format->name, c.format);
            EXPECT_TRUE(isPictureFile(c.path));
        }
    }
    TempDir dir;
    savePictureFile(ramp(), dir.file("out.PNG"));
    savePictureFile(ramp(), dir.file("out.jpg"));  // JPEG is not written: a BMP is
    EXPECT_STREQ(pictureFormatOf(dir.file("out.PNG")).name, "PNG");
    EXPECT_STREQ(pictureFormatOf(dir.file("out.jpg")).name, "BMP");
}
