// Open Image: what a MAT, BMP or JPEG file, or any other name, does to the workspace.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/forms/option_settings.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/format/resample/resample.h"
#include "jpeg_builder.h"
#include "mat_builder.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Adds nothing to CommandTest; each test scripts the host's dialog answers and clock ticks, then
// runs a command against the workspace ws and checks what changed.
class OpenImage : public CommandTest {};

}  // namespace

// A cancelled dialog is a failed open: nothing changes but the options read before it.
TEST_F(OpenImage, CancellingChangesNothingButRereadsTheOptions) {
    // Each field set here is one a successful open would overwrite, so finding every one unchanged
    // after the cancel shows the cancelled dialog left the workspace alone.
    ws.SaveAlphaChannel1Enabled = true;
    ws.ViewasTransparent1Checked = true;
    ws.Image1 = patternPicture(8, 8, 1);
    ws.Label3 = "7";
    // A stored "0" makes the reread visible: CheckBox2 ends false even though the command stops at
    // the dialog.
    store.values["BMP_RESIZE"] = "0";
    // The next dialog is scripted to return without a file.
    host.cancel();
    run(&MainForm::FileOpen);

    EXPECT_TRUE(ws.SaveAlphaChannel1Enabled);
    EXPECT_TRUE(ws.ViewasTransparent1Checked);
    EXPECT_FALSE(options().CheckBox2) << "the stored flags are read before the dialog";
    EXPECT_EQ(ws.Image1, patternPicture(8, 8, 1));
    EXPECT_EQ(ws.Label3, "7");
    // The caption stays the start-up title, so no file name was taken.
    EXPECT_EQ(ws.Caption, "Celforge Ver. 0.9");
    // No busy cursor was set, so a cancelled open returns before the cursor would change.
    EXPECT_TRUE(host.cursorChanges.empty());
}

// The first run accepts a bitmap with type 3 chosen and the second is cancelled, so the second
// dialog shows what the first left behind.
TEST_F(OpenImage, TheDialogIsThePictureDialogAndKeepsItsMemory) {
    const std::string first = bitmap("a.bmp", 4, 4, 1);
    host.answer({true, {first}, 3});
    run(&MainForm::FileOpen);
    host.cancel();
    run(&MainForm::FileOpen);

    // Every dialog shown is recorded, cancelled ones included.
    ASSERT_EQ(host.dialogs.size(), 2u);
    const FileDialog& atFirstUse = host.dialogs[0];
    EXPECT_EQ(atFirstUse.kind, FileDialog::Kind::OpenPicture);
    EXPECT_EQ(atFirstUse.filter,
              "All supported Files|*.bmp;*.mat;*.jpg;*.jpeg;*.png;*.gif|Jedi Knight Texture (*.mat)|*.mat|Windows "
              "Bitmaps (*.bmp)|*.bmp|Jpeg Image (*.jpg|*.jpg;*.jpeg|PNG Image (*.png)|*.png|GIF Image (*.gif)|*.gif");
    // At first use the index is 1, the All supported Files entry.
    EXPECT_EQ(atFirstUse.filterIndex, 1);
    // The second dialog starts on the file chosen in the first and on the type index picked there,
    // 3.
    EXPECT_EQ(host.dialogs[1].fileName, first);
    EXPECT_EQ(host.dialogs[1].filterIndex, 3);
}

TEST_F(OpenImage, ABitmapBecomesTheOneCelAndTheDisplayedPicture) {
    // The kind is the extension's, in any letter case.
    for (const char* name : {"wall.bmp", "wall.Bmp", "WALL.BMP"}) {
        // Names the spelling in any failure inside the loop.
        SCOPED_TRACE(name);
        const std::string path = bitmap(name, 16, 8, 2);
        // Values set before each open that the open must replace, so a stale value from the
        // previous spelling would fail the checks.
        ws.Label8 = "16";
        ws.Label18 = "565";
        ws.PasteEnabled = false;
        // Cleared so each spelling is judged only by its own cursor changes.
        host.cursorChanges.clear();
        // The clock reads 1000 then 1015, and the status reports the difference, 15 mS.
        host.ticks({1000, 1015});
        open(path);

        EXPECT_EQ(ws.StatusBar1[1], "bmp loaded in 15mS");
        ASSERT_EQ(ws.ImageList1.count(), 1);
        EXPECT_EQ(ws.ImageList1.cels()[0], patternPicture(16, 8, 2));
        EXPECT_EQ(ws.Image1, patternPicture(16, 8, 2));
        // Label3 counts textures, one for any bitmap; Label6 and Label5 show width 16 and height
        // 8.
        EXPECT_EQ(ws.Label3, "1");
        EXPECT_EQ(ws.Label6, "16");
        EXPECT_EQ(ws.Label5, "8");
        EXPECT_EQ(ws.Label17, "0");
        EXPECT_EQ(ws.Label8, "24") << "the file's own bits per pixel";
        EXPECT_EQ(ws.Label18, "") << "a bitmap has no MAT pixel format";
        EXPECT_TRUE(ws.PasteEnabled);
        EXPECT_TRUE(ws.AddCellEnabled);
        EXPECT_FALSE(ws.TrackBar1.visible());
        EXPECT_EQ(ws.Caption, "Celforge - " + path);
        // The busy cursor is set once before loading and cleared once after, in that order.
        EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false}));
        EXPECT_TRUE(host.messages.empty());
    }
}

TEST_F(OpenImage, AutoResizeShowsAFittedCopyWhileCelZeroKeepsTheFileSize) {
    const std::string path = bitmap("odd.bmp", 100, 60, 3);
    // Ticks 10 and 14 give the 4 mS in the status.
    host.ticks({10, 14});
    open(path);
    ASSERT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.ImageList1.cels()[0], patternPicture(100, 60, 3));
    // With the stored resize flag left at its default, the shown picture is fitted to 128x64, as
    // the checks below require, while cel zero keeps the file's 100x60.
    EXPECT_EQ(ws.Image1, fitToPowerOfTwo(patternPicture(100, 60, 3), options()));
    EXPECT_EQ(ws.Image1.width(), 128);
    EXPECT_EQ(ws.Label6, "128");
    EXPECT_EQ(ws.Label5, "64");
    EXPECT_EQ(ws.StatusBar1[1], "bmp loaded in 4mS, fitted 100x60 to 128x64") << "the status says why the size changed";
    EXPECT_TRUE(ws.Image1Zoom.fitted()) << "a new picture starts fitted to the area";

    store.values["BMP_RESIZE"] = "0";  // Open Image re-reads the stored flag
    // Zooming in first means the fitted check after the reopen shows the new picture resets the
    // zoom.
    ws.Image1Zoom.zoomIn();
    open(path);
    EXPECT_EQ(ws.Image1, patternPicture(100, 60, 3));
    // Without a fit, the status carries no fit note.
    EXPECT_EQ(ws.StatusBar1[1].find("fitted"), std::string::npos);
    EXPECT_TRUE(ws.Image1Zoom.fitted()) << "the zoom of the picture before does not carry over";
    EXPECT_EQ(ws.Label6, "100");
    EXPECT_EQ(ws.Label5, "60");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(OpenImage, BitmapsOfEveryDepthAreShownAt24Bits) {
    // Bitmaps written at 565, 555 and 8-bit palette depths must all come back as Bgr24 in both the
    // display and cel zero.
    for (PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Pal8}) {
        SCOPED_TRACE(static_cast<int>(format));
        const Picture source = patternPicture(8, 8, 4, format);
        // The same path is rewritten on each pass, so each open reads that pass's depth.
        const std::string path = dir.file("depth.bmp");
        savebmp(source, path);
        open(path);
        EXPECT_EQ(ws.Image1.format(), PixelFormat::Bgr24);
        EXPECT_EQ(ws.Image1, source.converted(PixelFormat::Bgr24));
        EXPECT_EQ(ws.ImageList1.cels()[0], source.converted(PixelFormat::Bgr24));
    }
}

// The bytes decide, not the name: a PNG saved as "wall.bmp" opens as the PNG, and the status
// line says what was read and under which name.
TEST_F(OpenImage, AMisnamedPictureOpensAsWhatItIs) {
    const std::string path = dir.file("wall.bmp");
    savepng(patternPicture(16, 8, 5), path);
    host.ticks({20, 23});
    open(path);
    // Ticks 20 and 23 give 3 mS; the suffix names the extension that disagreed with the content.
    EXPECT_EQ(ws.StatusBar1[1], "png loaded in 3mS, named .bmp");
    EXPECT_EQ(ws.Image1, patternPicture(16, 8, 5));
    EXPECT_EQ(ws.Caption, "Celforge - " + path);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(OpenImage, AJpegIsDecodedAtFullSize) {
    const std::string path = dir.file("photo.jpg");
    writeBytes(path, buildJpeg({.width = 128, .height = 64}));  // sides the fit leaves alone
    host.ticks({40, 47});
    open(path);
    // The expected picture comes from the same loader, so the test checks that the decoded picture
    // reaches the display and the cel unchanged.
    const Picture expected = loadjpeg(path);
    EXPECT_EQ(ws.StatusBar1[1], "jpg loaded in 7mS");
    EXPECT_EQ(ws.Image1, expected);
    ASSERT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.ImageList1.cels()[0], expected);
    EXPECT_EQ(ws.Label3, "1");
    EXPECT_EQ(ws.Label6, "128");
    EXPECT_EQ(ws.Label5, "64");
    EXPECT_TRUE(ws.AddCellEnabled);
    EXPECT_EQ(ws.Caption, "Celforge - " + path);
}

TEST_F(OpenImage, AMatIsReadIntoTheWorkspaceAndTimed) {
    MatBuilder mat = MatBuilder::rgb565();
    // Three 8x4 textures; a count of three shows in Label3 and makes the slider visible.
    mat.texture(8, 4, 5, 1).texture(8, 4, 6, 1).texture(8, 4, 7, 1);
    const std::string path = dir.file("anim.mat");
    mat.save(path);
    host.ticks({500, 515});
    open(path);

    EXPECT_EQ(ws.StatusBar1[1], "mat loaded in 15mS");
    EXPECT_EQ(ws.ImageList1.count(), 3);
    EXPECT_EQ(ws.Label3, "3");
    // Label8 shows 16, the depth of the builder's 565 format.
    EXPECT_EQ(ws.Label8, "16");
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.Caption, "Celforge - " + path);

    // A bitmap opened next hides the slider and counts one texture.
    open(bitmap("b.bmp", 8, 4, 1));
    EXPECT_FALSE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.Label3, "1");
    EXPECT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.Label8, "24");
    EXPECT_EQ(ws.Label18, "") << "Image Info tells of the bitmap alone";
}

TEST_F(OpenImage, AnUnreadableMatIsReportedAndChangesNothing) {
    // A bitmap opened first gives a state to compare against.
    open(bitmap("a.bmp", 4, 4, 1));
    const std::string path = dir.file("junk.mat");
    // Four bytes, too short for the reader, which fails by reading past the end.
    writeBytes(path, {'n', 'o', 'p', 'e'});
    const std::string status = ws.StatusBar1[1], caption = ws.Caption, bits = ws.Label8;
    host.ticks({10, 12});
    open(path);
    EXPECT_EQ(ws.StatusBar1[1], status);
    EXPECT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.Caption, caption);
    EXPECT_EQ(ws.Label8, bits);
    // The document's save name is still the earlier file's, without its extension.
    EXPECT_EQ(ws.doc.saveName(), dir.file("a"));
    // The message is the file's bare name, a colon and the loader's error text.
    EXPECT_EQ(host.messages, std::vector<std::string>{"junk.mat: " + std::string(msg::ReadBeyondEnd)});
    // The busy state is cleared after a failure too.
    EXPECT_FALSE(host.busy);
}

TEST_F(OpenImage, OtherNamesAreRefusedWithAMessageAndChangeNothing) {
    open(bitmap("a.bmp", 4, 4, 1));
    const Picture before = ws.Image1;
    const std::string status = ws.StatusBar1[1];
    // None of these files exists; each name must leave the workspace as the bitmap left it.
    for (const char* name : {"photo.jpeg", "notes.txt", "noextension"}) {
        const std::string path = dir.file(name);
        open(path);
        EXPECT_EQ(ws.Caption, "Celforge - " + dir.file("a.bmp"));
        EXPECT_EQ(ws.Image1, before);
        EXPECT_EQ(ws.ImageList1.count(), 1);
        EXPECT_EQ(ws.StatusBar1[1], status);
    }
    // One message for each of the three names.
    EXPECT_EQ(host.messages.size(), 3u);
}

TEST_F(OpenImage, AFileTheLoaderRejectsStopsTheCommandWithItsMessage) {
    open(bitmap("good.bmp", 4, 4, 1));
    const std::string caption = ws.Caption, status = ws.StatusBar1[1];
    // Cleared by hand, because a successful open would set it true, so it staying false shows the
    // failed open touched nothing.
    ws.AddCellEnabled = false;
    const std::string bad = dir.file("bad.bmp");
    // Starts with B but not BM, so the loader rejects it as a bitmap.
    writeBytes(bad, {'B', 'X', 0, 0});
    open(bad);

    EXPECT_EQ(host.messages, std::vector<std::string>{"bad.bmp: Not a valid BMP file"});
    EXPECT_FALSE(ws.AddCellEnabled) << "a failed open changes nothing";
    EXPECT_EQ(ws.Caption, caption);
    EXPECT_EQ(ws.StatusBar1[1], status);
    EXPECT_EQ(ws.ImageList1.cels()[0], patternPicture(4, 4, 1));

    // A path that does not exist gives the not-found message under the same bare-name prefix.
    open(dir.file("missing.jpg"));
    EXPECT_EQ(host.messages.back(), "missing.jpg: File not found");
    EXPECT_EQ(ws.Image1, patternPicture(4, 4, 1));
}

TEST_F(OpenImage, APngKeepsItsAlphaInTheCelAndTheDisplay) {
    Picture source(16, 8, PixelFormat::Bgra32);
    source.fill({10, 200, 30});
    // Byte 3 of pixel 5 in row 2 is its alpha; one transparent pixel in an opaque picture makes
    // the equalities below prove the alpha was kept.
    source.row(2)[4 * 5 + 3] = 0;
    // The upper-case extension opens as a PNG too.
    const std::string path = dir.file("cut.PNG");
    savepng(source, path);
    host.ticks({40, 45});
    open(path);
    EXPECT_EQ(ws.StatusBar1[1], "png loaded in 5mS");
    EXPECT_EQ(ws.Image1, source);
    ASSERT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.ImageList1.cels()[0], source);
    EXPECT_EQ(ws.Label6, "16");
    EXPECT_TRUE(ws.AddCellEnabled);
    EXPECT_EQ(ws.Caption, "Celforge - " + path);
}
