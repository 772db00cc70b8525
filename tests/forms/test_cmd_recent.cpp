// The recent files of the File menu and the folder the file dialogs start in, both kept in the
// user's settings across runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/forms/recent_files.h"
#include "core/system/machine_registry.h"
#include "gob_builder.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

struct NoGames : MachineRegistry {
    std::optional<std::string> readString(const std::string&, const std::string&) const override { return std::nullopt; }
};

// A program started on the given settings, as start-up leaves it.
struct Session {
    CommandRig rig;
    explicit Session(const std::map<std::string, std::string>& stored = {}) {
        rig.settings.values = stored;
        runEvent(rig.host, [&] { rig.form.FormCreate(NoGames{}, rig.settings); });
    }
    void openImage(const std::string& path) {
        rig.host.accept(path);
        rig.run(&MainForm::FileOpen);
    }
};

std::string bitmapIn(const TempDir& dir, const std::string& name) {
    Picture picture(4, 4, PixelFormat::Bgr24);
    picture.fill(Rgb{10, 20, 30});
    const std::string path = dir.file(name);
    savebmp(picture, path);
    return path;
}

}  // namespace

TEST(RecentFiles, OpenedFilesComeFirstAtMostEightAndAreKeptForTheNextRun) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) files.push_back(bitmapIn(dir, "f" + std::to_string(i) + ".bmp"));
    writeBytes(dir.file("broken.bmp"), std::vector<std::uint8_t>(10, 7));
    {
        Session first;
        for (const std::string& file : files) first.openImage(file);
        first.openImage(files[5]);               // opened again: moves to the top, not listed twice
        first.openImage(dir.file("broken.bmp"));  // a file that could not be read is not listed
        const std::vector<std::string> expected = {files[5], files[9], files[8], files[7],
                                                   files[6], files[4], files[3], files[2]};
        EXPECT_EQ(first.rig.ws.RecentFiles, expected);
        EXPECT_TRUE(first.rig.told(Change::Flags));
        EXPECT_EQ(first.rig.settings.values["RECENT_1"], files[5]);
        EXPECT_EQ(first.rig.settings.values["RECENT_8"], files[2]);
        EXPECT_EQ(first.rig.settings.values.count("RECENT_9"), 0u);
    }
    Session next({{"RECENT_1", files[1]}, {"RECENT_2", ""}, {"RECENT_3", files[0]}, {"RECENT_4", files[1]}});
    EXPECT_EQ(next.rig.ws.RecentFiles, (std::vector<std::string>{files[1], files[0]}));
}

TEST(RecentFiles, ChoosingOneOpensItAsOpenImageOrTheContainerView) {
    TempDir dir;
    const std::string picture = bitmapIn(dir, "wall.bmp");
    const std::string container = dir.file("res2.gob");
    writeBytes(container, GobBuilder().add("mat\\a.mat", mat16(2, 2, 1)).build());
    Session run({{"RECENT_1", picture}, {"RECENT_2", container}});

    run.rig.form.openRecent(0);
    EXPECT_EQ(run.rig.ws.Image1.width(), 4);
    EXPECT_EQ(run.rig.ws.Caption, "Celforge - " + picture);

    run.rig.form.openRecent(1);
    EXPECT_EQ(run.rig.gobview.Label1, container);
    EXPECT_EQ(run.rig.gobview.ListBox1.items, std::vector<std::string>{"mat\\a.mat"});
    EXPECT_EQ(run.rig.ws.Image1.width(), 4) << "the container view leaves the document alone";
    EXPECT_EQ(run.rig.ws.RecentFiles, (std::vector<std::string>{container, picture}));
    EXPECT_TRUE(run.rig.host.messages.empty());
}

TEST(RecentFiles, AFileNoLongerThereIsTakenOffWithAMessageNamingIt) {
    TempDir dir;
    const std::string kept = bitmapIn(dir, "kept.bmp");
    Session run({{"RECENT_1", dir.file("gone.bmp")}, {"RECENT_2", kept}});
    run.rig.form.openRecent(0);
    EXPECT_EQ(run.rig.host.messages, std::vector<std::string>{"gone.bmp: File not found"});
    EXPECT_EQ(run.rig.ws.RecentFiles, std::vector<std::string>{kept});
    EXPECT_EQ(run.rig.settings.values["RECENT_1"], kept);
    EXPECT_EQ(run.rig.settings.values["RECENT_2"], "");
    EXPECT_TRUE(run.rig.ws.Image1.empty());
    run.rig.form.openRecent(5);  // beyond the list: nothing
    EXPECT_EQ(run.rig.host.messages.size(), 1u);
}

// A dialog without a folder of its own starts where the user last chose a file, in this run or
// the one before; a dialog that has one (a proposal beside the current file) keeps it.
TEST(LastFolder, DialogsStartInTheFolderUsedLastAcrossRuns) {
    TempDir dir;
    fs::create_directories(dir.file("textures"));
    const std::string wall = bitmapIn(dir, "textures/wall.bmp");
    {
        Session first({{"LAST_FOLDER", dir.file("start") + "/"}});
        first.openImage(wall);
        ASSERT_EQ(first.rig.host.dialogs.size(), 1u);
        EXPECT_EQ(first.rig.host.dialogs[0].initialDir, dir.file("start") + "/");
        EXPECT_EQ(first.rig.settings.values["LAST_FOLDER"], dir.file("textures") + "/");

        first.rig.host.cancel();
        first.rig.run(&MainForm::BatchConvertBMPs1Click);  // not used before in this run
        EXPECT_EQ(first.rig.host.dialogs[1].initialDir, dir.file("textures") + "/");
        first.rig.host.cancel();
        first.rig.run(&MainForm::FileSaveAs);  // proposes the current file in its own folder
        EXPECT_EQ(first.rig.host.dialogs[2].fileName, dir.file("textures/wall"));
        first.rig.host.cancel();
        first.rig.run(&MainForm::SaveAlphaChannel1Click);  // proposes a bare name
        EXPECT_EQ(first.rig.host.dialogs[3].initialDir, dir.file("textures") + "/");
    }
    Session next({{"LAST_FOLDER", dir.file("textures") + "/"}});
    next.rig.host.cancel();
    next.rig.run(&MainForm::LoadCMP1Click);
    EXPECT_EQ(next.rig.host.dialogs[0].initialDir, dir.file("textures") + "/");
}
