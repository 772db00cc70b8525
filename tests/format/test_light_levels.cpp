// An 8-bit texture at a light level: every pixel's entry through the level's row of the light
// tables, and which row of the games' maps is the full light.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/format/pixels/light_levels.h"
#include "core/system/paths.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// A palette of distinct colours and light tables where level k sends entry i to (i * (k + 1)) % 256,
// with entry 200 self-lit (itself at every level).
ColourMap syntheticMap() {
    ColourMap map;
    for (int i = 0; i < 256; ++i) {
        map.palette[3 * i] = static_cast<std::uint8_t>(i);
        map.palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        map.palette[3 * i + 2] = static_cast<std::uint8_t>(i * 7);
    }
    LightTables light{};
    for (int k = 0; k < 64; ++k)
        for (int i = 0; i < 256; ++i)
            light[static_cast<std::size_t>(k * 256 + i)] = static_cast<std::uint8_t>(i == 200 ? 200 : (i * (k + 1)) % 256);
    map.light = light;
    return map;
}

Picture indexedPicture(int w, int h) {
    Picture picture(w, h, PixelFormat::Pal8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.row(y)[x] = static_cast<std::uint8_t>(x * 13 + y * 31);
    picture.row(0)[0] = 200;
    return picture;
}

Rgb paletteColour(const ColourMap& map, int entry) {
    return {map.palette[3 * entry], map.palette[3 * entry + 1], map.palette[3 * entry + 2]};
}

TEST(LightLevels, EveryPixelShowsThePaletteColourOfItsEntryThroughTheRow) {
    const ColourMap map = syntheticMap();
    const Picture indexed = indexedPicture(19, 7);
    for (const int level : {0, 10, 37, 63}) {
        const Picture lit = atLightLevel(indexed, map, level);
        ASSERT_EQ(lit.format(), PixelFormat::Pal8);
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x) {
                const int index = indexed.row(y)[x];
                const int through = (*map.light)[static_cast<std::size_t>(level * 256 + index)];
                ASSERT_EQ(lit.pixel(x, y), paletteColour(map, through)) << x << "," << y << " at " << level;
            }
        EXPECT_EQ(lit.pixel(0, 0), paletteColour(map, 200)) << "the self-lit entry stays as it is";
    }
}

TEST(LightLevels, WithoutLightTablesOrOutside8BitNothingChanges) {
    ColourMap bare = syntheticMap();
    bare.light.reset();
    const Picture indexed = indexedPicture(5, 5);
    const Picture lit = atLightLevel(indexed, bare, 3);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(lit.pixel(x, 2), paletteColour(bare, indexed.row(2)[x]));
    EXPECT_TRUE(lightRowIsIdentity(bare, 0));
    Picture colour(4, 4, PixelFormat::Bgr24);
    colour.fill(Rgb{9, 8, 7});
    EXPECT_EQ(atLightLevel(colour, syntheticMap(), 0), colour);
    EXPECT_EQ(litColours(syntheticMap(), 99), litColours(syntheticMap(), 63)) << "levels are held within 0-63";
}

// In the games' colour maps row 63 leaves every entry as it is and row 0 is the darkest; the
// self-lit entries are the same in both.
TEST(LightLevels, TheGamesMapsAreFullLightAtRow63) {
    if (!test::haveRealdata()) GTEST_SKIP() << "no real data";
    int maps = 0;
    for (const auto& file : test::filesUnder(test::realdata() / "jk", {".CMP"})) {
        const ColourMap map = readCmp(file.string());
        if (!map.light) continue;
        const Palette full = litColours(map, 63);
        if (lightRowIsIdentity(map, 0)) continue;  // a test map with no shading at all
        ++maps;
        EXPECT_TRUE(lightRowIsIdentity(map, BrightestLightLevel)) << file;
        auto brightness = [](const Palette& p) {
            long sum = 0;
            for (const PaletteEntry& e : p) sum += e.red + e.green + e.blue;
            return sum;
        };
        EXPECT_LT(brightness(litColours(map, 0)), brightness(litColours(map, 32))) << file;
        EXPECT_LT(brightness(litColours(map, 32)), brightness(full)) << file;
    }
    EXPECT_GE(maps, 1);
}

}  // namespace
