// Bounded memory of the main window's open: a texture whose headers announce more than the file
// holds is refused with the reader's message and without the memory, and one of 100 GiB that holds a
// few kilobytes opens as the short file would (peak_memory.h says how memory is measured).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/forms/mat_open.h"
#include "core/forms/workspace.h"
#include "core/system/errors.h"
#include "mat_builder.h"
#include "peak_memory.h"
#include "scripted_host.h"
#include "testsupport.h"

using namespace celforge;
using test::expectCleanRefusal;

namespace {

std::vector<std::uint8_t> hundredBytes(std::vector<std::uint8_t> bytes) {
    bytes.resize(100, 0);
    return bytes;
}

// Opens the file as the window does; an Error tells the size of the picture shown, else the
// message shown, else nothing.
void openInWindow(const std::string& path) {
    Workspace workspace;
    test::ScriptedHost host;
    matopen(workspace, host, path);
    if (!workspace.Image1.empty())
        throw Error(std::to_string(workspace.Image1.width()) + "x" + std::to_string(workspace.Image1.height()));
    if (!host.messages.empty()) throw Error("message: " + host.messages.front());
}

}  // namespace

namespace {

// A small texture whose header then announces other sides (and maybe another record count).
std::vector<std::uint8_t> matAnnouncing(test::MatBuilder mat, std::int32_t side, std::int32_t records = 1) {
    mat.texture(2, 2);
    mat.textures[0].header.Width = mat.textures[0].header.Height = side;
    mat.recordCount = records;
    return hundredBytes(mat.bytes());
}

}  // namespace

// The window names the file and the reader's refusal, and loads nothing.
TEST(BoundedMemory, MatHeadersAnnouncingHugeTexturesOrRecordCounts) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"16-bit 65535 x 65535", matAnnouncing(test::MatBuilder::rgb565(), 65535)},
        {"16-bit 16384 x 16384", matAnnouncing(test::MatBuilder::rgb565(), 16384)},
        {"8-bit 16384 x 16384", matAnnouncing(test::MatBuilder::indexed8(), 16384)},
        {"2^31 - 1 textures", matAnnouncing(test::MatBuilder::rgb565(), 2, INT32_MAX)},
        {"2^31 - 1 textures of 16384 x 16384", matAnnouncing(test::MatBuilder::rgb565(), 16384, INT32_MAX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("huge.mat");
        test::writeBytes(path, c.bytes);
        expectCleanRefusal([&] { openInWindow(path); }, std::string("message: huge.mat: ") + msg::ReadBeyondEnd);
    }
}

TEST(BoundedMemory, ATextureOfAHundredGigabytesOpensAsTheShortFileWould) {
    test::TempDir dir;
    const std::string path = dir.file("wall.mat");
    test::writeBytes(path, test::MatBuilder::rgb565().texture(8, 4, 3, 2).bytes());
    std::filesystem::resize_file(path, std::uint64_t{100} << 30);
    expectCleanRefusal([&] { openInWindow(path); }, "8x4");
}
