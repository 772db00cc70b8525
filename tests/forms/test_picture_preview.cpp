// The picture-open dialog's preview rules: what the pane shows after each selection.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/format/formats/bmp.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/png.h"
#include "core/forms/picture_preview.h"
#include "core/format/pixels/texture_alpha.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    // The count of open files is taken before each test and compared after it, so any preview that
    // leaves a file open fails in TearDown.
    void SetUp() override { openFilesBefore = openFileCount(); }
    void TearDown() override {
        EXPECT_EQ(openFileCount(), openFilesBefore) << "the preview leaves the MAT open";
    }
    int openFilesBefore = 0;
    std::string mat(const std::string& name, const MatBuilder& builder) {
        builder.save(dir.file(name));
        return dir.file(name);
    }
    std::string bmp(const std::string& name, int width, int height, Rgb colour) {
        Picture picture(width, height, PixelFormat::Bgr24);
        picture.fill(colour);
        savebmp(picture, dir.file(name));
        return dir.file(name);
    }
    // The state after a selection that fails to load: the caption reduced to 'Picture:', preview
    // off and the area showing '(None)'.
    void expectEmpty() {
        EXPECT_TRUE(preview.picture().empty());
        EXPECT_EQ(preview.caption(), "Picture:");
        EXPECT_FALSE(preview.previewEnabled());
        EXPECT_EQ(preview.areaText(), "(None)");
    }

    TempDir dir;
    PicturePreview preview;
};

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};

}  // namespace

TEST_F(PreviewTest, StartsAndReopensEmpty) {
    // A fresh preview has an empty caption, unlike the 'Picture:' caption left by a failed load.
    EXPECT_EQ(preview.caption(), "");
    EXPECT_FALSE(preview.previewEnabled());
    EXPECT_EQ(preview.areaText(), "(None)");
    preview.selectionChanged(bmp("a.bmp", 4, 4, Red));
    ASSERT_FALSE(preview.picture().empty());
    // opening resets everything, the kept name included, so the dialog starts empty each time it
    // is shown.
    preview.opening();
    EXPECT_TRUE(preview.picture().empty());
    EXPECT_EQ(preview.keptName(), "");
    EXPECT_EQ(preview.caption(), "");
    EXPECT_FALSE(preview.previewEnabled());
    EXPECT_EQ(preview.areaText(), "(None)");
}

TEST_F(PreviewTest, SixteenBitMatShowsLevelZeroOfTheFirstTexture) {
    struct Case {
        const char* name;
        MatBuilder builder;
        PixelFormat format;
    };
    const Case cases[] = {
        {"565", MatBuilder::rgb565(), PixelFormat::Rgb565},
        {"1555", MatBuilder::argb1555(), PixelFormat::Rgb555},  // bit 15 kept, not shown
        {"4444", MatBuilder::argb4444(), PixelFormat::Bgra32},  // four 4-bit channels, alpha included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatBuilder builder = c.builder;
        builder.texture(64, 32, 3, 4);
        const std::string path = mat(std::string(c.name) + ".mat", builder);
        preview.selectionChanged(path);
        ASSERT_EQ(preview.picture().format(), c.format);
        // The expected words come from pattern16 with the texture's seed 3. The 4444 case compares
        // the expanded BGRA bytes instead of the raw words.
        const auto words = pattern16(64, 32, 3);
        EXPECT_EQ(bytesOf(preview.picture()), c.format == PixelFormat::Bgra32 ? bytesOf(pictureFrom4444(words, 64, 32)) : words);
        EXPECT_EQ(preview.caption(), "Picture: (64x32) 16-Bit");
        EXPECT_TRUE(preview.previewEnabled());
        EXPECT_EQ(preview.keptName(), path);
        EXPECT_EQ(preview.areaText(), "");
    }
}

TEST_F(PreviewTest, MultiCelMatShowsTheFirstCelAtFullSize) {
    MatBuilder builder = MatBuilder::rgb565();
    builder.texture(16, 8, 1, 2).texture(16, 8, 2, 2).texture(16, 8, 3, 2);
    preview.selectionChanged(mat("cels.mat", builder));
    // Only the first texture, seed 1, is shown, at its full 16x8 size.
    EXPECT_EQ(bytesOf(preview.picture()), pattern16(16, 8, 1));
    EXPECT_EQ(preview.caption(), "Picture: (16x8) 16-Bit");
}

TEST_F(PreviewTest, EightBitMatTakesTheColourMapItIsGivenAtEachRun) {
    MatBuilder builder = MatBuilder::indexed8();
    builder.texture(8, 4, 0);  // pattern8 of seed 0 puts index 0 at the top-left corner
    const std::string path = mat("eight.mat", builder);
    const std::uint8_t index = pattern8(8, 4, 0)[0];
    Palette768 colours = DefaultPalette();
    const auto setEntry = [&](Rgb colour) {
        colours[index * 3] = colour.r;
        colours[index * 3 + 1] = colour.g;
        colours[index * 3 + 2] = colour.b;
    };
    // Each run gives the pixel's entry a new colour and passes the palette again. opening between
    // runs clears the kept name, so the same path is loaded again and picks up the new colour.
    for (Rgb colour : {Red, Blue}) {
        setEntry(colour);
        const Palette768 before = colours;
        preview.setPalette(colours);
        preview.opening();
        preview.selectionChanged(path);
        ASSERT_EQ(preview.picture().format(), PixelFormat::Pal8);
        EXPECT_EQ(preview.picture().pixel(0, 0), colour);
        EXPECT_EQ(preview.caption(), "Picture: (8x4) 8-Bit");
        EXPECT_EQ(colours, before) << "the preview never changes the colour map";
    }
}

TEST_F(PreviewTest, PictureCaptionGivesOnlyTheSize) {
    const std::string path = bmp("wide.bmp", 300, 20, Red);
    preview.selectionChanged(path);
    // A BMP caption starts with a space and gives only the size, with neither 'Picture:' nor a
    // kind.
    EXPECT_EQ(preview.caption(), " (300x20)");
    EXPECT_TRUE(preview.previewEnabled());
    EXPECT_EQ(preview.picture().pixel(299, 19), Red);
    EXPECT_EQ(preview.keptName(), path);
}

// The MAT selection in between replaces the kept name, so the BMP is read again and shows its new
// blue content.
TEST_F(PreviewTest, TheSameBmpAfterAMatIsLoadedAgain) {
    const std::string picture = bmp("a.bmp", 4, 4, Red);
    preview.selectionChanged(picture);
    MatBuilder builder = MatBuilder::rgb565();
    preview.selectionChanged(mat("t.mat", builder.texture(2, 2)));
    bmp("a.bmp", 4, 4, Blue);  // a reload shows the new content
    preview.selectionChanged(picture);
    EXPECT_EQ(preview.picture().pixel(0, 0), Blue);
    EXPECT_EQ(preview.caption(), " (4x4)");
}

// Folders, unknown extensions and names without an extension are ignored; the kept name, caption
// and enabled state stay from the last picture.
TEST_F(PreviewTest, SelectionsThatAreNotPreviewedLeaveThePaneAlone) {
    const std::string picture = bmp("a.bmp", 4, 4, Red);
    std::filesystem::create_directory(dir.file("folder"));
    writeBytes(dir.file("notes.txt"), {'x'});
    preview.selectionChanged(picture);
    for (const char* name : {"folder", "notes.txt", "noextension"}) {
        SCOPED_TRACE(name);
        preview.selectionChanged(dir.file(name));
        EXPECT_EQ(preview.keptName(), picture);
        EXPECT_EQ(preview.caption(), " (4x4)");
        EXPECT_TRUE(preview.previewEnabled());
    }
    // Rewriting the file makes no difference, because selecting the kept name again does not
    // reload it.
    bmp("a.bmp", 4, 4, Blue);
    preview.selectionChanged(picture);
    EXPECT_EQ(preview.picture().pixel(0, 0), Red) << "the pane already showed this file";
}

TEST_F(PreviewTest, MatThatCannotBePreviewedEmptiesThePane) {
    MatBuilder good = MatBuilder::rgb565();
    good.texture(4, 4);
    const std::vector<std::uint8_t> goodBytes = good.bytes();
    MatBuilder wrongMagic = good, colour = MatBuilder::colourMat(2, 5), bits24 = good, huge = good;
    wrongMagic.header.Magic = {'B', 'M', 'x', 'x'};
    bits24.header.BitsPerPixel = 24;
    huge.textures[0].header.Width = 60000;  // announces far more pixels than the file holds
    huge.textures[0].header.Height = 60000;
    MatBuilder manyRecords = good;
    // A record count far past what the bytes hold.
    manyRecords.recordCount = 0x7FFFFFFF;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated header", {goodBytes.begin(), goodBytes.begin() + 40}},
        {"truncated pixels", {goodBytes.begin(), goodBytes.end() - 1}},
        {"wrong magic", wrongMagic.bytes()},
        {"colour material", colour.bytes()},
        {"24 bits", bits24.bytes()},
        {"huge texture", huge.bytes()},
        {"records beyond the file", manyRecords.bytes()},
    };
    const std::string picture = bmp("a.bmp", 4, 4, Red);
    std::filesystem::create_directory(dir.file("folder.mat"));
    // Each bad file empties the pane and clears the kept name, so the BMP shown before loads again
    // on the next selection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("bad.mat"), c.bytes);
        preview.selectionChanged(picture);
        ASSERT_FALSE(preview.picture().empty());
        preview.selectionChanged(dir.file("bad.mat"));
        expectEmpty();
        EXPECT_EQ(preview.keptName(), "");
        preview.selectionChanged(picture);  // the pane no longer shows it, so it comes back
        EXPECT_EQ(preview.caption(), " (4x4)");
    }
    // A missing file and a folder with a MAT extension empty the pane in the same way.
    for (const char* name : {"missing.mat", "folder.mat"}) {
        SCOPED_TRACE(name);
        preview.selectionChanged(dir.file(name));
        expectEmpty();
        preview.selectionChanged(picture);
    }
}

// Unlike a failed MAT, a picture that cannot be loaded keeps its own path as the kept name while
// the pane is empty.
TEST_F(PreviewTest, PictureThatCannotBeLoadedEmptiesThePane) {
    writeBytes(dir.file("broken.bmp"), {'B', 'M', 1, 2, 3});
    writeBytes(dir.file("broken.jpg"), {0xFF, 0xD8, 0xFF, 0xE0});
    std::filesystem::create_directory(dir.file("folder.bmp"));
    for (const char* name : {"broken.bmp", "broken.jpg", "folder.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        preview.selectionChanged(bmp("a.bmp", 4, 4, Red));
        preview.selectionChanged(dir.file(name));
        expectEmpty();
        EXPECT_EQ(preview.keptName(), dir.file(name));
    }
}

TEST_F(PreviewTest, DrawingFailureShowsInvalidImageUntilTheNextPicture) {
    preview.selectionChanged(bmp("a.bmp", 4, 4, Red));
    // drawingFailed sets this area text until the next picture loads, which clears it to empty.
    preview.drawingFailed();
    EXPECT_EQ(preview.areaText(), "Invalid image");
    preview.selectionChanged(bmp("b.bmp", 2, 2, Blue));
    EXPECT_EQ(preview.areaText(), "");
}

TEST_F(PreviewTest, APngIsShownAndItsCaptionNamesItsKind) {
    Picture picture(64, 32, PixelFormat::Bgra32);
    picture.fill(Red);
    savepng(picture, dir.file("cut.png"));
    preview.selectionChanged(dir.file("cut.png"));
    // A PNG caption has the 'Picture:' prefix and names its kind, unlike a BMP's, and the shown
    // picture equals the one saved.
    EXPECT_EQ(preview.caption(), "Picture: (64x32) PNG");
    EXPECT_EQ(preview.picture(), picture);
    EXPECT_TRUE(preview.previewEnabled());
    // A missing PNG empties the pane like any other failed load.
    preview.selectionChanged(dir.file("missing.png"));
    expectEmpty();
}
