// Export Cels as Strip and Import Strip as Cels: a strip cut into the cels it asks for, the cels
// written back side by side, and the refusals that change nothing.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/format/formats/bmp.h"
#include "core/format/pixels/cel_strip.h"
#include "core/format/formats/png.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Frame k of the strip, cut out by hand.
Picture frameOf(const Picture& strip, int k, int width) {
    Picture frame(width, strip.height(), PixelFormat::Bgr24);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < width; ++x) frame.setPixel(x, y, strip.pixel(k * width + x, y));
    return frame;
}

}  // namespace

TEST_F(CommandTest, AStripIsCutIntoTheCelsAskedForAndExportedBackWhole) {
    const std::string path = bitmap("fire.bmp", 80, 16, 7);
    const Picture strip = patternPicture(80, 16, 7);
    host.accept(path).numberAnswer(5);
    run(&MainForm::ImportStripasCels1Click);
    ASSERT_EQ(host.numberRequests.size(), 1u);
    EXPECT_EQ(host.numberRequests[0].proposed, 5);  // square frames: width / height
    EXPECT_EQ(host.numberRequests[0].maximum, 80);
    ASSERT_EQ(ws.ImageList1.count(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ws.ImageList1.cels()[static_cast<std::size_t>(k)], frameOf(strip, k, 16)) << k;
    EXPECT_EQ(ws.Label3, "5");
    EXPECT_EQ(ws.TrackBar1.max(), 4);
    EXPECT_EQ(ws.Image1, frameOf(strip, 0, 16));

    host.accept(dir.file("out.png"));
    run(&MainForm::ExportCelsasStrip1Click);
    EXPECT_EQ(loadpng(dir.file("out.png")), strip);
    host.accept(dir.file("out.bmp"), 2);
    run(&MainForm::ExportCelsasStrip1Click);
    EXPECT_EQ(loadbmp(dir.file("out.bmp")), strip);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CommandTest, AStripThatDoesNotCutOrACancelChangesNothing) {
    open(bitmap("a.bmp", 8, 8, 1));
    const Picture shown = ws.Image1;
    const std::string wide = bitmap("wide.bmp", 100, 20, 2);
    host.accept(wide).numberAnswer(3);
    run(&MainForm::ImportStripasCels1Click);
    EXPECT_EQ(host.numberRequests.back().proposed, 5);
    EXPECT_EQ(host.messages, std::vector<std::string>{msg::stripDoesNotDivide(100, 3)});
    host.accept(wide).numberAnswer(std::nullopt);
    run(&MainForm::ImportStripasCels1Click);
    EXPECT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.Image1, shown);

    const std::string odd = bitmap("odd.bmp", 30, 20, 3);
    host.accept(odd).numberAnswer(std::nullopt);
    run(&MainForm::ImportStripasCels1Click);
    EXPECT_EQ(host.numberRequests.back().proposed, 1);  // no square frames: one cel proposed

    form.CloseImage1Click();
    run(&MainForm::ExportCelsasStrip1Click);
    EXPECT_EQ(host.messages.back(), "Nothing to export: open an image first.");
}
