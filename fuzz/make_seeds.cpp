// Writes the committed seed corpora, fuzz/corpus/<parser>/, from small builders: one seed per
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

#include <jpeglib.h>

#include "core/bytes.h"
#include "core/fileio.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void save(const std::string& parser, const std::string& name, const Bytes& bytes) {
    const fs::path folder = fs::path("fuzz") / "corpus" / parser;
    fs::create_directories(folder);
    writeFileAtomic((folder / name).string(), bytes);
}

std::uint8_t pixelByte(std::size_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// --- BMP -------------------------------------------------------------------------------------

struct BmpLayout {
    std::uint32_t infoSize = 40;  // 12 for OS/2 1.x
    int width = 4, height = 3;    // height < 0: top-down
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks = {};  // written after a 40-byte header, or inside a longer one
    int paletteEntries = 0;
    Bytes pixels = {};  // when empty, filler rows of the right size
};

std::size_t stride(int width, int bitCount) { return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4; }

Bytes bmp(const BmpLayout& l) {
    const bool os2 = l.infoSize == 12;
    const std::size_t paletteBytes = static_cast<std::size_t>(l.paletteEntries) * (os2 ? 3 : 4);
    const std::size_t maskBytes = l.infoSize == 40 ? l.masks.size() * 4 : 0;
    Bytes pixels = l.pixels;
    if (pixels.empty()) {
        pixels.resize(stride(l.width, l.bitCount) * static_cast<std::size_t>(l.height < 0 ? -l.height : l.height));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixelByte(i);
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + l.infoSize + maskBytes + paletteBytes);
    ByteWriter w;
    w.text("BM");
    w.u32(static_cast<std::uint32_t>(offset + pixels.size()));
    w.u32(0);
    w.u32(offset);
    w.u32(l.infoSize);
    if (os2) {
        w.u16(static_cast<std::uint16_t>(l.width));
        w.u16(static_cast<std::uint16_t>(l.height));
        w.u16(1);
        w.u16(static_cast<std::uint16_t>(l.bitCount));
    } else {
        w.i32(l.width);
        w.i32(l.height);
        w.u16(1);
        w.u16(static_cast<std::uint16_t>(l.bitCount));
        w.u32(l.compression);
        w.u32(static_cast<std::uint32_t>(pixels.size()));
        w.u32(2835);
        w.u32(2835);
        w.u32(static_cast<std::uint32_t>(l.paletteEntries));
        w.u32(0);
        for (std::size_t i = 0; i < l.masks.size(); ++i) w.u32(l.masks[i]);
        for (std::size_t i = 40 + (l.infoSize == 40 ? 0 : l.masks.size() * 4); i < l.infoSize; ++i) w.u8(0);
    }
    for (int i = 0; i < l.paletteEntries; ++i) {
        w.u8(static_cast<std::uint8_t>(i * 3));
        w.u8(static_cast<std::uint8_t>(255 - i));
        w.u8(static_cast<std::uint8_t>(i * 7));
        if (!os2) w.u8(0);
    }
    w.bytes(pixels.data(), pixels.size());
    return w.bytes();
}

void bmpSeeds() {
    save("bmp", "rgb24.bmp", bmp({}));
    save("bmp", "rgb24-topdown.bmp", bmp({.height = -3}));
    save("bmp", "pal8.bmp", bmp({.width = 5, .bitCount = 8, .paletteEntries = 256}));
    save("bmp", "pal8-short-palette.bmp", bmp({.width = 5, .bitCount = 8, .paletteEntries = 7}));
    save("bmp", "pal4.bmp", bmp({.width = 7, .bitCount = 4, .paletteEntries = 16}));
    save("bmp", "pal2.bmp", bmp({.width = 9, .bitCount = 2, .paletteEntries = 4}));
    save("bmp", "pal1.bmp", bmp({.width = 17, .bitCount = 1, .paletteEntries = 2}));
    save("bmp", "rgb555.bmp", bmp({.width = 3, .bitCount = 16}));
    save("bmp", "rgb565.bmp", bmp({.width = 3, .bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}));
    save("bmp", "rgb32-bitfields-v4.bmp",
         bmp({.infoSize = 108, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}));
    save("bmp", "rgb32-v5.bmp", bmp({.infoSize = 124, .bitCount = 32}));
    save("bmp", "os2-pal8.bmp", bmp({.infoSize = 12, .width = 4, .bitCount = 8, .paletteEntries = 256}));
    // RLE8: a run, a literal, an end of line, a delta, end of bitmap.
    save("bmp", "rle8.bmp",
         bmp({.width = 6, .height = 4, .bitCount = 8, .compression = 1, .paletteEntries = 16,
              .pixels = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 1, 1, 2, 7, 0, 1}}));
    save("bmp", "rle4.bmp",
         bmp({.width = 6, .height = 4, .bitCount = 4, .compression = 2, .paletteEntries = 16,
              .pixels = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 3, 0x77, 0, 1}}));
}

// --- JPEG ------------------------------------------------------------------------------------

Bytes jpeg(int width, int height, int components, bool progressive, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<std::size_t>(width * components));
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = pixelByte(i + static_cast<std::size_t>(y) * 13);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

void jpegSeeds() {
    save("jpeg", "baseline-colour.jpg", jpeg(16, 8, 3, false, 50));
    save("jpeg", "baseline-grey.jpg", jpeg(9, 7, 1, false, 50));
    save("jpeg", "progressive-colour.jpg", jpeg(16, 16, 3, true, 30));
    save("jpeg", "odd-size.jpg", jpeg(3, 17, 3, false, 10));
}

// --- MAT -------------------------------------------------------------------------------------

struct MatLayout {
    int matType = 2;
    int bitsPerPixel = 16;
    int greenBits = 6;
    int width = 4, height = 4, mipCount = 1;
    int textures = 1;
};

Bytes mat(const MatLayout& l) {
    ByteWriter w;
    w.text("MAT ");
    for (int v : {50, l.matType, l.textures, l.textures, l.bitsPerPixel == 16 ? 1 : 0, l.bitsPerPixel, 5, l.greenBits,
                  5, 11, 5, 0, 3, 2, 3, 0, 0, 0})
        w.i32(v);
    for (int k = 0; k < l.textures; ++k) {
        if (l.matType == 0) {
            for (int v : {0, 42, 0, 0, 0, 0}) w.i32(v);  // the 24-byte colour record of real files
            continue;
        }
        for (int v : {8, 0, 0, 0, 0}) w.i32(v);
        w.f32(1.0f);
        for (int v : {0, 4, 4, k}) w.i32(v);
    }
    if (l.matType == 0) return w.bytes();
    const int bpp = l.bitsPerPixel == 16 ? 2 : 1;
    for (int k = 0; k < l.textures; ++k) {
        for (int v : {l.width, l.height, 0, 0, 0, l.mipCount}) w.i32(v);
        int width = l.width, height = l.height;
        for (int level = 0; level < l.mipCount; ++level) {
            const std::size_t size = static_cast<std::size_t>(width) * height * bpp;
            for (std::size_t i = 0; i < size; ++i) w.u8(pixelByte(i + static_cast<std::size_t>(k)));
            width = std::max(2, width / 2);
            height = std::max(2, height / 2);
        }
    }
    return w.bytes();
}

void matSeeds() {
    save("mat", "rgb565.mat", mat({}));
    save("mat", "argb1555-mips.mat", mat({.greenBits = 5, .width = 8, .height = 8, .mipCount = 3}));
    save("mat", "argb4444.mat", mat({.greenBits = 4, .width = 2, .height = 3}));
    save("mat", "cels.mat", mat({.width = 4, .height = 2, .mipCount = 2, .textures = 3}));
    save("mat", "pal8.mat", mat({.bitsPerPixel = 8, .width = 3, .height = 5}));
    save("mat", "pal8-cels.mat", mat({.bitsPerPixel = 8, .width = 4, .height = 4, .textures = 2}));
    save("mat", "colour.mat", mat({.matType = 0}));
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

struct GobFile {
    std::string name;
    Bytes data;
};

Bytes gob(const std::vector<GobFile>& files) {
    ByteWriter w;
    w.text("GOB ");
    w.i32(20);
    w.i32(0x10);
    w.i32(static_cast<std::int32_t>(files.size()));
    std::size_t offset = 16 + files.size() * 136;
    for (const GobFile& f : files) {
        w.i32(static_cast<std::int32_t>(offset));
        w.i32(static_cast<std::int32_t>(f.data.size()));
        Bytes name(128, 0);
        std::copy(f.name.begin(), f.name.end(), name.begin());
        w.bytes(name.data(), name.size());
        offset += f.data.size();
    }
    for (const GobFile& f : files) w.bytes(f.data.data(), f.data.size());
    return w.bytes();
}

void cmpAndGobSeeds() {
    save("cmp", "with-header.cmp", cmp(true));
    save("cmp", "bare-palette.cmp", cmp(false));
    save("gob", "empty.gob", gob({}));
    save("gob", "textures.gob",
         gob({{"misc\\dflt.cmp", cmp(true)},
              {"mat\\wall.mat", mat({.width = 2, .height = 2})},
              {"mat\\floor.MAT", mat({.bitsPerPixel = 8, .width = 3, .height = 2})},
              {"mat\\flat.mat", mat({.matType = 0})},
              {"3do\\thing.3do", {1, 2, 3}}}));
}

}  // namespace

int main() {
    bmpSeeds();
    jpegSeeds();
    matSeeds();
    cmpAndGobSeeds();
    std::puts("seeds written under fuzz/corpus/");
    return 0;
}
