// Add Cell: appending bitmaps, JPEGs and MATs to the cel list, the size rule, and a texture
// built, saved and read back.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/forms/option_settings.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "core/format/resample/resample.h"
#include "core/format/formats/gif.h"
#include "core/format/formats/picture_file.h"
#include "gif_builder.h"
#include "jpeg_builder.h"
#include "mat_builder.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// The exact message shown for every size mismatch, which the refusal tests compare against.
constexpr const char* SizeRefusal = "Warning : Bitmaps are not the same size!";

class AddCell : public CommandTest {
protected:
    // What must not change when an Add Cell is refused.
    struct Snapshot {
        Picture image;
        std::vector<Picture> cels;
        std::string count, width, height, caption;
        int position = 0, max = 0;
        // Defaulted equality compares every field, so one check covers the picture, cels, labels,
        // caption and slider.
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    Snapshot snapshot() const {
        // Label3 holds the cel count, Label6 the width and Label5 the height, in the order the
        // struct declares them.
        return {ws.Image1, ws.ImageList1.cels(), ws.Label3, ws.Label6, ws.Label5, ws.Caption,
                ws.TrackBar1.position(), ws.TrackBar1.max()};
    }
    void expectCels(const std::vector<Picture>& expected) {
        // ASSERT ends the test on a count mismatch before cels() is indexed past its end.
        ASSERT_EQ(ws.ImageList1.count(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ws.ImageList1.cels()[i], expected[i]) << "cel " << i;
    }
};

}  // namespace

TEST_F(AddCell, BitmapsOfTheSameSizeAreAppendedAndBrowsed) {
    open(bitmap("a.bmp", 64, 64, 1));
    const std::string second = bitmap("b.bmp", 64, 64, 2), third = bitmap("c.bmp", 64, 64, 3);
    // Adding moves the slider to the new last cel, even though it sat at 0.
    addCell(second);
    EXPECT_EQ(ws.Label3, "2");
    EXPECT_EQ(ws.Image1, patternPicture(64, 64, 2)) << "the first added cel is shown though the slider was at 0";
    // Paste is enabled by hand so the test can see both an add and a slider move switch it off.
    ws.PasteEnabled = true;
    addCell(third);

    expectCels({patternPicture(64, 64, 1), patternPicture(64, 64, 2), patternPicture(64, 64, 3)});
    EXPECT_EQ(ws.Label3, "3");
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    EXPECT_EQ(ws.TrackBar1.position(), 2);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_TRUE(ws.TrackBar1.enabled());
    EXPECT_EQ(ws.Image1, patternPicture(64, 64, 3));
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_EQ(ws.Label6, "64");
    // The title names the document, not the file a cel came from; the cels are unsaved work.
    EXPECT_EQ(ws.Caption, "Celforge - " + dir.file("a.bmp"));
    EXPECT_TRUE(ws.doc.modified);
    // Add Cell uses the single-picture open dialog with the same filter as the Open that came
    // first.
    EXPECT_EQ(host.dialogs.back().kind, FileDialog::Kind::OpenPicture);
    EXPECT_EQ(host.dialogs.back().filter, host.dialogs.front().filter);

    ws.PasteEnabled = true;
    // Moving the slider back to 0 shows cel 0 again and disables Paste.
    ws.TrackBar1.setPosition(0);
    EXPECT_EQ(ws.Image1, patternPicture(64, 64, 1));
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AddCell, APictureOfAnotherSizeIsRefusedAndChangesNothing) {
    open(bitmap("a.bmp", 64, 64, 1));
    addCell(bitmap("b.bmp", 64, 64, 2));
    const Snapshot before = snapshot();
    // A picture differing in width, in height or in both is refused each time; the same file name
    // is rewritten with the new size.
    for (auto [w, h] : {std::pair{32, 32}, {64, 32}, {32, 64}}) {
        const std::string path = bitmap("small.bmp", w, h, 3);
        addCell(path);
        EXPECT_EQ(host.messages.back(), SizeRefusal);
        // The snapshot taken after two cels must survive all three refusals unchanged.
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(host.messages.size(), 3u);
}

TEST_F(AddCell, AJpegOfTheRightSizeIsAppendedLikeABitmap) {
    const std::string jpeg = dir.file("photo.jpg");
    writeBytes(jpeg, buildJpeg({.width = 128, .height = 128}));
    // The bitmap is stored as Rgb565 and becomes a Bgr24 cel, so the expected cel goes through the
    // same conversion. The JPEG is compared with loadjpeg's own decode.
    open(bitmap("a.bmp", 128, 128, 1, PixelFormat::Rgb565));
    addCell(jpeg);
    expectCels({patternPicture(128, 128, 1, PixelFormat::Rgb565).converted(PixelFormat::Bgr24), loadjpeg(jpeg)});
    EXPECT_EQ(ws.Image1, loadjpeg(jpeg));
    EXPECT_EQ(ws.Image1.format(), PixelFormat::Bgr24);
}

TEST_F(AddCell, MatsAreAppendedThroughTheMatReader) {
    open(bitmap("a.bmp", 8, 8, 1));
    const std::string single = dir.file("single.mat"), multi = dir.file("multi.mat"), other = dir.file("other.mat");
    // One 8x8 texture, a three-texture MAT of the same size, and one 16x8 texture for the size
    // refusal.
    MatBuilder::rgb565().texture(8, 8, 4).save(single);
    MatBuilder::rgb565().texture(8, 8, 5).texture(8, 8, 6).texture(8, 8, 7).save(multi);
    MatBuilder::rgb565().texture(16, 8, 8).save(other);

    addCell(single);
    EXPECT_EQ(ws.Label3, "2");
    EXPECT_EQ(ws.TrackBar1.max(), 1);
    EXPECT_EQ(ws.TrackBar1.position(), 1);
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_EQ(ws.Caption, "Celforge - " + dir.file("a.bmp"));

    addCell(multi);
    // A MAT with more than one texture is refused whole, and the cel count stays at 2.
    EXPECT_EQ(host.messages, std::vector<std::string>{"error : Can not Add Multi-Celled Mats to new cell"});
    EXPECT_EQ(ws.ImageList1.count(), 2);
    EXPECT_EQ(ws.TrackBar1.max(), 1);
    EXPECT_EQ(ws.Caption, "Celforge - " + dir.file("a.bmp")) << "a refusal changes nothing";

    addCell(other);
    EXPECT_EQ(host.messages.back(), SizeRefusal);
    EXPECT_EQ(ws.ImageList1.count(), 2);
}

TEST_F(AddCell, CancelAndOtherNames) {
    open(bitmap("a.bmp", 8, 8, 1));
    const Snapshot before = snapshot();
    // A cancelled dialog leaves everything as the snapshot recorded it.
    host.cancel();
    run(&MainForm::N5Click);
    EXPECT_EQ(snapshot(), before);

    const std::string notes = dir.file("notes.txt");
    test::writeBytes(notes, {'n', 'o', 't', 'e', 's', '\n'});
    addCell(notes);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ws.Caption, "Celforge - " + dir.file("a.bmp"));
    // A file that is no picture is refused, with its bare name before the shared message.
    EXPECT_EQ(host.messages, std::vector<std::string>{"notes.txt: " + std::string(msg::NotAPicture)});
}

TEST_F(AddCell, AfterCloseImageEveryBitmapIsRefused) {
    open(bitmap("a.bmp", 8, 8, 1));
    // Clearing both the picture and the list leaves no size to match, so even an 8x8 bitmap is
    // refused.
    ws.Image1.clear();
    ws.ImageList1.clear();
    addCell(bitmap("b.bmp", 8, 8, 2));
    EXPECT_EQ(host.messages, std::vector<std::string>{SizeRefusal});
    EXPECT_EQ(ws.ImageList1.count(), 0);
    EXPECT_TRUE(ws.Image1.empty());
}

TEST_F(AddCell, AFileTheLoaderRejectsAppendsNothing) {
    open(bitmap("a.bmp", 8, 8, 1));
    const Snapshot before = snapshot();
    const std::string bad = dir.file("bad.bmp");
    // "BM" and one byte make the loader run past the end of the file, and that error is shown with
    // the file name.
    writeBytes(bad, {'B', 'M', 1});
    addCell(bad);
    EXPECT_EQ(host.messages, std::vector<std::string>{"bad.bmp: Read beyond end of file"});
    EXPECT_EQ(snapshot(), before);
}

// With auto-resize on, Open Image shows a fitted copy while cel 0 keeps the file's size. A
// texture built from such pictures gets every cel at the fitted size.
TEST_F(AddCell, FittedPicturesMakeCelsOfOnePowerOfTwoSize) {
    // The 100x60 bitmap is fitted to 128x64 for display.
    open(bitmap("a.bmp", 100, 60, 1));
    addCell(bitmap("b.bmp", 100, 60, 2));  // fitted as the first was
    addCell(bitmap("c.bmp", 128, 64, 3));  // already of the fitted size
    // The first two cels are the fitted copies. The third is taken as it is, because it already
    // measures 128x64.
    expectCels({fitToPowerOfTwo(patternPicture(100, 60, 1), options()), fitToPowerOfTwo(patternPicture(100, 60, 2), options()),
                patternPicture(128, 64, 3)});
    EXPECT_EQ(ws.ImageList1.width(), 128);
    EXPECT_EQ(ws.Label3, "3");
    EXPECT_TRUE(host.messages.empty());

    // Saving to anim.mat and reading it into a fresh workspace shows that the three cels were
    // written at 128x64.
    host.accept(dir.file("anim.mat"));
    run(&MainForm::FileSaveAs);
    Workspace reread;
    matopen(reread, host, dir.file("anim.mat"));
    ASSERT_EQ(reread.ImageList1.count(), 3);
    EXPECT_EQ(reread.ImageList1.width(), 128);
    EXPECT_EQ(reread.ImageList1.height(), 64);
}

TEST_F(AddCell, FittingFollowsTheOptionAtTheMomentOfAdding) {
    open(bitmap("a.bmp", 100, 60, 1));
    // Turning fitting off after opening leaves b at 100x60, which no longer matches the fitted
    // 128x64 display.
    options().CheckBox2 = false;
    addCell(bitmap("b.bmp", 100, 60, 2));
    EXPECT_EQ(host.messages, std::vector<std::string>{SizeRefusal}) << "not fitted: not the displayed size";
    EXPECT_EQ(ws.ImageList1.count(), 1);
    // After the refusal the list still has one cel and reports width 100.
    EXPECT_EQ(ws.ImageList1.width(), 100);

    // A picture opened without fitting takes pictures of its own size as they are.
    store.values["BMP_RESIZE"] = "0";
    // The stored "0" makes this open keep c at 100x60.
    open(bitmap("c.bmp", 100, 60, 3));
    options().CheckBox2 = true;
    // With CheckBox2 on again, d is still taken at 100x60, matching c.
    addCell(bitmap("d.bmp", 100, 60, 4));
    expectCels({patternPicture(100, 60, 3), patternPicture(100, 60, 4)});
}

TEST_F(AddCell, AMatOfTheFittedSizeJoinsAFittedPicture) {
    open(bitmap("a.bmp", 100, 60, 1));
    const std::string mat = dir.file("fitted.mat");
    // A 128x64 texture needs no fitting and matches the fitted display of the 100x60 bitmap.
    MatBuilder::rgb565().texture(128, 64, 9).save(mat);
    addCell(mat);
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(ws.ImageList1.count(), 2);
    EXPECT_EQ(ws.ImageList1.cels()[0], fitToPowerOfTwo(patternPicture(100, 60, 1), options()));
    EXPECT_EQ(ws.ImageList1.cels()[1].width(), 128);
}

TEST_F(AddCell, ATextureBuiltSavedAndOpenedAgainKeepsItsCels) {
    // With CheckBox3 off the MAT is written with 6 green bits, so each cel reads back as its
    // pattern reduced through Rgb565.
    options().CheckBox3 = false;
    open(bitmap("a.bmp", 16, 8, 1));
    addCell(bitmap("b.bmp", 16, 8, 2));
    addCell(bitmap("c.bmp", 16, 8, 3));
    // A name without an extension is saved as anim.mat, as the status line shows.
    host.accept(dir.file("anim"));
    run(&MainForm::FileSaveAs);
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + dir.file("anim.mat"));

    open(dir.file("anim.mat"));
    ASSERT_EQ(ws.ImageList1.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Picture reduced = patternPicture(16, 8, i + 1, PixelFormat::Rgb565).converted(PixelFormat::Bgr24);
        EXPECT_EQ(ws.ImageList1.cels()[static_cast<std::size_t>(i)], reduced) << "cel " << i;
    }
    EXPECT_EQ(ws.Label3, "3");
    // Reopening shows cel 0, with the slider at 0 over a range of 0..2.
    EXPECT_EQ(ws.TrackBar1.position(), 0);
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.Image1, ws.ImageList1.cels()[0]);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AddCell, APngOfTheRightSizeIsAppendedWithItsAlpha) {
    Picture cut(128, 128, PixelFormat::Bgra32);
    cut.fill({9, 8, 7});
    // Byte 3 is the alpha of the first pixel; setting it to 0 checks that the appended cel keeps
    // its alpha exactly.
    cut.data()[3] = 0;
    savepng(cut, dir.file("cut.png"));
    open(bitmap("a.bmp", 128, 128, 1));
    addCell(dir.file("cut.png"));
    ASSERT_EQ(ws.ImageList1.count(), 2);
    EXPECT_EQ(ws.ImageList1.cels()[1], cut);
    EXPECT_EQ(ws.Image1, cut);
}

TEST_F(AddCell, AGifAddsEachFrameAsACelAndOpeningOneGivesItsFrames) {
    const std::vector<Rgb> colours = distinctColours(4);
    // An 8x8 GIF with four colours, whose three frames each fill every pixel with one index: 1, 2
    // and 3.
    GifBuilder builder(8, 8, colours);
    for (std::uint8_t k = 1; k < 4; ++k) builder.frame(gifFrame(0, 0, 8, 8, std::vector<std::uint8_t>(64, k)));
    const std::string gif = dir.file("anim.gif");
    writeBytes(gif, builder.bytes());
    // The frames decoded straight from the same bytes are the reference for both the add and the
    // open.
    const std::vector<Picture> frames = decodeGif(builder.bytes());

    open(bitmap("a.bmp", 8, 8, 1));
    addCell(gif);
    expectCels({patternPicture(8, 8, 1), frames[0], frames[1], frames[2]});
    EXPECT_EQ(ws.Label3, "4");
    // After the GIF is added, the display shows its last frame, which is the last cel appended.
    EXPECT_EQ(ws.Image1, frames[2]);
    EXPECT_TRUE(host.messages.empty());

    host.saveChangesAnswer(SaveChanges::Discard);  // the cels added are unsaved work
    // Opening the GIF itself replaces the cels with its three frames and shows frame 0; moving the
    // slider shows the others.
    open(gif);
    expectCels(frames);
    EXPECT_EQ(ws.Label3, "3");
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    EXPECT_EQ(ws.Image1, frames[0]);
    ws.TrackBar1.setPosition(1);
    EXPECT_EQ(ws.Image1, frames[1]);
}
