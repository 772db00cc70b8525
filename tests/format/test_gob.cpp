/*
 * Checks the GOB 2.0 container readers. They list the directory in stored order, filter it by
 * extension, and let visitors see the header before any entry. They match names by stored, bare
 * and extension rules, read colour maps from an entry, and decode MAT entries into swatches,
 * 16-bit 565 pictures or 8-bit indices through a palette the fixture owns and tests change.
 * Containers are built with GobBuilder, often with a forced count, offset, size or magic, and MAT
 * entries with matEntry from a MatEntryLayout, so each test sets only the field it is about.
 * Errors are compared by their text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/system/paths.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;
using celforge::test::GobBuilder;
using celforge::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry names in the order the listing holds them, which the tests take as directory order.
std::vector<std::string> namesOf(const GobListing& listing) {
    std::vector<std::string> names;
    for (const auto& e : listing.entries) names.push_back(e.name);
    return names;
}

// Fill i * seed + 1, cut to a byte; seeds 3, 7 and 9 give palettes that already differ at entry 0,
// so a test can tell which entry was read.
Palette768 palette(std::uint8_t seed) {
    Palette768 p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * seed + 1);
    return p;
}

// A headed CMP entry: magic padded with zeros to CmpHeaderSize, then the palette, and no light
// tables.
Bytes cmpEntry(const Palette768& p, const std::string& magic = "CMP ") {
    Bytes out(magic.begin(), magic.end());
    out.resize(CmpHeaderSize, 0);
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each test gets its own temp dir and its own copy of the palette that MAT readers decode through,
// so a test that changes colours affects no other.
class Container : public ::testing::Test {
protected:
    TempDir dir;
    Palette768 colours = DefaultPalette();  // the colours 8-bit textures and flat colours take
};

}  // namespace

TEST_F(Container, ListsEveryEntryInDirectoryOrder) {
    // A 128-character name must come back whole.
    const std::string longName(128, 'n');
    GobBuilder gob;
    gob.add("mat\\WALL.Mat", Bytes(10, 1)).add("a.cmp", Bytes(3, 2)).add(longName, Bytes{}).add("x.mat.bak", Bytes(1, 3));
    // Junk after the names and filler in the header: each name must stop at its own end, and those
    // header words must not change the listing.
    gob.junkAfterNames().headerFiller(0xDEADBEEF, 0xFFFFFFFF);
    const std::string path = gob.write(dir, "t.gob");

    // GobMagicError is the message the reader throws on a wrong magic; see
    // WrongMagicGivesTheCallersMessage.
    const GobListing all = listgobdir(path, GobMagicError);
    EXPECT_EQ(all.entryCount, 4);
    EXPECT_EQ(namesOf(all), (std::vector<std::string>{"mat\\WALL.Mat", "a.cmp", longName, "x.mat.bak"}));
    ASSERT_EQ(all.entries.size(), 4u);
    EXPECT_EQ(all.entries[1].dataOffset, static_cast<std::int32_t>(gob.dataOffset(1)));
    EXPECT_EQ(all.entries[1].dataSize, 3);
    // The first entry's data follows a 16-byte header and four 136-byte directory entries: 16 +
    // 544 = 560.
    EXPECT_EQ(all.entries[0].dataOffset, 16 + 4 * 136);

    // Extension filters ignore case (.Mat matches .MAT) and look only at the last extension, so
    // x.mat.bak is a .BAK entry and not a .MAT one.
    EXPECT_EQ(namesOf(listgobentries(path, GobMagicError, ".MAT")), std::vector<std::string>{"mat\\WALL.Mat"});
    EXPECT_EQ(namesOf(listgobentries(path, GobMagicError, ".CMP")), std::vector<std::string>{"a.cmp"});
    EXPECT_EQ(listgobentries(path, GobMagicError, ".BAK").entries.size(), 1u);
}

TEST_F(Container, ZeroOrNegativeCountsHaveNoEntries) {
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        GobBuilder gob;
        gob.add("dflt.cmp", cmpEntry(palette(3))).add("w.mat", Bytes(100, 0)).announce(count);
        const std::string path = gob.write(dir, "n.gob");
        const GobListing listing = listgobdir(path, GobMagicError);
        // The announced count is reported as stored, even zero or negative, but no entries are
        // read, so readgobcmp finds nothing.
        EXPECT_EQ(listing.entryCount, count);
        EXPECT_TRUE(listing.entries.empty()) << count;
        EXPECT_FALSE(readgobcmp(path, "dflt.cmp"));
    }
}

TEST_F(Container, WrongMagicGivesTheCallersMessage) {
    // Each magic differs from the expected one in case, letters or length.
    for (const char* magic : {"GOO ", "gob ", "Not ", "GOB"}) {
        GobBuilder gob;
        gob.add("dflt.cmp", cmpEntry(palette(3))).magic(magic);
        const std::string path = gob.write(dir, "bad.goo");
        // listgobdir and readgobcmp throw the message as given; gobMagicErrorFor(path) puts the
        // path in front of it.
        EXPECT_EQ(errorOf([&] { listgobdir(path, GobMagicError); }), "not a GOB 2.0 file") << magic;
        EXPECT_EQ(errorOf([&] { listgobentries(path, gobMagicErrorFor(path), ".MAT"); }), path + " is not a GOB 2.0 file");
        EXPECT_EQ(errorOf([&] { readgobcmp(path, "dflt.cmp"); }), "not a GOB 2.0 file");
    }
}

TEST_F(Container, ShortFilesAndMissingFiles) {
    const Bytes full = GobBuilder().add("a.cmp", cmpEntry(palette(5))).build();
    // 15 bytes, one short of the 16-byte header, so the header read itself runs out.
    test::writeBytes(dir.file("short.gob"), Bytes(full.begin(), full.begin() + 15));
    EXPECT_EQ(errorOf([&] { listgobdir(dir.file("short.gob"), GobMagicError); }), "Read beyond end of file");
    EXPECT_EQ(errorOf([&] { listgobdir(dir.file("none.gob"), GobMagicError); }), "File not found");
    EXPECT_EQ(errorOf([&] { readgobcmp(dir.file("none.gob"), "a.cmp"); }), "File not found");
    // A directory path gives access denied rather than not found.
    EXPECT_EQ(errorOf([&] { listgobdir(dir.path().string(), GobMagicError); }), "File access denied");
}

TEST_F(Container, ADirectoryAnnouncingMoreThanTheFileHoldsFailsAtItsEnd) {
    for (std::int32_t count : {3, 1000, INT32_MAX}) {
        GobBuilder gob;
        gob.add("one.mat", Bytes{}).add("two.mat", Bytes{}).announce(count);
        const std::string path = gob.write(dir, "over.gob");
        std::vector<std::string> visited;
        // Entries before the short read are still visited; the walk fails only when it reaches the
        // first entry the file lacks, even for an announced INT32_MAX.
        const std::string error = errorOf([&] {
            readgobdir(path, GobMagicError, [&](const GobEntry& e) {
                visited.push_back(e.name);
                return Visit::Continue;
            });
        });
        EXPECT_EQ(error, "Read beyond end of file") << count;
        EXPECT_EQ(visited, (std::vector<std::string>{"one.mat", "two.mat"})) << count;

        // A lookup that stops before the end never meets the missing entries.
        InputFile file(path);
        // findgobentry stops at the first match, so two.mat is found despite the overstated count;
        // a predicate that never matches walks on to the missing entries and fails.
        auto found = findgobentry(file, GobMagicError, [](const GobEntry& e) { return matchesStoredName(e, "two.mat"); });
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->name, "two.mat");
        EXPECT_EQ(errorOf([&] { findgobentry(file, GobMagicError, [](const GobEntry&) { return false; }); }),
                  "Read beyond end of file");
    }
}

TEST_F(Container, HeaderVisitorSeesTheCountBeforeAnyEntry) {
    const std::string path = GobBuilder().add("a.mat", Bytes{}).announce(7).write(dir, "h.gob");
    std::int32_t seen = -99;
    int entriesBeforeHeader = 0;
    EXPECT_EQ(errorOf([&] {
                  // The header callback sees the announced count, not the entries present, and -99
                  // marks it as not yet called, so any entry seen before it is counted.
                  readgobdir(
                      path, GobMagicError,
                      [&](const GobEntry&) {
                          if (seen == -99) ++entriesBeforeHeader;
                          return Visit::Continue;
                      },
                      [&](const GobHeader& h) { seen = h.entryCount; });
              }),
              "Read beyond end of file");
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(entriesBeforeHeader, 0);
}

TEST_F(Container, EntryMatching) {
    // stored_ is whole-name equality with case; bare compares the part after the last \\, : or /,
    // also with case; mat checks only the final extension, ignoring case.
    struct Case { const char* stored; const char* wanted; bool stored_, bare, mat; };
    const Case cases[] = {
        {"mat\\wall.mat", "mat\\wall.mat", true, false, true},
        {"mat\\wall.mat", "wall.mat", false, true, true},
        {"mat\\wall.mat", "Wall.mat", false, false, true},
        {"mat:wall.MAT", "wall.MAT", false, true, true},
        {"mat/wall.mAt", "wall.mAt", false, true, true},
        {"wall.mat.bak", "wall.mat.bak", true, true, false},
        {"dir.mat\\noext", "noext", false, true, false},
        {"wall.mat", "WALL.MAT", false, false, true},
    };
    for (const auto& c : cases) {
        // Offset and size are zero: matching looks only at the name.
        const GobEntry e{0, 0, c.stored};
        EXPECT_EQ(matchesStoredName(e, c.wanted), c.stored_) << c.stored << " / " << c.wanted;
        EXPECT_EQ(matchesBareName(e, c.wanted), c.bare) << c.stored << " / " << c.wanted;
        EXPECT_EQ(matchesExtension(e, ".MAT"), c.mat) << c.stored;
    }
}

TEST_F(Container, ReadgobcmpTakesTheFirstEntryWithThatBareName) {
    GobBuilder gob;
    gob.add("misc\\cmp\\dflt.cmp", cmpEntry(palette(3))).add("other\\dflt.cmp", cmpEntry(palette(7)));
    const std::string path = gob.junkAfterNames().write(dir, "two.goo");
    // Both entries share the bare name dflt.cmp; the first in directory order wins, as palette(3)
    // shows.
    const auto first = readgobcmp(path, "dflt.cmp");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->palette, palette(3));

    // Bare-name lookup is case-sensitive, and a full stored path is not a bare name, so both find
    // nothing.
    EXPECT_FALSE(readgobcmp(path, "DFLT.cmp"));
    EXPECT_FALSE(readgobcmp(path, "misc\\cmp\\dflt.cmp"));
}

TEST_F(Container, ReadgobcmpFailures) {
    Bytes truncated = cmpEntry(palette(3));
    // Header plus 767 palette bytes, one byte short.
    truncated.resize(CmpHeaderSize + 767);
    struct Case { const char* what; GobBuilder gob; const char* error; };
    const Case cases[] = {
        {"bare palette in a container", GobBuilder().add("a.cmp", cmpEntry(palette(3), "cmp ")), "Not a valid CMP file!"},
        {"palette cut short", GobBuilder().add("a.cmp", truncated), "Read beyond end of file"},
        {"offset past the end", GobBuilder().add("a.cmp", cmpEntry(palette(3))).forceOffset(0, 1 << 30), "Read beyond end of file"},
        {"negative offset", GobBuilder().add("a.cmp", cmpEntry(palette(3))).forceOffset(0, -64), "Read beyond end of file"},
    };
    // Inside a container, a bare lower-case entry is refused, unlike readCmp on a file; a negative
    // or too-large offset gives a short read.
    for (const auto& c : cases) {
        const std::string path = c.gob.write(dir, "c.gob");
        EXPECT_EQ(errorOf([&] { readgobcmp(path, "a.cmp"); }), c.error) << c.what;
    }
    // The data size bounds nothing: a wrong size still reads the palette.
    const std::string path = GobBuilder().add("a.cmp", cmpEntry(palette(9))).forceSize(0, 1).write(dir, "s.gob");
    const auto read = readgobcmp(path, "a.cmp");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->palette, palette(9));
}

namespace {

// Sorted so the real-data tests walk containers in a fixed order; empty when there is no real
// data, which callers treat as a skip.
std::vector<std::filesystem::path> realContainers() {
    std::vector<std::filesystem::path> found;
    if (!test::haveRealdata()) return found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(test::realdata() / "jk")) {
        // upperExtension lets .gob and .GOO in any case count alike.
        const std::string ext = upperExtension(e.path().string());
        if (e.is_regular_file() && (ext == ".GOB" || ext == ".GOO")) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Reads the whole file but looks only at its first four bytes.
bool isTheCorruptOne(const std::filesystem::path& path) {
    const Bytes head = test::readBytes(path);
    return head.size() >= 4 && std::string(head.begin(), head.begin() + 4) == "Not ";
}

}  // namespace

TEST_F(Container, RealContainersList) {
    const auto containers = realContainers();
    if (containers.empty()) GTEST_SKIP() << "no real data";
    // At least 20 containers and exactly one with the Not magic, so a changed data set shows up.
    EXPECT_GE(containers.size(), 20u);
    int corrupt = 0;
    for (const auto& p : containers) {
        const std::string path = p.string();
        if (isTheCorruptOne(p)) {
            ++corrupt;
            EXPECT_EQ(errorOf([&] { listgobentries(path, gobMagicErrorFor(path), ".MAT"); }),
                      path + " is not a GOB 2.0 file");
            continue;
        }
        const GobListing listing = listgobdir(path, gobMagicErrorFor(path));
        // The listed entries must equal the announced count, with a negative count taken as zero.
        EXPECT_EQ(static_cast<std::int32_t>(listing.entries.size()), std::max(listing.entryCount, 0)) << path;
        for (const auto& e : listing.entries) {
            EXPECT_FALSE(e.name.empty()) << path;
            // No name may hold a NUL, so each name is cut at its terminator.
            EXPECT_EQ(e.name.find('\0'), std::string::npos) << path;
        }
    }
    EXPECT_EQ(corrupt, 1);
}

namespace {

// A MAT entry: header, material records, then the first texture header and its pixels.
struct MatEntryLayout {
    std::string magic = "MAT ";
    std::int32_t matType = 2;
    std::int32_t recordCount = 1;
    std::int32_t bitsPerPixel = 16;
    std::int32_t greenBits = 6;
    std::int32_t colourIndex = 0;  // first record
    std::int32_t width = 0, height = 0;
    std::size_t recordBytes = 40;  // real flat-colour materials carry 24-byte records
    std::int32_t recordsWritten = -1;  // as many as recordCount (at least one) unless set
    Bytes pixels;
};

// Little-endian write into bytes that already exist; out must hold at least at + 4 bytes.
void putI32(Bytes& out, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Writes the 76-byte header with type at 8, record count at 12, bits per pixel at 24 and green
// bits at 32, then the records, with the colour index at byte 4 of the first. Type 0 stops there;
// other types add a 24-byte texture header holding width, height and a 1 at byte 20, then the
// pixels.
Bytes matEntry(const MatEntryLayout& m) {
    Bytes out(76, 0);
    std::copy(m.magic.begin(), m.magic.end(), out.begin());
    putI32(out, 8, m.matType);
    putI32(out, 12, m.recordCount);
    putI32(out, 24, m.bitsPerPixel);
    putI32(out, 32, m.greenBits);
    // By default writes max(recordCount, 1) records, so a zero or negative count still leaves one;
    // recordsWritten overrides this to build entries whose count and contents disagree.
    const std::int32_t records = m.recordsWritten >= 0 ? m.recordsWritten : std::max(m.recordCount, 1);
    for (std::int32_t r = 0; r < records; ++r) {
        Bytes record(m.recordBytes, 0);
        putI32(record, 4, r == 0 ? m.colourIndex : 0);
        out.insert(out.end(), record.begin(), record.end());
    }
    if (m.matType == 0) return out;
    Bytes texture(24, 0);
    putI32(texture, 0, m.width);
    putI32(texture, 4, m.height);
    putI32(texture, 20, 1);
    out.insert(out.end(), texture.begin(), texture.end());
    out.insert(out.end(), m.pixels.begin(), m.pixels.end());
    return out;
}

// Little-endian 16-bit words, e.g. 0x07E0 becomes E0 07.
Bytes words(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (auto v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return out;
}

Rgb entryColour(const Palette768& p, std::size_t i) {
    return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

}  // namespace

TEST_F(Container, ReadgobmatFindsOnlyTheWholeStoredName) {
    MatEntryLayout flat;
    flat.matType = 0;
    flat.colourIndex = 1;
    const std::string path = GobBuilder().add("mat\\wall.mat", matEntry(flat)).write(dir, "r.gob");
    // readgobmat matches the whole stored name with case; a bare name or other case finds nothing
    // and gives an empty picture rather than an error.
    EXPECT_TRUE(readgobmat(path, "wall.mat", colours).empty());
    EXPECT_TRUE(readgobmat(path, "mat\\WALL.mat", colours).empty());
    EXPECT_FALSE(readgobmat(path, "mat\\wall.mat", colours).empty());
    EXPECT_FALSE(readgobmaterial(path, "wall.mat", colours).has_value());

    const std::string empty = GobBuilder().add("mat\\wall.mat", matEntry(flat)).announce(0).write(dir, "e.gob");
    // A count of 0 hides the entry.
    EXPECT_TRUE(readgobmat(empty, "mat\\wall.mat", colours).empty());
}

TEST_F(Container, FlatColourMaterialsGiveASwatchOfThePalette) {
    struct Case { std::int32_t index; std::size_t recordBytes; std::size_t entry; };
    // Indices outside 0 to 255 keep their low byte: 257 gives 1, -1 gives 255, INT32_MIN gives 0;
    // records of 24 and 40 bytes give the same index.
    const Case cases[] = {{1, 40, 1}, {31, 24, 31}, {255, 24, 255}, {257, 40, 1}, {-1, 24, 255}, {INT32_MIN, 24, 0}};
    for (const auto& c : cases) {
        MatEntryLayout flat;
        flat.matType = 0;
        flat.colourIndex = c.index;
        flat.recordBytes = c.recordBytes;
        flat.bitsPerPixel = 8;
        const std::string path = GobBuilder().add("f.mat", matEntry(flat)).write(dir, "f.gob");
        const Picture swatch = readgobmat(path, "f.mat", colours);
        // A flat colour gives a 64 x 64 24-bit swatch filled with one entry.
        ASSERT_EQ(swatch.width(), 64) << c.index;
        ASSERT_EQ(swatch.height(), 64);
        EXPECT_EQ(swatch.format(), PixelFormat::Bgr24);
        EXPECT_EQ(swatch.pixel(0, 0), entryColour(colours, c.entry)) << c.index;
        EXPECT_EQ(swatch.pixel(63, 63), entryColour(colours, c.entry)) << c.index;
    }
    // The same material under another colour map has another colour.
    MatEntryLayout flat;
    flat.matType = 0;
    flat.colourIndex = 1;
    const std::string path = GobBuilder().add("f.mat", matEntry(flat)).write(dir, "g.gob");
    // Entry 1 of the default palette, then the same entry after the fixture's copy changes: the
    // colour is looked up at each read.
    EXPECT_EQ(readgobmat(path, "f.mat", colours).pixel(5, 5), (Rgb{0, 255, 0}));
    colours[3] = 12;
    colours[4] = 34;
    colours[5] = 56;
    EXPECT_EQ(readgobmat(path, "f.mat", colours).pixel(5, 5), (Rgb{12, 34, 56}));
}

TEST_F(Container, ReadgobmatRefusals) {
    MatEntryLayout good;
    good.width = 2;
    good.height = 2;
    good.pixels = words({1, 2, 3, 4});
    MatEntryLayout notMat = good;
    notMat.magic = "mat ";
    MatEntryLayout negative = good;
    negative.width = -2;
    MatEntryLayout shortPixels = good;
    shortPixels.pixels.pop_back();
    MatEntryLayout short8 = good;
    short8.bitsPerPixel = 8;
    short8.width = 5;
    short8.pixels.resize(9);
    MatEntryLayout huge = good;
    // 2^20 by 2^20 pixels, far more than the data holds, refused as a short read.
    huge.width = 1 << 20;
    huge.height = 1 << 20;
    MatEntryLayout recordsPastEnd = good;
    // Announces 2^24 records but writes one, so the texture header would lie past the end of the
    // entry.
    recordsPastEnd.recordCount = 1 << 24;
    recordsPastEnd.recordsWritten = 1;
    MatEntryLayout zeroHeight = good;
    zeroHeight.height = 0;
    zeroHeight.pixels.clear();
    Bytes cutHeader = matEntry(good);
    // Cut at 70 of the 76 header bytes.
    cutHeader.resize(70);
    MatEntryLayout flat;
    flat.matType = 0;
    Bytes flatCut = matEntry(flat);
    // Keeps 19 bytes of the 40-byte record; it is refused even though the colour index at bytes 4
    // to 7 is present.
    flatCut.resize(76 + 19);
    struct Case { const char* what; Bytes entry; const char* error; };
    const Case cases[] = {
        {"magic", matEntry(notMat), "Not a valid MAT file!"},
        {"negative width", matEntry(negative), "Not a valid MAT file!"},
        {"16-bit pixels cut short", matEntry(shortPixels), "Read beyond end of file"},
        {"8-bit pixels cut short", matEntry(short8), "Read beyond end of file"},
        {"a trillion pixels announced", matEntry(huge), "Read beyond end of file"},
        {"texture header past the end", matEntry(recordsPastEnd), "Read beyond end of file"},
        {"zero height", matEntry(zeroHeight), "Not a valid MAT file!"},
        {"MAT header cut short", cutHeader, "Read beyond end of file"},
        {"flat-colour record cut short", flatCut, "Read beyond end of file"},
    };
    // Negative width and zero height are invalid MATs, while sizes the data cannot hold are short
    // reads.
    for (const auto& c : cases) {
        const std::string path = GobBuilder().add("x.mat", c.entry).write(dir, "bad.gob");
        EXPECT_EQ(errorOf([&] { readgobmat(path, "x.mat", colours); }), c.error) << c.what;
    }
    const std::string notGob = GobBuilder().add("x.mat", matEntry(good)).magic("GOO ").write(dir, "x.goo");
    // Through readgobmat a wrong container magic carries the path in its message.
    EXPECT_EQ(errorOf([&] { readgobmat(notGob, "x.mat", colours); }), notGob + " is not a GOB 2.0 file");
    EXPECT_EQ(errorOf([&] { readgobmat(dir.file("none.gob"), "x.mat", colours); }), "File not found");
}

TEST_F(Container, SixteenBitTexturesDecodeAs565WhateverTheirLayout) {
    // Green-bit values 6, 5 and 4 all decode as 565, so that header field does not change the
    // layout.
    for (std::int32_t greenBits : {6, 5, 4}) {
        MatEntryLayout m;
        m.greenBits = greenBits;
        m.recordCount = 2;
        m.width = 3;
        m.height = 2;
        m.pixels = words({0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8000, 0x0000});
        m.pixels.resize(m.pixels.size() + 100, 0x77);  // further levels and cels are not read
        // A 9-byte entry in front moves the MAT's data offset, and the MAT's name includes a
        // directory.
        const std::string path = GobBuilder().add("a.mat", Bytes(9, 9)).add("t\\x.mat", matEntry(m)).write(dir, "s.gob");
        const auto material = readgobmaterial(path, "t\\x.mat", colours);
        ASSERT_TRUE(material.has_value());
        EXPECT_EQ(material->bitsPerPixel, 16);
        EXPECT_EQ(material->width, 3);
        EXPECT_EQ(material->height, 2);
        const Picture& p = material->picture;
        ASSERT_EQ(p.format(), PixelFormat::Rgb565) << greenBits;
        ASSERT_EQ(p.width(), 3);
        ASSERT_EQ(p.height(), 2);
        EXPECT_EQ(p.pixel(0, 0), (Rgb{255, 0, 0}));
        EXPECT_EQ(p.pixel(1, 0), (Rgb{0, 255, 0}));
        EXPECT_EQ(p.pixel(2, 0), (Rgb{0, 0, 255}));
        EXPECT_EQ(p.pixel(0, 1), (Rgb{255, 255, 255}));
        // loadWord reads the raw pixel back, showing 0x8000 is kept as stored.
        EXPECT_EQ(loadWord(p.row(1) + 2), 0x8000);
    }
}

TEST_F(Container, ANegativeRecordCountMeansNoRecords) {
    MatEntryLayout m;
    m.recordCount = -100;
    // No record bytes at all: the texture header follows the 76-byte header directly.
    m.recordsWritten = 0;
    m.width = 1;
    m.height = 1;
    m.pixels = words({0x07E0});
    const std::string path = GobBuilder().add("n.mat", matEntry(m)).write(dir, "n.gob");
    const Picture p = readgobmat(path, "n.mat", colours);
    ASSERT_EQ(p.width(), 1);
    // 0x07E0 is full green in 565.
    EXPECT_EQ(p.pixel(0, 0), (Rgb{0, 255, 0}));
}

TEST_F(Container, OtherDepthsDecodeAsIndicesThroughThePalette) {
    // Any depth but 16, even 0 or negative, reads one byte per pixel as a palette index.
    for (std::int32_t bits : {8, 24, 0, -5}) {
        MatEntryLayout m;
        m.bitsPerPixel = bits;
        m.width = 3;
        m.height = 2;
        m.pixels = Bytes{0, 1, 31, 255, 200, 16};
        const std::string path = GobBuilder().add("i.mat", matEntry(m)).write(dir, "i.gob");
        // Entry 200 is changed before decoding and later checked against the changed copy.
        colours[3 * 200] = 1;  // the colours of the moment of decoding
        const Picture p = readgobmat(path, "i.mat", colours);
        ASSERT_EQ(p.format(), PixelFormat::Pal8) << bits;
        ASSERT_EQ(p.width(), 3);
        ASSERT_EQ(p.height(), 2);
        // row() exposes the stored index bytes, so row 1 holds 255, 200, 16.
        EXPECT_EQ(p.row(0)[2], 31);
        EXPECT_EQ(p.row(1)[1], 200);
        EXPECT_EQ(p.pixel(1, 0), (Rgb{0, 255, 0}));
        EXPECT_EQ(p.pixel(2, 0), (Rgb{0, 0, 255}));
        EXPECT_EQ(p.pixel(1, 1), entryColour(colours, 200));
        EXPECT_EQ(p.pixel(0, 1), (Rgb{255, 255, 255}));
        // Restores the default palette so each depth starts from the same colours.
        colours = DefaultPalette();
    }
}

TEST_F(Container, EveryRealTextureDecodesOrIsRefused) {
    const auto containers = realContainers();
    if (containers.empty()) GTEST_SKIP() << "no real data";
    int decoded = 0;
    for (const auto& p : containers) {
        if (isTheCorruptOne(p)) continue;
        const std::string path = p.string();
        for (const auto& entry : listgobentries(path, gobMagicErrorFor(path), ".MAT").entries) {
            try {
                const auto material = readgobmaterial(path, entry.name, colours);
                ASSERT_TRUE(material.has_value()) << entry.name;
                EXPECT_FALSE(material->picture.empty()) << path << " " << entry.name;
                // Non-flat materials must keep their width and use 565 for 16 bits and indices
                // otherwise; flat ones only need to give a picture.
                if (material->matType != 0) {
                    EXPECT_EQ(material->picture.width(), material->width);
                    EXPECT_EQ(material->picture.format(),
                              material->bitsPerPixel == 16 ? PixelFormat::Rgb565 : PixelFormat::Pal8);
                }
                ++decoded;
            } catch (const Error& e) {
                const std::string m = e.what();
                EXPECT_TRUE(m == "Not a valid MAT file!" || m == "Read beyond end of file") << path << " " << entry.name << ": " << m;
            }
        }
    }
    // At least 60 must decode, so refusing everything cannot pass.
    EXPECT_GE(decoded, 60);
}
