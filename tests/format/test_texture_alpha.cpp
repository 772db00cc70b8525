// The alpha of 16-bit texture words: ARGB4444 decoded with its alpha, ARGB1555's bit 15 as alpha.
#include <gtest/gtest.h>

#include "core/format/formats/png.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;

// Each word is stored low byte first, with alpha in the top nibble, then red, green and blue; a
// nibble n widens to n * 17, so 0x7A5C gives alpha 7 * 17 = 119 and colour (170, 85, 204).
TEST(TextureAlpha, Argb4444WordsGiveFourBitChannelsWidenedAndTheirAlpha) {
    struct Case {
        std::uint16_t word;
        Rgb colour;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {0xF000, {0, 0, 0}, 255},
        {0x0FFF, {255, 255, 255}, 0},
        {0x8F00, {255, 0, 0}, 136},
        {0x10F0, {0, 255, 0}, 17},
        {0x7A5C, {170, 85, 204}, 119},
    };
    std::vector<std::uint8_t> words;
    for (const Case& c : cases) words.push_back(static_cast<std::uint8_t>(c.word)), words.push_back(static_cast<std::uint8_t>(c.word >> 8));
    const Picture p = pictureFrom4444(words, 5, 1);
    ASSERT_EQ(p.format(), PixelFormat::Bgra32);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.pixel(i, 0), cases[i].colour) << std::hex << cases[i].word;
        EXPECT_EQ(p.alpha(i, 0), cases[i].alpha) << std::hex << cases[i].word;
    }
    // Five words need 10 bytes, so a span of 9 must end in ReadBeyondEnd rather than a partial
    // picture.
    EXPECT_EQ(test::errorOf([&] { pictureFrom4444(std::span(words).first(9), 5, 1); }), msg::ReadBeyondEnd);
}

// Bit 15 set gives alpha 255 and clear gives 0: 0x801F is opaque blue, 0x001F the same blue made
// transparent, and 0x7FFF white made transparent.
TEST(TextureAlpha, Bit15OfArgb1555BecomesOpaqueOrTransparentAndTheColourStays) {
    Picture words(3, 1, PixelFormat::Rgb555);
    const std::uint16_t stored[] = {0x801F, 0x001F, 0x7FFF};
    // The words go into the Rgb555 buffer low byte first, as withAlphaFromBit15 reads them.
    for (int i = 0; i < 3; ++i) words.data()[2 * i] = static_cast<std::uint8_t>(stored[i]), words.data()[2 * i + 1] = static_cast<std::uint8_t>(stored[i] >> 8);
    const Picture p = withAlphaFromBit15(words);
    ASSERT_EQ(p.format(), PixelFormat::Bgra32);
    EXPECT_EQ(p.alpha(0, 0), 255);
    EXPECT_EQ(p.alpha(1, 0), 0);
    EXPECT_EQ(p.alpha(2, 0), 0);
    EXPECT_EQ(p.pixel(1, 0), (Rgb{0, 0, 255})) << "a transparent pixel keeps its colour";
    EXPECT_EQ(p.pixel(2, 0), (Rgb{255, 255, 255}));
    // Through a PNG the alpha survives as 0 and 255.
    EXPECT_EQ(decodepng(encodepng(p)), p);
    const Picture plain(2, 2, PixelFormat::Rgb565);
    // A picture in any format but Rgb555 comes back equal to its input, so nothing is converted.
    EXPECT_EQ(withAlphaFromBit15(plain), plain) << "other formats are left alone";
}
