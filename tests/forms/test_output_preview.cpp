// The compare view's output: level 0 of the MAT Save As writes, decoded from the writer's own
// bytes, for every kind of output and the settings that change it.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/mat.h"
#include "core/forms/output_preview.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// The Save As type choices passed to host.accept, picked by the output depth.
constexpr int SixteenBitType = 1;
constexpr int IndexedMatType = 4;

// A smooth gradient with a black band, so banding, dithering and the colour key all show.
std::string gradientBitmap(const TempDir& dir) {
    // For 40x24 the channel formulas stay inside 0..255; the largest value is 237, from red at x
    // 39.
    Picture picture(40, 24, PixelFormat::Bgr24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 6 + 3), static_cast<std::uint8_t>(y * 9 + 5),
                                    static_cast<std::uint8_t>(200 - x * 3)});
    // Rows 10 to 12 are black, so (5, 11) lies in the band and (5, 2) lies outside it.
    picture.fill(0, 10, 40, 3, Rgb{0, 0, 0});
    const std::string path = dir.file("gradient.bmp");
    savebmp(picture, path);
    return path;
}

class OutputPreviewTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // CheckBox2, the box stored as BMP_RESIZE, is cleared before the bitmap is opened.
        options().CheckBox2 = false;
        open(gradientBitmap(dir));
    }
};

TEST_F(OutputPreviewTest, EqualsTheDecodeOfTheFileSaveAsWrites) {
    struct Case {
        const char* what;
        OutputDepth depth;
        bool transparent, dither;
        bool bit15, keyed;
    };
    const Case cases[] = {
        {"RGB565", OutputDepth::SixteenBit, false, false, false, false},
        {"ARGB1555 with the black band transparent", OutputDepth::SixteenBit, true, false, true, false},
        {"8-bit", OutputDepth::EightBit, false, false, false, false},
        {"8-bit dithered", OutputDepth::EightBit, false, true, false, false},
        {"8-bit dithered and keyed on entry 0", OutputDepth::EightBit, true, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        optionsForm.setCheckBox3(c.transparent);
        optionsForm.setDitherBox(c.dither);
        options().Edit4 = "8";
        // The preview is made before the save, so it cannot draw on the written file; each case
        // saves to its own numbered file.
        const OutputPreview preview = previewOutput(ws.Image1, options(), ws.doc.colourMap, c.depth);
        const std::string path = dir.file("out" + std::to_string(n++) + ".mat");
        host.accept(path, c.depth == OutputDepth::EightBit ? IndexedMatType : SixteenBitType);
        run(&MainForm::FileSaveAs);
        ASSERT_TRUE(host.messages.empty()) << c.what << ": " << host.messages.front();
        const MatFile written = readMat(path);
        // The written file is decoded at texture 0, level 0 with the colour map's palette, and
        // must equal the preview exactly.
        EXPECT_EQ(preview.picture, written.decode(0, 0, pictureColours(ws.doc.colourMap.palette))) << c.what;
        EXPECT_EQ(preview.transparentBit15, c.bit15) << c.what;
        EXPECT_EQ(preview.keyedOnEntry, c.keyed) << c.what;
    }
}

TEST_F(OutputPreviewTest, TransparentPixelsAreDrawnWithNoAlpha) {
    optionsForm.setCheckBox3(true);
    for (const OutputDepth depth : {OutputDepth::SixteenBit, OutputDepth::EightBit}) {
        const OutputPreview preview = previewOutput(ws.Image1, options(), ws.doc.colourMap, depth);
        // Transparent pixels get alpha 0 and the rest get 255, with colours unchanged. With
        // transparency off the picture comes back as it was.
        const Picture shown = shownWithTransparency(preview, preview.picture);
        ASSERT_TRUE(shown.hasAlpha());
        EXPECT_EQ(shown.alpha(5, 11), 0) << "the black band is transparent";
        EXPECT_EQ(shown.alpha(5, 2), 255);
        EXPECT_EQ(shown.pixel(30, 20), preview.picture.pixel(30, 20)) << "colours are kept";
    }
    optionsForm.setCheckBox3(false);
    const OutputPreview opaque = previewOutput(ws.Image1, options(), ws.doc.colourMap, OutputDepth::EightBit);
    EXPECT_EQ(shownWithTransparency(opaque, opaque.picture), opaque.picture);
}

TEST_F(OutputPreviewTest, AKeyBoxWithoutANumberRaisesItsError) {
    optionsForm.setCheckBox3(true);
    options().Edit4 = "x";
    EXPECT_EQ(errorOf([&] { previewOutput(ws.Image1, options(), ws.doc.colourMap, OutputDepth::SixteenBit); }),
              "'x' is not a valid integer value");
    // An empty picture gives an empty preview at 8-bit without raising, even with the bad box
    // still set.
    EXPECT_TRUE(previewOutput(Picture(), options(), ws.doc.colourMap, OutputDepth::EightBit).picture.empty());
}

}  // namespace
