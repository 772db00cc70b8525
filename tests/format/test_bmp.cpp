// Reading BMP files built field by field: every layout, the RLE streams, and the refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bmpbuilder.h"
#include "core/format/formats/bmp.h"
#include "core/system/errors.h"

using namespace celforge;
using celforge::test::BmpLayout;
using celforge::test::buildBmp;
using celforge::test::rampPalette;
using celforge::test::storedRows;

// The largest single allocation since the last reset, to show that a lying header costs nothing.
namespace {
// Peak size of any single allocation since a test last stored 0 here; the replaced operator new
// below raises it, and the tests reset it before a read and compare it afterwards.
std::atomic<std::size_t> largestAllocation{0};
}
// Global replacement of operator new for the whole test binary, so every allocation the reader
// makes, including those inside std::vector, updates the peak before the memory is handed out.
[[gnu::noinline]] void* operator new(std::size_t n) {
    std::size_t seen = largestAllocation.load();
    // compare_exchange_weak reloads seen with the current value when it fails, so the loop ends
    // once the stored peak is at least n; a concurrent larger allocation is never overwritten by a
    // smaller one.
    while (n > seen && !largestAllocation.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like an exhausted heap, so a zero-byte request
    // asks for one byte; a real null is reported with bad_alloc as operator new must.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete free with std::free, pairing every release with the malloc
// in operator new above.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Builds the file bytes from a layout and parses them; any Error from the reader reaches the test
// unchanged.
Picture read(const BmpLayout& layout) { return readbmp(buildBmp(layout)); }

// Returns the message of the Error the reader throws; a file that reads returns "(read)", so a
// test expecting a refusal fails showing that text, and any other exception type leaves the
// function.
std::string failure(const std::vector<std::uint8_t>& bytes) {
    try {
        readbmp(bytes);
    } catch (const Error& e) {
        return e.what();
    }
    return "(read)";
}
std::string failure(const BmpLayout& layout) { return failure(buildBmp(layout)); }

// Copies width bytes of every row, top row first; for Pal8 pictures that is one palette index per
// pixel, so the result compares directly with expected index lists.
std::vector<std::vector<std::uint8_t>> indicesTopFirst(const Picture& p) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < p.height(); ++y) rows.emplace_back(p.row(y), p.row(y) + p.width());
    return rows;
}

// The height is the number of packed rows given; the palette is a ramp with 2^bitCount entries,
// e.g. 16 for 4 bits, so every index that fits the depth has an entry.
BmpLayout paletted(int bitCount, int width, std::vector<std::vector<std::uint8_t>> packedTopFirst) {
    BmpLayout s;
    s.bitCount = static_cast<std::uint16_t>(bitCount);
    s.width = width;
    s.height = static_cast<std::int32_t>(packedTopFirst.size());
    s.palette = rampPalette(std::size_t{1} << bitCount);
    s.pixels = storedRows(packedTopFirst);
    return s;
}

// A picture of one stored row holding the given bytes; width and height stay at BmpLayout's
// defaults, and the masks go wherever the header size puts them.
BmpLayout withMasks(int bitCount, std::uint32_t compression, std::vector<std::uint32_t> masks,
                  std::vector<std::uint8_t> pixel) {
    BmpLayout s;
    s.bitCount = static_cast<std::uint16_t>(bitCount);
    s.compression = compression;
    s.masks = std::move(masks);
    s.pixels = storedRows({pixel});
    return s;
}

}  // namespace

// Each case packs five pixels into one row and adds a second row of the same byte count, all zero;
// at 2 bits 0b11100100 unpacks to 3, 2, 1, 0 and the next byte's top pair 01 gives the fifth
// index, 1.
TEST(BmpRead, PalettedDepthsUnpackIndicesHighBitsFirst) {
    struct Case { int bits; std::vector<std::uint8_t> packed; std::vector<std::uint8_t> indices; };
    const Case cases[] = {
        {1, {0b10110000}, {1, 0, 1, 1, 0}},
        {2, {0b11100100, 0b01000000}, {3, 2, 1, 0, 1}},
        {4, {0xF1, 0x2A, 0x70}, {15, 1, 2, 10, 7}},
        {8, {200, 0, 17, 255, 3}, {200, 0, 17, 255, 3}},
    };
    for (const Case& c : cases) {
        Picture p = read(paletted(c.bits, 5, {c.packed, std::vector<std::uint8_t>(c.packed.size())}));
        ASSERT_EQ(p.format(), PixelFormat::Pal8) << c.bits;
        EXPECT_EQ(indicesTopFirst(p)[0], c.indices) << c.bits;
        EXPECT_EQ(indicesTopFirst(p)[1], std::vector<std::uint8_t>(5, 0)) << c.bits;
        // The reader stores the palette's fourth byte as 0 at every depth.
        EXPECT_EQ(p.palette()[1], (PaletteEntry{1, 2, 3, 0})) << "reserved byte cleared, " << c.bits;
    }
}

// Pixel (1,0) holds index 1, whose entry is blue 40, green 50, red 60, so it reads as
// Rgb{60,50,40}; index 200 has no entry in a two-entry palette and reads as black while the index
// byte itself is kept.
TEST(BmpRead, PaletteHoldsWhatTheFileHoldsAndTheRestIsBlack) {
    BmpLayout s = paletted(8, 3, {{0, 1, 200}});
    s.palette = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    Picture p = read(s);
    EXPECT_EQ(p.pixel(1, 0), (Rgb{60, 50, 40}));
    EXPECT_EQ(p.pixel(2, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(p.row(0)[2], 200) << "the index is kept";

    s.palette = rampPalette(300);  // more entries than 8 bits can use: the first 256 count
    EXPECT_EQ(read(s).palette()[255], (PaletteEntry{255, 254, 253, 0}));

    // An OS/2 header of 12 bytes with only four entries for a 4-bit picture: the byte 0x31 gives
    // indices 3 and 1, which must read entries 3 and 1, and entry 4 onward stays an empty
    // PaletteEntry.
    BmpLayout os2 = paletted(4, 2, {{0x31}});
    os2.headerSize = 12;
    os2.palette = rampPalette(4);  // fewer entries than 4 bits allow: the pixels follow at once
    Picture q = read(os2);
    EXPECT_EQ(q.pixel(0, 0), (Rgb{9, 6, 3}));
    EXPECT_EQ(q.pixel(1, 0), (Rgb{3, 2, 1}));
    EXPECT_EQ(q.palette()[4], PaletteEntry{});
}

// Each row is 6 bytes of pixels padded to 8 with 0xAA, so the reader must skip the padding; bytes
// 1, 2, 3 are blue, green, red, giving Rgb{3,2,1} at the top left in both orders.
TEST(BmpRead, RowOrderFollowsTheSignOfTheHeight) {
    const std::vector<std::vector<std::uint8_t>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.pixels = storedRows(rows, true, 0xAA);
    Picture bottomUp = read(s);
    s.height = -2;
    s.pixels = storedRows(rows, false, 0xAA);
    Picture topDown = read(s);
    EXPECT_EQ(bottomUp, topDown);
    EXPECT_EQ(bottomUp.pixel(0, 0), (Rgb{3, 2, 1}));
    EXPECT_EQ(bottomUp.pixel(1, 1), (Rgb{12, 11, 10}));
}

// The word is stored little-endian as 3F FA. Without masks 16 bits means 555; 565 masks select
// Rgb565, also with a 56-byte header whose alpha mask is 0; the V5 case's 4-4-4-4 masks with alpha
// widen each nibble of 0xFA3F by repeating it, red A to 0xAA, green 3 to 0x33, blue F to 0xFF.
TEST(BmpRead, SixteenBitLayoutsChooseTheirFormat) {
    struct Case { std::uint32_t headerSize, compression; std::vector<std::uint32_t> masks; PixelFormat format; Rgb colour; };
    const std::vector<std::uint8_t> word = {0x3F, 0xFA};  // 0xFA3F
    const Case cases[] = {
        {40, BmpRgb, {}, PixelFormat::Rgb555, rgbFrom555(0xFA3F)},
        {40, BmpBitfields, {0x7C00, 0x03E0, 0x001F}, PixelFormat::Rgb555, rgbFrom555(0xFA3F)},
        {40, BmpBitfields, {0xF800, 0x07E0, 0x001F}, PixelFormat::Rgb565, rgbFrom565(0xFA3F)},
        {56, BmpBitfields, {0xF800, 0x07E0, 0x001F, 0}, PixelFormat::Rgb565, rgbFrom565(0xFA3F)},
        {124, BmpBitfields, {0x0F00, 0x00F0, 0x000F, 0xF000}, PixelFormat::Bgra32, {0xAA, 0x33, 0xFF}},
    };
    for (const Case& c : cases) {
        BmpLayout s = withMasks(16, c.compression, c.masks, word);
        s.headerSize = c.headerSize;
        Picture p = read(s);
        EXPECT_EQ(p.format(), c.format) << c.headerSize;
        EXPECT_EQ(p.pixel(0, 0), c.colour) << c.headerSize;
        if (c.format == PixelFormat::Rgb555 || c.format == PixelFormat::Rgb565) {
            // 16-bit pictures keep the file's word unchanged in their rows rather than re-packing
            // it.
            EXPECT_EQ(loadWord(p.row(0)), 0xFA3F) << "the word is kept as stored";
        }
    }
}

// The pixel holds red 7 in the top 10 bits, green 0b101 in bits 19 to 21, blue 0x7F in bits 8 to
// 15, and 0x5A in the low byte, which no colour mask covers; green 101 repeated fills eight bits
// as 10110110.
TEST(BmpRead, ThirtyTwoBitMasksScaleEveryChannelToEightBits) {
    // red 10 bits (scaled to the nearest value), green 3 bits (high bits replicated), blue 8 bits.
    const std::vector<std::uint32_t> masks = {0xFFC00000, 0x00380000, 0x0000FF00};
    const std::uint32_t pixel = (7u << 22) | (5u << 19) | (0x7Fu << 8) | 0x5A;
    const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                                             static_cast<std::uint8_t>(pixel >> 16),
                                             static_cast<std::uint8_t>(pixel >> 24)};
    const Rgb expected{2, 0b10110110, 0x7F};  // 7 * 255 / 1023 = 1.74; dropping bits would give 1
    EXPECT_EQ(read(withMasks(32, BmpBitfields, masks, bytes)).pixel(0, 0), expected);
    // With BmpAlphaBitfields a 40-byte header is followed by four masks, here an alpha mask over
    // the low byte; the colour must come out the same.
    BmpLayout alpha = withMasks(32, BmpAlphaBitfields, masks, bytes);
    alpha.masks.push_back(0xFF);  // four masks after a 40-byte header
    EXPECT_EQ(read(alpha).pixel(0, 0), expected);
    // A 108-byte header carries the masks inside the header, and they must give the same colour.
    BmpLayout v4 = withMasks(32, BmpBitfields, masks, bytes);
    v4.headerSize = 108;
    EXPECT_EQ(read(v4).pixel(0, 0), expected);

    // Plain 32-bit rows become Bgr24: the fourth byte of each pixel is dropped and bytes 1, 2, 3
    // read as blue, green, red.
    Picture plain = read(withMasks(32, BmpRgb, {}, {1, 2, 3, 4}));
    EXPECT_EQ(plain.format(), PixelFormat::Bgr24);
    EXPECT_EQ(plain.pixel(0, 0), (Rgb{3, 2, 1}));
}

// Alpha is used only with bit-field compression, a nonzero alpha mask and no overlap with the
// colour masks; in every other case the picture is Bgr24 and alpha(0,0) reads 255. The 16-bit
// case's word 0x7A3F has alpha nibble 7, widened to 0x77.
TEST(BmpRead, AnAlphaMaskInTheHeaderGivesAlphaUnlessItCannotBeUsed) {
    const std::vector<std::uint32_t> rgb = {0xFF0000, 0xFF00, 0xFF};
    auto plus = [&](std::uint32_t alpha) {
        std::vector<std::uint32_t> masks = rgb;
        masks.push_back(alpha);
        return masks;
    };
    struct Case {
        const char* what;
        int bits;
        std::uint32_t headerSize, compression;
        std::vector<std::uint32_t> masks;
        std::vector<std::uint8_t> pixel;
        PixelFormat format;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {"V5 bit fields", 32, 124, BmpBitfields, plus(0xFF000000), {1, 2, 3, 0x40}, PixelFormat::Bgra32, 0x40},
        {"V4 bit fields", 32, 108, BmpBitfields, plus(0xFF000000), {1, 2, 3, 0}, PixelFormat::Bgra32, 0},
        {"56-byte header", 32, 56, BmpBitfields, plus(0xFF000000), {1, 2, 3, 0x80}, PixelFormat::Bgra32, 0x80},
        {"alpha bit fields after a 40-byte header", 32, 40, BmpAlphaBitfields, plus(0xFF000000), {1, 2, 3, 7}, PixelFormat::Bgra32, 7},
        {"16-bit 4-4-4-4", 16, 124, BmpBitfields, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x3F, 0x7A}, PixelFormat::Bgra32, 0x77},
        {"no alpha field after a 40-byte header", 32, 40, BmpBitfields, rgb, {1, 2, 3, 0x40}, PixelFormat::Bgr24, 255},
        {"an empty alpha mask", 32, 124, BmpBitfields, plus(0), {1, 2, 3, 0x40}, PixelFormat::Bgr24, 255},
        {"alpha overlapping red", 32, 124, BmpBitfields, plus(0x00FF0000), {1, 2, 3, 0x40}, PixelFormat::Bgr24, 255},
        {"plain rows ignore the header's masks", 32, 124, BmpRgb, plus(0xFF000000), {1, 2, 3, 0x40}, PixelFormat::Bgr24, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpLayout s = withMasks(c.bits, c.compression, c.masks, c.pixel);
        s.headerSize = c.headerSize;
        const Picture p = read(s);
        EXPECT_EQ(p.format(), c.format);
        EXPECT_EQ(p.alpha(0, 0), c.alpha);
        // Only the 32-bit cases store their pixel as blue 1, green 2, red 3, so only they have a
        // known colour to check.
        if (c.bits == 32) {
            EXPECT_EQ(p.pixel(0, 0), (Rgb{3, 2, 1}));
        }
    }
}

// Each mask set fails one rule: blue has no bits, green's 0x0FE0 shares bit 11 with red, 0x0015
// has gaps, and red's 0x1F0000 lies above bit 15.
TEST(BmpRead, UnusableMasksAreRefused) {
    const std::vector<std::uint32_t> bad[] = {
        {0xF800, 0x07E0, 0},           // a channel without bits
        {0xF800, 0x0FE0, 0x001F},      // overlapping
        {0xF800, 0x07E0, 0x0015},      // not contiguous
        {0x1F0000, 0x07E0, 0x001F},    // outside a 16-bit word
    };
    for (const auto& masks : bad)
        EXPECT_EQ(failure(withMasks(16, BmpBitfields, masks, {0, 0})), msg::BmpMasks) << std::hex << masks[0];
}

// Every case starts from a valid 2x2 24-bit file and changes one field. The messages differ: 3
// bits is NotABmp but 64 bits is BmpBitDepth, and 20000 x 20000 = 400,000,000 pixels exceeds 2^28
// = 268,435,456.
TEST(BmpRead, MalformedHeadersAreRefusedWithTheirMessage) {
    struct Case { const char* what; void (*change)(BmpLayout&); std::string message; };
    const Case cases[] = {
        {"header size 66", [](BmpLayout& s) { s.headerSize = 66; }, msg::NotABmp},
        {"two planes", [](BmpLayout& s) { s.planes = 2; }, msg::NotABmp},
        {"width 0", [](BmpLayout& s) { s.width = 0; }, msg::NotABmp},
        {"negative width", [](BmpLayout& s) { s.width = -1; }, msg::NotABmp},
        {"height 0", [](BmpLayout& s) { s.height = 0; }, msg::NotABmp},
        {"3 bits", [](BmpLayout& s) { s.bitCount = 3; }, msg::NotABmp},
        {"64 bits", [](BmpLayout& s) { s.bitCount = 64; }, msg::BmpBitDepth},
        {"embedded JPEG", [](BmpLayout& s) { s.compression = BmpJpeg; }, msg::BmpCompression},
        {"embedded PNG", [](BmpLayout& s) { s.compression = BmpPng; }, msg::BmpCompression},
        {"unknown compression", [](BmpLayout& s) { s.compression = 11; }, msg::BmpCompression},
        {"OS/2 Huffman", [](BmpLayout& s) { s.headerSize = 64, s.bitCount = 1, s.compression = 3; }, msg::BmpCompression},
        {"RLE8 at 24 bits", [](BmpLayout& s) { s.compression = BmpRle8; }, msg::NotABmp},
        {"top-down RLE", [](BmpLayout& s) { s.bitCount = 8, s.compression = BmpRle8, s.height = -1; }, msg::NotABmp},
        {"absurd colour count", [](BmpLayout& s) { s.bitCount = 8, s.coloursUsed = 1000000; }, msg::NotABmp},
        {"pixels inside the header", [](BmpLayout& s) { s.pixelOffset = 20; }, msg::NotABmp},
        {"file size beyond the file", [](BmpLayout& s) { s.fileSize = 100000; }, msg::ReadBeyondEnd},
        {"image size beyond the file", [](BmpLayout& s) { s.imageSize = 100000; }, msg::ReadBeyondEnd},
        {"one byte of pixels short", [](BmpLayout& s) { s.pixels.pop_back(); }, msg::ReadBeyondEnd},
        {"more than 2^28 pixels", [](BmpLayout& s) { s.width = 20000, s.height = 20000; }, msg::PictureTooLarge},
    };
    for (const Case& c : cases) {
        BmpLayout s;
        s.width = 2;
        s.height = 2;
        s.pixels = storedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
        c.change(s);
        EXPECT_EQ(failure(s), c.message) << c.what;
    }
    // An empty input and one whose signature is not "BM" are both refused as not a BMP.
    EXPECT_EQ(failure(std::vector<std::uint8_t>{}), msg::NotABmp);
    EXPECT_EQ(failure(std::vector<std::uint8_t>{'B', 'A', 0, 0}), msg::NotABmp);
    // Byte 11 is the second byte of the little-endian pixel offset field that starts at byte 10,
    // so 0x10 there adds 16 x 256 to the offset.
    std::vector<std::uint8_t> farOffset = buildBmp(BmpLayout{});
    farOffset[11] = 0x10;  // pixels announced at 4096 + 54 in a file of 58 bytes
    EXPECT_EQ(failure(farOffset), msg::ReadBeyondEnd);
    // Thirty bytes end inside the 40-byte info header that follows the 14-byte file header.
    std::vector<std::uint8_t> cut = buildBmp(BmpLayout{});
    cut.resize(30);
    EXPECT_EQ(failure(cut), msg::ReadBeyondEnd);
}

// 16384 x 16384 is exactly 2^28 pixels, so those cases pass the size limit and must be refused
// because the file is too short for them; the peak allocation staying under 64 KiB shows that the
// check comes before the picture's buffer is allocated.
TEST(BmpRead, AHugeAnnouncedPictureFailsBeforeAnythingIsAllocated) {
    struct Case { std::int32_t side; std::uint16_t bits; std::uint32_t compression; };
    for (Case c : {Case{65535, 24, BmpRgb}, Case{16384, 24, BmpRgb}, Case{16384, 8, BmpRgb}, Case{65535, 8, BmpRle8},
                   Case{16384, 8, BmpRle8}, Case{16384, 4, BmpRle4}}) {
        BmpLayout s;
        s.width = s.height = c.side;
        s.bitCount = c.bits;
        s.compression = c.compression;
        std::vector<std::uint8_t> bytes = buildBmp(s);
        // Whatever buildBmp produced is cut or padded to 100 bytes, far less than any announced
        // picture here needs.
        bytes.resize(100, 0);
        largestAllocation = 0;
        EXPECT_THROW(readbmp(bytes), Error) << c.side;
        EXPECT_LT(largestAllocation.load(), std::size_t{1} << 16) << c.side;
    }
}

// Runs that stop early, without an end-of-bitmap code, leave a picture the file cannot fill: the
// stream is followed to its end before the picture is allocated, by the header check alone.
TEST(BmpRead, AnRleStreamThatStopsShortFailsBeforeThePictureIsAllocated) {
    // Each {255, 1} pair is one 2-byte run of index 1, and without an end code the stream runs out
    // before the last row. The peak under 1 MiB, against 16384 x 16384 bytes for the Pal8 picture,
    // and readbmpheader refusing the same bytes, show that the refusal comes from walking the
    // stream before allocating.
    for (std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{4}}) {
        BmpLayout s;
        s.width = s.height = 16384;
        s.bitCount = bits;
        s.compression = bits == 8 ? BmpRle8 : BmpRle4;
        s.palette = rampPalette(2);
        for (int i = 0; i < 33500; ++i) s.pixels.insert(s.pixels.end(), {255, 1});
        const std::vector<std::uint8_t> bytes = buildBmp(s);
        largestAllocation = 0;
        EXPECT_EQ(failure(bytes), msg::ReadBeyondEnd) << bits;
        EXPECT_LT(largestAllocation.load(), std::size_t{1} << 20) << bits;
        EXPECT_THROW(readbmpheader(bytes), Error) << bits;
        // {0, 1} is the end-of-bitmap code, so the same stream becomes a valid picture whose
        // remaining pixels are left at index 0.
        s.pixels.insert(s.pixels.end(), {0, 1});  // the same runs, ended: a valid, mostly empty picture
        EXPECT_EQ(readbmpheader(buildBmp(s)).width, 16384) << bits;
    }
}

// Streams are read bottom row first. In the first case, a run of three 7s fills the bottom row,
// 0,0 ends the line, two 9s start the row above, and 0,1 ends the bitmap, so the top row is 9, 9,
// 0. Absolute runs (0,n) are padded to an even byte count, delta (0,2,dx,dy) moves right dx and up
// dy, and RLE4 runs alternate the two nibbles of their byte.
TEST(BmpRead, RleStreamsDecodeRunsDeltasAndEnds) {
    using Rows = std::vector<std::vector<std::uint8_t>>;
    struct Case { const char* what; std::uint16_t bits; int width; int height; std::vector<std::uint8_t> stream; Rows topFirst; };
    const Case cases[] = {
        {"runs and end of line", 8, 3, 2, {3, 7, 0, 0, 2, 9, 0, 1}, {{9, 9, 0}, {7, 7, 7}}},
        {"absolute run padded to 16 bits", 8, 3, 2, {0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1}, {{4, 0, 0}, {1, 2, 3}}},
        {"run cut at the row's end", 8, 3, 2, {5, 4, 0, 0, 1, 6, 0, 1}, {{6, 0, 0}, {4, 4, 4}}},
        {"absolute run cut at the row's end", 8, 2, 1, {0, 3, 1, 2, 3, 0, 0, 1}, {{1, 2}}},
        {"delta", 8, 3, 2, {0, 2, 1, 1, 1, 8, 0, 1}, {{0, 8, 0}, {0, 0, 0}}},
        {"early end of bitmap leaves index 0", 8, 3, 2, {1, 5, 0, 1}, {{0, 0, 0}, {5, 0, 0}}},
        {"data ending after the last row", 8, 2, 2, {2, 1, 0, 0, 2, 3, 0, 0}, {{3, 3}, {1, 1}}},
        {"RLE4 run alternates nibbles", 4, 3, 1, {3, 0x12, 0, 1}, {{1, 2, 1}}},
        {"RLE4 absolute, even bytes", 4, 3, 1, {0, 3, 0x34, 0x50, 0, 1}, {{3, 4, 5}}},
        {"RLE4 absolute, padded", 4, 5, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {{1, 2, 3, 4, 5}}},
    };
    for (const Case& c : cases) {
        BmpLayout s;
        s.bitCount = c.bits;
        s.compression = c.bits == 8 ? BmpRle8 : BmpRle4;
        s.width = c.width;
        s.height = c.height;
        s.palette = rampPalette(std::size_t{1} << c.bits);
        s.pixels = c.stream;
        Picture p = read(s);
        EXPECT_EQ(p.format(), PixelFormat::Pal8) << c.what;
        EXPECT_EQ(indicesTopFirst(p), c.topFirst) << c.what;
    }
}

// Each stream is refused in a 3x2 picture: three rows of runs do not fit in two, a delta of 4 from
// x 0 passes width 3, a delta of 3 rows up leaves a 2-row picture, and the last two streams end
// with no end code, the final one partway through an absolute run.
TEST(BmpRead, RleStreamsThatLeaveThePictureOrStopShortAreRefused) {
    struct Case { const char* what; std::vector<std::uint8_t> stream; std::string message; };
    const Case cases[] = {
        {"run past the last row", {3, 1, 0, 0, 3, 1, 0, 0, 1, 1, 0, 1}, msg::BmpRle},
        {"delta past the right edge", {0, 2, 4, 0, 0, 1}, msg::BmpRle},
        {"delta past the top", {0, 2, 0, 3, 0, 1}, msg::BmpRle},
        {"data ends before the picture", {3, 1}, msg::ReadBeyondEnd},
        {"absolute run cut by the end", {0, 3, 1}, msg::ReadBeyondEnd},
    };
    for (const Case& c : cases) {
        BmpLayout s;
        s.bitCount = 8;
        s.compression = BmpRle8;
        s.width = 3;
        s.height = 2;
        s.palette = rampPalette(2);
        s.pixels = c.stream;
        EXPECT_EQ(failure(s), c.message) << c.what;
    }
}
