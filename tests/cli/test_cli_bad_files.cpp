// Bad and cut-short files given to celforge-cli: each one is reported on its own line of standard
// error, the run fails with status 1 and writes nothing, and nothing crashes. The files are the
// BMP suite's bad files and every real MAT and GOB/GOO cut short at the places a reader meets:
// inside a header, inside a directory or texture header, inside the pixels or an entry's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "clirun.h"
#include "core/format/formats/gob.h"
#include "core/format/formats/mat.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::linesOf;
using celforge::test::runCli;
namespace fs = std::filesystem;

namespace {

// One failed file: status 1 (a crash shows as 128 and more), one line naming the file and a
// message, and no output written.
void expectReportedFailure(const test::CliResult& r, const std::string& file, const std::string& output) {
    EXPECT_EQ(r.status, 1) << file << "\n" << r.err;
    const auto lines = linesOf(r.err);
    ASSERT_EQ(lines.size(), 1u) << file << "\n" << r.err;
    EXPECT_EQ(lines[0].rfind(file + ": ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), file.size() + 2) << "no message for " << file;
    EXPECT_FALSE(fs::exists(output)) << file;
}

// Where level 0 of the first texture ends, from the headers of a whole file.
std::uint64_t firstLevelEnd(const std::vector<std::uint8_t>& bytes, std::uint64_t& textureHeaderAt) {
    const MatHeader header = parseMatHeader(bytes);
    textureHeaderAt = firstTextureOffset(header.RecordCount);
    if (header.isColourMat() || textureHeaderAt + MatTextureHeader::Size > bytes.size()) return 0;
    const MatTextureHeader texture =
        parseMatTextureHeader(std::span(bytes).subspan(static_cast<std::size_t>(textureHeaderAt)));
    const std::uint64_t pixelBytes = header.BitsPerPixel == 16 ? 2 : 1;
    return textureHeaderAt + MatTextureHeader::Size +
           static_cast<std::uint64_t>(texture.Width) * static_cast<std::uint64_t>(texture.Height) * pixelBytes;
}

}  // namespace

class CliBadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveRealdata()) GTEST_SKIP() << "no real files";
    }
    test::TempDir dir;
};

TEST_F(CliBadFiles, EveryBadBmpOfTheSuiteIsReportedOrReadNeverACrash) {
    const auto files = test::filesUnder(test::realdata() / "bmpsuite" / "b", {".BMP"});
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const std::string output = dir.file("out.bmp");
        const auto r = runCli({"convert", file.string(), "-o", output});
        if (r.status == 0) {  // a few bad files hold a readable picture (odd densities, indices past the palette)
            EXPECT_TRUE(fs::exists(output)) << file;
            fs::remove(output);
            continue;
        }
        expectReportedFailure(r, file.string(), output);
    }
}

TEST_F(CliBadFiles, EveryBrokenPngOfTheSuiteIsRefusedOnOneLineNamingIt) {
    std::vector<fs::path> broken;
    for (const fs::path& file : test::filesUnder(test::realdata() / "pngsuite", {".PNG"}))
        if (file.filename().string()[0] == 'x') broken.push_back(file);
    ASSERT_GE(broken.size(), 14u);
    const std::string output = dir.file("out.bmp");
    for (const fs::path& file : broken) {
        expectReportedFailure(runCli({"convert", file.string(), "-o", output}), file.string(), output);
        // info reads headers only: a checksum inside the deflated image data is found by
        // inflating it, which only the decode does.
        const auto info = runCli({"info", file.string()});
        if (file.filename() == "xcsn0g01.png")
            EXPECT_EQ(info.out, file.string() + ": PNG 32x32 1-bit\n");
        else
            expectReportedFailure(info, file.string(), dir.file("none"));
    }
}

TEST_F(CliBadFiles, EveryRealMatCutShortIsReported) {
    const auto files = test::filesUnder(test::realdata() / "jk", {".MAT"});
    ASSERT_FALSE(files.empty());
    int cut = 0;
    for (const fs::path& file : files) {
        const auto bytes = test::readBytes(file);
        std::uint64_t textureHeaderAt = 0;
        const std::uint64_t levelEnd = firstLevelEnd(bytes, textureHeaderAt);
        if (levelEnd == 0 || levelEnd > bytes.size()) continue;  // colour MATs have no pixels to lose
        // Every MAT header starts alike, so one file is enough to cut inside it.
        std::vector<std::uint64_t> lengths = {textureHeaderAt + 12, (textureHeaderAt + levelEnd) / 2};
        if (cut == 0) lengths.push_back(40);
        for (std::uint64_t length : lengths) {
            const std::string path = test::cutCopy(dir, file, static_cast<std::size_t>(length), "cut.mat");
            const std::string output = dir.file("out.bmp");
            expectReportedFailure(runCli({"convert", path, "-o", output}), path, output);
            ++cut;
        }
    }
    EXPECT_GT(cut, 60);
}

TEST_F(CliBadFiles, EveryRealContainerCutShortIsReported) {
    const auto containers = test::readableRealContainers();
    ASSERT_FALSE(containers.empty());
    for (const auto& [file, listing] : containers) {
        SCOPED_TRACE(file.string());
        const std::string output = dir.file("entry.bin");
        const std::size_t directoryEnd = GobHeaderSize + GobEntrySize * listing.entries.size();
        for (std::size_t length : {std::size_t{10}, (GobHeaderSize + directoryEnd) / 2}) {
            if (length >= directoryEnd) continue;  // an empty directory has nothing to cut
            const std::string path = test::cutCopy(dir, file, length, "cut.gob");
            expectReportedFailure(runCli({"gob", "list", path}), path, output);
        }
        // The entry that ends last, cut inside its data.
        const auto last = std::max_element(listing.entries.begin(), listing.entries.end(), [](const auto& a, const auto& b) {
            return std::int64_t{a.dataOffset} + a.dataSize < std::int64_t{b.dataOffset} + b.dataSize;
        });
        if (last == listing.entries.end() || last->dataSize < 2) continue;
        const std::string path = test::cutCopy(dir, file, static_cast<std::size_t>(last->dataOffset) + last->dataSize / 2, "cut.gob");
        expectReportedFailure(runCli({"gob", "extract", path, last->name, "-o", output}), path, output);
    }
}
