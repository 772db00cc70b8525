// PNG reading and writing: small files built here for each colour type, depth and transparency
// rule, the refusals of hostile headers and data, round trips of every picture format, and the
// PngSuite folder compared pixel for pixel with an independent decoder (ImageMagick).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/forms/option_settings.h"
#include "core/format/bmp.h"
#include "core/format/png.h"
#include "core/system/errors.h"
#include "png_builder.h"
#include "testsupport.h"

using namespace celforge;
using test::PngLayout;
namespace fs = std::filesystem;

namespace {

// A plain RGBA value. The defaulted == compares all four fields.
struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// For formats without alpha the tests expect alpha() to give 255, as the Bgr24 cases show.
Rgba rgbaAt(const Picture& p, int x, int y) {
    const Rgb c = p.pixel(x, y);
    return {c.r, c.g, c.b, p.alpha(x, y)};
}

// Printed as numbers, so a failure shows "r g b a" rather than raw bytes.
std::string show(const Rgba& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// Builds a layout with no palette or transparency, which cases add when needed. The colour types
// are PNG's: 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha.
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
    // Three 4-bit pixels: 0x01, 0x20 give indices 0, 1 and 2, high nibble first, with the last
    // nibble as padding.
    PngLayout palette = layout(3, 1, 4, 3, {0x01, 0x20});
    palette.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    PngLayout paletteTrns = layout(2, 1, 8, 3, {0, 1});
    paletteTrns.palette = {1, 2, 3, 4, 5, 6};
    paletteTrns.transparency = {0};  // entry 0 transparent, entry 1 beyond the table: opaque
    PngLayout greyKey = layout(2, 1, 8, 0, {7, 8});
    // A grey key is one 16-bit sample, so 0, 7 means grey 7 is transparent.
    greyKey.transparency = {0, 7};
    // Two 16-bit pixels, (1,2,3) and (1,2,4), with the key (1,2,3). Both reduce to 0,0,0 at 8
    // bits, so only a 16-bit comparison tells them apart.
    PngLayout colourKey16 = layout(2, 1, 16, 2, {0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 4});
    colourKey16.transparency = {0, 1, 0, 2, 0, 3};
    // In these cases 2-bit grey widens by 85, so 1 becomes 85 and 2 becomes 170. 16-bit samples
    // round to the nearest value rather than dropping the low byte: 0x01FF gives 2, 0x0080 gives 0
    // and 0x0081 gives 1. Any alpha or tRNS gives Bgra32.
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
            // A Bgr24 result has no alpha, so the expected value is made opaque whatever the case
            // lists.
            if (c.format == PixelFormat::Bgr24) want.a = 255;
            EXPECT_EQ(show(rgbaAt(p, static_cast<int>(x), 0)), show(want)) << "pixel " << x;
        }
    }
}

TEST(PngRead, HostileHeadersAndDataAreRefusedBeforeDecoding) {
    // The second argument of buildPngOfZeros is how many zero bytes the data inflates to.
    // 16384x16384 is 2^28 pixels: as 16-bit colour and alpha it is refused as too large, but as
    // 8-bit grey it passes that check and fails because a kilobyte cannot fill it. 64x64 grey
    // needs 64 rows of 65 bytes (with the filter byte), far less than 64 MiB.
    PngLayout rgba16 = layout(16384, 16384, 16, 6, {});
    PngLayout huge = layout(65535, 65535, 8, 2, {});
    PngLayout square = layout(16384, 16384, 8, 0, {});
    PngLayout small = layout(64, 64, 8, 0, {});
    auto truncated = test::buildPng(layout(8, 8, 8, 0, std::vector<std::uint8_t>(64, 5)));
    // Removing 20 bytes takes the 12-byte end chunk and 8 more from the chunk before it.
    truncated.resize(truncated.size() - 20);
    auto noEnd = test::buildPng(layout(8, 8, 8, 0, std::vector<std::uint8_t>(64, 5)));
    noEnd.resize(noEnd.size() - 12);  // every row present, the end chunk missing
    auto badSignature = test::buildPng(layout(1, 1, 8, 0, {0}));
    // Changes the second signature byte.
    badSignature[1] = 'Q';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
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

TEST(PngWrite, EveryPictureFormatComesBackWithItsColoursAndAlpha) {
    Picture base(5, 3, PixelFormat::Bgr24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) base.setPixel(x, y, {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 90), 77});
    Picture withAlpha = base.converted(PixelFormat::Bgra32);
    // Alpha is the fourth byte of each 4-byte Bgra32 pixel. Pixel (2,1) becomes fully transparent
    // and (4,2) about half.
    withAlpha.row(1)[4 * 2 + 3] = 0;
    withAlpha.row(2)[4 * 4 + 3] = 128;
    for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Bgra32}) {
        SCOPED_TRACE(static_cast<int>(format));
        const Picture source = format == PixelFormat::Bgra32 ? withAlpha : base.converted(format);
        const Picture back = decodepng(encodepng(source));
        // Only Bgra32 comes back with alpha; the 16-bit formats come back as Bgr24. The
        // expectation reads the already converted source, so 565 and 555 rounding is in the
        // reference too.
        ASSERT_EQ(back.format(), format == PixelFormat::Bgra32 ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(show(rgbaAt(back, x, y)), show(rgbaAt(source, x, y))) << x << "," << y;
    }
}

TEST(PngWrite, An8BitPictureBecomesAPalettePngOfItsColours) {
    Picture indexed(3, 2, PixelFormat::Pal8);
    // Each entry has red i and blue 255-i, so reading the wrong index would change the colour. The
    // fourth byte is 0 in every entry.
    for (int i = 0; i < 256; ++i) indexed.palette()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 0};
    // The six pixels take indices 0, 40, 80, 120, 160 and 200.
    for (int i = 0; i < 6; ++i) indexed.data()[i] = static_cast<std::uint8_t>(i * 40);
    const auto bytes = encodepng(indexed);
    const PngHeader header = readpngheader(bytes);
    EXPECT_EQ(header.colourType, 3);
    EXPECT_EQ(header.bitDepth, 8);
    // The zero fourth palette bytes must not make the written PNG carry alpha.
    EXPECT_FALSE(header.hasAlpha());
    const Picture back = decodepng(bytes);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), indexed.pixel(x, y));
}

TEST(PngWrite, SavingReplacesTheFileWholeAndRefusesAnEmptyPicture) {
    test::TempDir dir;
    const std::string path = dir.file("out.png");
    // The earlier bytes must be replaced entirely, not overwritten at the front.
    test::writeBytes(path, {1, 2, 3});
    Picture p(2, 2, PixelFormat::Bgra32);
    savepng(p, path);
    EXPECT_EQ(loadpng(path), p);
    // Saving an empty picture throws, and the file written before stays readable and unchanged.
    EXPECT_EQ(test::errorOf([&] { savepng(Picture(), path); }), msg::EmptyPicture);
    EXPECT_EQ(loadpng(path), p);
}

// --- PngSuite against ImageMagick ------------------------------------------------------------

namespace {

fs::path suite() { return test::realdata() / "pngsuite"; }

// An exit status of 0 from "convert -version" shows that ImageMagick can be run.
bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The file without its gamma, chromaticity and colour-profile chunks: ImageMagick would apply
// them (to grey pictures) where the reader, by design, does not.
std::vector<std::uint8_t> withoutColourChunks(const std::vector<std::uint8_t>& png) {
    // Keeps the 8-byte signature, then copies chunk by chunk. Each chunk is a 4-byte length, a
    // 4-byte type, the data and a 4-byte CRC, hence 12 plus the length. A length past the file's
    // end is clamped, so the loop still ends.
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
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
    const std::string command = "convert '" + plain + "' -depth 16 -endian LSB rgba:- 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every return. If popen fails the pointer is
    // null and nothing is read, and the size assertion then fails on the empty reference.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::uint8_t> wide;
    std::uint8_t buffer[65536];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) wide.insert(wide.end(), buffer, buffer + n);
    std::vector<std::uint8_t> out(wide.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // -endian LSB makes each 16-bit sample low byte first.
        const unsigned v = wide[2 * i] | (wide[2 * i + 1] << 8);
        // Rounds to the nearest 8-bit value, as the reader does. For example, 511 gives (130305 +
        // 32767) / 65535 = 2, and 65407 gives 255.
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
    // More than 150 good files must be present, so a partly missing suite fails instead of passing
    // on a few files.
    ASSERT_GT(files.size(), 150u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Picture p;
        ASSERT_EQ(test::errorOf([&] { p = loadpng(file.string()); }), "");
        const auto reference = referenceRgba(file);
        // The reference holds 4 bytes per pixel, so a size mismatch means the sides differ and the
        // pixel loop would read out of range.
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(p.width()) * p.height() * 4);
        int differences = 0;
        // Stops after three differing pixels per file, so a single bad file does not flood the
        // log.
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

TEST(PngSuite, EveryBrokenFileIsRefusedWithAnError) {
    if (!fs::is_directory(suite())) GTEST_SKIP() << "no PngSuite under " << suite();
    const auto files = suiteFiles(true);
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
        // Each file must decode while untouched, so the later error comes from the damaged
        // checksum alone, for both plain and interlaced rows.
        ASSERT_NO_THROW(decodepng(bytes));
        bytes[bytes.size() - 12 - 1] ^= 0x55;  // the CRC of the chunk before IEND
        EXPECT_NE(test::errorOf([&] { decodepng(bytes); }), "");
    }
}
