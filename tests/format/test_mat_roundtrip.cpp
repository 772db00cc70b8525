// MAT files written by the writers, read back by the main reader: the same pixels, and levels
// laid out as the game reads them.
#include <gtest/gtest.h>

#include <random>

#include "core/format/formats/mat.h"
#include "core/format/formats/mat_write.h"
#include "testsupport.h"

using namespace celforge;

namespace {

Picture randomcel(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    Picture p(w, h, PixelFormat::Bgr24);
    // random() >> 24 keeps the top 8 bits of each 32-bit mt19937 draw, and the fixed seed makes
    // every cel repeatable.
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random() >> 24);
    return p;
}

// What level 0 holds of a colour: its 5-6-5 or 5-5-5 value, shown widened.
Rgb stored(Rgb c, bool argb) { return argb ? rgbFrom555(to555(c)) : rgbFrom565(to565(c)); }

// Written cels are 24-bit, so each read pixel is matched against stored, since level 0 keeps only
// 5 or 6 bits per channel.
void expectsamepixels(const Picture& read, const Picture& written, bool argb, const std::string& what) {
    ASSERT_EQ(read.width(), written.width()) << what;
    ASSERT_EQ(read.height(), written.height()) << what;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            ASSERT_EQ(read.pixel(x, y), stored(written.pixel(x, y), argb)) << what << " at " << x << "," << y;
}

}  // namespace

// Two word formats, four level settings, three sizes and one or three cels give 48 files.
TEST(MatRoundTrip, TheReaderFindsEveryCelWithItsPixelsInTheGamesLayout) {
    test::TempDir dir;
    const std::pair<int, int> sizes[] = {{32, 16}, {6, 10}, {4, 4}};
    for (bool argb : {false, true})
        for (int setting = 1; setting <= 4; ++setting)
            for (auto [w, h] : sizes)
                for (int celCount : {1, 3}) {
                    const std::string what = std::string(argb ? "1555" : "565") + " setting " + std::to_string(setting) +
                                             " " + std::to_string(w) + "x" + std::to_string(h) + " cels " +
                                             std::to_string(celCount);
                    MatWriteSettings settings;
                    // Transparent output is checked as 5-5-5 words and opaque output as 5-6-5.
                    settings.transparent = argb;
                    settings.mipLevels = setting;
                    std::vector<Picture> cels;
                    for (int k = 0; k < celCount; ++k) cels.push_back(randomcel(w, h, static_cast<unsigned>(k + 1)));
                    // Each combination rewrites the same r.mat, which is read back before the next
                    // write.
                    const std::string path = dir.file("r.mat");
                    writeMat(path, cels, settings);

                    const MatFile map = readMat(path);
                    ASSERT_EQ(map.textureCount(), celCount) << what;
                    for (int k = 0; k < celCount; ++k)
                        expectsamepixels(map.decode(k, 0, Palette{}), cels[static_cast<std::size_t>(k)], argb,
                                         what + " cel " + std::to_string(k));
                    // Level k is (w >> k) x (h >> k), as many as the setting asks while no side falls below 1.
                    int expectedLevels = 1;
                    // For 6 x 10 at setting 4 the loop stops at 3 levels, since 6 >> 3 is 0; 4 x 4
                    // also gives 3 and 32 x 16 reaches all 4.
                    while (expectedLevels < setting && (w >> expectedLevels) >= 1 && (h >> expectedLevels) >= 1)
                        ++expectedLevels;
                    EXPECT_EQ(map.levelLayout(), MatLevelLayout::Game) << what;
                    ASSERT_EQ(map.textures().size(), static_cast<std::size_t>(celCount)) << what;
                    // Only the first texture's MipCount is checked, and levelsPresent is expected
                    // to match it.
                    EXPECT_EQ(map.textures()[0].header.MipCount, expectedLevels) << what;
                    EXPECT_EQ(map.levelsPresent(), expectedLevels) << what;
                }
}
