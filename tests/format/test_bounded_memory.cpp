// Bounded memory: a reader allocates no more than the file can fill. Each case hands a reader a
// file of about 100 bytes whose header announces a huge picture or directory, or a file of
// 100 GiB that holds a few kilobytes, and expects the reader's clean error (or its picture)
// while the process's peak resident memory grows by less than 64 MiB (peak_memory.h says how
// it is measured).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "bmpbuilder.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/gif.h"
#include "gif_builder.h"
#include "gob_builder.h"
#include "jpeg_builder.h"
#include "mat_builder.h"
#include "core/format/formats/png.h"
#include "png_builder.h"
#include "peak_memory.h"
#include "testsupport.h"

using namespace celforge;
using test::expectCleanRefusal;
using test::readInChild;
using test::ReadOutcome;

// The measurement itself must see a large allocation, or every case below would pass vacuously.
TEST(BoundedMemory, TheMeasurementSeesWhatAReaderTouches) {
    const ReadOutcome greedy = readInChild([] {
        std::vector<std::uint8_t> big(std::size_t{128} << 20, 1);
        if (big[12345] != 1) throw Error("unreachable");
        throw Error(msg::ReadBeyondEnd);
    });
    EXPECT_EQ(greedy.result, "Read beyond end of file");
    EXPECT_GT(greedy.peakKiB, 120 * 1024);

    const ReadOutcome frugal = readInChild([] { throw Error(msg::ReadBeyondEnd); });
    EXPECT_LT(frugal.peakKiB, 4 * 1024);
}

TEST(BoundedMemory, AHugeAllocationFailsFastInsteadOfFillingTheMachine) {
    const ReadOutcome out = readInChild([] {
        std::vector<std::uint8_t> huge(std::size_t{16} << 30, 1);
        if (huge[1] != 1) throw Error("unreachable");
    });
    EXPECT_NE(out.result, "no error");
}

namespace {

std::vector<std::uint8_t> hundredBytes(std::vector<std::uint8_t> bytes) {
    bytes.resize(100, 0);
    return bytes;
}

test::BmpLayout bmpSpec(std::uint32_t headerSize, std::int32_t side, std::uint16_t bits, std::uint32_t compression) {
    test::BmpLayout s;
    s.headerSize = headerSize;
    s.width = s.height = side;
    s.bitCount = bits;
    s.compression = compression;
    if (bits <= 8) s.palette = test::rampPalette(2);
    return s;
}

}  // namespace

TEST(BoundedMemory, BmpHeadersAnnouncingHugePictures) {
    struct Case {
        const char* what;
        test::BmpLayout layout;
        std::string message;
    };
    const Case cases[] = {
        {"65535 x 65535 at 24 bits", bmpSpec(40, 65535, 24, BmpRgb), msg::PictureTooLarge},
        {"OS/2 65535 x 65535 at 8 bits", bmpSpec(12, 65535, 8, BmpRgb), msg::PictureTooLarge},
        {"16384 x 16384 at 8 bits, rows missing", bmpSpec(40, 16384, 8, BmpRgb), msg::ReadBeyondEnd},
        {"16384 x 16384 RLE8 from a few bytes", bmpSpec(40, 16384, 8, BmpRle8), msg::BmpRle},
        {"16384 x 16384 RLE4 from a few bytes", bmpSpec(40, 16384, 4, BmpRle4), msg::BmpRle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = hundredBytes(test::buildBmp(c.layout));
        expectCleanRefusal([&] { readbmp(bytes); }, c.message);
    }
}

// A JPEG needs its tables before the frame header, so these files are a few hundred bytes: a
// tiny picture whose frame header announces other sides.
TEST(BoundedMemory, JpegFramesAnnouncingHugePictures) {
    struct Case {
        std::uint16_t side;
        std::string message;
    };
    const Case cases[] = {
        {65535, "Maximum supported image dimension is 65500 pixels"},  // the library's own limit
        {65500, msg::PictureTooLarge},
        {16384, msg::JpegPrematureEnd},  // 2^28 pixels, allowed, but far more than the file codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        for (bool progressive : {false, true}) {
            auto bytes = test::buildJpeg({.components = 1, .progressive = progressive});
            test::setJpegSides(bytes, c.side, c.side);
            expectCleanRefusal([&] { decodejpeg(bytes); }, c.message);
        }
    }
}

namespace {

// The file up to the end of its first scan header: tables and frame, no coded data, no end.
std::vector<std::uint8_t> cutAfterFirstScanHeader(std::vector<std::uint8_t> jpeg) {
    for (std::size_t at = 2; at + 4 <= jpeg.size(); at += 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]))
        if (jpeg[at + 1] == 0xDA) {
            jpeg.resize(at + 2 + static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]));
            return jpeg;
        }
    throw std::runtime_error("no scan");
}

// A comment segment of 64 KiB after the start marker: the file becomes large enough that a bound
// of pixels per byte of file would let a 16384 x 16384 frame through.
std::vector<std::uint8_t> withLongComment(std::vector<std::uint8_t> jpeg) {
    std::vector<std::uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
    comment.resize(2 + 0xFFFF, ' ');
    jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    return jpeg;
}

// A 67 KB RLE8 stream of full runs that stops a few hundred rows into a 16384 x 16384 picture,
// without its end-of-bitmap code: a bound of pixels per byte alone lets it through.
std::vector<std::uint8_t> shortRle() {
    test::BmpLayout s = bmpSpec(40, 16384, 8, BmpRle8);
    for (int i = 0; i < 33500; ++i) s.pixels.insert(s.pixels.end(), {255, 7});
    return test::buildBmp(s);
}

}  // namespace

// Files that end early announce pictures their data cannot fill: each is refused from its
// structure before the picture (or the library's coefficient arrays) exists.
TEST(BoundedMemory, TruncatedFilesAnnouncingHugePictures) {
    auto progressive = test::buildJpeg({.width = 64, .height = 64, .components = 3, .progressive = true});
    test::setJpegSides(progressive, 16384, 16384);
    auto baseline = test::buildJpeg({.width = 256, .height = 256, .components = 3});
    test::setJpegSides(baseline, 16384, 16384);
    baseline.resize(baseline.size() / 2);
    auto greyProgressive = test::buildJpeg({.width = 256, .height = 256, .components = 1, .progressive = true});
    greyProgressive.resize(greyProgressive.size() * 3 / 4);
    test::setJpegSides(greyProgressive, 16384, 16384);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool bmp;
        std::string message;
    };
    const Case cases[] = {
        {"progressive JPEG, 16384 x 16384, no data, no end", withLongComment(cutAfterFirstScanHeader(progressive)),
         false, msg::JpegPrematureEnd},
        {"baseline JPEG, 16384 x 16384, cut in half", withLongComment(baseline), false, msg::JpegPrematureEnd},
        {"grey progressive JPEG, 16384 x 16384, cut among its scans", withLongComment(greyProgressive), false,
         msg::JpegPrematureEnd},
        {"RLE8 16384 x 16384 whose runs stop early", shortRle(), true, msg::ReadBeyondEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectCleanRefusal(
            [&] {
                if (c.bmp)
                    readbmp(c.bytes);
                else
                    decodejpeg(c.bytes);
            },
            c.message);
    }
}

TEST(BoundedMemory, JpegFilesOfEndlessScansStopAtTheScanLimit) {
    const auto progressive = test::buildJpeg({.width = 64, .height = 64, .components = 3, .progressive = true});
    const auto manyScans = test::repeatFirstScan(progressive, MaxJpegScans + 10);
    expectCleanRefusal([&] { decodejpeg(manyScans); }, msg::JpegTooManyScans);
    // Below the limit a repeated scan is only a warning of the library, and the picture decodes.
    const auto someScans = test::repeatFirstScan(progressive, 20);
    expectCleanRefusal([&] { decodejpeg(someScans); }, "no error");
}

namespace {

test::PngLayout pngHeader(std::uint32_t side, int colourType) {
    test::PngLayout header;
    header.width = header.height = side;
    header.colourType = colourType;
    return header;
}

// A zTXt chunk: keyword, its end, compression method 0, then the compressed text.
std::vector<std::uint8_t> compressedText(std::uint64_t inflated) {
    std::vector<std::uint8_t> data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const auto text = test::deflatedZeros(inflated);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

}  // namespace

// About a kilobyte of deflated zeros under a header that announces a huge picture, and data
// that inflates far past the picture its header announces or past the limit of text chunks.
TEST(BoundedMemory, PngHeadersAndInflateBombs) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const std::uint64_t kilobyteOfData = std::uint64_t{1} << 20;
    // Files of a megabyte or so whose header passes the checks of sizes (the compressed bytes
    // present could inflate to the picture): libspng's path checks the data before it allocates
    // anything, and the fast path does not write its buffer before inflating into it.
    const std::uint64_t halfTheRows = std::uint64_t{450} << 20;
    test::PngLayout padded = pngHeader(15000, 6);  // a megabyte after the stream's end counts as data present
    padded.interlaced = true;
    padded.editStream = [](std::vector<std::uint8_t>& stream) { stream.resize(stream.size() + (1u << 20), 0x55); };
    test::PngLayout garbage = pngHeader(15000, 6);
    garbage.editStream = [](std::vector<std::uint8_t>& stream) {
        std::mt19937 random(7);
        stream.resize(1u << 20);
        for (auto& b : stream) b = static_cast<std::uint8_t>(random());
    };
    auto cut = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - (100u << 10));
        return bytes;
    };
    const Case cases[] = {
        {"65535 x 65535 in a kilobyte", test::buildPngOfZeros(pngHeader(65535, 6), kilobyteOfData), msg::PictureTooLarge},
        {"16384 x 16384 in a kilobyte", test::buildPngOfZeros(pngHeader(16384, 6), kilobyteOfData), msg::PngDataShort},
        {"64 x 64 inflating to 256 MiB", test::buildPngOfZeros(pngHeader(64, 6), std::uint64_t{256} << 20), msg::PngDataExcess},
        {"text inflating to 256 MiB", test::withChunkAfterHeader(test::buildPngOfZeros(pngHeader(1, 6), 5), "zTXt",
                                                                 compressedText(std::uint64_t{256} << 20)),
         msg::PngChunkTooLarge},
        {"15000 x 15000 interlaced, cut inside its data", cut(test::buildPngOfZeros(padded, halfTheRows)),
         msg::ReadBeyondEnd},
        {"15000 x 15000 interlaced, its data ending at half the rows", test::buildPngOfZeros(padded, halfTheRows),
         msg::PngDataShort},
        {"15000 x 15000 colour, a megabyte of garbage for data", test::buildPngOfZeros(garbage, 1),
         std::string(msg::NotAPng) + " (corrupt image data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectCleanRefusal([&] { decodepng(c.bytes); }, c.message);
    }
}

namespace {

// The bytes, then zeros up to 100 GiB without storing them.
std::string sparseFile(const test::TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& start) {
    test::writeBytes(dir.file(name), start);
    std::filesystem::resize_file(dir.file(name), std::uint64_t{100} << 30);
    return dir.file(name);
}

std::string sizeOf(const Picture& picture) {
    return std::to_string(picture.width()) + "x" + std::to_string(picture.height());
}

}  // namespace

// Files of 100 GiB that hold a few kilobytes: every reader reads as far as its headers say the
// content goes (or, for JPEG, a piece at a time), so a valid start reads as the short file would
// and a damaged one is refused; the lengths a BMP's headers state are compared with the file's
// length, not read. Each within the bound of memory.
TEST(BoundedMemory, FilesOfAHundredGigabytesAreReadAsFarAsTheirHeadersSay) {
    test::TempDir dir;
    test::BmpLayout bmp = bmpSpec(40, 8, 24, BmpRgb);
    bmp.pixels = std::vector<std::uint8_t>(8 * 24, 7);
    bmp.fileSize = 0xFFFFFFF0u;
    bmp.imageSize = 0xFFFFFF00u;
    const std::string statedBmp = sparseFile(dir, "stated.bmp", test::buildBmp(bmp));
    test::writeBytes(dir.file("short.bmp"), test::buildBmp(bmp));
    const std::string mat = sparseFile(dir, "wall.mat", test::MatBuilder::rgb565().texture(8, 4, 3, 2).bytes());
    const std::string jpeg = sparseFile(dir, "photo.jpg", test::buildJpeg({.width = 24, .height = 16}));
    auto cutJpeg = test::buildJpeg({.width = 64, .height = 64, .quality = 95});
    cutJpeg.resize(cutJpeg.size() - 200);  // inside the scan: zeros follow its data
    const std::string endless = sparseFile(dir, "endless.jpg", cutJpeg);
    const std::string gif = sparseFile(dir, "still.gif",
                                       test::GifBuilder(4, 2, test::distinctColours(4)).frame(test::gifFrame(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0})).bytes());
    std::vector<std::uint8_t> cmpStart = {'C', 'M', 'P', ' '};
    cmpStart.resize(64 + 768, 9);
    const std::string cmp = sparseFile(dir, "level.cmp", cmpStart);
    struct Case {
        const char* what;
        std::function<std::string()> read;  // what was read, as its sides
        std::string result;
    };
    const Case cases[] = {
        {"BMP stating 4 GB lengths", [&] { return sizeOf(loadbmp(statedBmp)); }, "8x8"},
        {"the same BMP not as long as it states", [&] { return sizeOf(loadbmp(dir.file("short.bmp"))); },
         msg::ReadBeyondEnd},
        {"MAT decoded", [&] { return sizeOf(readMat(mat).decode(0, 0, Palette{})); }, "8x4"},
        {"MAT read", [&] { return std::to_string(readMat(mat).textureCount()); }, "1"},
        {"JPEG", [&] { return sizeOf(loadjpeg(jpeg)); }, "24x16"},
        {"JPEG header", [&] { return std::to_string(readjpegfileheader(jpeg).width); }, "24"},
        {"JPEG whose scan runs on in zeros", [&] { return sizeOf(loadjpeg(endless)); }, msg::JpegScanTooLong},
        {"GIF", [&] { return sizeOf(loadgif(gif)); }, "4x2"},
        {"CMP", [&] { return std::to_string(readCmp(cmp).palette[0]); }, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectCleanRefusal([&] { throw Error(c.read()); }, c.result);
    }
}

TEST(BoundedMemory, ContainersAnnouncingHugeDirectories) {
    test::TempDir dir;
    const std::string path = dir.file("huge.gob");
    test::writeBytes(path, hundredBytes(test::GobBuilder().announce(INT32_MAX).build()));
    expectCleanRefusal([&] { listgobdir(path, GobMagicError); }, msg::ReadBeyondEnd);
    expectCleanRefusal([&] { readgobcmp(path, "dflt.cmp"); }, msg::ReadBeyondEnd);
}

TEST(BoundedMemory, ColourMapsShorterThanAPalette) {
    test::TempDir dir;
    const std::string path = dir.file("short.cmp");
    std::vector<std::uint8_t> bytes(100, 0);
    std::copy_n("CMP ", 4, bytes.begin());
    test::writeBytes(path, bytes);
    expectCleanRefusal([&] { readCmp(path); }, msg::ReadBeyondEnd);
}

TEST(BoundedMemory, TextureDecodersAskedForMoreThanTheFileHolds) {
    test::TempDir dir;
    const std::string path = dir.file("pixels.bin");
    test::writeBytes(path, std::vector<std::uint8_t>(100, 7));
    struct Case {
        int side;
        bool eightBit;
        std::string message;
    };
    const Case cases[] = {
        {65535, false, msg::PictureTooLarge},
        {16384, false, msg::ReadBeyondEnd},
        {16384, true, msg::ReadBeyondEnd},
        {65535, true, msg::PictureTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        expectCleanRefusal(
            [&] {
                InputFile file(path);
                if (c.eightBit)
                    readIndexedLevel(file, c.side, c.side, Palette{});
                else
                    readWordLevel(file, c.side, c.side, false);
            },
            c.message);
        const std::vector<std::uint8_t> bytes(100, 7);
        expectCleanRefusal(
            [&] {
                if (c.eightBit)
                    decodeIndexedLevel(bytes, c.side, c.side, Palette{});
                else
                    decodeWordLevel(bytes, c.side, c.side, false);
            },
            c.message);
    }
}

TEST(BoundedMemory, ContainerTexturesAnnouncingHugeSides) {
    test::TempDir dir;
    struct Case {
        const char* what;
        test::MatBuilder mat;
        std::int32_t side;
        std::string message;
    };
    const Case cases[] = {
        {"16-bit 65535 x 65535", test::MatBuilder::rgb565(), 65535, msg::ReadBeyondEnd},
        {"8-bit 16384 x 16384", test::MatBuilder::indexed8(), 16384, msg::ReadBeyondEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MatBuilder mat = c.mat;
        mat.texture(2, 2);
        mat.textures[0].header.Width = mat.textures[0].header.Height = c.side;
        const std::string path = test::GobBuilder().add("mat\\huge.mat", mat.bytes()).write(dir, "huge.gob");
        expectCleanRefusal([&] { readgobmat(path, "mat\\huge.mat", DefaultPalette()); }, c.message);
    }
}

// GIF: the frames are walked without decoding before any canvas is allocated, so a file that
// announces more than it holds costs nothing.
TEST(BoundedMemory, GifFilesAnnouncingMoreThanTheyHold) {
    const std::vector<Rgb> colours = test::distinctColours(4);
    const auto flat = [](int width, int height) {
        return test::gifFrame(0, 0, width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 1));
    };
    // A frame of 8192 x 2048 in one colour (a 64 MiB canvas), cut in its data.
    std::vector<std::uint8_t> cut = test::GifBuilder(8192, 2048, colours).frame(flat(8192, 2048)).bytes();
    cut.resize(cut.size() / 2);
    // 8192 x 512 pixels of data behind a descriptor announcing 8192 x 8192.
    test::GifFrameSpec bomb = flat(8192, 512);
    bomb.announcedHeight = 8192;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        {"cut inside a large frame", cut, msg::ReadBeyondEnd},
        {"65535 x 65535 screen, one pixel of data", test::GifBuilder(65535, 65535, colours).frame(flat(1, 1)).bytes(),
         msg::PictureTooLarge},
        {"16384 x 16384 screen, one pixel of data", test::GifBuilder(16384, 16384, colours).frame(flat(1, 1)).bytes(),
         GifTooLargeForData},
        {"LZW data far short of its frame", test::GifBuilder(8192, 8192, colours).frame(bomb).bytes(), GifTooLargeForData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectCleanRefusal([&] { decodeGif(c.bytes); }, c.message);
    }
}
