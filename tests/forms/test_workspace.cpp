#include <gtest/gtest.h>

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
            seen = seen | what;
        });
    }
    int calls = 0;
    Change seen = Change::None;
};

}  // namespace

TEST(Workspace, StartsWithTheInitialValuesOfTheMainWindow) {
    Workspace ws;
    EXPECT_TRUE(ws.Image1.empty());
    EXPECT_TRUE(ws.Image1Transparent);
    EXPECT_EQ(ws.ImageList1.count(), 0);
    EXPECT_EQ(ws.TrackBar1.position(), 0);
    EXPECT_EQ(ws.TrackBar1.max(), 5);
    EXPECT_FALSE(ws.TrackBar1.visible());
    EXPECT_FALSE(ws.TrackBar1.enabled());
    EXPECT_TRUE(ws.doc.empty());
    EXPECT_EQ(ws.ComboBox1.text, "None");
    EXPECT_TRUE(ws.ComboBox1.enabled);
    EXPECT_TRUE(ws.ComboBox1.items.empty());
    EXPECT_EQ(ws.Label3, "0");
    EXPECT_EQ(ws.Label5, "n/a");
    EXPECT_EQ(ws.Label6, "n/a");
    EXPECT_EQ(ws.Label8, "n/a");
    EXPECT_EQ(ws.Label17, "0");
    EXPECT_EQ(ws.Label18, "");
    EXPECT_EQ(ws.Caption, "Celforge Ver. 0.9");
    EXPECT_FALSE(ws.AddCellEnabled);
    EXPECT_TRUE(ws.PasteEnabled);
    EXPECT_FALSE(ws.SaveAlphaChannel1Enabled);
    EXPECT_FALSE(ws.ViewasTransparent1Checked);
    EXPECT_EQ(ws.Panel1Colour, (Rgb{128, 128, 128}));
    EXPECT_EQ(ws.Shape1Colour, (Rgb{255, 255, 255}));
    EXPECT_EQ(ws.Label12 + ws.Label13 + ws.Label14, "000000000");
    for (const auto& panel : ws.StatusBar1) EXPECT_EQ(panel, "");
}

TEST(CelList, InsertsAt24BitsAndRefusesOtherSizesAndIndices) {
    CelList list;
    list.setCelSize(4, 3);
    EXPECT_TRUE(list.insert(0, solid(4, 3, {10, 20, 30}, PixelFormat::Rgb565)));
    EXPECT_TRUE(list.insert(1, solid(4, 3, {200, 0, 0})));  // index == count appends
    EXPECT_TRUE(list.insert(0, solid(4, 3, {0, 0, 255})));  // before the first
    EXPECT_FALSE(list.insert(4, solid(4, 3, {1, 1, 1})));
    EXPECT_FALSE(list.insert(-1, solid(4, 3, {1, 1, 1})));
    EXPECT_FALSE(list.insert(0, solid(3, 4, {1, 1, 1})));
    ASSERT_EQ(list.count(), 3);
    for (const auto& cel : list.cels()) EXPECT_EQ(cel.format(), PixelFormat::Bgr24);
    EXPECT_EQ(list.cels()[0].pixel(0, 0), (Rgb{0, 0, 255}));
    // 5-6-5 widened by bit replication keeps every bit of the word.
    EXPECT_EQ(list.cels()[1].converted(PixelFormat::Rgb565), solid(4, 3, {10, 20, 30}, PixelFormat::Rgb565));
    EXPECT_EQ(list.cels()[2].pixel(3, 2), (Rgb{200, 0, 0}));
}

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
    list.setCelSize(2, 2);
    EXPECT_EQ(list.count(), 1);
    list.setCelSize(4, 2);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.width(), 4);
}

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
    ws.TrackBar1.setPosition(1);
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_EQ(ws.Image1.pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(ws.Image1.width(), 3);
}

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
    ws.TrackBar1.setMax(1);
    EXPECT_TRUE(touches(all.seen, Change::Slider));
    EXPECT_FALSE(touches(all.seen, Change::Picture));
    ws.TrackBar1.setPosition(1);
    EXPECT_TRUE(touches(all.seen, Change::Picture));
    EXPECT_TRUE(touches(all.seen, Change::Flags));

    int lateCalls = 0;
    int id = ws.subscribe([&](Change) { ++lateCalls; });
    ws.formresetinfo();
    EXPECT_GT(lateCalls, 0);
    ws.unsubscribe(id);
    int before = lateCalls;
    ws.notify(Change::All);
    EXPECT_EQ(lateCalls, before);
    EXPECT_TRUE(touches(all.seen, Change::Labels));
}
