// Thumbnails of MAT files: the sides a texture is fitted to, what the fitting keeps (colours,
// the transparency bit as alpha), flat-colour swatches and the refusals that keep a file
// manager's call short.
#include <gtest/gtest.h>

#include "core/format/formats/colour_map.h"
#include "core/format/resample/resample.h"
#include "core/format/jobs/thumbnail.h"
#include "core/system/errors.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;
using celforge::test::MatBuilder;

// Both sides shrink by the same ratio to fit size, rounded to the nearest integer: 300x200 in 100
// gives 100 x 66.67, so 67. A side is kept at 1 or more, and a texture already inside the square
// keeps its own sides.
TEST(Thumbnail, SidesFitTheSquareWithTheAspectKept) {
    const struct {
        int width, height, size, fittedWidth, fittedHeight;
    } cases[] = {
        {256, 256, 128, 128, 128}, {512, 128, 128, 128, 32}, {128, 512, 256, 64, 256},
        {64, 64, 128, 64, 64},  // never enlarged
        {300, 200, 100, 100, 67},  // 66.67 rounds to 67
        {1000, 1, 10, 10, 1},      // a side never drops to 0
        {128, 128, 128, 128, 128}, {3, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thumbnailSides(c.width, c.height, c.size), std::make_pair(c.fittedWidth, c.fittedHeight))
            << c.width << "x" << c.height << " in " << c.size;
    }
}

// 64x32 fitted to 16 gives 16x8; the expected picture is the first texture decoded and shrunk with
// the triangle filter's kernel and support, so the thumbnail must match it byte for byte.
TEST(Thumbnail, ATextureIsFittedByTheTriangleFilter) {
    const MatBuilder builder = MatBuilder::rgb565().texture(64, 32, 3, 4);
    const MatFile mat(builder.bytes());
    const Picture thumb = matThumbnail(mat, DefaultPalette(), 16);
    ASSERT_EQ(thumb.width(), 16);
    ASSERT_EQ(thumb.height(), 8);
    EXPECT_EQ(thumb.format(), PixelFormat::Bgr24);
    Picture source = mat.decode(0, 0, pictureColours(DefaultPalette()));
    Picture expected(16, 8, PixelFormat::Bgr24);
    resamplebitmap(source, expected, filterEntry(Filter::Triangle).kernel, filterEntry(Filter::Triangle).support);
    EXPECT_EQ(thumb, expected);

    // A texture that fits keeps every pixel, in the palette's colours.
    const MatFile small(MatBuilder::indexed8().texture(8, 4, 5).bytes());
    Palette768 palette{};
    // A palette that differs from the default, with byte i set to 255 - i % 256, shows that the
    // indexed pixels are coloured from the palette passed in.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(255 - i % 256);
    // 8x4 in a 128 square is not enlarged, so every pixel can be compared with the plain decode.
    const Picture kept = matThumbnail(small, palette, 128);
    const Picture decoded = small.decode(0, 0, pictureColours(palette));
    ASSERT_EQ(kept.width(), 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(kept.pixel(x, y), decoded.pixel(x, y)) << x << "," << y;
}

TEST(Thumbnail, TheTransparencyBitBecomesAlpha) {
    const MatFile mat(MatBuilder::argb1555().texture(16, 16, 7).bytes());
    const Picture decoded = mat.decode(0, 0, pictureColours(DefaultPalette()));
    // At 16 the texture is not resized and each pixel's alpha is checked; at 8 the test only
    // requires that the shrunk thumbnail still has alpha.
    for (int size : {16, 8}) {
        const Picture thumb = matThumbnail(mat, DefaultPalette(), size);
        ASSERT_TRUE(thumb.hasAlpha()) << size;
        if (size != 16) continue;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The decoded picture still holds 16-bit words, so byte 2x+1 is the high byte and
                // 0x80 in it is bit 15.
                const bool opaque = (decoded.row(y)[2 * x + 1] & 0x80) != 0;
                EXPECT_EQ(thumb.alpha(x, y), opaque ? 255 : 0) << x << "," << y;
            }
    }
}

// A flat-colour material fills the whole 32x32 square, and the colour is the default palette's
// entry 3, bytes 9 to 11.
TEST(Thumbnail, AFlatColourMaterialIsItsSwatch) {
    const MatFile mat(MatBuilder::colourMat(2, 3 + 256).bytes());
    const Picture thumb = matThumbnail(mat, DefaultPalette(), 32);
    ASSERT_EQ(thumb.width(), 32);
    ASSERT_EQ(thumb.height(), 32);
    const Palette768& p = DefaultPalette();
    EXPECT_EQ(thumb.pixel(5, 20), (Rgb{p[9], p[10], p[11]}));
}

// 4097x4096 is refused with ThumbnailTooLarge, while 4096x4096 gives no error, which errorOf
// reports as an empty string.
TEST(Thumbnail, TexturesTooLargeForAThumbnailAreRefused) {
    const int side = 4097;  // 4097 x 4096 pixels: one column over the limit
    const MatFile mat(MatBuilder::indexed8().texture(side, 4096).bytes());
    EXPECT_EQ(errorOf([&] { matThumbnail(mat, DefaultPalette(), 128); }), ThumbnailTooLarge);
    const MatFile fits(MatBuilder::indexed8().texture(4096, 4096).bytes());
    EXPECT_EQ(errorOf([&] { matThumbnail(fits, DefaultPalette(), 64); }), "");
}
