#include <gtest/gtest.h>

#include <algorithm>

#include "core/format/pixels/alpha.h"

using namespace celforge;

namespace {

constexpr Rgb Black{0, 0, 0}, White{255, 255, 255};

ColourKey key(int tolerance, Rgb colour = Black) { return colourKeyOf(colour, tolerance); }

}  // namespace

// Black exactly where each channel lies within the tolerance of the key's, |c - k| <= t.
TEST(AlphaMask, WithinTheToleranceOnEveryChannelIsBlack) {
    struct Case { ColourKey key; Rgb colour; Rgb mask; };
    const Case cases[] = {
        {key(0), {0, 0, 0}, Black},           // the key colour itself, as in a MAT
        {key(0), {0, 0, 1}, White},
        {key(10), {10, 10, 10}, Black},       // at the tolerance: transparent
        {key(10), {11, 0, 0}, White},
        {key(255), {255, 255, 255}, Black},   // the widest tolerance covers everything
        {key(5, {100, 50, 0}), {105, 45, 5}, Black},
        {key(5, {100, 50, 0}), {94, 50, 0}, White},  // one channel 6 below the key's
        {key(10, {255, 0, 255}), {255, 0, 255}, Black},
        {key(10, {255, 0, 255}), {250, 5, 250}, Black},
        {key(10, {255, 0, 255}), {0, 0, 0}, White},  // no sum wraps around to black
        {key(0, {255, 0, 255}), {0, 0, 0}, White},
        {key(300), {255, 255, 255}, Black},   // a tolerance past 255 is held at 255
        {key(-4), {1, 0, 0}, White},          // and one below 0 at 0
    };
    for (const Case& c : cases) {
        Picture p(2, 1, PixelFormat::Bgr24);
        p.fill(c.colour);
        const Picture mask = alphaMask(p, c.key);
        EXPECT_EQ(mask.pixel(1, 0), c.mask) << "tolerance " << int(c.key.tolerance) << " key " << int(c.key.colour.r)
                                            << " colour " << int(c.colour.r) << "," << int(c.colour.g) << ","
                                            << int(c.colour.b);
    }
}

// The mask is 24-bit and of the source's size whatever the source's format; the source is read,
// not changed.
TEST(AlphaMask, IsAlways24BitOfTheSourcesSize) {
    for (PixelFormat format : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Pal8}) {
        Picture p(5, 3, format);
        if (format == PixelFormat::Pal8) {
            p.palette().fill({255, 255, 255, 0});
            p.palette()[7] = {0, 0, 0, 0};
            for (int y = 0; y < 3; ++y) std::fill_n(p.row(y), 5, std::uint8_t{0});
            p.row(1)[2] = 7;
        } else {
            p.fill(White);
            p.setPixel(2, 1, Black);
        }
        const Picture before = p;
        const Picture mask = alphaMask(p, key(1));
        EXPECT_EQ(p, before) << "the source stays as it was";
        ASSERT_EQ(mask.format(), PixelFormat::Bgr24);
        ASSERT_EQ(mask.width(), 5);
        ASSERT_EQ(mask.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(mask.pixel(x, y), x == 2 && y == 1 ? Black : White) << int(format) << " " << x << "," << y;
    }
}

// A picture with alpha is opaque in an ARGB1555 texture where its alpha is 128 or more, and its
// mask says so; asked for the key over alpha, it is keyed like any other picture.
TEST(AlphaMask, APictureWithAlphaGivesTheMaskOfItsOwnAlpha) {
    Picture p(4, 1, PixelFormat::Bgra32);
    const std::uint8_t pixels[] = {0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 128, 200, 200, 200, 255};
    std::copy(std::begin(pixels), std::end(pixels), p.data());
    EXPECT_FALSE(maskUsesKey(p, AlphaUse::OwnAlpha));
    EXPECT_TRUE(maskUsesKey(p, AlphaUse::ColourKey));
    const Picture mask = alphaMask(p, key(255), AlphaUse::OwnAlpha);
    EXPECT_TRUE(p.hasAlpha()) << "the picture keeps its alpha";
    ASSERT_EQ(mask.format(), PixelFormat::Bgr24);
    EXPECT_EQ(mask.pixel(0, 0), Black);
    EXPECT_EQ(mask.pixel(1, 0), Black);
    EXPECT_EQ(mask.pixel(2, 0), White);
    EXPECT_EQ(mask.pixel(3, 0), White) << "a key covering every colour plays no part";

    const Picture keyed = alphaMask(p, Black, 201, AlphaUse::ColourKey);
    EXPECT_EQ(keyed.pixel(0, 0), Black);
    EXPECT_EQ(keyed.pixel(2, 0), Black) << "black is under the key";
    EXPECT_EQ(keyed.pixel(3, 0), Black) << "200 is under 201";
    EXPECT_EQ(alphaMask(p, Black, 199, AlphaUse::ColourKey).pixel(3, 0), White) << "200 is not under 199";
}
