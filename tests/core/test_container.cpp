/*
 * Checks reading of GOB containers: listing the directory, filtering entries by extension,
 * matching entry names, and loading a CMP palette from an entry into the active palette. Each
 * container is built in memory with GobBuilder, which can change the announced count, magic,
 * offsets, sizes and filler, then written to a temp folder and read back. readgobcmp replaces the
 * shared ActivePalette() on success, so the fixture resets it to the default before and after
 * every test, and the failure cases check that it stays at the default. When real data is present,
 * every real container is also listed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/colormap.h"
#include "core/container.h"
#include "core/errors.h"
#include "core/paths.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::GobBuilder;
using celforge::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the action and returns the message of the celforge Error it throws. It returns "(no error)"
// when nothing is thrown, so a missing failure shows as a mismatch; other exception types pass
// through.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<std::string> namesOf(const GobListing& listing) {
    std::vector<std::string> names;
    for (const auto& e : listing.entries) names.push_back(e.name);
    return names;
}

// Builds a palette that differs for each seed: byte i is i*seed+1, wrapped to 8 bits. For example,
// seed 3 gives 1, 4, 7, 10.
Palette768 palette(std::uint8_t seed) {
    Palette768 p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * seed + 1);
    return p;
}

// Writes the magic, pads with zeros to CmpHeaderSize, then appends the palette. Passing another
// magic, such as lower-case "cmp ", builds an invalid entry.
Bytes cmpEntry(const Palette768& p, const std::string& magic = "CMP ") {
    Bytes out(magic.begin(), magic.end());
    out.resize(CmpHeaderSize, 0);
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Container : public ::testing::Test {
protected:
    // ActivePalette() is shared state. Resetting it on both sides keeps a palette loaded in one
    // test from leaking into the next.
    void SetUp() override { ActivePalette() = DefaultPalette(); }
    void TearDown() override { ActivePalette() = DefaultPalette(); }
    TempDir dir;
};

}  // namespace

TEST_F(Container, ListsEveryEntryInDirectoryOrder) {
    // A 128-character name must come back whole.
    const std::string longName(128, 'n');
    GobBuilder gob;
    gob.add("mat\\WALL.Mat", Bytes(10, 1)).add("a.cmp", Bytes(3, 2)).add(longName, Bytes{}).add("x.mat.bak", Bytes(1, 3));
    // Junk after the names and odd header filler must not change the listing.
    gob.junkAfterNames().headerFiller(0xDEADBEEF, 0xFFFFFFFF);
    const std::string path = gob.write(dir, "t.gob");

    // The second argument is the message used if the magic is wrong.
    const GobListing all = listgobdir(path, GobMagicError);
    EXPECT_EQ(all.entryCount, 4);
    EXPECT_EQ(namesOf(all), (std::vector<std::string>{"mat\\WALL.Mat", "a.cmp", longName, "x.mat.bak"}));
    ASSERT_EQ(all.entries.size(), 4u);
    EXPECT_EQ(all.entries[1].dataOffset, static_cast<std::int32_t>(gob.dataOffset(1)));
    EXPECT_EQ(all.entries[1].dataSize, 3);
    // The first entry's data starts after a 16-byte header and four 136-byte directory entries.
    EXPECT_EQ(all.entries[0].dataOffset, 16 + 4 * 136);

    // Extension filtering ignores case and looks only at the last extension. ".MAT" finds
    // "WALL.Mat" but not "x.mat.bak", which ".BAK" finds instead.
    EXPECT_EQ(namesOf(listgobentries(path, GobMagicError, ".MAT")), std::vector<std::string>{"mat\\WALL.Mat"});
    EXPECT_EQ(namesOf(listgobentries(path, GobMagicError, ".CMP")), std::vector<std::string>{"a.cmp"});
    EXPECT_EQ(listgobentries(path, GobMagicError, ".BAK").entries.size(), 1u);
}

TEST_F(Container, ZeroOrNegativeCountsHaveNoEntries) {
    // The announced count is reported as read, even when negative, but no entries are listed. No
    // CMP is found, so the palette stays the default.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        GobBuilder gob;
        gob.add("dflt.cmp", cmpEntry(palette(3))).add("w.mat", Bytes(100, 0)).announce(count);
        const std::string path = gob.write(dir, "n.gob");
        const GobListing listing = listgobdir(path, GobMagicError);
        EXPECT_EQ(listing.entryCount, count);
        EXPECT_TRUE(listing.entries.empty()) << count;
        EXPECT_FALSE(readgobcmp(path, "dflt.cmp"));
        EXPECT_EQ(ActivePalette(), DefaultPalette());
    }
}

TEST_F(Container, WrongMagicGivesTheCallersMessage) {
    // Any magic other than the expected one is refused, even one that differs only in case.
    for (const char* magic : {"GOO ", "gob ", "Not ", "GOB"}) {
        GobBuilder gob;
        gob.add("dflt.cmp", cmpEntry(palette(3))).magic(magic);
        const std::string path = gob.write(dir, "bad.goo");
        // listgobdir and readgobcmp report the plain message they are given. gobMagicErrorFor
        // builds one prefixed with the container's path.
        EXPECT_EQ(errorOf([&] { listgobdir(path, GobMagicError); }), "not a GOB 2.0 file") << magic;
        EXPECT_EQ(errorOf([&] { listgobentries(path, gobMagicErrorFor(path), ".MAT"); }), path + " is not a GOB 2.0 file");
        EXPECT_EQ(errorOf([&] { readgobcmp(path, "dflt.cmp"); }), "not a GOB 2.0 file");
    }
    EXPECT_EQ(ActivePalette(), DefaultPalette());
}

TEST_F(Container, ShortFilesAndMissingFiles) {
    const Bytes full = GobBuilder().add("a.cmp", cmpEntry(palette(5))).build();
    // 15 bytes is one short of the 16-byte header, so even the header read fails.
    test::writeBytes(dir.file("short.gob"), Bytes(full.begin(), full.begin() + 15));
    EXPECT_EQ(errorOf([&] { listgobdir(dir.file("short.gob"), GobMagicError); }), "Read beyond end of file");
    EXPECT_EQ(errorOf([&] { listgobdir(dir.file("none.gob"), GobMagicError); }), "File not found");
    EXPECT_EQ(errorOf([&] { readgobcmp(dir.file("none.gob"), "a.cmp"); }), "File not found");
    // Opening a folder as a container fails with an access error, not "File not found".
    EXPECT_EQ(errorOf([&] { listgobdir(dir.path().string(), GobMagicError); }), "File access denied");
}

TEST_F(Container, ADirectoryAnnouncingMoreThanTheFileHoldsFailsAtItsEnd) {
    // The count announces more entries than the two present. Entries reach the visitor as they are
    // read, so both real ones are seen before the read fails at the end, even with INT32_MAX.
    for (std::int32_t count : {3, 1000, INT32_MAX}) {
        GobBuilder gob;
        gob.add("one.mat", Bytes{}).add("two.mat", Bytes{}).announce(count);
        const std::string path = gob.write(dir, "over.gob");
        std::vector<std::string> visited;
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
        // findgobentry stops at the first match, so two.mat is found before the missing third
        // entry is reached. A predicate that never matches reads on and fails at the end.
        auto found = findgobentry(file, GobMagicError, [](const GobEntry& e) { return matchesStoredName(e, "two.mat"); });
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->name, "two.mat");
        EXPECT_EQ(errorOf([&] { findgobentry(file, GobMagicError, [](const GobEntry&) { return false; }); }),
                  "Read beyond end of file");
    }
}

TEST_F(Container, HeaderVisitorSeesTheCountBeforeAnyEntry) {
    const std::string path = GobBuilder().add("a.mat", Bytes{}).announce(7).write(dir, "h.gob");
    // `seen` stays at -99 until the header visitor runs, so any entry visited before then is
    // counted as out of order.
    std::int32_t seen = -99;
    int entriesBeforeHeader = 0;
    EXPECT_EQ(errorOf([&] {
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
    // `stored_` is an exact match of the whole stored name, `bare` a match of the part after the
    // last \, / or :, and `mat` an extension of ".MAT" in any case. Both name matches are
    // case-sensitive, ".mat.bak" is not ".MAT", and ".mat" in a folder name does not count.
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
        const GobEntry e{0, 0, c.stored};
        EXPECT_EQ(matchesStoredName(e, c.wanted), c.stored_) << c.stored << " / " << c.wanted;
        EXPECT_EQ(matchesBareName(e, c.wanted), c.bare) << c.stored << " / " << c.wanted;
        EXPECT_EQ(matchesExtension(e, ".MAT"), c.mat) << c.stored;
    }
}

TEST_F(Container, ReadgobcmpTakesTheFirstEntryWithThatBareName) {
    GobBuilder gob;
    // Two entries share the bare name dflt.cmp. The first in directory order wins, which gives
    // palette(3).
    gob.add("misc\\cmp\\dflt.cmp", cmpEntry(palette(3))).add("other\\dflt.cmp", cmpEntry(palette(7)));
    const std::string path = gob.junkAfterNames().write(dir, "two.goo");
    EXPECT_TRUE(readgobcmp(path, "dflt.cmp"));
    EXPECT_EQ(ActivePalette(), palette(3));

    ActivePalette() = DefaultPalette();
    // The lookup is by bare name and case-sensitive. A different case and a full stored path both
    // miss, and the palette is left alone.
    EXPECT_FALSE(readgobcmp(path, "DFLT.cmp"));
    EXPECT_FALSE(readgobcmp(path, "misc\\cmp\\dflt.cmp"));
    EXPECT_EQ(ActivePalette(), DefaultPalette());
}

TEST_F(Container, ReadgobcmpFailuresLeaveThePalette) {
    Bytes truncated = cmpEntry(palette(3));
    // This is one byte short of a full palette.
    truncated.resize(CmpHeaderSize + 767);
    struct Case { const char* what; GobBuilder gob; const char* error; };
    // Each case throws and leaves the palette at the default, so the palette is replaced only
    // after a complete read. The offset cases place the entry past the file's end or before its
    // start.
    const Case cases[] = {
        {"bare palette in a container", GobBuilder().add("a.cmp", cmpEntry(palette(3), "cmp ")), "Not a valid CMP file!"},
        {"palette cut short", GobBuilder().add("a.cmp", truncated), "Read beyond end of file"},
        {"offset past the end", GobBuilder().add("a.cmp", cmpEntry(palette(3))).forceOffset(0, 1 << 30), "Read beyond end of file"},
        {"negative offset", GobBuilder().add("a.cmp", cmpEntry(palette(3))).forceOffset(0, -64), "Read beyond end of file"},
    };
    for (const auto& c : cases) {
        const std::string path = c.gob.write(dir, "c.gob");
        EXPECT_EQ(errorOf([&] { readgobcmp(path, "a.cmp"); }), c.error) << c.what;
        EXPECT_EQ(ActivePalette(), DefaultPalette()) << c.what;
    }
    // The data size bounds nothing: a wrong size still reads the palette.
    const std::string path = GobBuilder().add("a.cmp", cmpEntry(palette(9))).forceSize(0, 1).write(dir, "s.gob");
    EXPECT_TRUE(readgobcmp(path, "a.cmp"));
    EXPECT_EQ(ActivePalette(), palette(9));
}

namespace {

// The folder walk's order is unspecified, so sorting keeps the run order stable. Without real data
// the list is empty and the test skips.
std::vector<std::filesystem::path> realContainers() {
    std::vector<std::filesystem::path> found;
    if (!test::haveRealdata()) return found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(test::realdata() / "jk")) {
        const std::string ext = upperExtension(e.path().string());
        if (e.is_regular_file() && (ext == ".GOB" || ext == ".GOO")) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Reads the whole file, but only its first four bytes are compared with "Not ".
bool isTheCorruptOne(const std::filesystem::path& path) {
    const Bytes head = test::readBytes(path);
    return head.size() >= 4 && std::string(head.begin(), head.begin() + 4) == "Not ";
}

}  // namespace

TEST_F(Container, RealContainersList) {
    const auto containers = realContainers();
    if (containers.empty()) GTEST_SKIP() << "no real data";
    // At least 20 real containers are expected. Exactly one of them starts with "Not " and must be
    // refused with the path-prefixed message.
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
        // A negative count lists nothing; otherwise the file must hold every announced entry.
        EXPECT_EQ(static_cast<std::int32_t>(listing.entries.size()), std::max(listing.entryCount, 0)) << path;
        for (const auto& e : listing.entries) {
            EXPECT_FALSE(e.name.empty()) << path;
            // Names must come back without their zero terminator or any padding after it.
            EXPECT_EQ(e.name.find('\0'), std::string::npos) << path;
        }
    }
    EXPECT_EQ(corrupt, 1);
}
