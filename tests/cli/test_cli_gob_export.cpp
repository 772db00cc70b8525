// celforge-cli gob export, run end to end: the same files and log as the container view's export.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/gob.h"
#include "core/system/paths.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"
#include "wine_prefix.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

// Two MATs, one 16-bit 4 x 2 and one 8-bit 2 x 2, with a text entry between them that the export
// does not write.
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
    // With no -o the files go into a folder named after the container without its extension,
    // beside it.
    const std::string folder = dir.file("res2");
    // One log line per MAT in directory order: folders dropped, extension BMP, and the colour map
    // used, then "-Done-".
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{"Saved " + joinPath(folder, "Wall.BMP") + " cmp:dflt.cmp (built-in)",
                                                          "Saved " + joinPath(folder, "01floor.BMP") + " cmp:dflt.cmp (built-in)",
                                                          "-Done-"}));
    EXPECT_EQ(run.err, "");  // no progress bar when standard error is no terminal
    // A 16-bit MAT becomes a 5-6-5 BMP and an 8-bit one an indexed BMP.
    EXPECT_EQ(loadbmp(joinPath(folder, "Wall.BMP")).format(), PixelFormat::Rgb565);
    EXPECT_EQ(loadbmp(joinPath(folder, "01floor.BMP")).format(), PixelFormat::Pal8);
}

TEST(CliGobExport, WritesIntoTheFolderGivenAndReportsFailures) {
    TempDir dir;
    const std::string container = smallContainer().write(dir, "JKMRES.GOO");
    // A .GOO container with -o writes into that folder, and no folder is made beside the
    // container.
    const CliResult run = runCli({"gob", "export", container, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("out/Wall.BMP")));
    EXPECT_FALSE(fs::exists(dir.file("JKMRES")));

    // A wrong magic gives status 1; the message starts with the path and then repeats it.
    const std::string fake = GobBuilder().magic("GOB!").write(dir, "fake.gob");
    const CliResult bad = runCli({"gob", "export", fake});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, fake + ": " + fake + " is not a GOB 2.0 file\n");
    // A missing container argument is a usage error.
    EXPECT_EQ(runCli({"gob", "export"}).status, 2);
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> filesIn(const fs::path& folder) {
    // Keyed by file name, so two folders compare equal whatever order the directory lists them in.
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = readBytes(e.path());
    return files;
}

// The container view's export after another colour map was opened in the main window, and the
// command line's, with the game found (or not) through the same Wine prefix.
TEST(CliGobExport, GivesTheSameFilesAsTheWindowWhateverColourMapTheWindowHeld) {
    const fs::path demo = realdata() / "jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob";
    if (!fs::exists(demo)) GTEST_SKIP() << "no real data";
    // Both runs share one Wine prefix; when installed, the game's res2.gob holds maps seeded 4 and
    // 5, which differ from the built-in palette.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "a game installed" : "no game installed");
        TempDir dir;
        WinePrefix wine;
        if (installed)  // the game's own level colour maps, unlike the built-in palette
            wine.game(JkRegistryKey, "Games/Jedi", "Resource/res2.gob",
                      GobBuilder()
                          .add("misc\\cmp\\dflt.cmp", cmpBytes(seededPalette(4)))
                          .add("misc\\cmp\\03house.cmp", cmpBytes(seededPalette(5)))
                          .build());
        const std::string prefix = wine.save();
        const std::string container = dir.file("demo_2.gob");
        fs::copy_file(demo, container);

        CommandRig rig;
        // The window reads the same prefix's registry as the command line, so both see the same
        // game, or none.
        runEvent(rig.host, [&] { rig.form.FormCreate(WineRegistry(prefix), rig.settings); });
        // A map seeded 11 is loaded into the main window first, so a window export that used it
        // would differ from the command line's.
        writeBytes(dir.file("other.cmp"), cmpBytes(seededPalette(11)));
        rig.host.accept(dir.file("other.cmp"));
        rig.run(&MainForm::LoadCMP1Click);
        ASSERT_EQ(rig.ws.doc.colourMap.palette, seededPalette(11));
        rig.host.accept(container);
        rig.run(&MainForm::OpenGOBGOO1Click);
        // Answers the export's folder prompt with demo_2.
        rig.host.accept(dir.file("demo_2"));
        rig.runView(&GobView::Button2Click);
        ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages.front();

        const CliResult run = runCli({"gob", "export", container, "-o", dir.file("cli")}, prefix);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto window = filesIn(dir.file("demo_2"));
        // 65 BMPs from the window; the log has one line more for "-Done-".
        EXPECT_EQ(window.size(), 65u);
        EXPECT_TRUE(window == filesIn(dir.file("cli"))) << "installed: " << installed;
        // 03went2.mat calls for 03house.cmp, every other texture for dflt.cmp.
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 66u);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const bool house = lines[i].find("/03went2.BMP ") != std::string::npos;
            const std::string used = !installed ? " cmp:dflt.cmp (built-in)"
                                     : house    ? " cmp:03house.cmp (game's res2.gob)"
                                                : " cmp:dflt.cmp (game's res2.gob)";
            EXPECT_TRUE(lines[i].ends_with(used)) << lines[i];
        }
        // Checks the colours themselves: with a game, 03went2 takes the seed 5 map and the others
        // seed 4; without one both take the built-in palette.
        for (const auto& [name, colours] : {std::pair{"03went2.BMP", installed ? seededPalette(5) : DefaultPalette()},
                                            std::pair{"gozxwing01.BMP", installed ? seededPalette(4) : DefaultPalette()}}) {
            const Picture bmp = loadbmp(dir.file(std::string("cli/") + name));
            ASSERT_EQ(bmp.format(), PixelFormat::Pal8);
            EXPECT_EQ(bmp.palette(), pictureColours(colours)) << name;
        }
    }
}

// convert CONTAINER>ENTRY colours an 8-bit entry by the same rule as the export: its container's
// map, else the installed game's, else the built-in one, whatever --cmp is absent.
TEST(CliGobExport, ConvertingOneEntryTakesItsColourMapByTheSameRule) {
    // The container holds its own 01narsh.cmp while the game holds 03house.cmp; the cases expect
    // 01wall from the container, 03door from the game, and 03door without a game from the built-in
    // palette.
    TempDir dir;
    const std::string container = GobBuilder()
                                      .add("cmp\\01narsh.cmp", cmpBytes(seededPalette(2)))
                                      .add("mat\\01wall.mat", mat8(2, 2, 1))
                                      .add("mat\\03door.mat", mat8(2, 2, 2))
                                      .write(dir, "level.gob");
    WinePrefix wine;
    wine.game(JkRegistryKey, "Jedi", "Resource/res2.gob",
              GobBuilder().add("misc\\cmp\\03house.cmp", cmpBytes(seededPalette(5))).build());
    const std::string installed = wine.save();
    struct Case {
        const char* entry;
        std::string prefix;  // empty: no game installed
        Palette768 colours;
    };
    const Case cases[] = {
        {"mat\\01wall.mat", installed, seededPalette(2)},
        {"mat\\03door.mat", installed, seededPalette(5)},
        {"mat\\03door.mat", "", DefaultPalette()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.prefix.empty() ? " without a game" : " with a game"));
        // "container>entry" names one entry inside a container as the input.
        const CliResult run = runCli({"convert", container + ">" + c.entry, "-o", dir.file("one.bmp")}, c.prefix);
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture bmp = loadbmp(dir.file("one.bmp"));
        ASSERT_EQ(bmp.format(), PixelFormat::Pal8);
        EXPECT_EQ(bmp.palette(), pictureColours(c.colours));
    }
}

TEST(CliGobExport, ExportsEveryRealContainer) {
    if (!haveRealdata()) GTEST_SKIP() << "no real data";
    int containers = 0;
    // Walks every real .GOB and .GOO file, by upper-cased extension.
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
        // The log should have one line per MAT entry, as listgobentries counts them, plus
        // "-Done-".
        const std::size_t mats = listgobentries(path, "x", ".MAT").entries.size();
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), mats + 1) << path;
        EXPECT_EQ(lines.back(), "-Done-");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            // Drops the 6 characters of "Saved " and the " cmp:" tail to leave the saved path.
            const std::string saved = lines[i].substr(6, lines[i].rfind(" cmp:") - 6);
            EXPECT_FALSE(loadbmp(saved).empty()) << saved;
        }
    }
    // At least 20 containers must have been found, so an empty walk cannot pass.
    EXPECT_GE(containers, 20);
}

}  // namespace
