// The viewing tools, the clipboard and the about box, driven as the window drives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_rig.h"
#include "core/format/formats/bmp.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

const Rgb Red{255, 0, 0};
const Rgb Yellow{255, 255, 0};

TEST(ViewTiled1Click, ShowsTheTiledWindowOnlyWhenThereIsAPicture) {
    CommandRig rig;
    // Without a picture the command shows no window and raises no message.
    rig.run(&MainForm::ViewTiled1Click);
    EXPECT_TRUE(rig.host.windowEvents.empty());
    // Any non-empty picture will do; this one is 5-6-5.
    rig.ws.Image1 = Picture(64, 32, PixelFormat::Rgb565);
    rig.run(&MainForm::ViewTiled1Click);
    EXPECT_EQ(rig.host.windowEvents, (std::vector<WindowEvent>{{WindowCall::Show, Window::TiledView}}));
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(ViewasTransparent1Click, TogglesTheCheckMarkAndTheTransparentDisplayTogether) {
    CommandRig rig;
    // Starting from off, the three clicks read on, off, on.
    rig.ws.Image1Transparent = false;
    for (bool expected : {true, false, true}) {
        rig.run(&MainForm::ViewasTransparent1Click);
        EXPECT_EQ(rig.ws.ViewasTransparent1Checked, expected);
        // The check mark and the display flag always change together.
        EXPECT_EQ(rig.ws.Image1Transparent, expected);
    }
    EXPECT_TRUE(rig.told(Change::Picture));
}

TEST(BackGroundColor1Click, TakesTheChosenColourAndTheChooserRemembersIt) {
    CommandRig rig;
    // The answers are used in order: cancel, yellow, cancel.
    rig.host.chooseColourAnswer(std::nullopt).chooseColourAnswer(Yellow).chooseColourAnswer(std::nullopt);
    rig.run(&MainForm::BackGroundColor1Click);
    // A cancel keeps the panel's starting grey.
    EXPECT_EQ(rig.ws.Panel1Colour, (Rgb{128, 128, 128}));
    rig.run(&MainForm::BackGroundColor1Click);
    EXPECT_EQ(rig.ws.Panel1Colour, Yellow);
    rig.run(&MainForm::BackGroundColor1Click);
    EXPECT_EQ(rig.ws.Panel1Colour, Yellow);
    // The chooser is offered black twice and then yellow: it starts from the last colour picked in
    // it, not from the panel's grey.
    EXPECT_EQ(rig.host.colourRequests, (std::vector<Rgb>{{0, 0, 0}, {0, 0, 0}, Yellow}));
    EXPECT_TRUE(rig.told(Change::Viewing));
}

TEST(Image1MouseMove, ShowsThePixelsColourAndPosition) {
    struct Case {
        const char* what;
        PixelFormat format;
        Rgb stored;
        int x, y;
        const char *red, *green, *blue, *position;
    };
    const Case cases[] = {
        {"24-bit pure red at the origin", PixelFormat::Bgr24, Red, 0, 0, "255", "0", "0", "(0, 0)"},
        {"24-bit", PixelFormat::Bgr24, {12, 200, 7}, 12, 40, "12", "200", "7", "(12, 40)"},
        {"5-6-5 widened by bit replication", PixelFormat::Rgb565, {255, 255, 255}, 99, 5, "255", "255", "255", "(99, 5)"},
        {"5-6-5 low values", PixelFormat::Rgb565, {8, 4, 8}, 1, 1, "8", "4", "8", "(1, 1)"},
        {"5-5-5", PixelFormat::Rgb555, {255, 0, 255}, 3, 63, "255", "0", "255", "(3, 63)"},
    };
    for (const Case& c : cases) {
        CommandRig rig;
        rig.ws.Image1 = Picture(100, 64, c.format);
        // The pixel is stored at the format's depth and read back widened. In 5-6-5, red 8 keeps 1
        // in 5 bits and widens to (1<<3)|(1>>2)=8, green 4 keeps 1 in 6 bits and widens to
        // (1<<2)|(1>>4)=4, and 255 comes back as 255.
        rig.ws.Image1.setPixel(c.x, c.y, c.stored);
        rig.form.Image1MouseMove(c.x, c.y);
        EXPECT_EQ(rig.ws.Label12, c.red) << c.what;
        EXPECT_EQ(rig.ws.Label13, c.green) << c.what;
        EXPECT_EQ(rig.ws.Label14, c.blue) << c.what;
        // The first status panel shows the position as "(x, y)".
        EXPECT_EQ(rig.ws.StatusBar1[0], c.position) << c.what;
        // The swatch matches the stored pixel as read back, not the colour passed in.
        EXPECT_EQ(rig.ws.Shape1Colour, rig.ws.Image1.pixel(c.x, c.y)) << c.what;
    }
}

TEST(Image1MouseMove, OffThePictureTheReadoutKeepsItsLastValues) {
    CommandRig rig;
    rig.form.Image1MouseMove(0, 0);  // an empty picture: nothing to read
    // "000" is the readout's starting text, left unchanged.
    EXPECT_EQ(rig.ws.Label12, "000");
    EXPECT_EQ(rig.ws.StatusBar1[0], "");
    rig.ws.Image1 = Picture(4, 4, PixelFormat::Bgr24);
    rig.ws.Image1.fill(Red);
    // A pixel inside the picture sets the readout to red at (3,3).
    rig.form.Image1MouseMove(3, 3);
    // One step past each edge, and one before each: every such read is refused and the last
    // readout stays.
    for (auto [x, y] : {std::pair{4, 0}, {0, 4}, {-1, 2}, {2, -1}}) {
        rig.form.Image1MouseMove(x, y);
        EXPECT_EQ(rig.ws.Label12, "255");
        EXPECT_EQ(rig.ws.StatusBar1[0], "(3, 3)");
    }
}

// A paste is a new document: Image Info gives its size, the title "(pasted)", and it is unsaved.
TEST(Clipboard, CopyPutsTheDisplayedPictureAndPasteBringsItBackAt24Bits) {
    CommandRig rig;
    rig.ws.Image1 = Picture(5, 3, PixelFormat::Rgb565);
    rig.ws.Image1.setPixel(4, 2, Yellow);
    // Stale info labels, so the paste has to rewrite them.
    rig.ws.Label6 = "8";
    rig.ws.Label3 = "2";
    rig.run(&MainForm::Copy1Click);
    ASSERT_TRUE(rig.host.clipboard.has_value());
    // The clipboard holds the displayed picture in its own format.
    EXPECT_TRUE(*rig.host.clipboard == rig.ws.Image1);

    // Emptied so that the picture seen after the paste can only come from the clipboard.
    rig.ws.Image1 = Picture();
    rig.run(&MainForm::Paste1Click);
    EXPECT_EQ(rig.ws.Image1.format(), PixelFormat::Bgr24);
    EXPECT_EQ(rig.ws.Image1.width(), 5);
    // Yellow survives the 5-6-5 round trip exactly, since 255 and 0 widen back to themselves.
    EXPECT_EQ(rig.ws.Image1.pixel(4, 2), Yellow);
    EXPECT_EQ(rig.ws.Label6, "5");
    EXPECT_EQ(rig.ws.Label5, "3");
    // A paste makes a single cel.
    EXPECT_EQ(rig.ws.Label3, "1");
    EXPECT_EQ(rig.ws.Caption, "Celforge - (pasted)");
    EXPECT_TRUE(rig.ws.doc.modified);
    EXPECT_TRUE(rig.told(Change::Picture));
}

TEST(Clipboard, CopyingAnEmptyPictureKeepsTheClipboardAndPasteWithoutAnImageFails) {
    CommandRig rig;
    rig.host.clipboard = Picture(2, 2, PixelFormat::Bgr24);
    // Image1 is empty here, and copying it leaves the 2x2 clipboard content in place.
    rig.run(&MainForm::Copy1Click);
    EXPECT_EQ(rig.host.clipboard->width(), 2);

    rig.run(&MainForm::ClearClipBoard1Click);
    EXPECT_EQ(rig.host.clipboardClears, 1);
    rig.ws.Image1 = Picture(7, 7, PixelFormat::Pal8);
    // With the clipboard cleared the paste reports the message, and the Pal8 picture stays.
    rig.run(&MainForm::Paste1Click);
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{"Unsupported clipboard format"});
    EXPECT_EQ(rig.ws.Image1.format(), PixelFormat::Pal8);
    EXPECT_EQ(rig.ws.Image1.width(), 7);
}

TEST(HelpAbout, ShowsTheAboutBoxModally) {
    CommandRig rig;
    rig.host.modalAnswer(true);
    rig.run(&MainForm::HelpAbout);
    EXPECT_EQ(rig.host.windowEvents, (std::vector<WindowEvent>{{WindowCall::Modal, Window::About}}));
}

// A 1555 picture with a black key colour and a tolerance that makes near-black transparent.
void arrangeTransparentPicture(CommandRig& rig) {
    // A 3x2 light-grey picture with one black pixel at (1,0).
    rig.ws.Image1 = Picture(3, 2, PixelFormat::Rgb555);
    rig.ws.Image1.fill({200, 200, 200});
    rig.ws.Image1.setPixel(1, 0, {0, 0, 0});
    Options& o = rig.options.options();
    o.Edit1 = o.Edit2 = o.Edit3 = "0";
    o.Edit4 = "16";
}

TEST(SaveAlphaChannel1Click, WritesTheMaskAsA24BitBmpWhateverTheExtension) {
    TempDir dir;
    CommandRig rig;
    arrangeTransparentPicture(rig);
    // Two answers, one per run; the second name ends in .png.
    rig.host.accept(dir.file("alpha.bmp")).accept(dir.file("mask.png"));
    rig.run(&MainForm::SaveAlphaChannel1Click);
    rig.run(&MainForm::SaveAlphaChannel1Click);
    ASSERT_EQ(rig.host.dialogs.size(), 2u);
    // The first dialog proposes the bare name alpha.bmp.
    EXPECT_EQ(rig.host.dialogs[0].fileName, "alpha.bmp");
    EXPECT_EQ(rig.host.dialogs[0].defaultExt, ".bmp");
    EXPECT_EQ(rig.host.dialogs[0].filter, "bitmap|*.bmp");
    EXPECT_EQ(rig.host.dialogs[1].fileName, dir.file("alpha.bmp"));  // the dialog keeps its last name
    for (const char* name : {"alpha.bmp", "mask.png"}) {
        const std::vector<std::uint8_t> bytes = readBytes(dir.file(name));
        // The header's bit count is 24 for both files, the .png one included.
        EXPECT_EQ(readbmpheader(bytes).bitCount, 24) << name;
        const Picture mask = readbmp(bytes);
        // The pixel within tolerance of the black key is black in the mask, and the others are
        // white.
        EXPECT_EQ(mask.pixel(1, 0), (Rgb{0, 0, 0})) << name;
        EXPECT_EQ(mask.pixel(0, 0), (Rgb{255, 255, 255})) << name;
        EXPECT_EQ(mask.pixel(2, 1), (Rgb{255, 255, 255})) << name;
    }
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(SaveAlphaChannel1Click, ACancelOrAnUnwritablePathWritesNothing) {
    TempDir dir;
    CommandRig rig;
    arrangeTransparentPicture(rig);
    // The first run is cancelled, and the second is given a path inside a folder that does not
    // exist.
    rig.host.cancel().accept(dir.file("missing/alpha.bmp"));
    rig.run(&MainForm::SaveAlphaChannel1Click);
    rig.run(&MainForm::SaveAlphaChannel1Click);
    // The cancel raises nothing, while the failed create raises one message.
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0], "Cannot create file " + dir.file("missing/alpha.bmp"));
    // Neither run left a file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace

// From each state, where one command takes the zoom: a whole step, 1:1 or the fitted view.
TEST(Zoom, StepsThroughWholeFactorsAndTheFittedView) {
    struct Case {
        const char* name;
        bool fit;
        int factor;
        double fitScale;
        void (MainForm::*command)();
        bool fitAfter;
        double scaleAfter;
    };
    const Case cases[] = {
        {"in from 1:1", false, 1, 0.5, &MainForm::ZoomIn1Click, false, 2},
        {"in from 4x", false, 4, 0.5, &MainForm::ZoomIn1Click, false, 6},
        {"in stops at 16x", false, 16, 0.5, &MainForm::ZoomIn1Click, false, 16},
        {"out from 3x", false, 3, 0.5, &MainForm::ZoomOut1Click, false, 2},
        {"out below 1:1 is the smaller fitted view", false, 1, 0.25, &MainForm::ZoomOut1Click, true, 0.25},
        {"out at 1:1 stays when fitting is no smaller", false, 1, 5, &MainForm::ZoomOut1Click, false, 1},
        {"in from a fitted 0.25 is 1:1", true, 1, 0.25, &MainForm::ZoomIn1Click, false, 1},
        {"in from a fitted 5x is 6x", true, 1, 5, &MainForm::ZoomIn1Click, false, 6},
        {"out from a fitted 5x is 4x", true, 1, 5, &MainForm::ZoomOut1Click, false, 4},
        {"1:1 from 8x", false, 8, 0.5, &MainForm::ActualSize1Click, false, 1},
        {"fit from 8x", false, 8, 0.5, &MainForm::FitToWindow1Click, true, 0.5},
    };
    for (const Case& c : cases) {
        CommandRig rig;
        PictureZoom& zoom = rig.ws.Image1Zoom;
        while (zoom.scale() < c.factor) zoom.zoomIn();
        // Fitted cases switch to the fitted view before its scale is fixed.
        if (c.fit) zoom.fitToArea();
        // Fixes the fitted view's scale so that each case decides whether fitting is smaller or
        // larger than the current scale.
        zoom.setFitScale(c.fitScale);
        rig.run(c.command);
        // A fit scale of 0.25 lies below 1:1, so zooming out lands on the fitted view; a fitted 5
        // steps to 6 or 4, the whole factors on either side.
        EXPECT_EQ(zoom.fitted(), c.fitAfter) << c.name;
        EXPECT_DOUBLE_EQ(zoom.scale(), c.scaleAfter) << c.name;
    }
}
