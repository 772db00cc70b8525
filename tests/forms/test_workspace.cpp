/*
 * Tests the workspace state behind the main window: its cel list, its slider, its labels and
 * flags, and the notifications it sends to subscribers. Solid-colour pictures let each cel be told
 * apart by a single pixel, and the recorder ORs together every Change it receives. Moving the
 * slider shows that cel in Image1 and turns PasteEnabled off. updatecelslider, formresetinfo and
 * startcellist each reset the cels and the slider in their own way. closeDocument must bring every
 * visible field back to the values of a fresh workspace.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "core/forms/workspace.h"

using namespace celforge;

namespace {

// A picture whose every pixel has one colour, so cels can be told apart.
Picture solid(int width, int height, Rgb colour, PixelFormat format = PixelFormat::Bgr24) {
    Picture p(width, height, format);
    p.fill(colour);
    return p;
}

// Counts the notifications a workspace sends and remembers what they touched.
struct Recorder {
    explicit Recorder(Workspace& ws) {
        ws.subscribe([this](Change what) {
            ++calls;
            // The kinds are ORed together, so seen tells which kinds of change happened at least
            // once, not which came last; calls counts every notification.
            seen = seen | what;
        });
    }
    int calls = 0;
    Change seen = Change::None;
};

}  // namespace

// A fresh start shows an empty document exactly as closing one leaves the window, whatever was
// open before: the labels, the title, the cel slider and the commands that need a picture.
TEST(Workspace, AFreshStartShowsWhatClosingADocumentLeaves) {
    // Everything the user sees, plus the document's emptiness and save name, goes into one tuple,
    // so a single == compares the whole window state.
    const auto visible = [](const Workspace& ws) {
        return std::tuple{ws.Image1.empty(), ws.ImageList1.count(), ws.TrackBar1.visible(), ws.Label3,
                          ws.Label5,         ws.Label6,             ws.Label8,              ws.Label17,
                          ws.Label18,        ws.Caption,            ws.SaveAlphaChannel1Enabled,
                          ws.ViewasTransparent1Checked, ws.doc.empty(), ws.doc.saveName()};
    };
    Workspace fresh, closed;
    OpenedDocument opened;
    opened.doc.origin = {DocumentOrigin::Kind::File, "/textures/wall.bmp", ""};
    opened.doc.facts = {8, 4, 24, "", 1, 0};
    opened.cels = {solid(8, 4, {1, 2, 3}), solid(8, 4, {4, 5, 6})};
    opened.shown = opened.cels[0];
    opened.saveAlphaEnabled = true;
    closed.openDocument(std::move(opened), "Opened");
    closed.ViewasTransparent1Checked = true;
    // This proves that opening changed what is shown, so the equality after closing is not true by
    // default.
    ASSERT_NE(visible(closed), visible(fresh)) << "the open is shown";
    closed.closeDocument();
    EXPECT_EQ(visible(closed), visible(fresh));
}

TEST(CelList, InsertsAt24BitsAndRefusesOtherSizesAndIndices) {
    CelList list;
    list.setCelSize(4, 3);
    // The 5-6-5 picture is converted to 24 bits on insert; the format loop below checks that all
    // three cels end up Bgr24.
    EXPECT_TRUE(list.insert(0, solid(4, 3, {10, 20, 30}, PixelFormat::Rgb565)));
    EXPECT_TRUE(list.insert(1, solid(4, 3, {200, 0, 0})));  // index == count appends
    EXPECT_TRUE(list.insert(0, solid(4, 3, {0, 0, 255})));  // before the first
    // With 3 cels, index 4 is past the append position and -1 is negative, so both are refused;
    // 3×4 is refused because the size set is 4×3.
    EXPECT_FALSE(list.insert(4, solid(4, 3, {1, 1, 1})));
    EXPECT_FALSE(list.insert(-1, solid(4, 3, {1, 1, 1})));
    EXPECT_FALSE(list.insert(0, solid(3, 4, {1, 1, 1})));
    ASSERT_EQ(list.count(), 3);
    for (const auto& cel : list.cels()) EXPECT_EQ(cel.format(), PixelFormat::Bgr24);
    EXPECT_EQ(list.cels()[0].pixel(0, 0), (Rgb{0, 0, 255}));
    // 5-6-5 widened by bit replication keeps every bit of the word.
    EXPECT_EQ(list.cels()[1].converted(PixelFormat::Rgb565), solid(4, 3, {10, 20, 30}, PixelFormat::Rgb565));
    // The cel first inserted at index 1 has moved to 2, because a cel was later inserted before it
    // at 0.
    EXPECT_EQ(list.cels()[2].pixel(3, 2), (Rgb{200, 0, 0}));
}

// The target starts 7×5 in Pal8. The two failed copies must leave it unchanged, and the successful
// one gives it the cel's 2×2 size.
TEST(CelList, CopyTakesTheCelSizeAndIgnoresIndicesOutOfRange) {
    CelList list;
    list.setCelSize(2, 2);
    list.insert(0, solid(2, 2, {1, 2, 3}));
    Picture target = solid(7, 5, {9, 9, 9}, PixelFormat::Pal8);
    Picture before = target;
    EXPECT_FALSE(list.copyTo(1, target));
    EXPECT_FALSE(list.copyTo(-1, target));
    EXPECT_EQ(target, before);
    EXPECT_TRUE(list.copyTo(0, target));
    EXPECT_EQ(target.width(), 2);
    EXPECT_EQ(target.height(), 2);
    EXPECT_EQ(target.pixel(1, 1), (Rgb{1, 2, 3}));
}

TEST(CelList, ANewCelSizeEmptiesTheList) {
    CelList list;
    list.setCelSize(2, 2);
    list.insert(0, solid(2, 2, {1, 2, 3}));
    // Setting the same size again keeps the cels; only a different size (4×2 below) empties the
    // list and takes the new width.
    list.setCelSize(2, 2);
    EXPECT_EQ(list.count(), 1);
    list.setCelSize(4, 2);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.width(), 4);
}

// Fields: max, start and assign set the bar up; newMax follows the assignment; position, finalMax
// and ruleRuns are the expected results. Example, row 5: assigning 4 runs the rule once, then max
// 2 drags the position to 2 and runs it again, giving 2.
TEST(TrackBar, KeepsThePositionWithinItsLimits) {
    struct Case {
        int max;
        int start;
        int assign;
        int newMax;
        int position;
        int finalMax;
        int ruleRuns;
    };
    const Case cases[] = {
        {5, 0, 3, 5, 3, 5, 1},    // plain move
        {5, 0, 9, 5, 5, 5, 1},    // clamped to max
        {5, 2, -4, 5, 0, 5, 1},   // clamped to 0
        {5, 0, 0, 5, 0, 5, 0},    // same position: nothing runs
        {5, 0, 4, 2, 2, 2, 2},    // lowering max drags the position
        {5, 0, 1, 3, 1, 3, 1},    // lowering max above the position leaves it
        {5, 0, 3, -1, 3, 5, 1},   // max below 0 is ignored
    };
    for (const auto& c : cases) {
        TrackBar bar;
        int runs = 0;
        bar.setMax(c.max);
        bar.setPosition(c.start);
        // The rule is attached after the start position is set, so only the assignment and the new
        // max can count as runs.
        bar.onPositionChange([&] { ++runs; });
        bar.setPosition(c.assign);
        bar.setMax(c.newMax);
        EXPECT_EQ(bar.position(), c.position) << c.assign << " " << c.newMax;
        EXPECT_EQ(bar.max(), c.finalMax);
        EXPECT_EQ(runs, c.ruleRuns) << c.assign << " " << c.newMax;
    }
}

TEST(Workspace, MovingTheSliderShowsThatCelAndDisablesPaste) {
    Workspace ws;
    ws.ImageList1.setCelSize(3, 2);
    ws.ImageList1.insert(0, solid(3, 2, {255, 0, 0}));
    ws.ImageList1.insert(1, solid(3, 2, {0, 255, 0}));
    // Cel 1 is green, so this pixel shows that the slider move replaced Image1 with that cel.
    ws.TrackBar1.setPosition(1);
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_EQ(ws.Image1.pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(ws.Image1.width(), 3);
}

// With no cels there is nothing to show, but the change rule still clears PasteEnabled and leaves
// Image1 as it was.
TEST(Workspace, MovingTheSliderOverAnEmptyCelListStillDisablesPaste) {
    Workspace ws;
    ws.Image1 = solid(8, 8, {1, 2, 3});
    Picture before = ws.Image1;
    ws.TrackBar1.setPosition(3);
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_EQ(ws.Image1, before);
}

TEST(Workspace, AssigningTheSamePositionRunsNoChangeRule) {
    Workspace ws;
    ws.TrackBar1.setPosition(0);
    // PasteEnabled starts true; the position is already 0, so no rule runs and it stays true.
    EXPECT_TRUE(ws.PasteEnabled);
}

TEST(Workspace, UpdateCelSliderReturnsToTheFirstCel) {
    Workspace ws;
    ws.ImageList1.setCelSize(2, 2);
    const Rgb colours[] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    for (int i = 0; i < 3; ++i) ws.ImageList1.insert(i, solid(2, 2, colours[i]));
    ws.TrackBar1.setPosition(2);
    ws.Image1 = solid(2, 2, {99, 99, 99});
    ws.PasteEnabled = true;
    // 3 cels give max 2. The position moves from 2 back to 0, which runs the change rule: it shows
    // cel 0 (red 10) over the grey picture and clears paste.
    ws.updatecelslider();
    EXPECT_EQ(ws.TrackBar1.position(), 0);
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_TRUE(ws.TrackBar1.enabled());
    EXPECT_EQ(ws.Image1.pixel(0, 0), (Rgb{10, 0, 0}));
    EXPECT_FALSE(ws.PasteEnabled);
}

TEST(Workspace, UpdateCelSliderWithNoCelsLeavesMaxAtZero) {
    Workspace ws;
    // With no cels, max stays 0; the position is already 0, so the rule never runs and paste stays
    // enabled.
    ws.updatecelslider();
    EXPECT_EQ(ws.TrackBar1.max(), 0);
    EXPECT_EQ(ws.TrackBar1.position(), 0);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_TRUE(ws.PasteEnabled);  // the position never moved
}

TEST(Workspace, FormResetInfoTouchesOnlyCelsAndSlider) {
    Workspace ws;
    ws.ImageList1.setCelSize(2, 2);
    ws.ImageList1.insert(0, solid(2, 2, {1, 1, 1}));
    ws.updatecelslider();
    ws.Label17 = "4";
    ws.Label3 = "7";
    ws.Image1 = solid(2, 2, {5, 5, 5});
    // Only the cel list and slider are reset; labels and the shown picture are left for other
    // code.
    ws.formresetinfo();
    EXPECT_EQ(ws.ImageList1.count(), 0);
    EXPECT_FALSE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.Label17, "4");
    EXPECT_EQ(ws.Label3, "7");
    EXPECT_FALSE(ws.Image1.empty());
}

TEST(Workspace, StartCelListLeavesExactlyThatOneCel) {
    Workspace ws;
    ws.ImageList1.setCelSize(4, 4);
    ws.ImageList1.insert(0, solid(4, 4, {1, 1, 1}));
    ws.TrackBar1.setVisible(true);
    ws.Label17 = "3";
    // Old cels are dropped, the cel size becomes the picture's 100×60, and the picture becomes the
    // only cel. The slider is hidden and the message goes to status bar panel 1.
    ws.startcellist("Loaded in 5 ms", solid(100, 60, {7, 8, 9}, PixelFormat::Rgb565));
    ASSERT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.ImageList1.width(), 100);
    EXPECT_EQ(ws.ImageList1.height(), 60);
    EXPECT_EQ(ws.ImageList1.cels()[0].width(), 100);
    EXPECT_FALSE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.StatusBar1[1], "Loaded in 5 ms");
}

TEST(Workspace, TellsObserversWhatChanged) {
    Workspace ws;
    Recorder all(ws);
    ws.ImageList1.setCelSize(2, 2);
    ws.ImageList1.insert(0, solid(2, 2, {1, 1, 1}));
    ws.ImageList1.insert(1, solid(2, 2, {2, 2, 2}));
    // Changing only the maximum reports Slider without Picture; the later position move adds
    // Picture and Flags.
    ws.TrackBar1.setMax(1);
    EXPECT_TRUE(touches(all.seen, Change::Slider));
    EXPECT_FALSE(touches(all.seen, Change::Picture));
    ws.TrackBar1.setPosition(1);
    EXPECT_TRUE(touches(all.seen, Change::Picture));
    EXPECT_TRUE(touches(all.seen, Change::Flags));

    int lateCalls = 0;
    // subscribe returns an id; after unsubscribe, not even notify(Change::All) reaches this
    // callback. The Recorder stays subscribed and has seen Labels by the end.
    int id = ws.subscribe([&](Change) { ++lateCalls; });
    ws.formresetinfo();
    EXPECT_GT(lateCalls, 0);
    ws.unsubscribe(id);
    int before = lateCalls;
    ws.notify(Change::All);
    EXPECT_EQ(lateCalls, before);
    EXPECT_TRUE(touches(all.seen, Change::Labels));
}
