// Writing BMPs: the header each format gets, and round trips through the reader.
#include <gtest/gtest.h>

#include <random>

#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Every pixel byte and every palette entry come from a Mersenne Twister seeded by the caller, so
// the same arguments always build the same picture; the fourth palette component is always zero.
Picture randomPicture(int width, int height, PixelFormat format, unsigned seed) {
    std::mt19937 random(seed);
    Picture p(width, height, format);
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random());
    for (PaletteEntry& e : p.palette())
        e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), 0};
    return p;
}

// Fields of the BMP file header and its 40-byte info header, in file order, as fieldsOf reads
// them.
struct Fields {
    std::uint32_t fileSize, pixelOffset, headerSize;
    std::int32_t width, height;
    std::uint16_t planes, bitCount;
    std::uint32_t compression, imageSize, coloursUsed;
};

// Reads at fixed offsets after the two-byte signature: file size at 2, pixel offset at 10, then
// the info header from 14, with width at 18 and colours used at 46.
Fields fieldsOf(const std::vector<std::uint8_t>& bytes) {
    ByteReader r(bytes);
    r.seek(2);
    Fields f{};
    f.fileSize = r.u32();
    // Skips the two reserved words between the file size and the pixel offset.
    r.skip(4);
    f.pixelOffset = r.u32();
    f.headerSize = r.u32();
    f.width = r.i32();
    f.height = r.i32();
    f.planes = r.u16();
    f.bitCount = r.u16();
    f.compression = r.u32();
    f.imageSize = r.u32();
    // Skips the two resolution fields before the count of colours used.
    r.skip(8);
    f.coloursUsed = r.u32();
    return f;
}

}  // namespace

TEST(BmpWrite, EachFormatGetsItsStandardHeader) {
    // stride is the row size in bytes, padded to a multiple of four: five pixels take 15 bytes at
    // 24 bits (padded to 16), 10 at 16 bits (padded to 12) and 5 at 8 bits (padded to 8); offset
    // adds a 1024-byte palette (256 entries of 4 bytes) for Pal8, or 12 bytes of masks for Rgb565.
    struct Case { PixelFormat format; std::uint16_t bits; std::uint32_t compression, offset, stride, colours; };
    const Case cases[] = {
        {PixelFormat::Pal8, 8, BmpRgb, 54 + 1024, 8, 256},
        {PixelFormat::Rgb555, 16, BmpRgb, 54, 12, 0},
        {PixelFormat::Rgb565, 16, BmpBitfields, 54 + 12, 12, 0},
        {PixelFormat::Bgr24, 24, BmpRgb, 54, 16, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = encodebmp(Picture(5, 3, c.format));
        Fields f = fieldsOf(bytes);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(f.fileSize, bytes.size());
        EXPECT_EQ(f.pixelOffset, c.offset) << c.bits;
        EXPECT_EQ(f.headerSize, 40u);
        EXPECT_EQ(f.width, 5);
        EXPECT_EQ(f.height, 3) << "positive: bottom-up";
        EXPECT_EQ(f.planes, 1);
        EXPECT_EQ(f.bitCount, c.bits);
        EXPECT_EQ(f.compression, c.compression) << c.bits;
        // The stated image size covers the three padded rows, for example 16 * 3 = 48 for Bgr24.
        EXPECT_EQ(f.imageSize, c.stride * 3) << c.bits;
        EXPECT_EQ(bytes.size(), c.offset + c.stride * 3) << c.bits;
        EXPECT_EQ(f.coloursUsed, c.colours);
    }
    // The three 4-byte Rgb565 masks follow the 54 bytes of headers directly.
    std::vector<std::uint8_t> masks = encodebmp(Picture(1, 1, PixelFormat::Rgb565));
    EXPECT_EQ(loadI32(&masks[54]), 0xF800);
    EXPECT_EQ(loadI32(&masks[58]), 0x07E0);
    EXPECT_EQ(loadI32(&masks[62]), 0x001F);
}

TEST(BmpWrite, RowsAreStoredBottomUpWithZeroPadding) {
    Picture p(1, 2, PixelFormat::Bgr24);
    p.setPixel(0, 0, {1, 2, 3});
    p.setPixel(0, 1, {4, 5, 6});
    std::vector<std::uint8_t> bytes = encodebmp(p);
    // One 24-bit pixel takes 3 bytes and is padded to 4. Row 1 comes first, and each pixel's
    // components appear in reverse of the order given to setPixel.
    const std::vector<std::uint8_t> pixels(bytes.begin() + 54, bytes.end());
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(BmpWrite, EveryFormatReadsBackUnchangedAtOddAndEvenWidths) {
    for (PixelFormat format : {PixelFormat::Pal8, PixelFormat::Rgb565, PixelFormat::Bgr24}) {
        for (int width : {1, 2, 3, 5, 6, 7, 127}) {
            // Seeding with the width gives each width its own data, and the odd and even widths
            // need different amounts of row padding.
            Picture p = randomPicture(width, 4, format, static_cast<unsigned>(width));
            Picture back = readbmp(encodebmp(p));
            EXPECT_EQ(back, p) << "width " << width << " bits " << p.bitsPerPixel();
        }
    }
}

TEST(BmpWrite, FifteenBitWordsAreWrittenWithTheTopBitClear) {
    Picture p = randomPicture(3, 3, PixelFormat::Rgb555, 7);
    // Sets bit 7 of the second byte of row 0; the comparison below expects that bit to be masked
    // away by 0x7FFF.
    p.row(0)[1] |= 0x80;
    Picture back = readbmp(encodebmp(p));
    ASSERT_EQ(back.format(), PixelFormat::Rgb555);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(loadWord(back.row(y) + 2 * x), loadWord(p.row(y) + 2 * x) & 0x7FFF);
            // The colours still match, so the cleared top bit carried no colour.
            EXPECT_EQ(back.pixel(x, y), p.pixel(x, y));
        }
}

TEST(BmpWrite, NarrowedPicturesReadBackAsTheNarrowedPicture) {
    Picture wide = randomPicture(7, 5, PixelFormat::Bgr24, 3);
    for (PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
        // Converting down loses precision, so the round trip is compared with the narrowed
        // picture, not with the wide one.
        Picture narrowed = wide.converted(format);
        Picture back = readbmp(encodebmp(narrowed));
        EXPECT_EQ(back, narrowed);
        EXPECT_EQ(back.converted(PixelFormat::Bgr24), narrowed.converted(PixelFormat::Bgr24));
    }
}

TEST(BmpWrite, SaveWritesTheFileAndLoadReadsIt) {
    celforge::test::TempDir dir;
    Picture p = randomPicture(9, 2, PixelFormat::Pal8, 11);
    savebmp(p, dir.file("a.bmp"));
    EXPECT_EQ(loadbmp(dir.file("a.bmp")), p);
    // The saved file holds exactly the bytes that encodebmp returns.
    EXPECT_EQ(celforge::test::readBytes(dir.path() / "a.bmp"), encodebmp(p));
    // A missing parent directory is not created; both save and load report it as Error.
    EXPECT_THROW(savebmp(p, dir.file("missing/a.bmp")), Error);
    EXPECT_THROW(loadbmp(dir.file("none.bmp")), Error);
}

TEST(BmpWrite, AnEmptyPictureIsNotWritten) {
    celforge::test::TempDir dir;
    try {
        savebmp(Picture(), dir.file("e.bmp"));
        FAIL() << "an empty picture was written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), msg::EmptyPicture);
    }
    // The empty picture is refused before the file is created, so no partial file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "e.bmp"));
}
