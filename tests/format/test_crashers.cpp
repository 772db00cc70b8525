// Inputs that once made a reader fail badly (fuzz/crashers/<parser>/): each must now give the
// reader's clean error, or its picture. Every file there has its row, so a new crasher cannot go untested.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "core/format/formats/bmp.h"
#include "core/format/formats/gif.h"
#include "core/system/errors.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "testsupport.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

using Reader = std::function<void(std::span<const std::uint8_t>)>;

const std::map<std::string, Reader>& readers() {
    static const std::map<std::string, Reader> all = {
        {"bmp", [](std::span<const std::uint8_t> b) { readbmp(b); }},
        {"jpeg", [](std::span<const std::uint8_t> b) { decodejpeg(b); }},
        {"gif", [](std::span<const std::uint8_t> b) { decodeGif(b); }},
        {"png", [](std::span<const std::uint8_t> b) { decodepng(b); }},
    };
    return all;
}

struct Crasher {
    const char* parser;
    const char* file;
    std::string message;
};

const Crasher Crashers[] = {
    {"bmp", "rle8-16384-square-in-100-bytes.bmp", msg::BmpRle},
    {"jpeg", "frame-16384-square-over-8x8-data.jpg", msg::JpegPrematureEnd},
    {"jpeg", "second-frame-hides-16384-square-first.jpg", msg::JpegTwoFrames},
    {"jpeg", "stray-ff00-hides-16384-square-frame.jpg", msg::JpegTwoFrames},
    {"jpeg", "arithmetic-16384-square-in-203-bytes.jpg", msg::JpegPrematureEnd},
    // A whole file: its frames decode, the one below the screen drawing nothing.
    {"gif", "off-screen-frame-restoring-previous.gif", "no error"},
    // A whole file that decodes; its header-only reader once refused it (test_png checks the two
    // agree on it).
    {"png", "chunk-with-a-zero-in-its-name-before-the-image-data.png", "no error"},
};

}  // namespace

TEST(Crashers, EachSavedInputGivesItsReadersCleanError) {
    for (const Crasher& c : Crashers) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path("fuzz") / "crashers" / c.parser / c.file;
        ASSERT_TRUE(fs::is_regular_file(path));
        const auto bytes = test::readBytes(path);
        std::string error = "no error";
        try {
            readers().at(c.parser)(bytes);
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.message);
    }
}

TEST(Crashers, EverySavedInputHasItsRow) {
    std::set<std::string> listed;
    for (const Crasher& c : Crashers) listed.insert(std::string(c.parser) + "/" + c.file);
    for (const auto& e : fs::recursive_directory_iterator(fs::path("fuzz") / "crashers")) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().parent_path().filename().string() + "/" + e.path().filename().string();
        EXPECT_TRUE(listed.count(name)) << name << " has no row";
    }
}
