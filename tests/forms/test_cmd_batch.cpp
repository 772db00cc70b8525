// Batch Convert BMP->MAT: the log, the progress bar, the files written and the bad files named.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/system/fileio.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/png.h"
#include "jpeg_builder.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Reads the whole file and parses only its MAT header.
MatHeader matHeaderOf(const std::string& path) { return parseMatHeader(readBytes(path)); }

// The first texture header follows the record table, so its offset is taken from the header's
// RecordCount before the bytes are sliced.
MatTextureHeader firstTextureOf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return parseMatTextureHeader(std::span(bytes).subspan(firstTextureOffset(parseMatHeader(bytes).RecordCount)));
}

class Batch : public CommandTest {
protected:
    // Queues every path for the multi-select dialog, then runs the Batch Convert handler as the
    // menu does.
    void convert(std::vector<std::string> paths) {
        host.acceptMany(std::move(paths));
        run(&MainForm::BatchConvertBMPs1Click);
    }
};

}  // namespace

TEST_F(Batch, EachBitmapBecomesAMatBesideIt) {
    // The last argument seeds the pixel pattern; b.BMP shows that the extension is matched without
    // regard to case.
    const std::string a = bitmap("a.bmp", 8, 8, 1), b = bitmap("b.BMP", 8, 8, 2), c = bitmap("c.bmp", 8, 8, 3);
    ws.Caption = "Celforge - mine";
    ws.StatusBar1[1] = "status";
    // The two tick readings bracket the run, so the final log line shows 1850 - 1000 = 850.
    host.ticks({1000, 1850});
    convert({a, b, c});

    EXPECT_EQ(host.batchLog, (std::vector<std::string>{"3 File(s) selected to convert", "Saved " + dir.file("a.mat"),
                                                       "Saved " + dir.file("b.mat"), "Saved " + dir.file("c.mat"),
                                                       "3 saved, 0 failed", "-Done- 850 mS"}));
    for (const char* name : {"a.mat", "b.mat", "c.mat"}) EXPECT_TRUE(matHeaderOf(dir.file(name)).hasMagic()) << name;
    EXPECT_EQ(host.batchProgressMax, 3);
    // With three bitmaps the bar is set to 0 and then to 1, 2 and 3 in turn.
    EXPECT_EQ(host.batchProgressPositions, (std::vector<int>{0, 1, 2, 3})) << "the bar reaches its end with the work";
    // Events are pumped three times, once for each converted file.
    EXPECT_EQ(host.processEventsCalls, 3);
    EXPECT_EQ(host.windowEvents, (std::vector<WindowEvent>{{WindowCall::Show, Window::BatchOutput}}));
    EXPECT_EQ(host.batchLogClears, 1);
    // The busy cursor is set once at the start and cleared once at the end.
    EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false}));
    // The batch works beside the workspace.
    EXPECT_EQ(ws.Caption, "Celforge - mine");
    EXPECT_EQ(ws.StatusBar1[1], "status");
    EXPECT_TRUE(ws.Image1.empty());

    // The dialog is the multi-select open, and its filter lists JPEG and PNG beside BMP.
    const FileDialog& dialog = host.dialogs.front();
    EXPECT_EQ(dialog.kind, FileDialog::Kind::OpenMultiple);
    EXPECT_EQ(dialog.title, "Multi-Select BMP's to convert(Use CTRL + A to select all)");
    EXPECT_EQ(dialog.filter,
              "Pictures (*.bmp;*.jpg;*.png)|*.BMP;*.JPG;*.JPEG;*.PNG|Windows BMP |*.BMP|Jpeg Image (*.jpg)|*.JPG;*.JPEG|PNG "
              "Image (*.png)|*.PNG");
}

TEST_F(Batch, OtherNamesCountButAreSkipped) {
    // A name that is no picture counts toward the selected total and the bar's maximum, but gets
    // no log line and is not counted as failed: the log holds four lines, with one saved and none
    // failed.
    const std::string a = bitmap("a.bmp", 8, 8, 1), notes = dir.file("notes.txt");
    writeBytes(notes, {'h', 'i'});
    convert({a, notes});
    ASSERT_EQ(host.batchLog.size(), 4u);
    EXPECT_EQ(host.batchLog[0], "2 File(s) selected to convert");
    EXPECT_EQ(host.batchLog[1], "Saved " + dir.file("a.mat"));
    EXPECT_EQ(host.batchProgressMax, 2);
    // The bar shows only 0 and its end, 2, and events are pumped once, for the one bitmap.
    EXPECT_EQ(host.batchProgressPositions, (std::vector<int>{0, 2}));
    EXPECT_EQ(host.processEventsCalls, 1);
    EXPECT_FALSE(fileExists(dir.file("notes.mat")));
}

TEST_F(Batch, OnlyTheLastExtensionIsReplaced) {
    // "x.bmp.bmp" loses only its final ".bmp", giving x.bmp.mat.
    convert({bitmap("x.bmp.bmp", 4, 4, 1)});
    EXPECT_TRUE(fileExists(dir.file("x.bmp.mat")));
}

TEST_F(Batch, TheOptionsInForceShapeEachFile) {
    // With the default options the 100x60 bitmap is fitted to 128x64 and written with 6 green
    // bits.
    const std::string odd = bitmap("odd.bmp", 100, 60, 1);
    convert({odd});
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Width, 128);
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Height, 64);
    EXPECT_EQ(matHeaderOf(dir.file("odd.mat")).GreenBits, 6);

    store.values["BMP_RESIZE"] = "0";  // the run re-reads the stored flags
    options().CheckBox3 = true;
    // Without fitting, the same file keeps 100x60, and CheckBox3 brings the green bits down to 5.
    convert({odd});
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Width, 100);
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Height, 60);
    EXPECT_EQ(matHeaderOf(dir.file("odd.mat")).GreenBits, 5) << "ARGB1555";
}

TEST_F(Batch, AnOptionChangedBetweenFilesAppliesToTheRest) {
    const std::string a = bitmap("a.bmp", 4, 4, 1), b = bitmap("b.bmp", 4, 4, 2);
    // The hook runs at each event pump. b shows the changed option and a does not, so the second
    // pump comes after a is written and before b is written.
    host.duringProcessEvents([this] {
        if (host.processEventsCalls == 2) options().CheckBox3 = true;
    });
    convert({a, b});
    EXPECT_EQ(matHeaderOf(dir.file("a.mat")).GreenBits, 6);
    EXPECT_EQ(matHeaderOf(dir.file("b.mat")).GreenBits, 5);
}

TEST_F(Batch, ASecondRunClearsTheLog) {
    // Each run clears the log once, so after two runs only the second run's four lines remain.
    convert({bitmap("a.bmp", 4, 4, 1)});
    convert({bitmap("b.bmp", 4, 4, 2)});
    EXPECT_EQ(host.batchLogClears, 2);
    ASSERT_EQ(host.batchLog.size(), 4u);
    EXPECT_EQ(host.batchLog[1], "Saved " + dir.file("b.mat"));
}

// A bad file gets its line, with its path and reason; the rest of the batch is converted, the
// end counts both, and "-Done-" closes the log.
TEST_F(Batch, ABadFileIsNamedAndTheRunGoesOn) {
    // The two-byte bad file is placed third of five, between bitmaps that do convert.
    std::vector<std::string> paths;
    for (const char* name : {"a.bmp", "b.bmp", "d.bmp", "e.bmp"}) paths.push_back(bitmap(name, 4, 4, 1));
    const std::string bad = dir.file("c.bmp");
    writeBytes(bad, {'X', 'Y'});
    paths.insert(paths.begin() + 2, bad);
    // Ticks 100 and 130 give the 30 mS in the final line.
    host.ticks({100, 130});
    convert(paths);
    // A failure is reported in the log only; no message box is raised.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.batchLog, (std::vector<std::string>{
                                 "5 File(s) selected to convert", "Saved " + dir.file("a.mat"),
                                 "Saved " + dir.file("b.mat"), "Failed " + bad + ": Not a valid BMP file",
                                 "Saved " + dir.file("d.mat"), "Saved " + dir.file("e.mat"), "4 saved, 1 failed",
                                 "-Done- 30 mS"}));
    for (const char* name : {"a.mat", "b.mat", "d.mat", "e.mat"}) EXPECT_TRUE(matHeaderOf(dir.file(name)).hasMagic());
    EXPECT_FALSE(fileExists(dir.file("c.mat")));
    // The bar ends at 5, so the failed file advances it like the others.
    EXPECT_EQ(host.batchProgressPosition, 5);
    EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false}));
}

TEST_F(Batch, CancellingDoesNothing) {
    // With the dialog cancelled, the handler returns before it shows the log window, clears the
    // log or changes the cursor.
    host.cancel();
    run(&MainForm::BatchConvertBMPs1Click);
    EXPECT_TRUE(host.windowEvents.empty());
    EXPECT_TRUE(host.batchLog.empty());
    EXPECT_TRUE(host.cursorChanges.empty());
}

TEST_F(Batch, JpegAndPngPicturesAreConvertedAndAPngKeepsItsAlpha) {
    const std::string photo = dir.file("photo.JPG"), cut = dir.file("cut.png");
    // A 16x16 JPEG with an upper-case extension is converted beside a PNG.
    writeBytes(photo, buildJpeg({.width = 16, .height = 16}));
    Picture transparentLeft(8, 8, PixelFormat::Bgra32);
    transparentLeft.fill({255, 255, 255});  // opaque white, a colour the key leaves alone
    // Byte 3 of each row is the alpha of that row's first pixel, so column 0 is fully transparent
    // and column 1 stays opaque.
    for (int y = 0; y < 8; ++y) transparentLeft.row(y)[3] = 0;
    savepng(transparentLeft, cut);
    options().CheckBox3 = true;
    convert({photo, cut});
    ASSERT_EQ(host.batchLog.size(), 5u);
    EXPECT_EQ(host.batchLog[1], "Saved " + dir.file("photo.mat"));
    EXPECT_EQ(host.batchLog[2], "Saved " + dir.file("cut.mat"));
    EXPECT_EQ(firstTextureOf(dir.file("photo.mat")).Width, 16);
    const auto words = readBytes(dir.file("cut.mat"));
    // With one texture record, level 0 begins after the header table and one texture header. Each
    // 8-pixel row takes 16 bytes of 16-bit words.
    const std::size_t level0 = firstTextureOffset(1) + MatTextureHeader::Size;
    for (int y = 0; y < 8; ++y) {
        // 0x7FFF keeps the colour bits of white but clears the top bit, while the opaque neighbour
        // keeps it and reads 0xFFFF.
        EXPECT_EQ(loadWord(&words[level0 + 16 * y]), 0x7FFF) << "transparent by its alpha, row " << y;
        EXPECT_EQ(loadWord(&words[level0 + 16 * y + 2]), 0xFFFF) << "opaque, row " << y;
    }
}

// Two selected bitmaps that give one MAT: the first is converted, the later one is logged as not
// converted, and the run goes on.
TEST_F(Batch, BitmapsGivingOneMatConvertTheFirstOnly) {
    const std::string lower = bitmap("x.bmp", 8, 8, 1), upper = bitmap("x.BMP", 4, 4, 2), y = bitmap("y.bmp", 8, 8, 3);
    // Ticks 0 and 5 give the "-Done- 5 mS" line.
    host.ticks({0, 5});
    convert({lower, upper, y});
    EXPECT_EQ(host.batchLog,
              (std::vector<std::string>{"3 File(s) selected to convert", "Saved " + dir.file("x.mat"),
                                        "Failed " + upper + ": " + dir.file("x.mat") + " is written from " + lower,
                                        "Saved " + dir.file("y.mat"), "2 saved, 1 failed", "-Done- 5 mS"}));
    // x.bmp and x.BMP both map to x.mat. The later file is 4x4, so an 8-wide x.mat shows that the
    // first was kept.
    EXPECT_EQ(firstTextureOf(dir.file("x.mat")).Width, 8);
}

// The key boxes are read only for a file whose cels use the key: text in them that is no number
// fails a 24-bit picture with its reason and leaves alone a picture its own alpha makes
// transparent.
TEST_F(Batch, BadKeyTextFailsOnlyTheFilesThatUseTheKey) {
    const std::string plain = bitmap("plain.bmp", 4, 4, 1), cut = dir.file("cut.png");
    Picture withAlpha(4, 4, PixelFormat::Bgra32);
    withAlpha.fill({255, 255, 255});
    savepng(withAlpha, cut);
    options().CheckBox3 = true;
    // The hook fires at the first pump, before either file is converted, so both files see Edit1
    // holding "x".
    host.duringProcessEvents([this] { options().Edit1 = "x"; });
    convert({plain, cut});
    ASSERT_EQ(host.batchLog.size(), 5u);
    // The 24-bit bitmap needs the key and fails on "x", while the PNG with alpha is saved without
    // the key being read.
    EXPECT_EQ(host.batchLog[1], "Failed " + plain + ": 'x' is not a valid integer value");
    EXPECT_EQ(host.batchLog[2], "Saved " + dir.file("cut.mat"));
    EXPECT_EQ(host.batchLog[3], "1 saved, 1 failed");
}
