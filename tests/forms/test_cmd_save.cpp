// Save Image As: the dialog's types, the overwrite rule, the choice of writer and the bitmap depth.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/system/fileio.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/png.h"
#include "core/format/formats/mat.h"
#include "mat_builder.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// The text shown when there is no picture to save; two tests compare it whole.
constexpr const char* NothingToSave = "Nothing to save: open an image first.";

// Reads the whole file and parses only its MAT header.
MatHeader matHeaderOf(const std::string& path) { return parseMatHeader(readBytes(path)); }

// Parses the first texture's header at the offset firstTextureOffset derives from the header's
// record count.
MatTextureHeader firstTextureOf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const MatHeader header = parseMatHeader(bytes);
    return parseMatTextureHeader(std::span(bytes).subspan(firstTextureOffset(header.RecordCount)));
}

// Checks the two leading bytes B and M; the file must hold more than two bytes, so an empty or
// tiny file counts as no bitmap.
bool isBitmapFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

class SaveImage : public CommandTest {
protected:
    // A type of 0, the default, keeps the index the dialog already has, which several tests rely
    // on to reuse the last type.
    void save(const std::string& path, int type = 0) {
        host.accept(path, type);
        run(&MainForm::FileSaveAs);
    }
};

}  // namespace

TEST_F(SaveImage, TheDialogProposesTheCurrentFileWithoutItsExtension) {
    const std::string wall = bitmap("wall.bmp", 4, 4, 1);
    open(wall);
    host.cancel();
    // Cancelled, so only the dialog's setup is checked.
    run(&MainForm::FileSaveAs);

    ASSERT_EQ(host.dialogs.size(), 2u);
    const FileDialog& dialog = host.dialogs[1];
    EXPECT_EQ(dialog.kind, FileDialog::Kind::Save);
    EXPECT_EQ(dialog.filter, "Jedi Knight 16-bit MAT |*.mat|Windows Bitmap|*.bmp|PNG|*.png|Jedi Knight 8-bit MAT|*.mat");
    EXPECT_EQ(dialog.filterIndex, 1);
    EXPECT_EQ(dialog.defaultExt, ".mat");
    // The proposal is the open file's path with .bmp dropped.
    EXPECT_EQ(dialog.fileName, dir.file("wall"));
    // Cancelling changes nothing and gives the cursor back.
    EXPECT_EQ(ws.StatusBar1[1].rfind("bmp loaded in ", 0), 0u);
    // Unlike a cancelled open, a cancelled save still sets and clears the busy cursor once, after
    // the open's own pair.
    EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SaveImage, TheSelectedTypeSetsTheDefaultExtensionAndIsKept) {
    open(bitmap("wall.bmp", 4, 4, 1));
    save(dir.file("asbitmap"), 2);  // a typed name gets the type's extension
    EXPECT_TRUE(isBitmapFile(dir.file("asbitmap.bmp")));
    // The status names the full path written, extension included.
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + dir.file("asbitmap.bmp"));

    // Type 0 keeps index 2 from the last save, so the default extension stays .bmp and the bare
    // name becomes again.bmp.
    save(dir.file("again"));
    EXPECT_EQ(host.dialogs.back().filterIndex, 2);
    EXPECT_EQ(host.dialogs.back().defaultExt, ".bmp");
    EXPECT_TRUE(isBitmapFile(dir.file("again.bmp")));

    save(dir.file("texture"), 1);
    // Choosing type 1 puts the form's dialog back on .mat.
    EXPECT_EQ(form.SaveDialog.defaultExt, ".mat");
    EXPECT_TRUE(matHeaderOf(dir.file("texture.mat")).hasMagic());
}

TEST_F(SaveImage, AMatSaveMayNotOverwriteTheCurrentFile) {
    const std::string wall = dir.file("wall.mat");
    // The bytes are kept so the file can be shown untouched after the refused save.
    MatBuilder::rgb565().texture(8, 8, 1).save(wall);
    const std::vector<std::uint8_t> original = readBytes(wall);
    open(wall);
    const std::string status = ws.StatusBar1[1];
    save(dir.file("wall"));  // the proposal, accepted: wall.mat again

    EXPECT_EQ(host.messages, std::vector<std::string>{"Can not OverWrite wall.mat, choose another name."});
    EXPECT_EQ(readBytes(wall), original);
    EXPECT_EQ(ws.StatusBar1[1], status);
    // The busy state is cleared after the refusal.
    EXPECT_FALSE(host.busy);

    // As a bitmap the same path is allowed: the name's extension makes it one whatever the type.
    const std::string bmpPath = bitmap("pic.bmp", 8, 8, 2);
    open(bmpPath);
    // Saving over the open bitmap as a bitmap is allowed and draws no message.
    save(bmpPath, 2);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + bmpPath);
    // Type 1 with a .bmp name still writes a bitmap, again without a message.
    save(bmpPath, 1);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(isBitmapFile(bmpPath));
}

TEST_F(SaveImage, TheOverwriteRuleComparesLetterCaseToo) {
    const std::string upper = dir.file("WALL.MAT");
    MatBuilder::rgb565().texture(8, 8, 1).save(upper);
    open(upper);
    // Saving WALL with the .mat default gives WALL.mat, a different spelling from WALL.MAT, so the
    // rule lets it through and the file is written.
    save(dir.file("WALL"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + dir.file("WALL.mat"));
    EXPECT_TRUE(matHeaderOf(dir.file("WALL.mat")).hasMagic());
}

TEST_F(SaveImage, TheTextureCountChoosesTheWriter) {
    open(bitmap("a.bmp", 8, 8, 1));
    // One texture writes a MAT whose header counts one record.
    save(dir.file("one.mat"));
    EXPECT_EQ(matHeaderOf(dir.file("one.mat")).RecordCount, 1);

    // Two added cels make the count 3, so the writer puts three records.
    addCell(bitmap("b.bmp", 8, 8, 2));
    addCell(bitmap("c.bmp", 8, 8, 3));
    ASSERT_EQ(ws.Label3, "3");
    save(dir.file("three.mat"));
    EXPECT_EQ(matHeaderOf(dir.file("three.mat")).RecordCount, 3);
    // The save works on copies: the picture shown and the slider stay.
    EXPECT_EQ(ws.TrackBar1.position(), 2);
    EXPECT_EQ(ws.Image1, patternPicture(8, 8, 3));
}

// The name's extension decides what is written; a name Celforge cannot write is refused with a
// message naming it, never silence; a name without an extension takes the type's.
TEST_F(SaveImage, TheNameDecidesTheKindAndOtherExtensionsAreRefused) {
    open(bitmap("a.bmp", 8, 8, 1));
    const std::string status = ws.StatusBar1[1];
    // Type 1 with .tga and type 2 with .txt: the extension rules over the type, and neither file
    // is written.
    save(dir.file("a.tga"), 1);
    save(dir.file("c.txt"), 2);
    EXPECT_FALSE(fileExists(dir.file("a.tga")));
    EXPECT_FALSE(fileExists(dir.file("c.txt")));
    EXPECT_EQ(host.messages, (std::vector<std::string>{
                                 "a.tga: Celforge cannot save a file named '.tga' (choose .mat, .bmp or .png)",
                                 "c.txt: Celforge cannot save a file named '.txt' (choose .mat, .bmp or .png)"}));
    EXPECT_EQ(ws.StatusBar1[1], status);

    // A .bmp name with the MAT type writes a bitmap.
    save(dir.file("b.bmp"), 1);
    EXPECT_TRUE(isBitmapFile(dir.file("b.bmp")));
    save(dir.file("anim16.mat"), 3);  // the PNG type with a MAT's name
    EXPECT_TRUE(matHeaderOf(dir.file("anim16.mat")).hasMagic());
    // With no extension, the PNG type adds .png.
    save(dir.file("plain"), 3);
    EXPECT_TRUE(fileExists(dir.file("plain.png")));
    // Only the two refusals produced messages.
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(SaveImage, PixelDepthConvertsTheSavedCopyOnly) {
    // Each case pairs a RadioGroup3 item with the bit count and compression the written header
    // must carry and the format the file must read back as.
    struct Case {
        int item;
        PixelFormat format;
        int bitCount;
        std::uint32_t compression;
    };
    // Item 0 gives 24-bit BmpRgb, item 1 16-bit BmpBitfields for 565, and item 2 16-bit BmpRgb for
    // 555.
    const Case cases[] = {{0, PixelFormat::Bgr24, 24, BmpRgb},
                          {1, PixelFormat::Rgb565, 16, BmpBitfields},
                          {2, PixelFormat::Rgb555, 16, BmpRgb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Reopened on each pass so every case starts from the same 24-bit picture.
        open(bitmap("src.bmp", 8, 4, 1));
        options().RadioGroup3 = c.item;
        const std::string out = dir.file("depth" + std::to_string(c.item) + ".bmp");
        save(out, 2);
        EXPECT_EQ(ws.Image1, patternPicture(8, 4, 1)) << "the picture shown is not converted";
        const BmpHeader header = readbmpheader(readBytes(out));
        EXPECT_EQ(header.bitCount, c.bitCount);
        EXPECT_EQ(header.compression, c.compression);
        // The file reads back as the source converted, while the shown picture was not, so only
        // the written copy was converted.
        EXPECT_EQ(loadbmp(out), patternPicture(8, 4, 1).converted(c.format));
    }
}

TEST_F(SaveImage, AnEightBitPictureStaysEightBit) {
    const std::string path = dir.file("pal.mat");
    // An 8-bit indexed MAT opens as a Pal8 picture.
    MatBuilder::indexed8().texture(8, 4, 1).save(path);
    open(path);
    ASSERT_EQ(ws.Image1.format(), PixelFormat::Pal8);
    const Picture shown = ws.Image1;
    // Item 0 would give 24 bits for a 24-bit picture, yet the palette picture is still written at
    // 8 bits.
    options().RadioGroup3 = 0;
    save(dir.file("pal.bmp"), 2);
    EXPECT_EQ(readbmpheader(readBytes(dir.file("pal.bmp"))).bitCount, 8);
    EXPECT_EQ(loadbmp(dir.file("pal.bmp")), shown);
}

// Saves leave the document as it was: a MAT saved after a 15-bit bitmap save is the MAT saved before it.
TEST_F(SaveImage, ABitmapSaveLeavesThePictureForTheNextMatSave) {
    open(bitmap("src.bmp", 8, 8, 3));
    // Item 2, the 555 depth, would alter the picture if the bitmap save converted it in place.
    options().RadioGroup3 = 2;
    save(dir.file("before.mat"), 1);
    save(dir.file("first.bmp"), 2);
    EXPECT_EQ(ws.Image1, patternPicture(8, 8, 3));
    save(dir.file("then.mat"), 1);
    // Byte-equal MATs show the bitmap save left the document as it was.
    EXPECT_EQ(readBytes(dir.file("then.mat")), readBytes(dir.file("before.mat")));
}

TEST_F(SaveImage, NothingToSaveIsSaidAndNothingWritten) {
    // Nothing open at all: not even the dialog is shown.
    run(&MainForm::FileSaveAs);
    EXPECT_EQ(host.messages, std::vector<std::string>{NothingToSave});
    EXPECT_TRUE(host.dialogs.empty());
    // The status stays empty.
    EXPECT_EQ(ws.StatusBar1[1], "");

    // After Close Image a count of 3 would have written a MAT of no texture.
    open(bitmap("a.bmp", 8, 8, 1));
    addCell(bitmap("b.bmp", 8, 8, 2));
    addCell(bitmap("c.bmp", 8, 8, 3));
    // Only the picture and the list are cleared, so the texture count stays at 3.
    ws.Image1.clear();
    ws.ImageList1.clear();
    const std::string status = ws.StatusBar1[1];
    run(&MainForm::FileSaveAs);
    // One more message, and no file written, as the unchanged status shows.
    EXPECT_EQ(host.messages.size(), 2u);

    EXPECT_EQ(ws.StatusBar1[1], status);
    // Once a picture is shown again, a bitmap save writes it even though the list is still empty.
    ws.Image1 = patternPicture(8, 8, 4);
    save(dir.file("shown.bmp"), 2);
    EXPECT_EQ(loadbmp(dir.file("shown.bmp")), patternPicture(8, 8, 4));
}

TEST_F(SaveImage, AnEmptyPictureWithACelIsNotSavedAsOneTexture) {
    // A count of 1 and one cel, but no shown picture: the save refuses rather than write the cel
    // as the single texture.
    ws.Label3 = "1";
    ws.ImageList1.setCelSize(8, 8);
    ws.ImageList1.insert(0, patternPicture(8, 8, 1));
    run(&MainForm::FileSaveAs);
    EXPECT_EQ(host.messages, std::vector<std::string>{NothingToSave});
    EXPECT_FALSE(fileExists(dir.file("empty.mat")));
    EXPECT_EQ(ws.StatusBar1[1], "");
}

TEST_F(SaveImage, AWriteErrorStopsWithItsMessage) {
    open(bitmap("a.bmp", 8, 8, 1));
    const std::string status = ws.StatusBar1[1];
    // The folder does not exist, so creating the file fails.
    const std::string target = dir.file("missing/out.mat");
    save(target, 1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot create file " + target});
    EXPECT_EQ(ws.StatusBar1[1], status);

    // With CheckBox3 set and Edit4 not an integer, the save stops on the parse error and writes
    // nothing.
    options().CheckBox3 = true;
    options().Edit4 = "x";
    save(dir.file("keyed.mat"), 1);
    EXPECT_EQ(host.messages.back(), "'x' is not a valid integer value");
    EXPECT_FALSE(fileExists(dir.file("keyed.mat")));
}

TEST_F(SaveImage, OneTextureIsTheDisplayedPictureNotCelZero) {
    open(bitmap("odd.bmp", 100, 60, 1));
    // With the default fit, the display is 128x64 while cel zero is 100x60; the one-texture MAT
    // takes the displayed size.
    save(dir.file("odd.mat"));
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Width, 128);
    EXPECT_EQ(firstTextureOf(dir.file("odd.mat")).Height, 64);
}

TEST_F(SaveImage, ThePngTypeWritesTheDisplayedPictureWithItsAlpha) {
    Picture source(8, 8, PixelFormat::Bgra32);
    source.fill({1, 2, 3});
    // Byte 3 of pixel 0 is its alpha, so one pixel is transparent.
    source.row(0)[3] = 0;
    savepng(source, dir.file("in.png"));
    open(dir.file("in.png"));
    options().RadioGroup3 = 1;  // the bitmap depth plays no part
    save(dir.file("out"), 3);
    EXPECT_EQ(form.SaveDialog.defaultExt, ".png");
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + dir.file("out.png"));
    EXPECT_EQ(loadpng(dir.file("out.png")), source);
    EXPECT_EQ(ws.Image1, source) << "the displayed picture is left as it was";
}

TEST_F(SaveImage, AnArgb1555TextureSavedAsPngGivesItsBit15AsAlpha) {
    const std::string mat = dir.file("cut.mat");
    // pattern16 with the same arguments rebuilds the texture's 16-bit words, which serve below as
    // the reference.
    MatBuilder::argb1555().texture(8, 4, 5).save(mat);
    open(mat);
    // Alpha saving is enabled once an ARGB 1555 texture is open.
    ASSERT_TRUE(ws.SaveAlphaChannel1Enabled);
    const Picture shown = ws.Image1;
    const std::vector<std::uint8_t> words = pattern16(8, 4, 5);
    save(dir.file("cut"), 3);
    const Picture png = loadpng(dir.file("cut.png"));
    ASSERT_EQ(png.format(), PixelFormat::Bgra32);
    int transparent = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Bit 15 of each word decides the alpha, 255 when set and 0 when clear; for pixel
            // (3,1) the word starts at byte 2*(1*8+3) = 22.
            const bool opaque = (loadWord(words.data() + 2 * (y * 8 + x)) & 0x8000) != 0;
            EXPECT_EQ(png.alpha(x, y), opaque ? 255 : 0) << x << "," << y;
            // The colour must match the shown picture whatever the alpha.
            EXPECT_EQ(png.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
            transparent += opaque ? 0 : 1;
        }
    EXPECT_GT(transparent, 0) << "the pattern holds both kinds of pixel";
    // Between 1 and 31 of the 32 pixels are transparent, so both alpha values were checked.
    EXPECT_LT(transparent, 32);
}
