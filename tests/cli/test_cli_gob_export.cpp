// celforge-cli gob export, run end to end: the same files and log as the container view's export.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "core/format/bmp.h"
#include "core/format/container.h"
#include "core/system/paths.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

GobBuilder smallContainer() {
    return GobBuilder()
        .add("mat\\Wall.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
        .add("cmp\\readme.txt", {})
        .add("mat\\01floor.MAT", MatBuilder::indexed8().texture(2, 2, 2).bytes());
}

TEST(CliGobExport, WritesBesideTheContainerAndPrintsTheLog) {
    TempDir dir;
    const std::string container = smallContainer().write(dir, "res2.gob");
    const CliResult run = runCli({"gob", "export", container});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string folder = dir.file("res2");
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{"Saved " + joinPath(folder, "Wall.BMP") + " cmp:dflt.cmp",
                                                          "Saved " + joinPath(folder, "01floor.BMP") + " cmp:01narsh.cmp",
                                                          "-Done-"}));
    EXPECT_EQ(run.err, "");  // no progress bar when standard error is no terminal
    EXPECT_EQ(loadbmp(joinPath(folder, "Wall.BMP")).format(), PixelFormat::Rgb565);
    EXPECT_EQ(loadbmp(joinPath(folder, "01floor.BMP")).format(), PixelFormat::Pal8);
}

TEST(CliGobExport, WritesIntoTheFolderGivenAndReportsFailures) {
    TempDir dir;
    const std::string container = smallContainer().write(dir, "JKMRES.GOO");
    const CliResult run = runCli({"gob", "export", container, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("out/Wall.BMP")));
    EXPECT_FALSE(fs::exists(dir.file("JKMRES")));

    const std::string fake = GobBuilder().magic("GOB!").write(dir, "fake.gob");
    const CliResult bad = runCli({"gob", "export", fake});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, fake + ": " + fake + " is not a GOB 2.0 file\n");
    EXPECT_EQ(runCli({"gob", "export"}).status, 2);
}

TEST(CliGobExport, ExportsEveryRealContainer) {
    if (!haveRealdata()) GTEST_SKIP() << "no real data";
    int containers = 0;
    for (const auto& e : fs::recursive_directory_iterator(realdata() / "jk")) {
        const std::string kind = upperExtension(e.path().string());
        if (!e.is_regular_file() || (kind != ".GOB" && kind != ".GOO")) continue;
        ++containers;
        const std::string path = e.path().string();
        TempDir out;
        const CliResult run = runCli({"gob", "export", path, "-o", out.path().string()});
        if (e.path().filename() == "junk.gob") {  // the one corrupt container: "Not " where "GOB " belongs
            EXPECT_EQ(run.status, 1) << path;
            continue;
        }
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
        const std::size_t mats = listgobentries(path, "x", ".MAT").entries.size();
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), mats + 1) << path;
        EXPECT_EQ(lines.back(), "-Done-");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string saved = lines[i].substr(6, lines[i].rfind(" cmp:") - 6);
            EXPECT_FALSE(loadbmp(saved).empty()) << saved;
        }
    }
    EXPECT_GE(containers, 20);
}

}  // namespace
