// Save Image As "Jedi Knight 8-bit MAT": the picture or the cels against the colour map of the
// CMP viewer, with the options window's "8-bit MAT" group, which the settings keep.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/colour_map.h"
#include "core/forms/colour_map_preview.h"
#include "core/format/formats/mat.h"
#include "core/format/quantise/quantise.h"
#include "core/system/fileio.h"
#include "mat_builder.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Passed with the output path as the file-type index that the save dialog answers with, so that
// FileSaveAs writes the 8-bit MAT type that these tests read back.
constexpr int IndexedMatType = 4;

// A CMP file whose light tables keep entry `glowing` itself at level 0 and darken every other
// entry to 0; its palette is a seeded ramp.
std::vector<std::uint8_t> cmpWithGlow(int glowing) {
    // The result is the four-byte tag padded with zeros to 64 bytes, then 256 palette entries of
    // three bytes each, then 64 light levels of 256 bytes each: 17216 bytes in all.
    std::vector<std::uint8_t> out = {'C', 'M', 'P', ' '};
    out.resize(64, 0);
    // Each byte is i*11+5 wrapped to 8 bits, so entry 77, which starts at i=231, is {242, 253, 8}.
    for (int i = 0; i < 768; ++i) out.push_back(static_cast<std::uint8_t>(i * 11 + 5));
    // Levels 1 to 63 map every entry to itself, so only level 0 differs.
    for (int level = 0; level < 64; ++level)
        for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(level == 0 && i != glowing ? 0 : i));
    return out;
}

Rgb entryColour(const std::vector<std::uint8_t>& cmp, int i) {
    // Palette entries follow the 64-byte header at three bytes each, so entry 77 starts at offset
    // 64+231=295.
    const std::size_t at = 64 + 3 * static_cast<std::size_t>(i);
    return {cmp[at], cmp[at + 1], cmp[at + 2]};
}

// Level 0 of every texture of an 8-bit MAT, with the header's depth.
struct Written {
    // The header's BitsPerPixel, kept so that a test can check the file is 8-bit.
    std::int32_t bits = 0;
    std::vector<std::vector<std::uint8_t>> cels;
};
// Reads each texture header in turn and walks all of its mip levels so the reader stays aligned
// for the next texture, keeping only level 0. Each level is one byte per pixel and halves both
// sides: an 8x8 texture with three levels spans 64, 16 and 4 bytes.
Written readWritten(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const MatHeader header = parseMatHeader(bytes);
    ByteReader in(bytes);
    // Texture data starts after the header and its RecordCount records.
    in.seek(firstTextureOffset(header.RecordCount));
    Written out{header.BitsPerPixel, {}};
    for (int k = 0; k < header.RecordCount; ++k) {
        const MatTextureHeader t = parseMatTextureHeader(in.read(MatTextureHeader::Size));
        for (int level = 0; level < t.MipCount; ++level) {
            auto pixels = in.read(static_cast<std::size_t>(t.Width >> level) * static_cast<std::size_t>(t.Height >> level));
            if (level == 0) out.cels.emplace_back(pixels.begin(), pixels.end());
        }
    }
    return out;
}

class SaveIndexed : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
    }
    void TearDown() override {
        CommandTest::TearDown();
    }
    void loadCmp(const std::vector<std::uint8_t>& bytes) {
        writeBytes(dir.file("level.cmp"), bytes);
        // The queued path answers the open dialog that LoadCMP1Click shows, so this map becomes
        // the viewer's colour map for later saves and previews.
        host.accept(dir.file("level.cmp"));
        run(&MainForm::LoadCMP1Click);
    }
    void saveIndexed(const std::string& path) {
        // The path and the type index must be queued before FileSaveAs asks for them.
        host.accept(path, IndexedMatType);
        run(&MainForm::FileSaveAs);
    }
};

}  // namespace

TEST_F(SaveIndexed, WritesEveryCelAgainstTheViewersColourMapWithoutItsGlowingColours) {
    const auto cmp = cmpWithGlow(77);
    // The map is loaded before the picture so that the save quantises against its palette rather
    // than the default one.
    loadCmp(cmp);
    const std::string first = bitmap("a.bmp", 8, 8, 1);
    open(first);
    Picture glow(8, 8, PixelFormat::Bgr24);
    // Every pixel is exactly palette entry 77, the one entry that stays lit at level 0.
    glow.fill(entryColour(cmp, 77));
    savebmp(glow, dir.file("glow.bmp"));
    addCell(dir.file("glow.bmp"));
    // The opened bitmap plus the added glow picture make two cels.
    ASSERT_EQ(ws.Label3, "2");

    // No extension is given, yet the file is read back as out.mat, so the dialog's default
    // extension is appended.
    saveIndexed(dir.file("out"));
    ASSERT_TRUE(host.messages.empty()) << host.messages.front();
    const Written written = readWritten(dir.file("out.mat"));
    EXPECT_EQ(written.bits, 8);
    ASSERT_EQ(written.cels.size(), 2u);
    // With self-lit exclusion on, which is the window's default, entry 77 is never chosen, even
    // for a cel that is nothing but that exact colour.
    for (std::uint8_t index : written.cels[1]) EXPECT_NE(index, 77);
    EXPECT_EQ(ws.StatusBar1[1], "Saved " + dir.file("out.mat"));
    EXPECT_EQ(host.dialogs.back().defaultExt, ".mat");

    // Allowing self-lit entries lets the exact match win for every pixel of the glow cel.
    optionsForm.setSelfLitBox(false);
    saveIndexed(dir.file("lit.mat"));
    const Written lit = readWritten(dir.file("lit.mat"));
    for (std::uint8_t index : lit.cels.at(1)) EXPECT_EQ(index, 77);
}

TEST_F(SaveIndexed, TheGroupsFlagsAreStoredOnOkAndReadAtCreation) {
    OptionsForm* self = nullptr;
    // The third callback runs when the window is shown and presses OK on it; it reaches the window
    // through self because the window does not exist yet when the lambda is built.
    OptionsForm window{store, {{}, {}, [&] { self->OKBUTClick(); }, {}}};
    self = &window;
    window.setDitherBox(true);
    window.setSelfLitBox(false);
    EXPECT_EQ(store.values.count(ValueMat8Dither), 0u) << "nothing is stored before OK";
    // The callback presses OK, so SetOptions returns true and the group's flags are written to the
    // store as "1" and "0".
    ASSERT_TRUE(window.SetOptions());
    EXPECT_EQ(store.values[ValueMat8Dither], "1");
    EXPECT_EQ(store.values[ValueMat8SelfLit], "0");
    // A second window on the same store starts from its own defaults, with dither off, until
    // FormCreate reads the stored flags.
    OptionsForm again{store, {}};
    EXPECT_FALSE(again.options().DitherBox);
    again.FormCreate();
    EXPECT_TRUE(again.options().DitherBox);
    EXPECT_FALSE(again.options().SelfLitBox);
}

TEST_F(SaveIndexed, DitheringChangesTheIndicesOfAGradient) {
    Picture ramp(64, 8, PixelFormat::Bgr24);
    // Red rises by 4 per column from 0 to 252 while green and blue stay fixed, so neighbouring
    // columns fall between palette entries and dithering has error to spread.
    for (int x = 0; x < 64; ++x) ramp.fill(x, 0, 1, 8, {static_cast<std::uint8_t>(x * 4), 90, 40});
    savebmp(ramp, dir.file("ramp.bmp"));
    open(dir.file("ramp.bmp"));
    // No CMP is loaded in this test, so both saves use the default palette.
    saveIndexed(dir.file("plain.mat"));
    optionsForm.setDitherBox(true);
    saveIndexed(dir.file("dithered.mat"));
    const auto plain = readWritten(dir.file("plain.mat")).cels.at(0);
    const auto dithered = readWritten(dir.file("dithered.mat")).cels.at(0);
    // The undithered save must equal plain quantisation to DefaultPalette with empty options, byte
    // for byte.
    const Picture expected = quantise(ws.Image1, DefaultPalette(), nullptr, {});
    EXPECT_EQ(plain, std::vector<std::uint8_t>(expected.data(), expected.data() + expected.byteSize()));
    EXPECT_NE(plain, dithered);
}

// View > "Preview in Colour Map" shows what Save Image As "Jedi Knight 8-bit MAT" writes: for each
// of the group's settings, the preview equals level 0 of the saved file decoded through the map.
TEST_F(SaveIndexed, ThePreviewInTheColourMapIsTheDecodeOfTheSavedTexture) {
    const auto cmp = cmpWithGlow(77);
    loadCmp(cmp);
    // Red steps by 8 across the 32 columns and green by 16 down the 16 rows, giving many distinct
    // colours to map.
    Picture source(32, 16, PixelFormat::Bgr24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            source.setPixel(x, y, {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 16), 60});
    source.fill(0, 0, 4, 4, {0, 0, 0});  // keyed out with transparency on
    source.fill(4, 0, 4, 4, entryColour(cmp, 77));  // a self-lit colour
    savebmp(source, dir.file("pic.bmp"));
    open(dir.file("pic.bmp"));
    struct Case {
        const char* what;
        bool dither, excludeSelfLit, transparent;
    };
    const Case cases[] = {
        {"plain", false, true, false},
        {"dithered", true, true, false},
        {"self-lit allowed", false, false, false},
        {"transparent on entry 0", false, true, true},
    };
    // One preview per case, in case order, for the comparisons after the loop.
    std::vector<std::vector<std::uint8_t>> seen;
    for (const Case& c : cases) {
        optionsForm.setDitherBox(c.dither);
        optionsForm.setSelfLitBox(c.excludeSelfLit);
        optionsForm.setCheckBox3(c.transparent);
        // Each case starts with the preview off because the loop body ends by toggling it off
        // again.
        EXPECT_FALSE(ws.PreviewinColourMap1Checked);
        run(&MainForm::PreviewinColourMap1Click);
        EXPECT_TRUE(ws.PreviewinColourMap1Checked);
        // Built from the same picture, map and options that the save then uses.
        const Picture shown = previewInColourMap(ws.Image1, ws.doc.colourMap, optionsForm.options());
        saveIndexed(dir.file("out.mat"));
        ASSERT_TRUE(host.messages.empty()) << host.messages.front();
        // Texture 0, level 0, decoded through the loaded map's palette, to compare with the
        // preview pixel for pixel.
        const Picture saved = readMat(dir.file("out.mat")).decode(0, 0, pictureColours(ws.doc.colourMap.palette));
        ASSERT_EQ(shown.format(), PixelFormat::Pal8) << c.what;
        EXPECT_EQ(bytesOf(shown), bytesOf(saved)) << c.what;
        EXPECT_EQ(shown.palette(), saved.palette()) << c.what;
        EXPECT_EQ(ws.Image1.format(), PixelFormat::Bgr24) << "the picture itself stays as it was";
        seen.push_back(bytesOf(shown));
        run(&MainForm::PreviewinColourMap1Click);
        EXPECT_FALSE(ws.PreviewinColourMap1Checked);
    }
    EXPECT_NE(seen[1], seen[0]) << "dithering changes the preview";
    EXPECT_NE(seen[2], seen[0]) << "the self-lit colour shows once allowed";
    // With transparency on, index 0 marks exactly the 4x4 black block: (3,3) must be 0, while
    // (4,0), in the self-lit block, must not. Rows are 32 bytes with no padding.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(seen[3][static_cast<std::size_t>(y * 32 + x)] == 0, x < 4 && y < 4) << x << "," << y;
}
