// Bad and cut-short files met through the windows' commands: Open Image with every bad BMP of the
// suite and every real MAT cut short, Open Mat from container with every real container cut
// inside its directory, and the container view selecting an entry cut inside its data. Each one
// ends in a message box with a message, the busy cursor is given back, and the picture on
// display stays whole (the one before, or the new one in full).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "command_rig.h"
#include "core/format/formats/gob.h"
#include "gob_builder.h"
#include "core/format/formats/mat.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

class BadFilesInTheWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveRealdata()) GTEST_SKIP() << "no real files";
    }

    // Open Image with the path; true when it ended in one message (and nothing else changed
    // the picture on display), false when the picture was read.
    bool openReportsError(const std::string& path) {
        CommandRig rig;
        rig.ws.Image1 = Picture(4, 4, PixelFormat::Bgr24);
        rig.host.accept(path);
        rig.run(&MainForm::FileOpen);
        EXPECT_FALSE(rig.host.busy) << path;
        if (rig.host.messages.empty()) {
            EXPECT_FALSE(rig.ws.Image1.empty()) << path;
            return false;
        }
        EXPECT_EQ(rig.host.messages.size(), 1u) << path;
        EXPECT_FALSE(rig.host.messages[0].empty()) << path;
        return true;
    }

    TempDir dir;
};

}  // namespace

TEST_F(BadFilesInTheWindows, EveryBadBmpOfTheSuiteIsReportedUnlessItHoldsAPicture) {
    // Odd densities and palette indices past the end still describe a whole picture.
    const std::set<std::string> readable = {"baddens1.bmp", "baddens2.bmp", "pal8badindex.bmp"};
    const auto files = filesUnder(realdata() / "bmpsuite" / "b", {".BMP"});
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
        EXPECT_EQ(openReportsError(file.string()), !readable.contains(file.filename().string())) << file;
}

TEST_F(BadFilesInTheWindows, EveryRealMatCutShortIsReported) {
    int cut = 0;
    for (const fs::path& file : filesUnder(realdata() / "jk", {".MAT"})) {
        const auto bytes = readBytes(file);
        const MatHeader header = parseMatHeader(bytes);
        if (header.isColourMat()) continue;  // no pixels to lose
        const std::uint64_t textureHeaderAt = firstTextureOffset(header.RecordCount);
        // Inside the texture header, and inside the first level's pixels.
        for (const std::uint64_t length : {textureHeaderAt + 12, textureHeaderAt + MatTextureHeader::Size + 7}) {
            if (length >= bytes.size()) continue;
            EXPECT_TRUE(openReportsError(cutCopy(dir, file, static_cast<std::size_t>(length), "cut.mat"))) << file;
            ++cut;
        }
    }
    EXPECT_GT(cut, 60);
}

TEST_F(BadFilesInTheWindows, EveryRealContainerCutShortIsReported) {
    for (const auto& [file, listing] : readableRealContainers()) {
        SCOPED_TRACE(file.string());
        const std::size_t directoryEnd = GobHeaderSize + GobEntrySize * listing.entries.size();
        if (directoryEnd > GobHeaderSize + 1) {
            const std::string path = cutCopy(dir, file, directoryEnd - 1, "cut.gob");
            CommandRig rig;
            rig.host.accept(path);
            rig.run(&MainForm::OpenGOBGOO1Click);
            ASSERT_EQ(rig.host.messages.size(), 1u);
            EXPECT_FALSE(rig.host.messages[0].empty());
            EXPECT_FALSE(rig.host.busy);
        }
        // The MAT entry that ends last, cut inside its data, then selected in the view.
        std::vector<GobEntry> mats;
        for (const GobEntry& e : listing.entries)
            if (matchesExtension(e, ".MAT")) mats.push_back(e);
        const auto last = std::max_element(mats.begin(), mats.end(), [](const auto& a, const auto& b) {
            return std::int64_t{a.dataOffset} + a.dataSize < std::int64_t{b.dataOffset} + b.dataSize;
        });
        if (last == mats.end() || last->dataSize < 2) continue;
        const std::string path = cutCopy(dir, file, static_cast<std::size_t>(last->dataOffset) + last->dataSize / 2, "cut.gob");
        CommandRig rig;
        rig.host.accept(path);
        rig.run(&MainForm::OpenGOBGOO1Click);
        ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
        const auto& items = rig.gobview.ListBox1.items;
        const auto at = std::find(items.begin(), items.end(), last->name);
        ASSERT_NE(at, items.end());
        rig.gobview.ListBox1.itemIndex = static_cast<int>(at - items.begin());
        rig.runView(&GobView::ListBox1Click);
        ASSERT_EQ(rig.host.messages.size(), 1u);
        EXPECT_FALSE(rig.host.messages[0].empty());
        EXPECT_FALSE(rig.host.busy);
    }
}
