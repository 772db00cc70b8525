// Real MAT files made by others, and truncated copies of them. This program counts the
// largest single allocation, so it can tell that a reader never allocates more than a file holds.
#include <gtest/gtest.h>

#include "core/format/formats/colour_map.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "core/forms/workspace.h"
#include "scripted_host.h"
#include "testsupport.h"

namespace {
// The largest size asked of operator new since the last reset; it is atomic, so allocations on
// other threads update it without a race.
std::atomic<std::size_t> largestAllocation{0};
}

// Out of line, so the compiler does not pair malloc and free across an inlined new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    std::size_t seen = largestAllocation.load();
    // It is raised only when the new size is larger; when the exchange fails, seen is reloaded
    // with the current value and the loop ends once size no longer exceeds it.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
    // A size of 0 asks malloc for 1 byte, so a null result always means failure and turns into
    // bad_alloc.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms free with free, to match the malloc in operator new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

// A little-endian signed 32-bit word; the top byte is widened to unsigned first, so shifting it by
// 24 cannot overflow int.
std::int32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Every .mat file under the real data, with the extension compared in lower case and the list
// sorted so runs go in a fixed order.
std::vector<fs::path> realMats() {
    std::vector<fs::path> mats;
    for (const auto& entry : fs::recursive_directory_iterator(realdata() / "jk")) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && ext == ".mat") mats.push_back(entry.path());
    }
    std::sort(mats.begin(), mats.end());
    return mats;
}

// What a file should give, worked out from its bytes at the documented offsets.
struct Expected {
    // The enumerators double as indices into the five counters kept by the first test.
    enum Kind { Colour, Single16, Single8, Cels8, Cels16 } kind;
    int width = 0, height = 0, records = 0, mips = 0;
    std::size_t pixelsAt = 0;
};

// Record count at 12, a zero word at 8 marks a colour MAT, and 16 at 24 means 16 bits; with one
// record the texture header sits at 76 + 40 = 116, with height at 120, mip count at 136 and pixels
// from 140.
Expected expectedOf(const std::vector<std::uint8_t>& b) {
    Expected e{};
    e.records = wordAt(b, 12);
    const bool sixteen = wordAt(b, 24) == 16;
    if (wordAt(b, 8) == 0) {
        e.kind = Expected::Colour;
        return e;
    }
    const std::size_t tex = 76 + 40 * static_cast<std::size_t>(e.records);
    e.width = wordAt(b, tex);
    e.height = wordAt(b, tex + 4);
    e.mips = wordAt(b, tex + 20);
    e.pixelsAt = tex + 24;
    if (e.records > 1) e.kind = sixteen ? Expected::Cels16 : Expected::Cels8;
    else e.kind = sixteen ? Expected::Single16 : Expected::Single8;
    return e;
}

// Level 0 must match the file's bytes one for one from pixelsAt, so the reader keeps the stored
// pixels without converting them; Label6 carries the width and Label5 the height.
void checkSingle(const Workspace& ws, const Expected& e, const std::vector<std::uint8_t>& b, int bytesPerPixel) {
    ASSERT_EQ(ws.Image1.width(), e.width);
    ASSERT_EQ(ws.Image1.height(), e.height);
    EXPECT_EQ(ws.Label6, std::to_string(e.width));
    EXPECT_EQ(ws.Label5, std::to_string(e.height));
    EXPECT_EQ(ws.Label8, bytesPerPixel == 2 ? "16" : "8");
    const std::size_t n = static_cast<std::size_t>(e.width) * e.height * bytesPerPixel;
    EXPECT_TRUE(std::equal(ws.Image1.data(), ws.Image1.data() + n, b.begin() + static_cast<long>(e.pixelsAt)));
}

}  // namespace

TEST(RealMats, EveryFileLoadsAsItsHeaderSays) {
    if (!haveRealdata()) GTEST_SKIP() << "no real files";
    int seen[5] = {};
    int mipsDisagreeing = 0;
    for (const fs::path& path : realMats()) {
        SCOPED_TRACE(path.string());
        const auto bytes = readBytes(path);
        const Expected e = expectedOf(bytes);
        Workspace ws;
        ScriptedHost host;
        const int openFiles = openFileCount();
        matopen(ws, host, path.string());
        // Every real file must load without a single message and must leave no file open.
        EXPECT_EQ(host.messages, std::vector<std::string>{});
        EXPECT_EQ(openFileCount(), openFiles);
        ++seen[e.kind];
        switch (e.kind) {
        case Expected::Colour:
            // One swatch of the built-in map's entry per record.
            EXPECT_EQ(ws.Label3, std::to_string(e.records));
            EXPECT_EQ(ws.ImageList1.count(), e.records);
            ASSERT_EQ(ws.Image1.width(), 64);
            {
                // The colour MAT's swatch entry is the word at 80, four bytes into the first
                // 40-byte record.
                const std::size_t entry = 3 * static_cast<std::size_t>(wordAt(bytes, 80));
                // A fresh Workspace has no colour map loaded, so swatches use the built-in map.
                const Palette768& builtIn = DefaultPalette();
                EXPECT_EQ(ws.Image1.pixel(5, 5), (Rgb{builtIn[entry], builtIn[entry + 1], builtIn[entry + 2]}));
            }
            break;
        case Expected::Single16: {
            checkSingle(ws, e, bytes, 2);
            EXPECT_EQ(ws.ImageList1.count(), 1);
            EXPECT_EQ(ws.Label17, e.mips == 1 ? "0" : std::to_string(e.mips));
            // Counts files whose length differs from what the declared mip count gives under the
            // game layout; the check at the end needs at least one, so such files must still load.
            const std::uint64_t declared = mipTailBytes(MatLevelLayout::Game, e.width, e.height, e.mips, 2);
            if (e.pixelsAt + 2ull * e.width * e.height + declared != bytes.size()) ++mipsDisagreeing;
            break;
        }
        case Expected::Single8:
            checkSingle(ws, e, bytes, 1);
            EXPECT_EQ(ws.Image1.format(), PixelFormat::Pal8);
            break;
        case Expected::Cels8:  // every cel, through the colour map in force
            EXPECT_EQ(ws.ImageList1.count(), e.records);
            EXPECT_TRUE(ws.TrackBar1.visible());
            EXPECT_EQ(ws.TrackBar1.max(), e.records - 1);
            EXPECT_EQ(ws.Image1.width(), e.width);
            EXPECT_EQ(ws.Label8, "8");
            break;
        case Expected::Cels16:
            EXPECT_EQ(ws.ImageList1.count(), e.records);
            break;
        }
    }
    EXPECT_GT(seen[Expected::Colour], 0);
    EXPECT_GT(seen[Expected::Single16], 0);
    EXPECT_GT(seen[Expected::Single8], 100);
    // Exactly three files in the data set have several 8-bit cels, and more than 100 are single
    // 8-bit textures.
    EXPECT_EQ(seen[Expected::Cels8], 3);
    EXPECT_GT(mipsDisagreeing, 0);
}

TEST(RealMats, TruncatedCopiesAreReportedWithoutOverAllocating) {
    if (!haveRealdata()) GTEST_SKIP() << "no real files";
    TempDir dir;
    const std::string cut = dir.file("cut.mat");
    for (const char* name : {"16bit/cemold.mat", "16bit/indusswitch.mat",
                             "saberworks__massassi.net/jkarena-web/public/download/arenadevRC2.zip__unzipped/mat/exit2.mat"}) {
        SCOPED_TRACE(name);
        const auto bytes = readBytes(realdata() / "jk" / name);
        const Expected e = expectedOf(bytes);
        const std::size_t level0 = static_cast<std::size_t>(e.width) * e.height * (e.kind == Expected::Single16 ? 2 : 1);
        std::vector<std::size_t> lengths;
        // Every cut on a 4-byte boundary, up to where the pixels start, so every header field is
        // cut at least once.
        for (std::size_t n = 0; n <= e.pixelsAt; n += 4) lengths.push_back(n);  // every field boundary
        // Further cuts fall inside level 0: one byte in, a third, just over half, and one byte
        // short of whole.
        for (std::size_t n : {e.pixelsAt + 1, e.pixelsAt + level0 / 3, e.pixelsAt + level0 / 2 + 1,
                              e.pixelsAt + level0 - 1})
            lengths.push_back(n);
        {
            // Once whole, so lasting tables made on first use do not count below.
            Workspace ws;
            ScriptedHost host;
            matopen(ws, host, (realdata() / "jk" / name).string());
            ASSERT_FALSE(ws.Image1.empty());
        }
        for (std::size_t n : lengths) {
            SCOPED_TRACE(n);
            writeBytes(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
            Workspace ws;
            ScriptedHost host;
            const int openFiles = openFileCount();
            // The counter is reset just before each open, so only this read's allocations are
            // measured.
            largestAllocation = 0;
            matopen(ws, host, cut);
            // No single allocation may exceed the cut file's length plus 4096 bytes.
            EXPECT_LE(largestAllocation.load(), n + 4096);
            EXPECT_TRUE(ws.Image1.empty());
            EXPECT_EQ(ws.ImageList1.count(), 0);
            // Each cut copy is refused with exactly one message, loading nothing and leaving no
            // file open.
            EXPECT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(openFileCount(), openFiles);
        }
    }
}

TEST(RealMats, AHeaderAnnouncingHugeSidesAllocatesNothingLarge) {
    if (!haveRealdata()) GTEST_SKIP() << "no real files";
    auto bytes = readBytes(realdata() / "jk" / "16bit" / "indusswitch.mat");
    TempDir dir;
    struct Case { std::int32_t width, height; };
    // Sizes far beyond the file, among them a negative width, are patched into the first texture
    // header at offsets 116 and 120.
    for (const Case c : {Case{16000, 16000}, Case{65535, 4096}, Case{1 << 30, 2}, Case{-128, 128}}) {
        for (int i = 0; i < 4; ++i) {
            // Each value is written back little-endian, one byte per step of 8 bits.
            bytes[116 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.width) >> (8 * i));
            bytes[120 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.height) >> (8 * i));
        }
        writeBytes(dir.file("big.mat"), bytes);
        Workspace ws;
        ScriptedHost host;
        largestAllocation = 0;
        matopen(ws, host, dir.file("big.mat"));
        // However large the announced sides, no allocation may exceed the file's own size, and
        // nothing may be shown.
        EXPECT_LE(largestAllocation.load(), bytes.size()) << c.width << "x" << c.height;
        EXPECT_TRUE(ws.Image1.empty());
    }
}
