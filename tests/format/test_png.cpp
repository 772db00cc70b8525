// PNG reading and writing: small files built here for each colour type, depth and transparency
// rule, the refusals of hostile headers and data, round trips of every picture format, and the
// PngSuite folder compared pixel for pixel with an independent decoder (ImageMagick).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <memory>

#include "core/format/formats/bmp.h"
#include "core/format/formats/png.h"
#include "core/system/errors.h"
#include "png_builder.h"
#include "testsupport.h"

using namespace celforge;
using test::PngLayout;
namespace fs = std::filesystem;

namespace {

// A decoded pixel with its alpha, compared whole by the defaulted equality.
struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// alpha() reads 255 in formats without alpha, so a Bgr24 picture compares as opaque.
Rgba rgbaAt(const Picture& p, int x, int y) {
    const Rgb c = p.pixel(x, y);
    return {c.r, c.g, c.b, p.alpha(x, y)};
}

// Prints the channels as numbers; streaming a std::uint8_t directly would print a character.
std::string show(const Rgba& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// Header fields and unfiltered sample rows for test::buildPng; all other PngLayout fields keep
// their defaults.
PngLayout layout(std::uint32_t w, std::uint32_t h, int depth, int colourType, std::vector<std::uint8_t> rows) {
    PngLayout l;
    l.width = w, l.height = h, l.bitDepth = depth, l.colourType = colourType, l.rows = std::move(rows);
    return l;
}

}  // namespace

TEST(PngRead, EachColourTypeAndDepthGivesItsPixels) {
    struct Case {
        const char* what;
        PngLayout png;
        PixelFormat format;
        std::vector<Rgba> pixels;  // the first row, left to right
    };
    // Three 4-bit indices packed two to a byte: 0x01, 0x20 hold 0, 1, 2 and a padding nibble. The
    // palette has three entries of three bytes.
    PngLayout palette = layout(3, 1, 4, 3, {0x01, 0x20});
    palette.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    PngLayout paletteTrns = layout(2, 1, 8, 3, {0, 1});
    paletteTrns.palette = {1, 2, 3, 4, 5, 6};
    paletteTrns.transparency = {0};  // entry 0 transparent, entry 1 beyond the table: opaque
    PngLayout greyKey = layout(2, 1, 8, 0, {7, 8});
    // For grey, tRNS holds one 16-bit key, here 7: the pixel of value 7 becomes transparent and 8
    // stays opaque.
    greyKey.transparency = {0, 7};
    // Pixels (1, 2, 3) and (1, 2, 4) in 16-bit samples with key (1, 2, 3). Both reduce to black at
    // 8 bits, so only a comparison at 16 bits makes the first transparent and leaves the second
    // opaque.
    PngLayout colourKey16 = layout(2, 1, 16, 2, {0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 4});
    colourKey16.transparency = {0, 1, 0, 2, 0, 3};
    // Traces: 2-bit samples 01 and 10 widen by 255 / 3 to 85 and 170. In 16-bit grey, 0x01FF = 511
    // gives 511 × 255 / 65535 ≈ 1.99, rounded to 2, where keeping the high byte would give 1. In
    // 16-bit alpha, 0x0080 gives 0.498 → 0 and 0x0081 gives 0.502 → 1, the two sides of the
    // rounding point; 0x8080 gives exactly 128.
    const Case cases[] = {
        {"grey 1-bit", layout(3, 1, 1, 0, {0b10100000}), PixelFormat::Bgr24, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey 2-bit widened", layout(2, 1, 2, 0, {0b01100000}), PixelFormat::Bgr24, {{85, 85, 85, 255}, {170, 170, 170, 255}}},
        {"grey 16-bit rounded, not cut", layout(2, 1, 16, 0, {0x01, 0xFF, 0xFF, 0x7F}), PixelFormat::Bgr24, {{2, 2, 2, 255}, {255, 255, 255, 255}}},
        {"colour 8-bit", layout(1, 1, 8, 2, {200, 100, 50}), PixelFormat::Bgr24, {{200, 100, 50, 255}}},
        {"colour and alpha 8-bit", layout(1, 1, 8, 6, {1, 2, 3, 127}), PixelFormat::Bgra32, {{1, 2, 3, 127}}},
        {"colour and alpha 16-bit", layout(1, 1, 16, 6, {0x80, 0x80, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x81}), PixelFormat::Bgra32, {{128, 0, 255, 1}}},
        {"grey and alpha 8-bit", layout(1, 1, 8, 4, {9, 0}), PixelFormat::Bgra32, {{9, 9, 9, 0}}},
        {"palette 4-bit", palette, PixelFormat::Bgr24, {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}}},
        {"palette with tRNS", paletteTrns, PixelFormat::Bgra32, {{1, 2, 3, 0}, {4, 5, 6, 255}}},
        {"grey key in tRNS", greyKey, PixelFormat::Bgra32, {{7, 7, 7, 0}, {8, 8, 8, 255}}},
        {"16-bit colour key compared at 16 bits", colourKey16, PixelFormat::Bgra32, {{0, 0, 0, 0}, {0, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture p = decodepng(test::buildPng(c.png));
        ASSERT_EQ(p.format(), c.format);
        ASSERT_EQ(p.width(), static_cast<int>(c.png.width));
        for (std::size_t x = 0; x < c.pixels.size(); ++x) {
            Rgba want = c.pixels[x];
            // Bgr24 pictures read alpha 255, so the expectation is made opaque to match.
            if (c.format == PixelFormat::Bgr24) want.a = 255;
            EXPECT_EQ(show(rgbaAt(p, static_cast<int>(x), 0)), show(want)) << "pixel " << x;
        }
    }
}

TEST(PngRead, HostileHeadersAndDataAreRefusedBeforeDecoding) {
    // 16384 × 16384 is 2^28 pixels. At 16-bit RGBA that is refused as too large from the header
    // alone. The same count of 8-bit grey (square) passes that check and is refused because a
    // kilobyte of data cannot fill it.
    PngLayout rgba16 = layout(16384, 16384, 16, 6, {});
    PngLayout huge = layout(65535, 65535, 8, 2, {});
    PngLayout square = layout(16384, 16384, 8, 0, {});
    PngLayout small = layout(64, 64, 8, 0, {});
    // Cutting 20 bytes removes the 12-byte end chunk and 8 more, so the file ends inside its last
    // image data chunk.
    auto truncated = test::buildPng(layout(8, 8, 8, 0, std::vector<std::uint8_t>(64, 5)));
    truncated.resize(truncated.size() - 20);
    auto noEnd = test::buildPng(layout(8, 8, 8, 0, std::vector<std::uint8_t>(64, 5)));
    noEnd.resize(noEnd.size() - 12);  // every row present, the end chunk missing
    auto badSignature = test::buildPng(layout(1, 1, 8, 0, {0}));
    // One changed byte of the eight-byte signature is enough for NotAPng; empty input gets the
    // same message.
    badSignature[1] = 'Q';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // buildPngOfZeros pairs the layout's header with image data that inflates to the given number
    // of zero bytes. Each case's message shows which check refuses the file.
    const Case cases[] = {
        {"65535 x 65535", test::buildPngOfZeros(huge, 1000), msg::PictureTooLarge},
        {"2^28 pixels at 16 bits with alpha", test::buildPngOfZeros(rgba16, 1000), msg::PictureTooLarge},
        {"2^28 pixels from a kilobyte", test::buildPngOfZeros(square, 1000), msg::PngDataShort},
        {"64 x 64 whose data inflates to 64 MiB", test::buildPngOfZeros(small, std::uint64_t{64} << 20), msg::PngDataExcess},
        {"cut short", truncated, msg::ReadBeyondEnd},
        {"cut after the image data", noEnd, msg::ReadBeyondEnd},
        {"not a PNG", badSignature, msg::NotAPng},
        {"empty", {}, msg::NotAPng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::errorOf([&] { decodepng(c.bytes); }), c.message);
    }
}

namespace {

std::vector<std::uint8_t> randomSamples(std::size_t n, std::uint32_t seed) {
    // The same seed gives the same bytes on every run, so a failure repeats.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> samples(n);
    for (auto& v : samples) v = static_cast<std::uint8_t>(random());
    return samples;
}

// The file with each chunk's data replaced by what `edit` makes of it (checksums made anew).
std::vector<std::uint8_t> rebuilt(const std::vector<std::uint8_t>& png,
                                  const std::function<void(const std::string&, std::vector<std::uint8_t>&)>& edit) {
    // Copies the eight-byte signature. Then it copies each chunk: a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte checksum, hence the step of 12 + length. appendPngChunk
    // writes the edited data with a checksum made anew, so only the intended damage remains.
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::size_t length = std::size_t{png[pos]} << 24 | std::size_t{png[pos + 1]} << 16 | std::size_t{png[pos + 2]} << 8 | png[pos + 3];
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4), png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        std::vector<std::uint8_t> data(png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                                       png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length));
        edit(type, data);
        test::appendPngChunk(out, type, data);
        pos += 12 + length;
    }
    return out;
}

// The offset of the checksum of the index-th chunk of that type.
std::size_t checksumAt(const std::vector<std::uint8_t>& png, const std::string& type, int index) {
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::size_t length = std::size_t{png[pos]} << 24 | std::size_t{png[pos + 1]} << 16 | std::size_t{png[pos + 2]} << 8 | png[pos + 3];
        // index counts down only on chunks of this type, so 1 finds the second; the offset
        // returned is just past that chunk's data.
        if (std::equal(type.begin(), type.end(), png.begin() + static_cast<std::ptrdiff_t>(pos + 4)) && index-- == 0)
            return pos + 8 + length;
        pos += 12 + length;
    }
    // A missing chunk is an error in the test's own setup; the throw fails the test instead of
    // returning an offset.
    throw std::logic_error("no such chunk");
}

}  // namespace

// 8-bit colour files are unfiltered by Celforge itself: every filter, alone and mixed from row to
// row, with and without alpha, with the compressed data whole or cut across many chunks.
TEST(PngRead, ColourRowsComeBackUnderEveryFilter) {
    // Filter types 0 to 4 alone, then a mix that changes from row to row.
    const std::vector<std::vector<std::uint8_t>> filterings = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0, 4}};
    for (int colourType : {2, 6}) {
        const int channels = colourType == 6 ? 4 : 3;
        for (const auto& filters : filterings)
            for (std::size_t chunk : {std::size_t{0}, std::size_t{7}}) {
                SCOPED_TRACE("type " + std::to_string(colourType) + ", filter " + std::to_string(filters[0]) + " of " +
                             std::to_string(filters.size()) + ", chunk " + std::to_string(chunk));
                // 37 × 9 random samples. png.rows stays the unfiltered input and is read back
                // below as the expected pixels.
                PngLayout png = layout(37, 9, 8, colourType, randomSamples(37 * 9 * static_cast<std::size_t>(channels), 5));
                png.filters = filters;
                // 0 keeps the compressed stream whole; 7 cuts it across many chunks.
                png.imageDataChunk = chunk;
                const Picture p = decodepng(test::buildPng(png));
                ASSERT_EQ(p.format(), colourType == 6 ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
                // Reporting stops after three wrong pixels, so one broken filter does not flood
                // the log.
                int faults = 0;
                for (int y = 0; y < 9 && faults < 3; ++y)
                    for (int x = 0; x < 37 && faults < 3; ++x) {
                        // Samples are R, G, B and, with alpha, A per pixel; rows are 37 pixels
                        // wide.
                        const std::uint8_t* s = png.rows.data() + (static_cast<std::size_t>(y) * 37 + static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels);
                        const Rgba want{s[0], s[1], s[2], channels == 4 ? s[3] : std::uint8_t{255}};
                        if (!(rgbaAt(p, x, y) == want)) {
                            ++faults;
                            ADD_FAILURE() << x << "," << y << ": " << show(rgbaAt(p, x, y)) << " instead of " << show(want);
                        }
                    }
            }
    }
}

// The image data of a colour file is checked from its first chunk to the end chunk: checksums,
// order, sizes and the compressed stream itself.
TEST(PngRead, ColourImageDataIsCheckedToTheEndChunk) {
    // 16 × 8 RGBA with filters 1, 2 and 4. The image data is cut every 100 bytes, so there is a
    // second data chunk and a shorter last one.
    PngLayout base = layout(16, 8, 8, 6, randomSamples(16 * 8 * 4, 9));
    base.filters = {1, 2, 4};
    base.imageDataChunk = 100;
    auto idatChecksum = test::buildPng(base);
    // Flipping one bit is enough to break a checksum.
    idatChecksum[checksumAt(idatChecksum, "IDAT", 1)] ^= 1;
    auto endChecksum = test::buildPng(base);
    endChecksum[checksumAt(endChecksum, "IEND", 0)] ^= 1;
    auto noEnd = test::buildPng(base);
    noEnd.resize(noEnd.size() - 12);
    // Each copy of base gets chunks after the image data: a critical palette, data resumed after a
    // text chunk, two ancillary chunks, one chunk a byte over the size limit, and a text chunk
    // whose checksum is then broken.
    PngLayout paletteAfter = base, resumed = base, textAfter = base, hugeAfter = base, brokenText = base;
    paletteAfter.afterImageData = {{"PLTE", {1, 2, 3}}};
    resumed.afterImageData = {{"tEXt", {'a', 0, 'b'}}, {"IDAT", {}}};
    textAfter.afterImageData = {{"tEXt", {'a', 0, 'b'}}, {"tIME", {7, 234, 1, 1, 0, 0, 0}}};
    hugeAfter.afterImageData = {{"zzZz", std::vector<std::uint8_t>(MaxPngChunkBytes + 1)}};
    brokenText.afterImageData = {{"tEXt", {'a', 0, 'b'}}};
    auto brokenTextBytes = test::buildPng(brokenText);
    brokenTextBytes[checksumAt(brokenTextBytes, "tEXt", 0)] ^= 1;
    PngLayout unknownFilter = base;
    // Filter type 5 is outside the 0–4 that PNG defines.
    unknownFilter.filters = {0, 5};
    // With 100-byte chunks only the last data chunk is shorter than 100, and the stream's last
    // bytes, its Adler-32, lie there. Flipping its last bit damages the stream while every chunk
    // checksum, made anew, stays valid.
    const auto badAdler = rebuilt(test::buildPng(base), [](const std::string& type, std::vector<std::uint8_t>& data) {
        if (type == "IDAT" && data.size() < 100) data.back() ^= 1;  // the last chunk ends with the Adler-32
    });
    // Each of the 8 rows is one filter byte and 16 × 4 sample bytes: 8 × (1 + 64) = 520 inflated
    // bytes. So 519 is short and 521 is excess.
    const std::uint64_t exact = 8 * (1 + 16 * 4);
    PngLayout header = layout(16, 8, 8, 6, {});
    const std::string notPng = msg::NotAPng;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // An empty message means the file decodes. A bad checksum on an ancillary chunk is ignored,
    // while one on image data or the end chunk is an error.
    const Case cases[] = {
        {"an ancillary chunk after the data", test::buildPng(textAfter), ""},
        {"an ancillary chunk with a broken checksum, ignored", brokenTextBytes, ""},
        {"a broken checksum in the second data chunk", idatChecksum, notPng + " (image data checksum)"},
        {"a palette after the data", test::buildPng(paletteAfter), notPng + " (critical chunk after the image data)"},
        {"data resumed after another chunk", test::buildPng(resumed), notPng + " (image data chunks apart)"},
        {"a chunk after the data beyond the size limit", test::buildPng(hugeAfter), msg::PngChunkTooLarge},
        {"a broken end checksum", endChecksum, notPng + " (end chunk)"},
        {"no end chunk", noEnd, msg::ReadBeyondEnd},
        {"a row filter that does not exist", test::buildPng(unknownFilter), notPng + " (unknown row filter)"},
        {"a broken Adler-32", badAdler, notPng + " (corrupt image data)"},
        {"data a byte short", test::buildPngOfZeros(header, exact - 1), msg::PngDataShort},
        {"data a byte long", test::buildPngOfZeros(header, exact + 1), msg::PngDataExcess},
        {"data exactly as long", test::buildPngOfZeros(header, exact), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::errorOf([&] { decodepng(c.bytes); }), c.message);
    }
}

// Both paths apply the same rules to the same damage: every file of the table goes through the
// fast path's reader and through libspng's rows, built once as 8-bit colour with alpha (which
// decodepng reads by the fast path) and once as grey with alpha (which it reads through libspng),
// and each is refused alike, before a picture is allocated, or read to the same picture.
TEST(PngRead, BothPathsApplyTheSameRulesToTheSameDamage) {
    const std::string notPng = msg::NotAPng;
    // Each of these chunks is just under MaxPngChunkBytes, so one passes the one-chunk limit. Five
    // together go past the 16 MiB total that two of the cases test.
    const std::vector<std::uint8_t> nearlyFourMiB(MaxPngChunkBytes - 64, 'x');
    for (int colourType : {6, 4}) {
        SCOPED_TRACE(colourType == 6 ? "colour: the fast path's file" : "grey: libspng's file");
        // Colour with alpha has 4 samples per pixel, grey with alpha 2.
        PngLayout base = layout(16, 8, 8, colourType, randomSamples(16 * 8 * (colourType == 6 ? 4 : 2), 3));
        base.filters = {1, 2, 4};
        base.imageDataChunk = 60;
        // Copies base, lets the case damage the copy, then builds it, so base stays whole for the
        // next case.
        auto built = [&](auto damage) {
            PngLayout l = base;
            damage(l);
            return test::buildPng(l);
        };
        auto idatChecksum = test::buildPng(base);
        idatChecksum[checksumAt(idatChecksum, "IDAT", 1)] ^= 1;
        auto endChecksum = test::buildPng(base);
        endChecksum[checksumAt(endChecksum, "IEND", 0)] ^= 1;
        auto cutEnd = test::buildPng(base);
        // Cutting 2 bytes leaves the end chunk without the whole of its checksum.
        cutEnd.resize(cutEnd.size() - 2);
        auto cutData = test::buildPng(base);
        // The file ends 10 bytes before the second data chunk's checksum, inside that chunk's
        // data.
        cutData.resize(checksumAt(cutData, "IDAT", 1) - 10);
        auto textBefore = test::buildPng(base);
        // withChunkAfterHeader places each chunk before the image data, so the same total is
        // tested on that side as well.
        for (int i = 0; i < 5; ++i) textBefore = test::withChunkAfterHeader(textBefore, "tEXt", nearlyFourMiB);
        struct Case {
            const char* what;
            std::vector<std::uint8_t> bytes;
            std::string message;
        };
        const Case cases[] = {
            {"undamaged", test::buildPng(base), ""},
            {"an ancillary chunk after the data", built([](PngLayout& l) { l.afterImageData = {{"tEXt", {'a', 0, 'b'}}}; }), ""},
            {"a broken checksum in the second data chunk", idatChecksum, notPng + " (image data checksum)"},
            {"a broken Adler-32 in the last data chunk", built([](PngLayout& l) { l.editStream = [](auto& s) { s.back() ^= 1; }; }),
             notPng + " (corrupt image data)"},
            {"no Adler-32", built([](PngLayout& l) { l.editStream = [](auto& s) { s.resize(s.size() - 4); }; }),
             notPng + " (corrupt image data)"},
            {"data one byte past the rows", built([](PngLayout& l) { l.editRows = [](auto& r) { r.push_back(0); }; }),
             msg::PngDataExcess},
            {"data one byte short of the rows", built([](PngLayout& l) { l.editRows = [](auto& r) { r.pop_back(); }; }),
             msg::PngDataShort},
            {"a palette after the data", built([](PngLayout& l) { l.afterImageData = {{"PLTE", {1, 2, 3}}}; }),
             notPng + " (critical chunk after the image data)"},
            {"data resumed after another chunk",
             built([](PngLayout& l) { l.afterImageData = {{"tEXt", {'a', 0, 'b'}}, {"IDAT", {}}}; }),
             notPng + " (image data chunks apart)"},
            {"a chunk after the data beyond 4 MiB",
             built([](PngLayout& l) { l.afterImageData = {{"zTXt", std::vector<std::uint8_t>(MaxPngChunkBytes + 1)}}; }),
             msg::PngChunkTooLarge},
            {"text after the data beyond 16 MiB together", built([&](PngLayout& l) {
                 for (int i = 0; i < 5; ++i) l.afterImageData.push_back({"tEXt", nearlyFourMiB});
             }),
             msg::PngChunkTooLarge},
            {"text before the data beyond 16 MiB together", textBefore, msg::PngChunkTooLarge},
            {"a broken end checksum", endChecksum, notPng + " (end chunk)"},
            {"a cut end chunk", cutEnd, msg::ReadBeyondEnd},
            {"a cut inside the data", cutData, msg::ReadBeyondEnd},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both pictures stay empty when decoding throws, so read == rows also holds for a
            // refusal; on success the two readers must give the same picture.
            Picture read, rows;
            EXPECT_EQ(test::errorOf([&] { read = decodepng(c.bytes); }), c.message);
            // decodepngRows is libspng's row path, so a colour file is read both by the fast path
            // and by libspng.
            EXPECT_EQ(test::errorOf([&] { rows = detail::decodepngRows(c.bytes); }), c.message);
            EXPECT_TRUE(read == rows);
            if (c.message.empty()) {
                EXPECT_EQ(rows.width(), 16);
            }
        }
    }
}

TEST(PngWrite, EveryPictureFormatComesBackWithItsColoursAndAlpha) {
    Picture base(5, 3, PixelFormat::Bgr24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) base.setPixel(x, y, {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 90), 77});
    Picture withAlpha = base.converted(PixelFormat::Bgra32);
    // 4 × x + 3 is the alpha byte of pixel x in a Bgra32 row: pixel (2, 1) becomes transparent and
    // pixel (4, 2) half so.
    withAlpha.row(1)[4 * 2 + 3] = 0;
    withAlpha.row(2)[4 * 4 + 3] = 128;
    for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Bgra32}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Rgb565 and Rgb555 sources read back as Bgr24 with the colours their own pixel() gives,
        // so no further loss is allowed.
        const Picture source = format == PixelFormat::Bgra32 ? withAlpha : base.converted(format);
        const Picture back = decodepng(encodepng(source));
        ASSERT_EQ(back.format(), format == PixelFormat::Bgra32 ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(show(rgbaAt(back, x, y)), show(rgbaAt(source, x, y))) << x << "," << y;
    }
}

TEST(PngWrite, An8BitPictureBecomesAPalettePngOfItsColours) {
    Picture indexed(3, 2, PixelFormat::Pal8);
    // Entries differ in their first and third bytes. The pixels use indices 0, 40, …, 200. The
    // fourth byte of each entry, 0, does not become transparency: the header reports no alpha.
    for (int i = 0; i < 256; ++i) indexed.palette()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 0};
    for (int i = 0; i < 6; ++i) indexed.data()[i] = static_cast<std::uint8_t>(i * 40);
    const auto bytes = encodepng(indexed);
    const PngHeader header = readpngheader(bytes);
    EXPECT_EQ(header.colourType, 3);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_FALSE(header.hasAlpha());
    const Picture back = decodepng(bytes);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), indexed.pixel(x, y));
}

TEST(PngWrite, SavingReplacesTheFileWholeAndRefusesAnEmptyPicture) {
    test::TempDir dir;
    const std::string path = dir.file("out.png");
    // The file already holds other bytes. After the save, it must read back as the saved picture.
    // After the refused save, it must still hold that picture.
    test::writeBytes(path, {1, 2, 3});
    Picture p(2, 2, PixelFormat::Bgra32);
    savepng(p, path);
    EXPECT_EQ(loadpng(path), p);
    EXPECT_EQ(test::errorOf([&] { savepng(Picture(), path); }), msg::EmptyPicture);
    EXPECT_EQ(loadpng(path), p);
}

// --- PngSuite against ImageMagick ------------------------------------------------------------

namespace {

fs::path suite() { return test::realdata() / "pngsuite"; }

// convert -version exits with 0 only when ImageMagick's convert runs; its output is discarded.
bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The file without its gamma, chromaticity and colour-profile chunks: ImageMagick would apply
// them (to grey pictures) where the reader, by design, does not.
std::vector<std::uint8_t> withoutColourChunks(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        // The min keeps a length that points past the end from reading beyond the file; the loop
        // then stops.
        const std::size_t end = std::min(png.size(), pos + 12 + bigEndian32(&png[pos]));
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4), png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(pos), png.begin() + static_cast<std::ptrdiff_t>(end));
        pos = end;
    }
    return out;
}

// ImageMagick's RGBA at 16 bits per channel, each sample reduced to 8 bits by the rule the reader
// follows (the nearest value), so that 16-bit files are compared after the same reduction.
std::vector<std::uint8_t> referenceRgba(const fs::path& file) {
    test::TempDir dir;
    const std::string plain = dir.file("plain.png");
    test::writeBytes(plain, withoutColourChunks(test::readBytes(file)));
    // Asks for 16-bit little-endian RGBA on standard output. The pipe closes through pclose. If
    // popen fails, nothing is read, and the size check in the test fails.
    const std::string command = "convert '" + plain + "' -depth 16 -endian LSB rgba:- 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::uint8_t> wide;
    std::uint8_t buffer[65536];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) wide.insert(wide.end(), buffer, buffer + n);
    std::vector<std::uint8_t> out(wide.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned v = wide[2 * i] | (wide[2 * i + 1] << 8);
        // Nearest 8-bit value: (v × 255 + 32767) / 65535. An 8-bit sample x, widened to x × 257,
        // comes back as x exactly, since x × 257 × 255 = x × 65535. The 16-bit values 129 and 128
        // give 1 and 0, as in the reader's 16-bit alpha case.
        out[i] = static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
    }
    return out;
}

std::vector<fs::path> suiteFiles(bool refused) {
    std::vector<fs::path> out;
    for (const fs::path& f : test::filesUnder(suite(), {".PNG"}))
        if ((f.filename().string()[0] == 'x') == refused) out.push_back(f);
    return out;
}

}  // namespace

TEST(PngSuite, EveryGoodFileDecodesToTheSameRgbaAsImageMagick) {
    if (!fs::is_directory(suite())) GTEST_SKIP() << "no PngSuite under " << suite();
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const auto files = suiteFiles(false);
    // A lower bound on the count keeps a nearly empty folder from passing.
    ASSERT_GT(files.size(), 150u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Picture p;
        ASSERT_EQ(test::errorOf([&] { p = loadpng(file.string()); }), "");
        const auto reference = referenceRgba(file);
        // The reference must hold four bytes per decoded pixel; an empty reference from a failed
        // convert stops here.
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(p.width()) * p.height() * 4);
        int differences = 0;
        // At most three differences are reported per file.
        for (int y = 0; y < p.height() && differences < 3; ++y)
            for (int x = 0; x < p.width() && differences < 3; ++x) {
                const std::uint8_t* r = reference.data() + (static_cast<std::size_t>(y) * p.width() + x) * 4;
                const Rgba want{r[0], r[1], r[2], r[3]};
                if (rgbaAt(p, x, y) != want) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << show(rgbaAt(p, x, y)) << " instead of " << show(want);
                    ++differences;
                }
            }
    }
}

// The header-only reader (what `info` reads) describes every file that decodes as the decoder
// reads it: every good file of the suite, and a file whose chunk before the image data has a
// zero in its name, which the decoders read like any other chunk.
TEST(PngSuite, TheHeaderReaderDescribesEveryFileThatDecodes) {
    // This file is checked even when the suite is absent; its path is relative to the working
    // directory.
    std::vector<fs::path> files = {"fuzz/crashers/png/chunk-with-a-zero-in-its-name-before-the-image-data.png"};
    if (fs::is_directory(suite())) {
        const auto good = suiteFiles(false);
        files.insert(files.end(), good.begin(), good.end());
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        Picture picture;
        ASSERT_EQ(test::errorOf([&] { picture = loadpng(file.string()); }), "");
        PngHeader header;
        ASSERT_EQ(test::errorOf([&] { header = readpngfileheader(file.string()); }), "");
        EXPECT_EQ(header.width, picture.width());
        EXPECT_EQ(header.height, picture.height());
        // The header's alpha must match the format the decoder chooses.
        EXPECT_EQ(header.hasAlpha(), picture.hasAlpha());
    }
}

TEST(PngSuite, EveryBrokenFileIsRefusedWithAnError) {
    if (!fs::is_directory(suite())) GTEST_SKIP() << "no PngSuite under " << suite();
    const auto files = suiteFiles(true);
    // A lower bound, as for the good files, so a folder missing its broken files does not pass.
    ASSERT_GE(files.size(), 14u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_NE(test::errorOf([&] { loadpng(file.string()); }), "");
    }
}

// The last image-data chunk's checksum is read after the rows, whichever way they were decoded.
TEST(PngSuite, ADamagedChecksumAfterTheLastRowsIsCaught) {
    if (!fs::is_directory(suite())) GTEST_SKIP() << "no PngSuite under " << suite();
    for (const char* name : {"basn0g08.png", "basi0g08.png", "basi6a16.png"}) {
        SCOPED_TRACE(name);
        auto bytes = test::readBytes(suite() / name);
        // Each file decodes before the damage, so the later error comes only from the checksum.
        ASSERT_NO_THROW(decodepng(bytes));
        // The end chunk is the last 12 bytes, so the byte before it is the last byte of the
        // preceding chunk's checksum.
        bytes[bytes.size() - 12 - 1] ^= 0x55;  // the CRC of the chunk before IEND
        EXPECT_NE(test::errorOf([&] { decodepng(bytes); }), "");
    }
}
