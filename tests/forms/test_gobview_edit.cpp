// The container view's edits and New Container: each asks what it will write, writes the
// container at once on Yes, writes nothing on No, and lists the container again.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_rig.h"
#include "core/format/formats/gob.h"
#include "gob_builder.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own temporary folder holding a container with two entries, MAT\\WALL.mat and
// jkl\\a.jkl, opened in the container view through the Open GOB/GOO command.
struct OpenedLevel {
    TempDir dir;
    std::string path;
    CommandRig rig;
    OpenedLevel() {
        path = GobBuilder().add("MAT\\WALL.mat", mat8(2, 2, 1)).add("jkl\\a.jkl", Bytes{1}).write(dir, "level.gob");
        // The path is queued on the scripted host before the command runs, so the command's file
        // question is answered with it.
        rig.host.accept(path);
        rig.run(&MainForm::OpenGOBGOO1Click);
    }
    // Reads the container back from disk rather than from the view, so the names are what was
    // really written, in the order listgobdir returns them.
    std::vector<std::string> stored() const {
        std::vector<std::string> names;
        for (const GobEntry& e : listgobdir(path, GobMagicError).entries) names.push_back(e.name);
        return names;
    }
};

}  // namespace

TEST(AddFilesClick, AsksWhatChangesAndWritesOnlyOnYes) {
    OpenedLevel level;
    const std::string wall = level.dir.file("wall.mat");
    const std::string cmp = level.dir.file("01narsh.cmp");
    writeBytes(wall, mat8(2, 2, 9));
    writeBytes(cmp, cmpBytes(seededPalette(3)));
    const Bytes before = readBytes(level.path);

    // Both files are queued for the add dialog and the write question is answered No; wall.mat
    // matches the stored MAT\\WALL.mat and so is announced as a replacement, while the .cmp file
    // is announced under misc\\cmp.
    level.rig.host.acceptMany({wall, cmp}).questionAnswer(false);
    level.rig.runView(&GobView::AddFilesClick);
    ASSERT_EQ(level.rig.host.questions.size(), 1u);
    EXPECT_EQ(level.rig.host.questions[0],
              "Write " + level.path + " now?\nReplace MAT\\WALL.mat with mat\\wall.mat\nAdd misc\\cmp\\01narsh.cmp");
    // Identical bytes prove that answering No wrote nothing.
    EXPECT_EQ(readBytes(level.path), before);

    // The same files are queued again, because the first run used up the earlier queue.
    level.rig.host.acceptMany({wall, cmp}).questionAnswer(true);
    level.rig.runView(&GobView::AddFilesClick);
    EXPECT_TRUE(level.rig.host.messages.empty()) << level.rig.host.messages.front();
    // After Yes the replaced entry is stored under its new lower-case name, beside the untouched
    // jkl entry and the added colour map.
    EXPECT_EQ(level.stored(), (std::vector<std::string>{"jkl\\a.jkl", "mat\\wall.mat", "misc\\cmp\\01narsh.cmp"}));
    // Only the MAT entry appears in the view's list, although three entries are stored; Label3
    // below still counts all three.
    EXPECT_EQ(level.rig.gobview.ListBox1.items, std::vector<std::string>{"mat\\wall.mat"});
    EXPECT_EQ(level.rig.gobview.Label1, level.path);
    EXPECT_EQ(level.rig.gobview.Label3, "3");
    EXPECT_FALSE(level.rig.host.busy);
}

TEST(RemoveClick, TakesOutTheSelectedEntryAfterTheQuestion) {
    OpenedLevel level;
    level.rig.gobview.ListBox1.itemIndex = 0;
    const Bytes before = readBytes(level.path);
    level.rig.runView(&GobView::RemoveClick);  // no answer queued: No
    EXPECT_EQ(readBytes(level.path), before);
    level.rig.host.questionAnswer(true);
    level.rig.gobview.ListBox1.itemIndex = 0;
    level.rig.runView(&GobView::RemoveClick);
    EXPECT_EQ(level.rig.host.questions.back(), "Write " + level.path + " now?\nRemove MAT\\WALL.mat");
    EXPECT_EQ(level.stored(), std::vector<std::string>{"jkl\\a.jkl"});
    EXPECT_TRUE(level.rig.gobview.ListBox1.items.empty());

    level.rig.gobview.ListBox1.itemIndex = -1;  // nothing selected: nothing asked
    // The number of questions asked so far is kept, so the next run can be shown to ask none.
    const std::size_t asked = level.rig.host.questions.size();
    level.rig.runView(&GobView::RemoveClick);
    EXPECT_EQ(level.rig.host.questions.size(), asked);
}

TEST(NewContainer1Click, WritesAnEmptyContainerAndShowsItButNeverReplacesAFile) {
    TempDir dir;
    CommandRig rig;
    rig.host.accept(dir.file("new.goo"));
    rig.run(&MainForm::NewContainer1Click);
    EXPECT_TRUE(rig.host.messages.empty());
    // An entry count of 0 shows that a valid but empty container was written at the chosen path.
    EXPECT_EQ(listgobdir(dir.file("new.goo"), GobMagicError).entryCount, 0);
    EXPECT_EQ(rig.gobview.Label1, dir.file("new.goo"));
    EXPECT_TRUE(rig.gobview.visible());

    writeBytes(dir.file("old.gob"), Bytes{1, 2, 3});
    rig.host.accept(dir.file("old.gob"));
    rig.run(&MainForm::NewContainer1Click);
    // A name that already exists is refused with one message.
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{dir.file("old.gob") + " exists already, choose another name."});
    // The old file's three bytes are unchanged, so it was not overwritten.
    EXPECT_EQ(readBytes(dir.file("old.gob")), (Bytes{1, 2, 3}));
}
