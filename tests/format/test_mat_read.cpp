/*
 * Checks the MAT record parsers and writers field by field, then the level decoders and the mip
 * tail byte totals. Each record is parsed from bytes whose values name their offsets, and written
 * back to the identical bytes; inputs that are too short throw. Each level decoder runs twice:
 * once on a byte buffer, and once through BytesFile on an open InputFile. Afterwards the file's
 * position shows how many bytes were consumed, and it stays at zero when the sides are refused.
 * The tail totals of the three layouts are matched against the sum of the builder's per-level
 * sizes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/format/formats/colour_map.h"
#include "core/system/errors.h"
#include "core/format/formats/mat.h"
#include "core/system/fileio.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// A file holding the bytes, opened for reading, for the level readers.
struct BytesFile {
    // dir is declared before file, so it is constructed first and destroyed last, outliving the
    // open file.
    TempDir dir;
    InputFile file;
    explicit BytesFile(const std::vector<std::uint8_t>& bytes) {
        writeBytes(dir.file("in.bin"), bytes);
        file.open(dir.file("in.bin"));
    }
};

}  // namespace

TEST(MatRecords, FieldsSitAtTheirOffsets) {
    std::vector<std::uint8_t> bytes(MatHeader::Size);
    std::memcpy(bytes.data(), "MAT ", 4);
    auto put = [&](std::size_t offset, std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    // Each 4-byte field at offset off holds off * 1000 + 1, written little-endian, so a parsed
    // value names its offset: Version 4001 sits at 4, BitsPerPixel 24001 at 24 and Tail[2] 72001
    // at 72; the -3 at offset 12 checks that fields are read as signed.
    for (std::size_t off = 4; off < MatHeader::Size; off += 4) put(off, static_cast<std::int32_t>(off * 1000 + 1));
    put(12, -3);
    MatHeader h = parseMatHeader(bytes);
    EXPECT_TRUE(h.hasMagic());
    EXPECT_EQ(h.Version, 4001);
    EXPECT_EQ(h.MatType, 8001);
    EXPECT_EQ(h.RecordCount, -3);
    EXPECT_EQ(h.BitsPerPixel, 24001);
    EXPECT_EQ(h.GreenBits, 32001);
    EXPECT_EQ(h.BlueLoss, 60001);
    EXPECT_EQ(h.Tail[2], 72001);
    ByteWriter again;
    appendMatHeader(again, h);
    // Writing the parsed header back must give the same 76 bytes, so no field, the tail included,
    // is dropped or moved.
    EXPECT_EQ(again.bytes(), bytes);

    std::vector<std::uint8_t> tex(MatTextureHeader::Size);
    // Only the low byte of each word is set, to off + 1, so Width 1 lies at offset 0, Height 5 at
    // 4 and MipCount 21 at 20.
    for (std::size_t off = 0; off < tex.size(); off += 4) tex[off] = static_cast<std::uint8_t>(off + 1);
    MatTextureHeader t = parseMatTextureHeader(tex);
    EXPECT_EQ(t.Width, 1);
    EXPECT_EQ(t.Height, 5);
    EXPECT_EQ(t.MipCount, 21);
    ByteWriter texAgain;
    appendMatTextureHeader(texAgain, t);
    EXPECT_EQ(texAgain.bytes(), tex);

    ByteWriter rec;
    appendMatMaterialRecord(rec, MatMaterialRecord{});
    ASSERT_EQ(rec.size(), MatMaterialRecord::Size);
    EXPECT_EQ(std::vector<std::uint8_t>(rec.bytes().begin() + 20, rec.bytes().begin() + 24),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    rec.bytes()[36] = 7;
    EXPECT_EQ(parseMatMaterialRecord(rec.bytes()).TextureIndex, 7);
    EXPECT_FLOAT_EQ(parseMatMaterialRecord(rec.bytes()).Float20, 1.0f);
}

TEST(MatRecords, ShortInputIsAReadError) {
    // 75, 39 and 23 bytes are too short for the header, material record and texture header parsers
    // respectively.
    std::vector<std::uint8_t> bytes(75, 0);
    EXPECT_THROW(parseMatHeader(bytes), Error);
    EXPECT_THROW(parseMatMaterialRecord(std::span(bytes).first(39)), Error);
    EXPECT_THROW(parseMatTextureHeader(std::span(bytes).first(23)), Error);
    // Parsing does not check the magic: 76 bytes of 'M' parse, and only hasMagic reports them as
    // not a MAT header.
    EXPECT_FALSE(parseMatHeader(std::vector<std::uint8_t>(76, 'M')).hasMagic());
}

TEST(MatDecode, PictureColoursSwapRedAndBlue) {
    Palette768 palette = DefaultPalette();
    palette[0] = 10, palette[1] = 20, palette[2] = 30;
    palette[765] = 1, palette[766] = 2, palette[767] = 3;
    // The first and third byte of each palette triple trade places, so 10, 20, 30 becomes 30, 20,
    // 10, and the fourth byte is 0.
    const Palette colours = pictureColours(palette);
    EXPECT_EQ(colours[0], (PaletteEntry{30, 20, 10, 0}));
    EXPECT_EQ(colours[255], (PaletteEntry{3, 2, 1, 0}));
}

TEST(MatDecode, WordsAreCopiedUnchangedAndTheFileLeftAfterThem) {
    for (bool is1555 : {false, true}) {
        auto words = pattern16(5, 3, 2);  // pattern sets bit 15 in column 0
        auto file = words;
        // The trailing 0x42 must stay unread: 5 x 3 words are 30 bytes, and the file position is
        // expected to stop at 30.
        file.push_back(0x42);
        const Picture fromBytes = decodeWordLevel(file, 5, 3, is1555);
        BytesFile opened(file);
        const Picture fromFile = readWordLevel(opened.file, 5, 3, is1555);
        for (const Picture* p : {&fromBytes, &fromFile}) {
            EXPECT_EQ(p->format(), is1555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
            EXPECT_EQ(bytesOf(*p), words);
        }
        EXPECT_EQ(opened.file.position(), 30u);
    }
}

TEST(MatDecode, IndicesComeOutTopDownWithTheColoursGiven) {
    Palette768 palette = DefaultPalette();
    palette[3 * 7] = 200;  // index 7 red
    const std::vector<std::uint8_t> indices = {7, 1, 2, 3, 4, 5};  // 3 wide: no row padding anywhere
    const Picture fromBytes = decodeIndexedLevel(indices, 3, 2, pictureColours(palette));
    BytesFile opened(indices);
    const Picture fromFile = readIndexedLevel(opened.file, 3, 2, pictureColours(palette));
    for (const Picture* p : {&fromBytes, &fromFile}) {
        ASSERT_EQ(p->format(), PixelFormat::Pal8);
        ASSERT_EQ(p->width(), 3);
        ASSERT_EQ(p->height(), 2);
        EXPECT_EQ(bytesOf(*p), indices);
        // Pixel (0, 0) holds index 7, so its red of 200 shows the index went through the colours
        // given rather than a default palette.
        EXPECT_EQ(p->pixel(0, 0).r, 200);
        EXPECT_EQ(p->palette(), pictureColours(palette));
    }
    EXPECT_EQ(opened.file.position(), 6u);
}

TEST(MatDecode, RefusesImpossibleSidesBeforeAllocating) {
    struct Case { int width, height; bool eightBit; };
    const Case cases[] = {
        {0, 4, false}, {4, 0, true}, {-2, 4, false}, {4, -1, true},
        {16000, 16000, false},  // within MaxPixels, far beyond the file
        {1 << 20, 1 << 20, false}, {70000, 1, true},
        {3, 2, false},          // 12 bytes from a file of 10
    };
    const std::vector<std::uint8_t> ten(10, 0);
    // Every case must throw and leave the file at position 0, so the sides are refused before any
    // pixel is read; 1 << 20 squared is 2^40 pixels, more than a 32-bit int holds.
    for (const auto& c : cases) {
        BytesFile opened(ten);
        if (c.eightBit) {
            EXPECT_THROW(decodeIndexedLevel(ten, c.width, c.height, Palette{}), Error) << c.width << "x" << c.height;
            EXPECT_THROW(readIndexedLevel(opened.file, c.width, c.height, Palette{}), Error) << c.width << "x" << c.height;
        } else {
            EXPECT_THROW(decodeWordLevel(ten, c.width, c.height, false), Error) << c.width << "x" << c.height;
            EXPECT_THROW(readWordLevel(opened.file, c.width, c.height, false), Error) << c.width << "x" << c.height;
        }
        EXPECT_EQ(opened.file.position(), 0u);
    }
}

TEST(MatLayout, MipTailsOfTheThreeLayouts) {
    using L = MatLevelLayout;
    struct Case { L layout; int w, h, mips; std::uint64_t bytes; };
    const Case cases[] = {
        {L::Game, 8, 8, 4, 42},  {L::HalvedMinimumTwo, 8, 8, 4, 48},  {L::QuarterSkip, 8, 8, 4, 42},
        {L::Game, 5, 5, 2, 8},   {L::HalvedMinimumTwo, 5, 5, 2, 8},   {L::QuarterSkip, 5, 5, 2, 12},
        {L::Game, 6, 6, 3, 20},  {L::HalvedMinimumTwo, 6, 6, 3, 26},  {L::QuarterSkip, 6, 6, 3, 22},
        {L::Game, 64, 16, 4, 672}, {L::HalvedMinimumTwo, 64, 16, 4, 672}, {L::QuarterSkip, 64, 16, 4, 672},
        {L::Game, 4, 4, 1000000, 10}, {L::HalvedMinimumTwo, 4, 4, 1000000, 999999ull * 8},
        {L::QuarterSkip, 4, 4, 1000000, 10},
        {L::Game, 64, 64, 1, 0}, {L::HalvedMinimumTwo, 64, 64, 0, 0}, {L::QuarterSkip, 64, 64, -4, 0},
    };
    // Under Game, 8 x 8 with four levels adds 4 x 4, 2 x 2 and 1 x 1, 21 pixels or 42 bytes.
    // HalvedMinimumTwo never lets a side drop below 2, so a 4 x 4 texture with a million levels
    // costs 8 bytes for each of 999999 levels. Counts of 1 or less give no tail.
    for (const auto& c : cases) {
        EXPECT_EQ(mipTailBytes(c.layout, c.w, c.h, c.mips, 2), c.bytes)
            << static_cast<int>(c.layout) << " " << c.w << "x" << c.h << " mips " << c.mips;
        // The per-level sum is checked only for small positive counts, sparing a vector of a
        // million entries.
        if (c.mips > 0 && c.mips < 100) {
            auto sizes = levelByteSizes(c.layout, c.w, c.h, c.mips, 2);
            std::uint64_t sum = 0;
            for (auto s : sizes) sum += s;
            EXPECT_EQ(sum, c.bytes) << "the builder disagrees";
        }
    }
}
