// celforge-cli with PNG pictures: a transparent border of alpha through an ARGB1555 MAT and its
// mip levels, BMP alpha kept in a PNG, PNG inputs of resample, alpha and batch.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/png.h"
#include "core/system/paths.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;

namespace {

// A 64 x 64 picture whose outer 8 pixels on each side are transparent, leaving an opaque square
// from 8 to 55 on both axes.
constexpr int Side = 64, Border = 8;

// True for the outer ring. With side 64 and border 8, x = 7 and x = 56 are in the border; x = 8
// and x = 55 are not.
bool inBorder(int x, int y, int side, int border) {
    return x < border || y < border || x >= side - border || y >= side - border;
}

// 64 x 64 of varied opaque colours inside a transparent border 8 pixels wide.
Picture borderedPicture() {
    Picture p(Side, Side, PixelFormat::Bgra32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // Bgra32 keeps each pixel as blue, green, red and alpha bytes. x * 4 and y * 4 reach
            // at most 252, so the casts never wrap.
            std::uint8_t* px = p.row(y) + 4 * x;
            px[0] = static_cast<std::uint8_t>(x * 4), px[1] = static_cast<std::uint8_t>(y * 4), px[2] = 90;
            px[3] = inBorder(x, y, Side, Border) ? 0 : 255;
        }
    return p;
}

// The words of each level of the first texture, as the writer lays them out.
std::vector<std::vector<std::uint16_t>> levelsOf(const std::string& mat) {
    // Reads the file's bytes directly. The header's record count fixes where the first texture
    // starts, and its levels follow the texture header back to back, level k being Width >> k by
    // Height >> k words. A 64 x 64 texture with 4 mipmaps gives 4096, 1024, 256 and 64 words;
    // bytes.at throws if the file is shorter.
    const auto bytes = test::readBytes(mat);
    const MatHeader header = parseMatHeader(bytes);
    const std::uint64_t at = firstTextureOffset(header.RecordCount);
    const MatTextureHeader texture = parseMatTextureHeader(std::span(bytes).subspan(at));
    std::vector<std::vector<std::uint16_t>> levels;
    std::size_t pos = at + MatTextureHeader::Size;
    for (int k = 0; k < texture.MipCount; ++k) {
        const int w = texture.Width >> k, h = texture.Height >> k;
        std::vector<std::uint16_t> words(static_cast<std::size_t>(w * h));
        for (auto& word : words) word = loadWord(&bytes.at(pos)), pos += 2;
        levels.push_back(std::move(words));
    }
    return levels;
}

class CliPng : public ::testing::Test {
protected:
    // Each test gets its own temporary folder.
    test::TempDir dir;
};

}  // namespace

TEST_F(CliPng, ATransparentBorderBecomesClearBit15InTheTextureAndEveryLevel) {
    const std::string png = dir.file("border.png"), mat = dir.file("border.mat");
    savepng(borderedPicture(), png);
    auto r = runCli({"convert", png, "-o", mat, "--trans", "--mips", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto levels = levelsOf(mat);
    ASSERT_EQ(levels.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        const int w = Side >> k;
        // A level pixel centred on source (sx, sy) reads the source within `reach` of it (the
        // Hermite kernel's support scaled); where all of that lies in the border or all inside,
        // its alpha is exactly 0 or 255. The pixels on the edge between are held to nothing.
        const double scale = static_cast<double>(Side - 1) / (w - 1), reach = k == 0 ? 0.0 : scale + 0.5;
        int checked = 0;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const double sx = x * scale, sy = y * scale;
                const bool outside = sx + reach < Border || sy + reach < Border || sx - reach > Side - 1 - Border ||
                                     sy - reach > Side - 1 - Border;
                const bool inside = sx - reach >= Border && sy - reach >= Border && sx + reach <= Side - 1 - Border &&
                                    sy + reach <= Side - 1 - Border;
                if (!outside && !inside) continue;
                const std::uint16_t word = levels[static_cast<std::size_t>(k)][static_cast<std::size_t>(y * w + x)];
                EXPECT_EQ((word & 0x8000) != 0, inside) << x << "," << y;
                ++checked;
            }
        // At least a quarter of each level must be decided, so the test cannot pass by skipping
        // nearly every pixel.
        EXPECT_GE(checked, w * w / 4);
        // Bit 15 set means opaque in ARGB1555. The corner (0, 0) lies in the border at every
        // level, and the centre lies inside it.
        EXPECT_EQ(levels[static_cast<std::size_t>(k)].front() & 0x8000, 0) << "a corner";
        EXPECT_NE(levels[static_cast<std::size_t>(k)][static_cast<std::size_t>(w / 2 * w + w / 2)] & 0x8000, 0) << "the centre";
    }
    // Level 0 exactly: the border's words clear, every other word set.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ASSERT_EQ((levels[0][static_cast<std::size_t>(y * Side + x)] & 0x8000) == 0, inBorder(x, y, Side, Border)) << x << "," << y;
}

TEST_F(CliPng, AlphaKeyForcesTheColourKeyOverAlpha) {
    const std::string png = dir.file("border.png"), mat = dir.file("keyed.mat");
    savepng(borderedPicture(), png);
    // Every channel within 255 of white: the key alone makes every pixel transparent.
    auto r = runCli({"convert", png, "-o", mat, "--trans", "--no-mips", "--alpha", "key", "--key", "255,255,255",
                     "--tolerance", "255"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto levels = levelsOf(mat);
    // Even the opaque centre is cleared, since --alpha key takes the colour key in place of the
    // PNG's alpha.
    for (std::uint16_t word : levels[0]) ASSERT_EQ(word & 0x8000, 0);
    // "sometimes" is not a mode of --alpha, so the run ends with status 2.
    r = runCli({"convert", png, "-o", mat, "--trans", "--no-mips", "--alpha", "sometimes"});
    EXPECT_EQ(r.status, 2) << "a usage error";
}

TEST_F(CliPng, ABmpWithAnAlphaMaskKeepsItsAlphaInAPng) {
    // Needs the bmpsuite file from the real data. The PNG must hold the BMP's pixels and alpha
    // unchanged.
    if (!test::haveRealdata()) GTEST_SKIP() << "no real files";
    const std::string bmp = (test::realdata() / "bmpsuite" / "q" / "rgba32-1.bmp").string(), png = dir.file("x.png");
    auto r = runCli({"convert", bmp, "-o", png});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture source = loadbmp(bmp), written = loadpng(png);
    ASSERT_TRUE(source.hasAlpha());
    ASSERT_EQ(written.format(), PixelFormat::Bgra32);
    EXPECT_EQ(written, source);
}

TEST_F(CliPng, ResampleAlphaAndBatchTakePngs) {
    const std::string png = dir.file("border.png");
    savepng(borderedPicture(), png);
    // Halving with the Hermite filter keeps the corner transparent and the centre at (16, 16)
    // opaque.
    auto r = runCli({"resample", png, "-o", dir.file("half.png"), "--size", "32x32", "--filter", "hermite"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture half = loadpng(dir.file("half.png"));
    ASSERT_TRUE(half.hasAlpha());
    EXPECT_EQ(half.alpha(0, 0), 0);
    EXPECT_EQ(half.alpha(16, 16), 255);

    r = runCli({"alpha", png, "-o", dir.file("mask.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture mask = loadbmp(dir.file("mask.bmp"));
    // In the mask, row 30 turns from black to white between column 7, the last of the border, and
    // column 8.
    EXPECT_EQ(mask.pixel(Border - 1, 30), (Rgb{0, 0, 0}));
    EXPECT_EQ(mask.pixel(Border, 30), (Rgb{255, 255, 255}));

    r = runCli({"batch", png, "--trans", "--no-mips"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The batch writes border.mat beside its input and reports it on the second line of output.
    EXPECT_EQ(test::linesOf(r.out).at(1), "Saved " + dir.file("border.mat"));
    const auto words = levelsOf(dir.file("border.mat"))[0];
    // The corner word has bit 15 clear; the word at (30, 30), inside the border, has it set.
    EXPECT_EQ(words[0] & 0x8000, 0);
    EXPECT_NE(words[static_cast<std::size_t>(30 * Side + 30)] & 0x8000, 0);
}

TEST_F(CliPng, AContainerExportsAsPngsAnd8BitTexturesAsPalettePngsOfTheBmpsPixels) {
    // Exports one container twice, as BMPs and as PNGs, then checks each PNG against the BMP of
    // the same entry, pixel by pixel.
    const std::string container = test::GobBuilder()
                                      .add("mat\\Wall.mat", test::MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .add("mat\\01floor.MAT", test::MatBuilder::indexed8().texture(3, 2, 2).bytes())
                                      .write(dir, "res2.gob");
    auto r = runCli({"gob", "export", container, "-o", dir.file("bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runCli({"gob", "export", container, "-o", dir.file("png"), "--format", "png"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exported names keep the entry's stem and take an upper-case extension. The line also names
    // the colour map used, here the built-in default.
    EXPECT_EQ(test::linesOf(r.out).at(0), "Saved " + joinPath(dir.file("png"), "Wall.PNG") + " cmp:dflt.cmp (built-in)");
    for (const char* name : {"Wall", "01floor"}) {
        SCOPED_TRACE(name);
        const Picture bmp = loadbmp(joinPath(dir.file("bmp"), std::string(name) + ".BMP"));
        const auto bytes = test::readBytes(joinPath(dir.file("png"), std::string(name) + ".PNG"));
        // PNG colour type 3 is palette and 2 is truecolour. The 8-bit texture, whose BMP is Pal8,
        // comes out paletted, and the 16-bit one as RGB.
        EXPECT_EQ(readpngheader(bytes).colourType, bmp.format() == PixelFormat::Pal8 ? 3 : 2);
        const Picture png = decodepng(bytes);
        ASSERT_EQ(png.width(), bmp.width());
        for (int y = 0; y < bmp.height(); ++y)
            for (int x = 0; x < bmp.width(); ++x) EXPECT_EQ(png.pixel(x, y), bmp.pixel(x, y)) << x << "," << y;
    }
    // gif is not an offered --format, so the run is a usage error.
    EXPECT_EQ(runCli({"gob", "export", container, "--format", "gif"}).status, 2);
}

TEST_F(CliPng, AnArgb1555MatBackToPngReturnsTheAlpha) {
    const std::string png = dir.file("border.png"), mat = dir.file("border.mat"), back = dir.file("back.png");
    const Picture source = borderedPicture();
    savepng(source, png);
    // Converting to MAT and back must return the alpha exactly, since the source alpha is only 0
    // or 255 and bit 15 holds that. Colours are compared through to555, at the 5 bits per channel
    // ARGB1555 stores.
    ASSERT_EQ(runCli({"convert", png, "-o", mat, "--trans", "--mips", "4"}).status, 0);
    auto r = runCli({"convert", mat, "-o", back});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture returned = loadpng(back);
    ASSERT_EQ(returned.format(), PixelFormat::Bgra32);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            ASSERT_EQ(returned.alpha(x, y), source.alpha(x, y)) << x << "," << y;
            ASSERT_EQ(to555(returned.pixel(x, y)), to555(source.pixel(x, y))) << x << "," << y;
        }
}

// Each kind of texture must go to the PNG colour type that holds what it has: 2 (RGB) for 565, 6
// (RGB with alpha) for 4444, and 3 (palette) for 8-bit. Its pixels must match the BMP of the same
// MAT.
TEST_F(CliPng, MatCelsAsPngKeepWhatTheyHold) {
    const std::string rgb = dir.file("rgb.mat"), argb4444 = dir.file("argb4444.mat"), indexed = dir.file("indexed.mat");
    test::MatBuilder::rgb565().texture(4, 2, 1).save(rgb);
    test::MatBuilder::argb4444().texture(4, 2, 3).save(argb4444);
    test::MatBuilder::indexed8().texture(5, 3, 2).save(indexed);
    struct Case {
        std::string mat;
        int colourType;
    };
    for (const Case& c : {Case{rgb, 2}, Case{argb4444, 6}, Case{indexed, 3}}) {
        SCOPED_TRACE(c.mat);
        const std::string png = c.mat + ".png", bmp = c.mat + ".bmp";
        auto r = runCli({"convert", c.mat, "-o", png});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(runCli({"convert", c.mat, "-o", bmp}).status, 0);
        const auto bytes = test::readBytes(png);
        EXPECT_EQ(readpngheader(bytes).colourType, c.colourType);
        const Picture fromPng = decodepng(bytes), fromBmp = loadbmp(bmp);
        ASSERT_EQ(fromPng.width(), fromBmp.width());
        for (int y = 0; y < fromBmp.height(); ++y)
            for (int x = 0; x < fromBmp.width(); ++x) EXPECT_EQ(fromPng.pixel(x, y), fromBmp.pixel(x, y)) << x << "," << y;
    }
}
