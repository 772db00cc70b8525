// "Convert All to Bitmap": the files, log lines and order of the export, its safety with hostile
// entry names, and the same colours as reading each texture on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/gob_export.h"
#include "core/format/formats/mat.h"
#include "core/system/paths.h"
#include "gob_builder.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Opens a built container through the main window's command, so each test starts with the
// container view filled.
struct Shown {
    TempDir dir;
    std::string path;
    std::string folder;
    CommandRig rig;
    explicit Shown(const GobBuilder& gob, const std::string& name = "res2.gob") {
        path = gob.write(dir, name);
        // The output folder sits beside the container and takes its stem, so "res2.gob" gives a
        // folder named "res2".
        folder = dir.file(fs::path(name).stem().string());
        // accept queues the answer to the next file dialog, here the open dialog of
        // OpenGOBGOO1Click.
        rig.host.accept(path);
        rig.run(&MainForm::OpenGOBGOO1Click);
    }
    // Convert All with the folder and format its dialog proposes.
    void exportAll() {
        // The queued folder answers the Convert All dialog before Button2Click runs.
        rig.host.accept(folder);
        rig.runView(&GobView::Button2Click);
    }
    std::string out(const std::string& name) const { return joinPath(folder, name); }
};

// Every file under a folder, with its bytes, for before-and-after comparisons.
std::map<std::string, Bytes> snapshot(const fs::path& root) {
    std::map<std::string, Bytes> files;
    // Folders are kept with empty bytes, so a folder that is made or removed also shows as a
    // difference.
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().string()] = e.is_regular_file() ? readBytes(e.path()) : Bytes{};
    return files;
}

TEST(Button2Click, WritesEachMatInItsOwnFormatAndLogsItInListOrder) {
    // The colour map comes first but only MAT entries reach the list, so four files are written;
    // the last entry shares the name Floor with the third.
    const GobBuilder gob = GobBuilder()
                               .add("misc\\cmp\\01narsh.cmp", cmpBytes(seededPalette(2)))
                               .add("mat\\01Wall.mat", mat8(4, 2, 3))
                               .add("mat\\Floor.MAT", mat16(2, 3, 4))
                               .add("mat\\flat.mat", MatBuilder::colourMat(1, 9).bytes())
                               .add("other\\Floor.mat", mat16(5, 1, 5));
    Shown shown(gob);
    // The line logged before the run stays first, because the export appends to the batch log.
    shown.rig.host.batchLog = {"earlier line"};
    shown.exportAll();
    // Only 01Wall shares the "01" prefix of 01narsh.cmp, and the others fall back to the built-in
    // dflt.cmp; the second Floor is renamed to Floor~2, and its Renamed line comes before its
    // Saved line.
    EXPECT_EQ(shown.rig.host.batchLog,
              (std::vector<std::string>{"earlier line", "Saved " + shown.out("01Wall.BMP") + " cmp:01narsh.cmp",
                                        "Saved " + shown.out("Floor.BMP") + " cmp:dflt.cmp (built-in)",
                                        "Saved " + shown.out("flat.BMP") + " cmp:dflt.cmp (built-in)",
                                        "Renamed other\\Floor.mat to Floor~2.BMP: Floor.BMP is taken",
                                        "Saved " + shown.out("Floor~2.BMP") + " cmp:dflt.cmp (built-in)", "-Done-"}));
    const Picture wall = loadbmp(shown.out("01Wall.BMP"));
    EXPECT_EQ(wall.format(), PixelFormat::Pal8);
    EXPECT_EQ(wall.pixel(0, 0), paletteColour(seededPalette(2), pattern8(4, 2, 3)[0]));
    // A flat-colour MAT is written as a 24-bit BMP, while the 8-bit texture stays Pal8 and the
    // 16-bit one Rgb565.
    EXPECT_EQ(readbmpheader(readBytes(shown.out("flat.BMP"))).bitCount, 24);
    const Picture floor = loadbmp(shown.out("Floor.BMP"));  // the first entry of that name
    EXPECT_EQ(floor.format(), PixelFormat::Rgb565);
    EXPECT_EQ(floor.width(), 2);
    EXPECT_EQ(loadbmp(shown.out("Floor~2.BMP")).width(), 5);  // the later one, kept beside it
    // The bar's maximum is the number of listed MATs; its positions run from 0 to 4, one more than
    // the MATs, and events are processed once per MAT.
    EXPECT_EQ(shown.rig.host.batchProgressMax, 4);
    EXPECT_EQ(shown.rig.host.batchProgressPositions, (std::vector<int>{0, 1, 2, 3, 4})) << "the bar reaches its end with the work";
    EXPECT_EQ(shown.rig.host.processEventsCalls, 4);
    EXPECT_TRUE(shown.rig.host.isShown(Window::BatchOutput));
    // The last cursor change turns the busy cursor off again.
    EXPECT_EQ(shown.rig.host.cursorChanges.back(), false);
    EXPECT_TRUE(shown.rig.host.messages.empty());
    // The export leaves the view as it was.
    EXPECT_EQ(shown.rig.gobview.ListBox1.items.size(), 4u);
    EXPECT_EQ(shown.rig.gobview.Label4, "na");
}

TEST(Button2Click, GivesTheColoursOfReadingEachTextureOnItsOwn) {
    GobBuilder gob;
    gob.add("dflt.cmp", cmpBytes(seededPalette(1))).add("01narsh.cmp", cmpBytes(seededPalette(2)));
    gob.add("09fuel.cmp", cmpBytes(seededPalette(3)));
    const char* prefixes[] = {"01", "09", "xx", "01", "10", "09"};
    // The prefixes repeat every six, so tex0 and tex3 start with "01", tex2 with "xx" and tex4
    // with "10"; the last two have no colour map of that prefix in the container.
    for (int i = 0; i < 12; ++i) gob.add(std::string(prefixes[i % 6]) + "tex" + std::to_string(i) + ".mat", mat8(3, 3, i));
    Shown shown(gob);
    shown.exportAll();
    for (const std::string& name : shown.rig.gobview.ListBox1.items) {
        // Colours of the entry's own colour map, or the built-in ones when the container lacks it.
        const auto map = readgobcmp(shown.path, choosecmp(name, shown.path));
        const Picture alone = readgobmat(shown.path, name, map ? map->palette : DefaultPalette());
        EXPECT_EQ(readBytes(shown.out(*exportFileName(name))), encodebmp(alone)) << name;
    }
}

// A game's install folder holding only its resource container, at the path a real install uses
// (found without regard to letter case).
std::string fakeInstall(const TempDir& dir, const std::string& folder, const std::string& resource,
                        const GobBuilder& gob) {
    // The folder is spelt RESOURCE and the container is named as each case gives it, so the lookup
    // must match both without regard to case.
    fs::create_directories(dir.path() / folder / "RESOURCE");
    writeBytes(dir.path() / folder / "RESOURCE" / resource, gob.build());
    return dir.file(folder);
}

TEST(Button2Click, TakesEachColourMapFromTheContainerThenTheGameThenTheBuiltInOnes) {
    struct Case {
        const char* container;
        const char* resource;  // the game's resource container, as the install spells it
        bool installed;
    };
    // A GOB container draws on JkInstallPath and a GOO one on MotsInstallPath; the third case
    // leaves that path empty, so no game maps exist.
    const Case cases[] = {{"level.gob", "Res2.GOB", true}, {"level.goo", "jkmres.goo", true}, {"level.gob", "", false}};
    for (const Case& c : cases) {
        const GobBuilder gob = GobBuilder()
                                   .add("cmp\\01narsh.cmp", cmpBytes(seededPalette(2)))
                                   .add("mat\\01wall.mat", mat8(2, 2, 1))
                                   .add("mat\\03door.mat", mat8(2, 2, 2))
                                   .add("mat\\09pipe.mat", mat8(2, 2, 3))
                                   .add("mat\\xsky.mat", mat8(2, 2, 4));
        Shown shown(gob, c.container);
        TempDir installDir;
        const GobBuilder game = GobBuilder()
                                    .add("misc\\cmp\\03house.cmp", cmpBytes(seededPalette(5)))
                                    .add("misc\\cmp\\dflt.cmp", cmpBytes(seededPalette(6)));
        const bool goo = std::string(c.container).ends_with(".goo");
        (goo ? shown.rig.ws.MotsInstallPath : shown.rig.ws.JkInstallPath) =
            c.installed ? fakeInstall(installDir, "game", c.resource, game) : "";
        // The other game's maps never stand in.
        const GobBuilder other = GobBuilder()
                                     .add("03house.cmp", cmpBytes(seededPalette(8)))
                                     .add("dflt.cmp", cmpBytes(seededPalette(8)));
        (goo ? shown.rig.ws.JkInstallPath : shown.rig.ws.MotsInstallPath) =
            fakeInstall(installDir, "other", goo ? "res2.gob" : "JKMRES.GOO", other);
        // The other game's install holds maps of the same names in palette 8, which no expected
        // colour uses; a different document palette shows that the export neither reads nor
        // changes it.
        shown.rig.ws.doc.colourMap.palette = seededPalette(9);  // another colour map opened in the main window first
        shown.exportAll();

        // The game's source is named with the case's own spelling, for example " (game's
        // Res2.GOB)".
        const std::string fromGame = c.installed ? std::string(" (game's ") + c.resource + ")" : "";
        struct Expected {
            const char* file;
            int seed;  // of its texture's indices
            std::string cmp;
            Palette768 colours;
        };
        // 09pipe gets the built-in map even when the game holds a dflt.cmp, because its prefix's
        // map exists nowhere, while xsky takes the game's dflt.cmp whenever a game is installed.
        const Expected expected[] = {
            {"01wall.BMP", 1, "01narsh.cmp", seededPalette(2)},
            {"03door.BMP", 2, c.installed ? "03house.cmp" + fromGame : "dflt.cmp (built-in)",
             c.installed ? seededPalette(5) : DefaultPalette()},
            {"09pipe.BMP", 3, "dflt.cmp (built-in)", DefaultPalette()},  // 09fuel.cmp is nowhere
            {"xsky.BMP", 4, c.installed ? "dflt.cmp" + fromGame : "dflt.cmp (built-in)",
             c.installed ? seededPalette(6) : DefaultPalette()},
        };
        std::vector<std::string> log;
        for (const Expected& e : expected) {
            log.push_back("Saved " + shown.out(e.file) + " cmp:" + e.cmp);
            const Picture bmp = loadbmp(shown.out(e.file));
            // i walks the 2 by 2 texture row by row, so i = 3 is pixel (1, 1) and index 3 of the
            // pattern.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(bmp.pixel(i % 2, i / 2), paletteColour(e.colours, pattern8(2, 2, e.seed)[static_cast<std::size_t>(i)]))
                    << c.container << " " << e.file;
        }
        log.push_back("-Done-");
        EXPECT_EQ(shown.rig.host.batchLog, log) << c.container << " " << c.installed;
        // The export decodes with its own maps: the document's colour map and the chooser stay.
        EXPECT_EQ(shown.rig.ws.doc.colourMap.palette, seededPalette(9));
        EXPECT_EQ(shown.rig.ws.ComboBox1.text, "None");
    }
}

TEST(Button2Click, AnEmptyListStillMakesTheFolderAndFinishes) {
    // The only entry is a colour map, so the list is empty.
    Shown shown(GobBuilder().add("a.cmp", {}));
    // Deleting the container file shows that the export never opens it when the list is empty.
    fs::remove(shown.path);  // nothing needs the container when there is nothing to export
    shown.exportAll();
    EXPECT_TRUE(fs::is_directory(shown.folder));
    EXPECT_EQ(shown.rig.host.batchLog, std::vector<std::string>{"-Done-"});
    EXPECT_TRUE(shown.rig.host.isShown(Window::BatchOutput));
}

TEST(Button2Click, ABadEntryIsLoggedAndTheOthersAreExported) {
    // b.mat holds only four bytes, while a.mat and c.mat are whole textures.
    Shown shown(GobBuilder().add("a.mat", mat16(2, 2, 1)).add("b.mat", {'M', 'A', 'X', ' '}).add("c.mat", mat16(2, 2, 1)));
    // A folder at c.BMP makes writing that file fail, so its Skipped line carries the path and an
    // error text whose wording is left open.
    fs::create_directories(fs::path(shown.out("c.BMP")));  // the last one's name is taken by a folder
    shown.exportAll();
    // Failures go to the batch log, not to message boxes.
    EXPECT_EQ(shown.rig.host.messages, std::vector<std::string>{});
    const auto& log = shown.rig.host.batchLog;
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "Saved " + shown.out("a.BMP") + " cmp:dflt.cmp (built-in)");
    EXPECT_EQ(log[1], "Skipped b.mat: Not a valid MAT file!");
    EXPECT_TRUE(log[2].starts_with("Skipped c.mat: " + shown.out("c.BMP") + ": ")) << log[2];
    EXPECT_EQ(log[3], "-Done-");
    EXPECT_TRUE(fs::exists(shown.out("a.BMP")));
}

TEST(Button2Click, ClosingTheWindowDuringTheRunEndsIt) {
    Shown shown(GobBuilder().add("a.mat", mat16(2, 2, 1)).add("b.mat", mat16(2, 2, 1)));
    // FormClose empties the list while events are processed, so the next index, 1, is past its
    // end; the run stops with that message after one Saved line and logs no -Done-.
    shown.rig.host.duringProcessEvents([&] { shown.rig.gobview.FormClose(); });
    shown.exportAll();
    EXPECT_EQ(shown.rig.host.messages, std::vector<std::string>{"List index out of bounds (1)"});
    EXPECT_EQ(shown.rig.host.batchLog.size(), 1u);
}

TEST(Button2Click, HostileNamesWriteNothingOutsideTheOutputFolder) {
    const Bytes tex = mat16(2, 2, 1);
    GobBuilder gob;
    // Only names ending in ".mat" are listed; the others must not disturb the export either.
    for (const char* name : {"..\\..\\up.mat", "../../up2.mat", "/tmp/abs.mat", "C:\\Windows\\drive.mat",
                             "a/..\\..\\mixed.mat", "..\\.mat", "", "mat\\", "..", ".", "x/..", "CON.mat", "lpt1.MAT",
                             "bad\x01name.mat", "nul", "sub>..\\gt.mat", "ok.mat"})
        gob.add(name, tex);
    // Of these names, 11 end in ".mat" in one case or another and are listed.
    Shown shown(gob, "hostile.gob");
    // The folder is made before the first snapshot, so its own entry is the same in both.
    fs::create_directory(shown.folder);
    const std::string outside = shown.dir.file("outside.BMP");
    writeBytes(outside, {9, 9, 9});
    // The link points at a file outside the folder, and that file's bytes must survive the export.
    fs::create_symlink(outside, shown.out("ok.BMP"));  // a link at an output path is replaced
    auto before = snapshot(shown.dir.path());
    shown.exportAll();
    auto after = snapshot(shown.dir.path());
    // Entries inside the output folder are dropped from both snapshots, so any remaining
    // difference is a write outside it.
    std::erase_if(after, [&](const auto& f) { return f.first.starts_with(shown.folder + "/"); });
    std::erase_if(before, [&](const auto& f) { return f.first.starts_with(shown.folder + "/"); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(readBytes(outside), (Bytes{9, 9, 9}));
    EXPECT_FALSE(fs::is_symlink(shown.out("ok.BMP")));
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(shown.folder)) written.insert(e.path().filename().string());
    // Each name is cut to its last part after a slash or backslash, so "sub>..\\gt.mat" gives
    // gt.BMP and "..\\.mat" gives .BMP.
    EXPECT_EQ(written, (std::set<std::string>{"up.BMP", "up2.BMP", "abs.BMP", "drive.BMP", "mixed.BMP", ".BMP", "gt.BMP",
                                                     "ok.BMP"}));
    const auto& log = shown.rig.host.batchLog;
    // 8 of the 11 listed names are written, so the three skipped ones are CON.mat, lpt1.MAT and
    // the name holding a control byte.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("Skipped "); }), 3);
    EXPECT_EQ(log.back(), "-Done-");
}

}  // namespace
