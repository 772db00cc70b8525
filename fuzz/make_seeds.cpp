// Writes the committed seed corpora, fuzz/corpus/<parser>/, and the crashers, from small builders: one seed per
// layout a reader distinguishes, each a few hundred bytes. Run from the project root:
//   cmake --build build --target make_fuzz_seeds && build/fuzz/make_fuzz_seeds
// The fuzzers grow these locally (real files are added on the command line only); only inputs
// built here or minimised inputs the fuzzer found are committed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmpbuilder.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/png.h"
#include "core/system/fileio.h"
#include "gif_builder.h"
#include "gob_builder.h"
#include "jpeg_builder.h"
#include "mat_builder.h"
#include "png_builder.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void saveIn(const char* kind, const std::string& parser, const std::string& name, const Bytes& bytes) {
    const fs::path folder = fs::path("fuzz") / kind / parser;
    fs::create_directories(folder);
    writeFileAtomic((folder / name).string(), bytes);
}

void save(const std::string& parser, const std::string& name, const Bytes& bytes) { saveIn("corpus", parser, name, bytes); }

std::uint8_t pixelByte(std::size_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// --- BMP and JPEG ----------------------------------------------------------------------------

Bytes filler(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = pixelByte(i);
    return bytes;
}

std::size_t stride(int width, int bitCount) { return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4; }

test::BmpLayout bmpLayout(int width, int height, int bits, std::uint32_t compression = 0, std::uint32_t headerSize = 40) {
    test::BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.compression = compression;
    layout.headerSize = headerSize;
    return layout;
}

// A BMP in the layout given, of filler rows unless the pixels are given.
Bytes bmp(test::BmpLayout layout, std::size_t paletteEntries = 0, std::vector<std::uint32_t> masks = {},
          Bytes pixels = {}) {
    layout.palette = test::rampPalette(paletteEntries);
    layout.masks = std::move(masks);
    layout.pixels = pixels.empty() ? filler(stride(layout.width, layout.bitCount) * static_cast<std::size_t>(std::abs(layout.height)))
                                 : std::move(pixels);
    return test::buildBmp(layout);
}

void bmpSeeds() {
    save("bmp", "rgb24.bmp", bmp(bmpLayout(4, 3, 24)));
    save("bmp", "rgb24-topdown.bmp", bmp(bmpLayout(4, -3, 24)));
    save("bmp", "pal8.bmp", bmp(bmpLayout(5, 3, 8), 256));
    save("bmp", "pal8-short-palette.bmp", bmp(bmpLayout(5, 3, 8), 7));
    save("bmp", "pal4.bmp", bmp(bmpLayout(7, 3, 4), 16));
    save("bmp", "pal2.bmp", bmp(bmpLayout(9, 3, 2), 4));
    save("bmp", "pal1.bmp", bmp(bmpLayout(17, 3, 1), 2));
    save("bmp", "rgb555.bmp", bmp(bmpLayout(3, 3, 16)));
    save("bmp", "rgb565.bmp", bmp(bmpLayout(3, 3, 16, 3), 0, {0xF800, 0x07E0, 0x001F}));
    save("bmp", "rgb32-bitfields-v4.bmp", bmp(bmpLayout(4, 3, 32, 3, 108), 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
    save("bmp", "rgb32-v5.bmp", bmp(bmpLayout(4, 3, 32, 0, 124)));
    save("bmp", "os2-pal8.bmp", bmp(bmpLayout(4, 3, 8, 0, 12), 256));
    // A run, a literal, an end of line, a delta, a run, the end of the bitmap.
    save("bmp", "rle8.bmp", bmp(bmpLayout(6, 4, 8, 1), 16, {}, {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 1, 1, 2, 7, 0, 1}));
    save("bmp", "rle4.bmp", bmp(bmpLayout(6, 4, 4, 2), 16, {}, {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 3, 0x77, 0, 1}));
}

void jpegSeeds() {
    save("jpeg", "baseline-colour.jpg", test::buildJpeg({.width = 16, .height = 8, .quality = 50}));
    save("jpeg", "baseline-grey.jpg", test::buildJpeg({.width = 9, .height = 7, .components = 1, .quality = 50}));
    save("jpeg", "progressive-colour.jpg", test::buildJpeg({.width = 16, .height = 16, .progressive = true, .quality = 30}));
    save("jpeg", "odd-size.jpg", test::buildJpeg({.width = 3, .height = 17, .quality = 10}));
}

// --- PNG -------------------------------------------------------------------------------------

test::PngLayout pngLayout(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
    test::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitDepth = depth;
    layout.colourType = colourType;
    static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const std::size_t rowBytes = (width * static_cast<std::size_t>(channels[colourType] * depth) + 7) / 8;
    layout.rows = filler(rowBytes * height);
    return layout;
}

void pngSeeds() {
    save("png", "grey1.png", test::buildPng(pngLayout(9, 3, 1, 0)));
    save("png", "grey16.png", test::buildPng(pngLayout(3, 2, 16, 0)));
    save("png", "rgb8.png", test::buildPng(pngLayout(4, 3, 8, 2)));
    save("png", "rgba16.png", test::buildPng(pngLayout(2, 2, 16, 6)));
    save("png", "grey-alpha8.png", test::buildPng(pngLayout(3, 3, 8, 4)));
    auto palette = pngLayout(5, 2, 4, 3);
    palette.palette = filler(3 * 16);
    palette.transparency = {0, 128, 255};
    save("png", "palette4-trns.png", test::buildPng(palette));
    auto key = pngLayout(3, 2, 8, 2);
    key.transparency = {0, 11, 0, 48, 0, 85};
    save("png", "rgb8-key.png", test::buildPng(key));
    Picture picture(7, 5, PixelFormat::Bgra32);
    for (std::size_t i = 0; i < picture.byteSize(); ++i) picture.data()[i] = pixelByte(i);
    save("png", "written-rgba.png", encodepng(picture));
}

// --- GIF -------------------------------------------------------------------------------------

void gifSeeds() {
    const auto indices = [](std::size_t count, int colours) {
        Bytes out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(pixelByte(i) % colours);
        return out;
    };
    save("gif", "still.gif", test::GifBuilder(5, 3, test::distinctColours(4)).frame(test::gifFrame(0, 0, 5, 3, indices(15, 4))).bytes());
    test::GifBuilder animated(6, 5, test::distinctColours(8));
    animated.frame(test::gifFrame(0, 0, 6, 5, indices(30, 8), 1));
    animated.frame(test::gifFrame(2, 1, 3, 3, indices(9, 8), 2, 1));
    animated.frame(test::gifFrame(1, 3, 4, 2, indices(8, 8), 3, 0));
    save("gif", "disposals.gif", animated.bytes());
    test::GifFrameSpec interlaced = test::gifFrame(1, 1, 4, 9, indices(36, 16));
    interlaced.interlaced = true;
    interlaced.localColours = test::distinctColours(16);
    save("gif", "interlaced-local.gif", test::GifBuilder(5, 10, {}).frame(interlaced).bytes());
}

// --- MAT -------------------------------------------------------------------------------------

using test::MatBuilder;

void matSeeds() {
    save("mat", "rgb565.mat", MatBuilder::rgb565().texture(4, 4).bytes());
    save("mat", "argb1555-mips.mat", MatBuilder::argb1555().texture(8, 8, 1, 3).bytes());
    save("mat", "argb4444.mat", MatBuilder::argb4444().texture(2, 3).bytes());
    save("mat", "cels.mat", MatBuilder::rgb565().texture(4, 2, 1, 2).texture(4, 2, 2, 2).texture(4, 2, 3, 2).bytes());
    save("mat", "pal8.mat", MatBuilder::indexed8().texture(3, 5).bytes());
    save("mat", "pal8-cels.mat", MatBuilder::indexed8().texture(4, 4).texture(4, 4, 2).bytes());
    save("mat", "colour.mat", MatBuilder::colourMat(1, 42).bytes());
}

// --- CMP and GOB -----------------------------------------------------------------------------

Bytes cmp(bool withMagic) {
    ByteWriter w;
    if (withMagic) {
        w.text("CMP ");
        w.i32(30);
        for (int i = 0; i < 14; ++i) w.i32(0);
    }
    for (int i = 0; i < 768; ++i) w.u8(pixelByte(static_cast<std::size_t>(i)));
    return w.bytes();
}

void cmpAndGobSeeds() {
    save("cmp", "with-header.cmp", cmp(true));
    save("cmp", "bare-palette.cmp", cmp(false));
    save("gob", "empty.gob", test::GobBuilder().build());
    save("gob", "textures.gob", test::GobBuilder()
                                    .add("misc\\dflt.cmp", cmp(true))
                                    .add("mat\\wall.mat", MatBuilder::rgb565().texture(2, 2).bytes())
                                    .add("mat\\floor.MAT", MatBuilder::indexed8().texture(3, 2).bytes())
                                    .add("mat\\flat.mat", MatBuilder::colourMat(1, 7).bytes())
                                    .add("3do\\thing.3do", {1, 2, 3})
                                    .junkAfterNames()
                                    .build());
}

// --- Crashers ---------------------------------------------------------------------------------
// Inputs that once made a reader fail badly, kept as they were found (rebuilt here so that they
// stay readable); tests/format/test_crashers.cpp names the clean error each one must now give.

void crashers() {
    // A 5 x 2 PNG whose chunk before the image data has a zero in its name ("tRN\0"), which the
    // decoders read like any other: the header-only reader stopped there and refused the file.
    saveIn("crashers", "png", "chunk-with-a-zero-in-its-name-before-the-image-data.png", std::vector<std::uint8_t>{
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x04, 0x03, 0x00, 0x00, 0x00, 0x62, 0x44, 0x0b,
        0x6e, 0x00, 0x00, 0x00, 0x30, 0x50, 0x4c, 0x54, 0x45, 0x0b, 0x30, 0x55, 0x7a, 0x9f, 0xc4, 0xe9,
        0x0e, 0x33, 0x58, 0x7d, 0xa2, 0xc7, 0xec, 0x11, 0x36, 0x5b, 0x80, 0xa5, 0xca, 0xef, 0x14, 0x39,
        0x5e, 0x83, 0xa8, 0xcd, 0xf2, 0x17, 0x3c, 0x61, 0x86, 0xab, 0xd0, 0xf5, 0x1a, 0x3f, 0x64, 0x89,
        0xae, 0xd3, 0xf8, 0x1d, 0x42, 0x67, 0x8c, 0xb1, 0xd6, 0x57, 0xd1, 0x2d, 0x3c, 0x00, 0x00, 0x00,
        0x03, 0x74, 0x52, 0x4e, 0x00, 0x00, 0x80, 0xff, 0xec, 0xf7, 0xb3, 0x18, 0x00, 0x00, 0x00, 0x10,
        0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xe0, 0x36, 0x08, 0x65, 0xa8, 0x9a, 0x7f, 0x04, 0x00,
        0x06, 0x8e, 0x02, 0x6e, 0x1f, 0x18, 0xaa, 0x17, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44,
        0xae, 0x42, 0x60, 0x82,
    });
    // 16384 x 16384 RLE8 in 100 bytes: the reader allocated 256 MiB before decoding.
    auto rle = bmp(bmpLayout(16384, 16384, 8, 1), 2, {}, {0, 1});
    rle.resize(100, 0);
    saveIn("crashers", "bmp", "rle8-16384-square-in-100-bytes.bmp", rle);
    // A 16384 x 16384 frame over the data of an 8 x 8 picture: the decoder allocated 768 MiB.
    auto frame = test::buildJpeg({.components = 1});
    test::setJpegSides(frame, 16384, 16384);
    saveIn("crashers", "jpeg", "frame-16384-square-over-8x8-data.jpg", frame);
    // A frame wholly below the screen that restores what was under it: an empty rectangle was
    // copied from a null buffer.
    saveIn("crashers", "gif", "off-screen-frame-restoring-previous.gif",
           test::GifBuilder(6, 5, test::distinctColours(4))
               .frame(test::gifFrame(0, 0, 6, 5, Bytes(30, 1)))
               .frame(test::gifFrame(1, 57, 4, 2, Bytes(8, 2), 3))
               .bytes());
}

}  // namespace

int main() {
    bmpSeeds();
    jpegSeeds();
    pngSeeds();
    gifSeeds();
    matSeeds();
    cmpAndGobSeeds();
    crashers();
    std::puts("seeds written under fuzz/corpus/, crashers under fuzz/crashers/");
    return 0;
}
