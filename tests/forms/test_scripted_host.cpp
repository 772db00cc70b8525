// The test double every command test relies on: its answers and records must be right.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/system/errors.h"
#include "scripted_host.h"

using namespace celforge;
using celforge::test::ScriptedHost;
using celforge::test::WindowCall;
using celforge::test::WindowEvent;

// Answers queue up through the chained accept, cancel and acceptMany calls, and each runDialog
// takes the next one. allAnswersUsed at the end checks that the three calls took all three
// answers.
TEST(ScriptedHost, AnswersDialogsInOrderAndRecordsTheirSettings) {
    ScriptedHost host;
    host.accept("/tmp/a.mat").cancel().acceptMany({"/x/1.bmp", "/x/2.bmp"});
    FileDialog open{FileDialog::Kind::Open, "Open", "MAT|*.mat", 1, ".mat", "/start", "old.mat", {}, {}};
    EXPECT_TRUE(host.runDialog(open));
    EXPECT_EQ(open.fileName, "/tmp/a.mat");
    EXPECT_FALSE(host.runDialog(open));
    // A cancel returns false and leaves fileName as the previous accepted answer wrote it.
    EXPECT_EQ(open.fileName, "/tmp/a.mat");  // a cancelled dialog keeps its last name
    FileDialog many{FileDialog::Kind::OpenMultiple, "Batch", "BMP|*.bmp", 1, "", "", "", {}, {}};
    EXPECT_TRUE(host.runDialog(many));
    EXPECT_EQ(many.fileNames, (std::vector<std::string>{"/x/1.bmp", "/x/2.bmp"}));
    // An answer with several names fills fileNames and also puts the first of them in fileName.
    EXPECT_EQ(many.fileName, "/x/1.bmp");
    ASSERT_EQ(host.dialogs.size(), 3u);
    // Each dialog is recorded as it was handed over, before the answer is written. So the first
    // record keeps "old.mat", not "/tmp/a.mat".
    EXPECT_EQ(host.dialogs[0].fileName, "old.mat");  // recorded as handed over
    EXPECT_EQ(host.dialogs[0].initialDir, "/start");
    EXPECT_EQ(host.dialogs[2].title, "Batch");
    EXPECT_TRUE(host.allAnswersUsed());
}

TEST(ScriptedHost, ReportsATypeChangeBeforeTheDialogCloses) {
    ScriptedHost host;
    // The second argument is the filter index the scripted user picks. onTypeChange runs only when
    // that index differs from the dialog's current one.
    host.accept("/tmp/out", 2).accept("/tmp/same.bmp", 1).cancel(3);
    FileDialog save{FileDialog::Kind::Save, "Save", "MAT|*.mat|BMP|*.bmp|X|*.x", 1, ".mat", "", "", {}, {}};
    std::vector<int> seen;
    save.onTypeChange = [&](FileDialog& d) {
        seen.push_back(d.filterIndex);
        // The callback runs before the file name is completed. Its new defaultExt, ".bmp" for
        // index 2, is added to the bare "/tmp/out".
        d.defaultExt = d.filterIndex == 2 ? ".bmp" : ".mat";
    };
    EXPECT_TRUE(host.runDialog(save));
    EXPECT_EQ(save.filterIndex, 2);
    EXPECT_EQ(save.fileName, "/tmp/out.bmp");  // the default extension after the change
    save.filterIndex = 1;
    EXPECT_TRUE(host.runDialog(save));           // type 1 again: no change reported
    EXPECT_FALSE(host.runDialog(save));
    EXPECT_EQ(save.filterIndex, 3);
    // A cancelled answer that picks type 3 still reports the change, so seen holds 2 and then 3.
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(ScriptedHost, AnUnscriptedQuestionFailsTheTestAndCancels) {
    // EXPECT_NONFATAL_FAILURE passes only if the block records a non-fatal failure containing the
    // text. Each unscripted question also returns its cancel value: false, or no colour.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedHost host;
            FileDialog d;
            EXPECT_FALSE(host.runDialog(d));
        },
        "no answer scripted");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedHost host;
            EXPECT_FALSE(host.chooseColour({1, 2, 3}).has_value());
        },
        "colour chooser");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedHost host;
            EXPECT_FALSE(host.runModal(Window::Options));
        },
        "modal");
}

TEST(ScriptedHost, RecordsMessagesCursorEventsAndTicks) {
    ScriptedHost host;
    int inBetween = 0;
    // Scripted ticks come out in order. After they run out, each call adds tickStep to the last
    // value, so 250 becomes 260. The duringProcessEvents callback runs once per processEvents.
    host.ticks({100, 250}).tickStep(10).duringProcessEvents([&] { ++inBetween; });
    host.showMessage("one");
    host.setBusyCursor(true);
    // busy holds the current state, while cursorChanges keeps each call in order.
    EXPECT_TRUE(host.busy);
    host.setBusyCursor(false);
    host.processEvents();
    host.processEvents();
    EXPECT_EQ(host.tickCount(), 100u);
    EXPECT_EQ(host.tickCount(), 250u);
    EXPECT_EQ(host.tickCount(), 260u);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"one"}));
    EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.processEventsCalls, 2);
    EXPECT_EQ(inBetween, 2);
}

TEST(ScriptedHost, KeepsAClipboardAndTheBatchWindow) {
    ScriptedHost host;
    // Reading an empty clipboard throws Error instead of returning an empty picture.
    EXPECT_THROW(host.clipboardGet(), Error);
    Picture p(2, 1, PixelFormat::Bgr24);
    p.setPixel(1, 0, {1, 2, 3});
    host.clipboardPut(p);
    EXPECT_EQ(host.clipboardGet(), p);
    host.clipboardClear();
    EXPECT_FALSE(host.clipboard.has_value());

    host.batchAppendLine("old");
    // Clearing the log drops "old", so only lines appended afterwards remain.
    host.batchClearLog();
    host.batchAppendLine("a.bmp");
    host.batchSetProgressMax(3);
    host.batchSetProgressPosition(1);
    host.batchSetProgressPosition(2);
    EXPECT_EQ(host.batchLog, (std::vector<std::string>{"a.bmp"}));
    EXPECT_EQ(host.batchProgressMax, 3);
    EXPECT_EQ(host.batchProgressPositions, (std::vector<int>{1, 2}));
}

TEST(ScriptedHost, TracksWindows) {
    ScriptedHost host;
    // modalAnswer sets what runModal returns. Every show, hide and modal call is recorded, even a
    // second show of a shown window, giving four events.
    host.modalAnswer(true);
    host.showWindow(Window::TiledView);
    host.showWindow(Window::TiledView);
    EXPECT_TRUE(host.isShown(Window::TiledView));
    host.hideWindow(Window::TiledView);
    EXPECT_FALSE(host.isShown(Window::TiledView));
    EXPECT_TRUE(host.runModal(Window::About));
    ASSERT_EQ(host.windowEvents.size(), 4u);
    EXPECT_EQ(host.windowEvents[3], (WindowEvent{WindowCall::Modal, Window::About}));
}
