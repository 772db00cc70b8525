/*
 * Checks how colour maps are read and written. readCmp and parseCmp take a 768-byte palette either
 * after a CMP header or from the file's start, and return the light tables only when the file
 * holds them whole. choosecmp picks a map name from a texture entry and its container, and
 * writepal and writeact write JASC-PAL text and raw 768-byte palettes. Each test gets its own
 * TempDir, and cases reuse one file name by overwriting it. Failures are compared by message text
 * through errorOf, so the wording of errors is part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/system/paths.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;
using celforge::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture whose dir gives each test its own temporary directory; cases inside a test overwrite the
// same x.cmp or bad.cmp before each read.
class ColourMaps : public ::testing::Test {
protected:
    TempDir dir;
};

// A palette distinct from the default one: entry i is (i, 255 - i, i * 7 mod 256).
Palette768 testPalette() {
    // Value-initialised, so every byte is zero before the loop writes all 768 of them.
    Palette768 p{};
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        // i * 7 wraps on the cast: for i = 37, 259 becomes 3, which the .pal test reads back as
        // the third field of entry 37.
        p[3 * i + 2] = static_cast<std::uint8_t>(i * 7);
    }
    return p;
}

// Builds a headed CMP: the magic, 0xAB filler up to CmpHeaderSize, the palette, then tail bytes of
// 0xCD. Each filler has its own byte value, so a reader that took its palette from the wrong
// offset would read filler instead of palette bytes.
Bytes cmpFile(const std::string& magic, const Palette768& palette, std::size_t tail = 0) {
    Bytes out(magic.begin(), magic.end());
    // Pads the magic bytes with 0xAB up to the header size, so with a four-byte magic the palette
    // starts exactly at CmpHeaderSize.
    out.resize(CmpHeaderSize, 0xAB);
    out.insert(out.end(), palette.begin(), palette.end());
    out.resize(out.size() + tail, 0xCD);
    return out;
}

// A headerless palette padded with 0xEE up to size; a size below 768 cuts the palette instead,
// which is how the 767-byte failure case is built.
Bytes bare(const Palette768& palette, std::size_t size) {
    Bytes out(palette.begin(), palette.end());
    out.resize(size, 0xEE);
    return out;
}

// Splits on CR LF pairs only, so a lone LF stays inside a line. A remainder with no terminator is
// kept with an (unterminated) prefix, so a missing final CR LF shows up as an extra line that
// matches nothing.
std::vector<std::string> crlfLines(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back("(unterminated)" + text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        // Skips both terminator bytes.
        at = end + 2;
    }
    return lines;
}

}  // namespace

// Spot checks of the built-in palette, with every entry from 192 to 254 expected to hold the same
// colour.
TEST_F(ColourMaps, StartsWithTheDefaultPalette) {
    const Palette768& p = DefaultPalette();
    EXPECT_EQ((Bytes{p[0], p[1], p[2]}), (Bytes{0x00, 0x00, 0x00}));
    EXPECT_EQ((Bytes{p[3], p[4], p[5]}), (Bytes{0x00, 0xFF, 0x00}));
    // Entry 191 sits at bytes 573 to 575.
    EXPECT_EQ((Bytes{p[3 * 191], p[3 * 191 + 1], p[3 * 191 + 2]}), (Bytes{0x37, 0x00, 0x5B}));
    EXPECT_EQ((Bytes{p[765], p[766], p[767]}), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((Bytes{p[3 * 31], p[3 * 31 + 1], p[3 * 31 + 2]}), (Bytes{0x00, 0x00, 0xFF}));
    // The loop stops before 255, whose entry is checked above through bytes 765 to 767.
    for (int i = 192; i < 255; ++i) EXPECT_EQ((Bytes{p[3 * i], p[3 * i + 1], p[3 * i + 2]}), (Bytes{0xFF, 0, 0xFF})) << i;
}

TEST_F(ColourMaps, ReadCmpTakesThePaletteWithOrWithoutTheHeader) {
    const Palette768 wanted = testPalette();
    Palette768 fromStart{};
    // The lower-case magic makes this a bare palette, so fromStart holds its first 768 bytes: four
    // magic bytes, 60 bytes of 0xAB filler, and the first 704 palette bytes.
    const Bytes cmp = cmpFile("cmp ", wanted);
    std::copy_n(cmp.begin(), 768, fromStart.begin());
    struct Case { const char* what; Bytes file; Palette768 expected; };
    // Only an upper-case CMP magic makes the first bytes a header; bytes after the palette, 81920
    // of them in one case, leave the palette unchanged.
    const Case cases[] = {
        {"header, exactly 832 bytes", cmpFile("CMP ", wanted), wanted},
        {"header and the game's light tables", cmpFile("CMP ", wanted, 81920), wanted},
        {"bare 768 bytes", bare(wanted, 768), wanted},
        {"bare, longer", bare(wanted, 2000), wanted},
        {"lower-case magic is a bare palette", cmp, fromStart},
    };
    // Each case goes through both the file reader and the byte reader, so the two must agree on
    // every layout.
    for (const auto& c : cases) {
        test::writeBytes(dir.file("x.cmp"), c.file);
        EXPECT_EQ(readCmp(dir.file("x.cmp")).palette, c.expected) << c.what;
        EXPECT_EQ(parseCmp(c.file).palette, c.expected) << c.what;
    }
}

// The light tables travel in the colour map itself, whichever reader gives it: a file, its bytes,
// or a container's entry, which counts only what its own size holds.
TEST_F(ColourMaps, LightTablesComeWithThePaletteWhenTheFileHoldsThemWhole) {
    const Palette768 wanted = testPalette();
    LightTables tables{};
    // A recognisable fill: entry i holds i * 13 / 7 cut to a byte, e.g. i = 10 gives 130 / 7 = 18.
    for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<std::uint8_t>(i * 13 / 7);
    // Appends the first keep bytes of the tables after a headed palette, then after bytes of 0x5A.
    auto withTables = [&](const std::string& magic, std::size_t keep, std::size_t after = 0) {
        Bytes file = cmpFile(magic, wanted);
        file.insert(file.end(), tables.begin(), tables.begin() + static_cast<std::ptrdiff_t>(keep));
        file.resize(file.size() + after, 0x5A);
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
        bool light;
    };
    // Tables come back only with an upper-case header and all tables.size() bytes present. One
    // byte short gives none, and the same bytes under a lower-case magic give none because the
    // file is then a bare palette.
    const Case cases[] = {
        {"header and every table", withTables("CMP ", tables.size()), true},
        {"header and the game's whole tail", withTables("CMP ", tables.size(), 65536), true},
        {"one byte short", withTables("CMP ", tables.size() - 1), false},
        {"just the palette", cmpFile("CMP ", wanted), false},
        {"no header: a bare palette has no tables", withTables("cmp ", tables.size(), 832), false},
    };
    for (const Case& c : cases) {
        test::writeBytes(dir.file("x.cmp"), c.file);
        // The entry after x.cmp puts more bytes right behind its data, so the one-byte-short case
        // only passes if the tables are counted within x.cmp's own size.
        const std::string gob = test::GobBuilder().add("x.cmp", c.file).add("next.bin", Bytes(20000, 1)).write(dir, "x.gob");
        // Only entries whose magic isCmpMagic accepts, with at least 64 bytes, are read back from
        // the container, because a container entry without that magic is refused; the others are
        // checked through parseCmp.
        const ColourMap fromGob = c.file.size() >= 64 && isCmpMagic(c.file) ? *readgobcmp(gob, "x.cmp") : parseCmp(c.file);
        for (const ColourMap& map : {parseCmp(c.file), readCmp(dir.file("x.cmp")), fromGob}) {
            EXPECT_EQ(map.light.has_value(), c.light) << c.what;
            // lightTables() must agree with the optional: it is non-null exactly when light holds
            // a value.
            EXPECT_EQ(map.lightTables() != nullptr, c.light) << c.what;
            if (map.light) {
                EXPECT_EQ(*map.light, tables) << c.what;
            }
        }
    }
}

TEST_F(ColourMaps, ReadCmpFailuresAreReadErrors) {
    const Palette768 wanted = testPalette();
    Bytes headerShort = cmpFile("CMP ", wanted);
    // Drops the last palette byte, leaving 831 bytes, one short of header plus palette.
    headerShort.pop_back();
    struct Case { const char* what; Bytes file; };
    const Case cases[] = {
        {"header, one byte short", headerShort},
        {"bare, 767 bytes", bare(wanted, 767)},
        {"shorter than the header", Bytes(63, 1)},
        {"empty", Bytes{}},
        {"header and a few palette bytes", Bytes(headerShort.begin(), headerShort.begin() + 100)},
    };
    for (const auto& c : cases) {
        test::writeBytes(dir.file("bad.cmp"), c.file);
        // Both readers report a short file with the same message, whether the file is headed, bare
        // or empty.
        EXPECT_EQ(errorOf([&] { readCmp(dir.file("bad.cmp")); }), "Read beyond end of file") << c.what;
        EXPECT_EQ(errorOf([&] { parseCmp(c.file); }), "Read beyond end of file") << c.what;
    }
    // A missing path and a directory path give their own distinct messages.
    EXPECT_EQ(errorOf([&] { readCmp(dir.file("missing.cmp")); }), "File not found");
    EXPECT_EQ(errorOf([&] { readCmp(dir.path().string()); }), "File access denied");
}

TEST_F(ColourMaps, ChoosecmpFollowsTheLevelTable) {
    struct Case { const char* entry; const char* container; const char* expected; };
    // The result depends on the container's extension, which is compared without case (GOB, Gob,
    // GOO), and on the entry's base name after the last \\, / or : separator. The same 13door.mat
    // maps to different files in a .GOB and a .GOO. The prefix comparison is case-sensitive:
    // M4tile.mat falls back while m4tile.mat does not. Other extensions, an extension only on a
    // directory name, one-character or empty entries, and prefixes absent for that extension (99
    // in a .gob, 02 in a .goo) all give dflt.cmp.
    const Case cases[] = {
        {"mat\\01wall.mat", "C:\\Games\\Resource\\Res2.gob", "01narsh.cmp"},
        {"13door.mat", "level.GOO", "41escort.cmp"},
        {"13door.mat", "level.GOB", "12escape.cmp"},
        {"M4tile.mat", "x.gob", "dflt.cmp"},
        {"m4tile.mat", "x.gob", "m4escape.cmp"},
        {"05a.mat", "x.gob", "dflt.cmp"},
        {"05a.mat", "x.goo", "41escort.cmp"},
        {"01a.mat", "x.zip", "dflt.cmp"},
        {"01a.mat", "C:\\noext", "dflt.cmp"},
        {"01a.mat", "C:\\dir.gob\\noext", "dflt.cmp"},
        {"1", "x.gob", "dflt.cmp"},
        {"", "x.gob", "dflt.cmp"},
        {"mat/14x.mat", "/games/JKMRES.GOO", "54sith.cmp"},
        {"a:14x.mat", "res2.Gob", "15maw.cmp"},
        {"mdwall.mat", "x.gob", "dflt.cmp"},
        {"mdwall.mat", "x.goo", "01narsh.cmp"},
        {"61x.mat", "x.goo", "m4escape.cmp"},
        {"24x.mat", "x.goo", "06baron.cmp"},
        {"19x.mat", "x.gob", "19descent.cmp"},
        {"99x.mat", "x.gob", "dflt.cmp"},
        {"02x.mat", "x.goo", "dflt.cmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(choosecmp(c.entry, c.container), c.expected) << c.entry << " in " << c.container;
}

TEST_F(ColourMaps, PalOfTheDefaultPalette) {
    writepal(dir.file("d.pal"), DefaultPalette());
    const Bytes bytes = test::readBytes(dir.file("d.pal"));
    const auto lines = crlfLines(bytes);
    // 259 lines: three header lines, then one line for each of the 256 entries. Counting both CR
    // and LF bytes below shows that no bare LF or CR slips in.
    ASSERT_EQ(lines.size(), 259u);
    EXPECT_EQ(lines[0], "JASC-PAL");
    EXPECT_EQ(lines[1], "0100");
    EXPECT_EQ(lines[2], "256");
    EXPECT_EQ(lines[3], "0 0 0");
    EXPECT_EQ(lines[4], "0 255 0");
    EXPECT_EQ(lines[3 + 200], "255 0 255");
    EXPECT_EQ(lines[258], "255 255 255");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 259);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 259);
}

TEST_F(ColourMaps, PalLinesHaveNoLeadingZeros) {
    writepal(dir.file("t.pal"), testPalette());
    const auto lines = crlfLines(test::readBytes(dir.file("t.pal")));
    ASSERT_EQ(lines.size(), 259u);
    // Entries are written as plain decimals separated by single spaces, with no padding.
    EXPECT_EQ(lines[3], "0 255 0");
    EXPECT_EQ(lines[3 + 1], "1 254 7");
    EXPECT_EQ(lines[3 + 37], "37 218 3");
}

TEST_F(ColourMaps, ActWrittenAndReadBackGivesTheSamePalette) {
    writeact(dir.file("t.act"), testPalette());
    // No header is written: the file is exactly the 768 palette bytes, which readCmp then takes as
    // a bare palette.
    EXPECT_EQ(test::readBytes(dir.file("t.act")).size(), 768u);
    EXPECT_EQ(readCmp(dir.file("t.act")).palette, testPalette());
}

TEST_F(ColourMaps, WritersReplaceOldFilesAndLeaveNothingOnFailure) {
    test::writeBytes(dir.file("old.act"), Bytes(5000, 7));
    // Writing over a 5000-byte file leaves only the 768 new bytes, so the old file is replaced
    // whole rather than overwritten in place.
    writeact(dir.file("old.act"), DefaultPalette());
    EXPECT_EQ(test::readBytes(dir.file("old.act")), Bytes(DefaultPalette().begin(), DefaultPalette().end()));

    const std::string missing = dir.file("no-folder/x.pal");
    // The error names the full path that could not be created.
    EXPECT_EQ(errorOf([&] { writepal(missing, DefaultPalette()); }), "Cannot create file " + missing);
    EXPECT_EQ(errorOf([&] { writeact(dir.file("no-folder/x.act"), DefaultPalette()); }), "Cannot create file " + dir.file("no-folder/x.act"));
    // Neither writer creates the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-folder"));
}

TEST_F(ColourMaps, RealColourMapsRead) {
    if (!test::haveRealdata()) GTEST_SKIP() << "no real data";
    int read = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(test::realdata() / "jk")) {
        // The extension is compared in upper case, so .cmp and .CMP both count.
        if (!e.is_regular_file() || upperAscii(e.path().extension().string()) != ".CMP") continue;
        const Bytes bytes = test::readBytes(e.path());
        ASSERT_GE(bytes.size(), 832u) << e.path();
        const Palette768 palette = readCmp(e.path().string()).palette;
        // The palette must equal the 768 bytes that follow the 64-byte header.
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), bytes.begin() + 64)) << e.path();
        ++read;
    }
    // At least two real maps must be read, so an empty data directory cannot pass.
    EXPECT_GE(read, 2);
}
