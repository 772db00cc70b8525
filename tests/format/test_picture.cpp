/*
 * Tests for Picture, a pixel buffer in one of several formats: 16-bit Rgb565 and Rgb555, Bgr24,
 * Bgra32, and 8-bit Pal8 with a palette. They cover size limits, how 16-bit words widen to 8-bit
 * channels and narrow back, palette lookups, clipped fills, alpha, and conversion in place. Tests
 * write raw bytes through data() and row() and read them back through pixel(), alpha() and
 * loadWord, so they check the byte layout as well as the colour rules. Whole-picture conversions
 * are checked against the one-pixel functions rgbFrom565, rgbFrom555, to565 and to555, which they
 * must match exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/system/errors.h"
#include "core/format/pixels/picture.h"

using namespace celforge;

TEST(Picture, StartsEmptyAndRefusesOversizedOrNegativeSides) {
    Picture empty;
    EXPECT_TRUE(empty.empty());
    // A side of 65536 is refused, and so is a negative side; both throw Error.
    EXPECT_THROW(Picture(65536, 65536, PixelFormat::Bgr24), Error);
    EXPECT_THROW(Picture(-1, 4, PixelFormat::Bgr24), Error);
    Picture p(3, 2, PixelFormat::Rgb565);
    // Three Rgb565 pixels take exactly 3 × 2 = 6 bytes, so this row has no padding to a four-byte
    // boundary.
    EXPECT_EQ(p.rowBytes(), 6u);
    EXPECT_EQ(p.bitsPerPixel(), 16);
}

TEST(Picture, WideningReplicatesHighBits) {
    // Trace of 0x0821 in Rgb565: red is bits 15-11 (00001), green bits 10-5 (000001), blue bits
    // 4-0 (00001). Widening copies the top bits into the low ones, so 5-bit 1 becomes 1<<3 | 1>>2
    // = 8 and 6-bit 1 becomes 1<<2 | 1>>4 = 4, giving {8, 4, 8}. In Rgb555, 0x0421 holds 1 in each
    // 5-bit field, hence {8, 8, 8}. Full fields widen to 255.
    struct Case { std::uint16_t word; PixelFormat format; Rgb expected; };
    const Case cases[] = {
        {0xFFFF, PixelFormat::Rgb565, {255, 255, 255}},
        {0xF800, PixelFormat::Rgb565, {255, 0, 0}},
        {0x07E0, PixelFormat::Rgb565, {0, 255, 0}},
        {0x0821, PixelFormat::Rgb565, {8, 4, 8}},
        {0x7FFF, PixelFormat::Rgb555, {255, 255, 255}},
        {0x8000, PixelFormat::Rgb555, {0, 0, 0}},  // bit 15 is not shown
        {0x7C00 | 0x8000, PixelFormat::Rgb555, {255, 0, 0}},
        {0x0421, PixelFormat::Rgb555, {8, 8, 8}},
    };
    for (const auto& c : cases) {
        Picture p(1, 1, c.format);
        // The word is stored low byte first.
        p.row(0)[0] = static_cast<std::uint8_t>(c.word);
        p.row(0)[1] = static_cast<std::uint8_t>(c.word >> 8);
        EXPECT_EQ(p.pixel(0, 0), c.expected) << std::hex << c.word;
        // The whole-picture conversion must agree with what pixel() reads from the same word.
        Picture wide = p.converted(PixelFormat::Bgr24);
        EXPECT_EQ(wide.pixel(0, 0), c.expected) << std::hex << c.word;
    }
}

// Whole rows go through vector code: every 16-bit word, in rows of an odd width so that each
// row also ends in a partial vector, must widen as the one-pixel rule says and narrow back.
TEST(Picture, EveryWordConvertsAsThePixelRuleSaysInWholeRows) {
    for (const PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
        SCOPED_TRACE(format == PixelFormat::Rgb565 ? "565" : "555");
        // 257 × 256 = 65792 pixels hold each of the 65536 words at least once; the last 256 repeat
        // the first, because the word is i cut to 16 bits.
        Picture words(257, 256, format);
        for (int i = 0; i < 257 * 256; ++i) {
            // Pixel i sits at byte 2·i across row boundaries, because rows of a 16-bit format are
            // exactly 2 × width bytes; pixel(i % 257, i / 257) then finds the same word.
            words.data()[2 * i] = static_cast<std::uint8_t>(i);
            words.data()[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        }
        const Picture wide = words.converted(PixelFormat::Bgr24);
        const Picture back = wide.converted(format);
        for (int i = 0; i < 257 * 256; ++i) {
            const auto word = static_cast<std::uint16_t>(i);
            const Rgb expected = format == PixelFormat::Rgb565 ? rgbFrom565(word) : rgbFrom555(word);
            ASSERT_EQ(wide.pixel(i % 257, i / 257), expected) << std::hex << word;
            // Narrowing drops the low bits that widening replicated, so the round trip returns the
            // word. Rgb555 has no bit 15, so 0x8001 comes back as 0x0001.
            ASSERT_EQ(loadWord(back.data() + 2 * i), format == PixelFormat::Rgb565 ? word : word & 0x7FFF) << std::hex << word;
        }
    }
    Picture noise(1001, 3, PixelFormat::Bgr24);
    std::uint32_t seed = 12345;
    // A linear congruential step gives repeatable noise; the cast keeps bits 16 to 23 of each new
    // state. The width 1001 is odd, so rows end in a partial run here too.
    for (std::size_t i = 0; i < noise.byteSize(); ++i) noise.data()[i] = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    const Picture p565 = noise.converted(PixelFormat::Rgb565), p555 = noise.converted(PixelFormat::Rgb555);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 1001; ++x) {
            ASSERT_EQ(loadWord(p565.row(y) + 2 * x), to565(noise.pixel(x, y)));
            ASSERT_EQ(loadWord(p555.row(y) + 2 * x), to555(noise.pixel(x, y)));
        }
}

TEST(Picture, NarrowingDropsLowBitsAndPaletteConvertsThroughEntries) {
    Picture p(2, 1, PixelFormat::Bgr24);
    // Narrowing keeps the top bits. In Rgb565: red 0xFF >> 3 = 31 gives 0xF800, green 0x07 >> 2 =
    // 1 gives 0x0020, blue 0x0C >> 3 = 1 gives 0x0001, together 0xF821. In Rgb555 green keeps 0x07
    // >> 3 = 0, so the word is 0x7C00 | 1 = 0x7C01.
    p.setPixel(0, 0, {0xFF, 0x07, 0x0C});
    // {8, 4, 8} is the widened form of 0x0821, so it narrows back to exactly that word.
    p.setPixel(1, 0, {8, 4, 8});
    Picture p565 = p.converted(PixelFormat::Rgb565);
    EXPECT_EQ(loadWord(p565.row(0)), 0xF821);
    EXPECT_EQ(loadWord(p565.row(0) + 2), 0x0821);
    Picture p555 = p.converted(PixelFormat::Rgb555);
    EXPECT_EQ(loadWord(p555.row(0)), 0x7C01);

    Picture pal(2, 2, PixelFormat::Pal8);
    // Entries are read in blue, green, red order: {10, 20, 30, 0} comes out as Rgb{30, 20, 10}.
    // Pixels never written hold index 0, whose entry reads as black here.
    pal.palette()[7] = {10, 20, 30, 0};
    pal.row(1)[1] = 7;
    Picture wide = pal.converted(PixelFormat::Bgr24);
    EXPECT_EQ(wide.pixel(1, 1), (Rgb{30, 20, 10}));
    EXPECT_EQ(wide.pixel(0, 0), (Rgb{0, 0, 0}));
    // Back to 8-bit by nearest entry keeps the indices that hold those colours.
    Picture back = wide.converted(PixelFormat::Pal8);
    EXPECT_EQ(back.row(1)[1], 7);
}

TEST(Picture, FillClipsToThePicture) {
    Picture p(4, 3, PixelFormat::Bgr24);
    // The rectangle starts at (2, 1) and is 10 × 10. Clipped to the 4 × 3 picture it covers only x
    // 2–3 and y 1–2, so (3, 2) changes while (1, 1) and (2, 0) do not.
    p.fill(2, 1, 10, 10, {1, 2, 3});
    EXPECT_EQ(p.pixel(1, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(p.pixel(3, 2), (Rgb{1, 2, 3}));
    EXPECT_EQ(p.pixel(2, 0), (Rgb{0, 0, 0}));
    // The last two numbers are a size, not a far corner: a corner at (2, 2) would have covered (0,
    // 0).
    p.fill(-5, -5, 2, 2, {9, 9, 9});  // entirely outside: nothing happens
    EXPECT_EQ(p.pixel(0, 0), (Rgb{0, 0, 0}));
}

TEST(Picture, AlphaIsKeptOnlyInItsOwnFormatAndConversionsIntoItAreOpaque) {
    Picture p(3, 1, PixelFormat::Bgra32);
    EXPECT_TRUE(p.hasAlpha());
    EXPECT_EQ(p.bitsPerPixel(), 32);
    // Each pixel is blue, green, red, alpha: the second pixel, 40, 50, 60, 128, reads as Rgb{60,
    // 50, 40} with alpha 128.
    const std::uint8_t pixels[] = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255};
    std::copy(std::begin(pixels), std::end(pixels), p.data());
    EXPECT_EQ(p.pixel(1, 0), (Rgb{60, 50, 40}));
    EXPECT_EQ(p.alpha(0, 0), 0);
    EXPECT_EQ(p.alpha(1, 0), 128);

    for (PixelFormat target : {PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Pal8}) {
        SCOPED_TRACE(static_cast<int>(target));
        Picture narrowed = p.converted(target);
        EXPECT_FALSE(narrowed.hasAlpha());
        // A format without alpha reports 255 for every pixel.
        EXPECT_EQ(narrowed.alpha(0, 0), 255);
        const Picture back = narrowed.converted(PixelFormat::Bgra32);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(back.alpha(x, 0), 255) << x;
            EXPECT_EQ(back.pixel(x, 0), narrowed.pixel(x, 0)) << x;
        }
    }
    // A fill writes alpha 255 along with the colour.
    p.fill(0, 0, 1, 1, {1, 2, 3});
    EXPECT_EQ(p.alpha(0, 0), 255) << "a filled pixel is opaque";
    EXPECT_EQ(p.alpha(1, 0), 128) << "outside the fill";
}

// Conversions reuse the picture's memory, rows shrinking top down and growing bottom up: along a
// chain that shrinks and grows again within the memory it started with, every row must come out
// as that row converted on its own would.
TEST(Picture, ConversionsWithinTheirOwnMemoryKeepEveryRow) {
    std::mt19937 random(3);
    Picture p(23, 17, PixelFormat::Bgra32);
    // Random bytes make alpha random too, so the first narrowing throws away real alpha values.
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random());
    // A full 256-entry palette gives the Pal8 step entries to choose from; each one-row picture
    // gets a copy, so both sides choose from the same table.
    for (int i = 0; i < 256; ++i)
        p.palette()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                    static_cast<std::uint8_t>(i * 7), 0};
    // Bytes per pixel along the chain: 4 → 2 → 3 → 4 → 1 → 2 → 4 → 3 → 2. Shrinking and growing
    // alternate and never go past the starting 4.
    const PixelFormat chain[] = {PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Bgra32, PixelFormat::Pal8,
                                 PixelFormat::Rgb555, PixelFormat::Bgra32, PixelFormat::Bgr24, PixelFormat::Rgb565};
    for (PixelFormat target : chain) {
        SCOPED_TRACE(static_cast<int>(target));
        Picture want(p.width(), p.height(), target);
        for (int y = 0; y < p.height(); ++y) {
            // Each row is converted alone, with no other row sharing its memory, to give the
            // expected bytes.
            Picture row(p.width(), 1, p.format());
            row.palette() = p.palette();
            std::copy_n(p.row(y), p.rowBytes(), row.row(0));
            row.convertTo(target);
            std::copy_n(row.row(0), row.rowBytes(), want.row(y));
        }
        // Then the whole picture is converted in place and must match those bytes exactly.
        p.convertTo(target);
        want.palette() = p.palette();
        ASSERT_EQ(p.byteSize(), want.byteSize());
        EXPECT_TRUE(std::equal(p.data(), p.data() + p.byteSize(), want.data()));
    }
}
