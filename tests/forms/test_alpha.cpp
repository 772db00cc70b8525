/*
 * Tests for alphamask, which turns a picture into a 24-bit black and white mask of the same size,
 * black where the pixel counts as transparent. Options carry the key colour in Edit1 to Edit3
 * (red, green, blue) and the tolerance in Edit4. A picture without alpha is first brought to Bgr24
 * in place and then keyed. A picture with alpha gives the mask of its own alpha unless
 * keyOverAlpha is set. Any box that is read and does not hold an integer stops the call with an
 * Error.
 */
#include <gtest/gtest.h>

#include "core/forms/option_settings.h"
#include "core/format/pixels/alpha.h"
#include "core/system/errors.h"
#include "core/forms/options.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Builds Options with the tolerance in Edit4 and the key colour in Edit1 to Edit3, black unless
// given.
Options key(const char* tolerance, const char* r = "0", const char* g = "0", const char* b = "0") {
    Options o;
    o.Edit1 = r, o.Edit2 = g, o.Edit3 = b, o.Edit4 = tolerance;
    return o;
}

constexpr Rgb Black{0, 0, 0}, White{255, 255, 255};

}  // namespace

// Black exactly where each channel lies within the tolerance of the key's, |c - k| <= t.
TEST(AlphaMask, WithinTheToleranceOnEveryChannelIsBlack) {
    // The test is |c - k| <= t on each channel: key (100, 50, 0) with tolerance 5 and colour (105,
    // 45, 5) differs by 5 on every channel, so black; (94, 50, 0) differs by 6 on red, so white.
    struct Case { Options options; Rgb colour; Rgb mask; };
    const Case cases[] = {
        {key("0"), {0, 0, 0}, Black},           // the key colour itself, as in a MAT
        {key("0"), {0, 0, 1}, White},
        {key("10"), {10, 10, 10}, Black},       // at the tolerance: transparent
        {key("10"), {11, 0, 0}, White},
        {key("255"), {255, 255, 255}, Black},   // the widest tolerance covers everything
        {key("5", "100", "50", "0"), {105, 45, 5}, Black},
        {key("5", "100", "50", "0"), {94, 50, 0}, White},  // one channel 6 below the key's
        {key("10", "255", "0", "255"), {255, 0, 255}, Black},
        {key("10", "255", "0", "255"), {250, 5, 250}, Black},
        {key("10", "255", "0", "255"), {0, 0, 0}, White},  // no sum wraps around to black
        {key("0", "255", "0", "255"), {0, 0, 0}, White},
    };
    for (const Case& c : cases) {
        // The picture is filled with one colour, so pixel (1, 0) stands for every pixel.
        Picture p(2, 1, PixelFormat::Bgr24);
        p.fill(c.colour);
        Picture mask = alphamask(p, c.options);
        EXPECT_EQ(mask.pixel(1, 0), c.mask) << "tolerance " << c.options.Edit4 << " colour " << int(c.colour.r) << ","
                                            << int(c.colour.g) << "," << int(c.colour.b);
    }
}

// An Rgb555 source is converted to Bgr24 in place, and then only the black pixel at (2, 1) lies
// within 1 of the black key.
TEST(AlphaMask, IsAlways24BitOfTheSourcesSize) {
    Picture p(5, 3, PixelFormat::Rgb555);
    p.fill({255, 255, 255});
    p.setPixel(2, 1, {0, 0, 0});
    Picture mask = alphamask(p, key("1"));
    EXPECT_EQ(p.format(), PixelFormat::Bgr24) << "the source is brought to 24-bit";
    EXPECT_EQ(p.pixel(0, 0), White);
    ASSERT_EQ(mask.format(), PixelFormat::Bgr24);
    ASSERT_EQ(mask.width(), 5);
    ASSERT_EQ(mask.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(mask.pixel(x, y), x == 2 && y == 1 ? Black : White) << x << "," << y;
    // The default key (black, tolerance 0) marks the pure black pixel alone.
    EXPECT_EQ(alphamask(p, Options{}), mask);
}

// The message quotes the box's text; a leading space, as in " 1", also makes the value not an
// integer.
TEST(AlphaMask, ABoxThatIsNotAnIntegerStopsIt) {
    Picture p(2, 2, PixelFormat::Bgr24);
    try {
        alphamask(p, key("ten"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'ten' is not a valid integer value");
    }
    EXPECT_THROW(alphamask(p, key("0", "0", " 1")), Error);
}

TEST(AlphaMask, APictureWithAlphaGivesTheMaskOfItsOwnAlpha) {
    Picture p(4, 1, PixelFormat::Bgra32);
    // Bytes are blue, green, red, alpha, with alphas 0, 127, 128 and 255: below 128 gives black
    // and 128 or more gives white.
    const std::uint8_t pixels[] = {0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 128, 200, 200, 200, 255};
    std::copy(std::begin(pixels), std::end(pixels), p.data());
    Options options;
    options.Edit4 = "not a number";  // the boxes play no part
    const Picture mask = alphamask(p, options);
    EXPECT_TRUE(p.hasAlpha()) << "the picture keeps its alpha";
    ASSERT_EQ(mask.format(), PixelFormat::Bgr24);
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    EXPECT_EQ(mask.pixel(0, 0), black);
    EXPECT_EQ(mask.pixel(1, 0), black);
    EXPECT_EQ(mask.pixel(2, 0), white);
    EXPECT_EQ(mask.pixel(3, 0), white);

    // With keyOverAlpha the boxes are read and keyed as for a picture without alpha. With
    // tolerance 201 both black and (200, 200, 200) fall within the black key.
    options.keyOverAlpha = true;
    EXPECT_EQ(test::errorOf([&] { alphamask(p, options); }), "'not a number' is not a valid integer value");
    options.Edit4 = "201";
    const Picture keyed = alphamask(p, options);
    EXPECT_EQ(keyed.pixel(2, 0), black) << "black is under the key";
    EXPECT_EQ(keyed.pixel(3, 0), black) << "200 is under 201";
}
