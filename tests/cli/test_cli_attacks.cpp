// Attacks on celforge-cli's memory, run end to end: files of many gigabytes that hold a few
// kilobytes (sparse files made here), and pictures memory cannot hold. No run aborts: each ends
// with its result or its file's error, while the process's peak memory stays within a bound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "clirun.h"
#include "bmpbuilder.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/jpeg.h"
#include "gif_builder.h"
#include "jpeg_builder.h"
#include "mat_builder.h"
#include "png_builder.h"
#include "sanitizer.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t Sparse = std::uint64_t{100} << 30;  // 100 GiB, a few KiB on disk
#ifdef CELFORGE_ASAN
constexpr long PeakLimitKiB = 256 * 1024;  // the sanitizer's own tables and quarantine come on top
#else
constexpr long PeakLimitKiB = 64 * 1024;
#endif

struct MeasuredRun {
    int status = -1;
    std::string err;
    long peakKiB = -1;  // the child's peak resident memory, from the kernel
};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// celforge-cli run in a child whose address space is capped at `capMiB` (0: no cap).
MeasuredRun runMeasured(const TempDir& dir, std::vector<std::string> args, long capMiB = 0) {
    const std::string cli = std::string(std::getenv("CELFORGE_BUILD_DIR")) + "/celforge-cli";
    args.insert(args.begin(), cli);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("WINEPREFIX", dir.path().c_str(), 1);
        if (capMiB > 0) {
            const rlim_t cap = static_cast<rlim_t>(capMiB) << 20;
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::alarm(120);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(cli.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    MeasuredRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = contentOf(dir.file("err.txt"));
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// The bytes, then zeros up to `length` without storing them.
std::string sparseFile(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& start,
                       std::uint64_t length = Sparse) {
    test::writeBytes(dir.file(name), start);
    fs::resize_file(dir.file(name), length);
    return dir.file(name);
}

// An 8 x 8 RLE8 picture whose stream is nothing but zeros: ends of line past the last row.
std::vector<std::uint8_t> rleHeader() {
    std::vector<std::uint8_t> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 8, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0,
                                   1, 0, 8, 0, 1, 0, 0, 0};
    b.resize(54, 0);
    b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // two palette entries
    b[46] = 2;                                          // colours used
    return b;
}

std::vector<std::uint8_t> onePixelPng() {
    test::PngLayout layout;
    layout.width = layout.height = 1;
    layout.colourType = 2;
    layout.rows = {10, 20, 30};
    return test::buildPng(layout);
}

}  // namespace

// A sparse file is read only as far as its headers say its content goes: a valid start converts
// as the short file would, a damaged one is refused naming the file; either way the peak memory
// stays within the bound.
TEST(CliAttacks, SparseFilesOfAHundredGigabytesAreReadOnlyAsFarAsTheirHeadersSay) {
    TempDir dir;
    Picture small(8, 8, PixelFormat::Bgr24);
    small.fill({1, 2, 3});
    savebmp(small, dir.file("small.bmp"));
    const std::string rle = sparseFile(dir, "huge.bmp", rleHeader());
    test::MatBuilder zeroSides = test::MatBuilder::rgb565().texture(8, 8);
    zeroSides.textures[0].header.Width = 0;
    const std::string mat = sparseFile(dir, "zero.mat", zeroSides.bytes());
    std::vector<std::uint8_t> cmpStart = {'C', 'M', 'P', ' '};
    cmpStart.resize(64 + 768, 0);
    const std::string cmp = sparseFile(dir, "huge.cmp", cmpStart);
    test::BmpLayout stated;
    stated.width = stated.height = 8;
    stated.pixels = std::vector<std::uint8_t>(8 * 24, 7);
    stated.fileSize = 0xFFFFFFF0u;  // lengths of 4 GB, within the file's 100 GiB
    stated.imageSize = 0xFFFFFF00u;
    const std::string statedBmp = sparseFile(dir, "stated.bmp", test::buildBmp(stated));
    const std::string jpeg = sparseFile(dir, "photo.jpg", test::buildJpeg({.width = 24, .height = 16}));
    auto cutJpeg = test::buildJpeg({.width = 64, .height = 64, .quality = 95});
    cutJpeg.resize(cutJpeg.size() - 200);  // zeros follow inside its scan
    const std::string endless = sparseFile(dir, "endless.jpg", cutJpeg);
    const std::string gif = sparseFile(
        dir, "still.gif", test::GifBuilder(4, 2, test::distinctColours(4)).frame(test::gifFrame(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0})).bytes());
    std::vector<std::uint8_t> pngStart = onePixelPng();
    pngStart.resize(pngStart.size() - 12);  // no IEND: zeros follow the image data
    const std::string png = sparseFile(dir, "huge.png", pngStart);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string failure;  // "FILE: message" on standard error, for status 1
    };
    const std::string out = dir.file("out.mat");
    const std::string badMat = mat + ": Invalid picture size";
    const std::string badPng = png + ": Not a valid PNG file (critical chunk after the image data)";
    const Case cases[] = {
        {{"convert", rle, "-o", out}, 0, ""},
        {{"resample", rle, "-o", dir.file("r.bmp"), "--size", "4x4"}, 0, ""},
        {{"alpha", rle, "-o", dir.file("a.bmp")}, 0, ""},
        {{"info", rle}, 0, ""},
        {{"batch", rle}, 0, ""},
        {{"convert", mat, "-o", dir.file("m.bmp")}, 1, badMat},
        {{"info", mat}, 1, badMat},
        {{"convert", mat, "-o", out, "--depth", "8"}, 1, badMat},
        {{"convert", dir.file("small.bmp"), "-o", out, "--depth", "8", "--to-cmp", cmp}, 0, ""},
        {{"palette", "--cmp", cmp, "-o", dir.file("p.act")}, 0, ""},
        {{"convert", png, "-o", dir.file("p.bmp")}, 1, badPng},
        {{"info", png}, 0, ""},  // headers only: the damage lies after the image data
        {{"convert", statedBmp, "-o", out}, 0, ""},
        {{"info", statedBmp}, 0, ""},
        {{"convert", jpeg, "-o", out}, 0, ""},
        {{"info", jpeg}, 0, ""},
        {{"resample", jpeg, "-o", dir.file("j.bmp"), "--size", "4x4"}, 0, ""},
        {{"convert", endless, "-o", out}, 1, endless + ": " + msg::JpegScanTooLong},
        {{"info", endless}, 1, endless + ": " + msg::JpegScanTooLong},
        {{"convert", gif, "-o", out}, 0, ""},
        {{"info", gif}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        fs::remove(out);
        const MeasuredRun run = runMeasured(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.failure.empty() ? "" : c.failure + "\n");
        EXPECT_LT(run.peakKiB, PeakLimitKiB);
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// A picture memory cannot hold is the file's error, never an abort.
// info reads the headers alone: a picture as large as a file may announce costs nothing, a PNG
// of a thousand bytes a row is not inflated, neither a PNG's image data nor a BMP's pixels are
// read.
TEST(CliAttacks, InfoReadsHeadersAloneWhateverThePictureOrTheFile) {
    TempDir dir;
    test::PngLayout wide;
    wide.width = std::uint32_t{1} << 28;  // 268,435,456 x 1, 32 bits: a gigabyte inflated
    wide.height = 1;
    wide.colourType = 6;
    const std::vector<std::uint8_t> png = test::buildPngOfZeros(wide, 4 * (std::uint64_t{1} << 28) + 1);
    ASSERT_GT(png.size(), 1000000u);
    test::writeBytes(dir.file("wide.png"), png);
    test::BmpLayout square;  // 16384 x 16384 24-bit: 805 MB of pixels in a file of 2 GiB
    square.width = square.height = 16384;
    const std::string bmp = sparseFile(dir, "large.bmp", test::buildBmp(square), std::uint64_t{2} << 30);
    // A PNG of 16384 x 16384 with alpha whose one IDAT chunk holds a GiB (zeros, not stored).
    std::vector<std::uint8_t> large = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    test::appendPngChunk(large, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    large.insert(large.end(), {0x40, 0, 0, 0, 'I', 'D', 'A', 'T'});
    const std::string largePng = sparseFile(dir, "large.png", large, large.size() + (std::uint64_t{1} << 30) + 4);
    {
        std::vector<std::uint8_t> end;
        test::appendPngChunk(end, "IEND", {});
        std::ofstream out(largePng, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
    }
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("wide.png"), "PNG 268435456x1 32-bit"},
        {bmp, "BMP 16384x16384 24-bit"},
        {largePng, "PNG 16384x16384 32-bit"},
    };
    for (const auto& [file, description] : cases) {
        SCOPED_TRACE(file);
        const MeasuredRun run = runMeasured(dir, {"info", file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(contentOf(dir.file("out.txt")), file + ": " + description + "\n");
        EXPECT_LT(run.peakKiB, PeakLimitKiB);
    }
}

TEST(CliAttacks, APictureMemoryCannotHoldIsTheFilesError) {
#ifdef CELFORGE_ASAN
    GTEST_SKIP() << "a sanitized program reserves terabytes of shadow memory, so no address-space cap can apply";
#endif
    TempDir dir;
    test::writeBytes(dir.file("one.png"), onePixelPng());
    const std::string out = dir.file("long.bmp");
    const MeasuredRun run = runMeasured(dir, {"resample", dir.file("one.png"), "-o", out, "--size", "268435456x1"}, 512);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": Not enough memory for a 268,435,456x1 picture"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
}

// The resampler's memory follows its pictures, not a long side times its kernel's reach: one
// pixel made 16,777,216 pixels wide (a 48 MiB picture), and lines made one pixel: 67,108,864
// pixels of colour (a PNG of under a megabyte holding 192 MiB of pixels, read by the fast path,
// which unfilters the rows where they were inflated) and 33,554,432 of grey (read through
// libspng's rows, straight into the picture). Each run within twice its largest picture.
TEST(CliAttacks, ResamplingALongSideTakesMemoryForThePicturesAlone) {
    TempDir dir;
    test::writeBytes(dir.file("one.png"), onePixelPng());
    test::PngLayout longLine;
    longLine.width = 1u << 26;
    longLine.height = 1;
    longLine.colourType = 2;
    test::writeBytes(dir.file("line.png"), test::buildPngOfZeros(longLine, 1 + 3 * std::uint64_t{1u << 26}));
    test::PngLayout greyLine = longLine;
    greyLine.width = 1u << 25;
    greyLine.colourType = 0;
    test::writeBytes(dir.file("grey.png"), test::buildPngOfZeros(greyLine, 1 + std::uint64_t{1u << 25}));
    struct Case {
        std::string input, size;
        long pictureKiB;  // the largest picture of the run
    };
    const Case cases[] = {{dir.file("one.png"), "16777216x1", 48 * 1024},
                          {dir.file("line.png"), "1x1", 192 * 1024},
                          {dir.file("grey.png"), "1x1", 96 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const MeasuredRun run = runMeasured(dir, {"resample", c.input, "-o", dir.file("out.bmp"), "--size", c.size});
        EXPECT_EQ(run.status, 0) << run.err;
#ifndef CELFORGE_ASAN  // the sanitizer keeps freed memory in quarantine, so its peak says nothing here
        EXPECT_LT(run.peakKiB, 2 * c.pictureKiB + PeakLimitKiB);
#endif
    }
}
