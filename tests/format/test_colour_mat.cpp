// Colour MATs: the layout written, read back, the swatch of a cel and the nearest entry of an RGB.
#include <gtest/gtest.h>

#include <cstring>

#include "core/format/formats/colour_mat.h"
#include "core/format/formats/mat.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Reads a native-endian 32-bit word at a byte offset through memcpy, which works at any alignment;
// the caller must leave four bytes at at. floatAt below does the same for a float.
std::int32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

}  // namespace

TEST(ColourMat, TheLayoutTheRealFilesShare) {
    const std::vector<std::int32_t> indices = {129, 0, 255};
    const std::vector<std::uint8_t> bytes = encodeColourMat(indices);
    // A 76-byte header then one 24-byte record per index: 76 + 72 = 148 bytes for three indices.
    ASSERT_EQ(bytes.size(), 76u + 24u * 3);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MAT ");
    struct Field { std::size_t at; std::int32_t value; };
    // Header words at fixed offsets; the word at 12 equals the number of indices, and bytes 28 to
    // 75 stay zero.
    for (const Field f : {Field{4, 0x32}, {8, 0}, {12, 3}, {16, 0}, {20, 0}, {24, 8}})
        EXPECT_EQ(wordAt(bytes, f.at), f.value) << "offset " << f.at;
    for (std::size_t at = 28; at < 76; ++at) EXPECT_EQ(bytes[at], 0) << "offset " << at;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const std::size_t record = 76 + 24 * k;
        EXPECT_EQ(wordAt(bytes, record), 0);
        EXPECT_EQ(wordAt(bytes, record + 4), indices[k]);
        // After the zero word and the index, each record holds four floats of 1.0.
        for (std::size_t f = 8; f < 24; f += 4) EXPECT_EQ(floatAt(bytes, record + f), 1.0f);
    }
    // Reading the bytes back through MatFile checks that the encoder's output is seen as a colour
    // material with the same indices.
    const MatFile mat(bytes);
    EXPECT_TRUE(mat.isColourMaterial());
    EXPECT_EQ(mat.colourIndices(), indices);
}

TEST(ColourMat, IndicesOutsideTheColourMapAreRefused) {
    for (std::int32_t bad : {-1, 256, 100000}) {
        // Only 0 to 255 are accepted; both functions give the same message for -1 and for values
        // past 255.
        EXPECT_EQ(test::errorOf([&] { encodeColourMat({5, bad}); }), msg::colourIndexOutside(bad));
        EXPECT_EQ(test::errorOf([&] { colourSwatch(DefaultPalette(), bad, 4, 4); }), msg::colourIndexOutside(bad));
    }
    // An empty index list is refused with some message; its text is not fixed here.
    EXPECT_NE(test::errorOf([] { encodeColourMat({}); }), "");
}

TEST(ColourMat, TheSwatchIsFlatInTheEntrysColour) {
    Palette768 palette{};
    palette[3 * 77] = 10, palette[3 * 77 + 1] = 20, palette[3 * 77 + 2] = 30;
    const Picture swatch = colourSwatch(palette, 77, 5, 3);
    EXPECT_EQ(swatch.width(), 5);
    EXPECT_EQ(swatch.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(swatch.pixel(x, y), (Rgb{10, 20, 30}));
}

TEST(ColourMat, AnRgbTakesTheNearestEntrySelfLitOrNot) {
    Palette768 palette{};
    // A grey ramp of i / 2, so entries pair up on one colour: 120 and 121 both hold 60.
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<std::uint8_t>(i / 2);
    palette[3 * 200] = 250, palette[3 * 200 + 1] = 10, palette[3 * 200 + 2] = 10;
    // Entry 200 is the only one far from grey, so (240, 20, 20) lands there.
    EXPECT_EQ(nearestColourMapEntry(palette, {240, 20, 20}), 200);
    EXPECT_EQ(nearestColourMapEntry(palette, {60, 60, 60}), 120);  // 120 and 121 tie: the lower one
}
