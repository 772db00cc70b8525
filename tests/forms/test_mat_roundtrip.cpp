// MAT files written by the writers, read back by the main reader: the same pixels, and levels
// laid out as the game reads them.
#include <gtest/gtest.h>

#include <random>

#include "core/forms/option_settings.h"
#include "core/forms/host.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "core/format/formats/mat_write.h"
#include "core/forms/options.h"
#include "core/forms/workspace.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Random Bgr24 bytes from the top 8 bits of each mt19937 output; the fixed seed makes every run
// write the same cel.
Picture randomcel(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Picture p(w, h, PixelFormat::Bgr24);
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random() >> 24);
    return p;
}

// What level 0 holds of a colour: its 5-6-5 or 5-5-5 value, shown widened.
Rgb stored(Rgb c, bool argb) { return argb ? rgbFrom555(to555(c)) : rgbFrom565(to565(c)); }

// Each read pixel must equal the written colour after the loss of 5-6-5 or 5-5-5 storage.
void expectsamepixels(const Picture& read, const Picture& written, bool argb, const std::string& what) {
    ASSERT_EQ(read.width(), written.width()) << what;
    ASSERT_EQ(read.height(), written.height()) << what;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            ASSERT_EQ(read.pixel(x, y), stored(written.pixel(x, y), argb)) << what << " at " << x << "," << y;
}

}  // namespace

TEST(MatRoundTrip, TheReaderFindsEveryCelWithItsPixelsInTheGamesLayout) {
    test::TempDir dir;
    NullHost host;
    const std::pair<int, int> sizes[] = {{32, 16}, {6, 10}, {4, 4}};
    // 2 pixel formats, 4 settings, 3 sizes and 2 cel counts make 48 files, each written and read
    // back.
    for (bool argb : {false, true})
        for (int setting = 1; setting <= 4; ++setting)
            for (auto [w, h] : sizes)
                for (int celCount : {1, 3}) {
                    const std::string what = std::string(argb ? "1555" : "565") + " setting " + std::to_string(setting) +
                                             " " + std::to_string(w) + "x" + std::to_string(h) + " cels " +
                                             std::to_string(celCount);
                    Options o;
                    // CheckBox3 picks 1555 over 565, and TrackBar1 is the setting that mipcount
                    // uses to decide the level count.
                    o.CheckBox3 = argb;
                    o.TrackBar1 = setting;
                    std::vector<Picture> cels;
                    for (int k = 0; k < celCount; ++k) cels.push_back(randomcel(w, h, static_cast<unsigned>(k + 1)));
                    const std::string path = dir.file("r.mat");
                    // The writers get a copy of the first cel as the working picture; the shown
                    // picture is checked against cel 0.
                    Picture work = cels[0];
                    if (celCount == 1)
                        writemat(work, path, o, host);
                    else
                        writematcels(work, cels, path, o, host);

                    Workspace ws;
                    matopen(ws, host, path);
                    ASSERT_EQ(ws.ImageList1.count(), celCount) << what;
                    expectsamepixels(ws.Image1, cels[0], argb, what + " shown");
                    for (int k = 0; k < ws.ImageList1.count(); ++k)
                        expectsamepixels(ws.ImageList1.cels()[static_cast<std::size_t>(k)], cels[static_cast<std::size_t>(k)],
                                         argb, what + " cel " + std::to_string(k));

                    const MatFile map = readMat(path);
                    // The written file must be detected as the game layout, declare the level
                    // count mipcount gives, and store every level it declares.
                    EXPECT_EQ(map.levelLayout(), MatLevelLayout::Game) << what;
                    ASSERT_EQ(map.textures().size(), static_cast<std::size_t>(celCount)) << what;
                    EXPECT_EQ(map.textures()[0].header.MipCount, mipcount(w, h, o)) << what;
                    EXPECT_EQ(map.levelsPresent(), mipcount(w, h, o)) << what;
                }
}
