// The container writer: the layout the readers take back, the entries' order, every refusal
// with nothing written, and the edits that add, replace and remove entries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/format/formats/gob.h"
#include "core/format/formats/gob_write.h"
#include "core/system/errors.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;
using celforge::test::GobBuilder;
using celforge::test::readBytes;
using celforge::test::TempDir;
using celforge::test::writeBytes;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte is (i * 7 + seed) mod 256, so neighbouring offsets differ and different seeds give
// different contents; a swapped or shifted entry then fails the byte comparison. With seed 1 the
// bytes run 1, 8, 15, and at i = 37 the value 260 wraps to 4.
Bytes patterned(std::size_t size, std::uint8_t seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return out;
}

// A source over a file of its own holding `bytes`.
GobSource fileSource(const TempDir& dir, const std::string& name, const Bytes& bytes) {
    // The source file is named from a hash of the entry name, not the name itself, so entry names
    // holding backslashes or long runs of characters still give one flat file inside the temporary
    // folder.
    const std::string file = dir.file("src-" + std::to_string(std::hash<std::string>{}(name)));
    writeBytes(file, bytes);
    // The source covers its whole file, from offset 0 for all of its bytes.
    return {name, file, 0, bytes.size()};
}

// The bytes of an entry as a reader finds them.
Bytes entryData(const std::string& container, const GobEntry& entry) {
    // Slices [dataOffset, dataOffset + dataSize) out of the whole file, so the test checks both
    // the offsets the writer recorded and the bytes stored at them.
    const Bytes whole = readBytes(container);
    const auto from = whole.begin() + entry.dataOffset;
    return Bytes(from, from + entry.dataSize);
}

// Keeps the listing's own order, so comparisons also check the order the writer chose.
std::vector<std::string> names(const GobListing& listing) {
    std::vector<std::string> out;
    for (const GobEntry& entry : listing.entries) out.push_back(entry.name);
    return out;
}

}  // namespace

TEST(ContainerWrite, ReadersTakeBackEveryEntryInCaseBlindOrder) {
    TempDir dir;
    // The inputs mix "mat\\" and "MAT\\" prefixes and include a 2,000,000-byte entry, an empty
    // one, and a name exactly GobNameSize characters long, the longest accepted (129 characters is
    // refused below).
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"mat\\Wall.mat", patterned(300, 1)}, {"misc\\cmp\\01narsh.cmp", patterned(70, 2)},
        {"episode.jk", patterned(5, 3)},      {"MAT\\floor.MAT", patterned(2'000'000, 4)},
        {"empty.txt", {}},                    {std::string(GobNameSize, 'n'), patterned(9, 5)}};
    std::vector<GobSource> sources;
    for (const auto& [name, bytes] : files) sources.push_back(fileSource(dir, name, bytes));
    const std::string out = dir.file("level.goo");
    writegob(out, sources);

    const GobListing listing = listgobdir(out, GobMagicError);
    // The order compares names blind to case: "empty.txt" before "episode.jk" ('m' < 'p'),
    // "MAT\\floor.MAT" before "mat\\Wall.mat" ('f' < 'w'), "mat" before "misc" ('a' < 'i'), and
    // the run of 'n' last.
    EXPECT_EQ(names(listing), (std::vector<std::string>{"empty.txt", "episode.jk", "MAT\\floor.MAT", "mat\\Wall.mat",
                                                        "misc\\cmp\\01narsh.cmp", std::string(GobNameSize, 'n')}));
    EXPECT_EQ(listing.entryCount, static_cast<std::int32_t>(files.size()));
    for (const auto& [name, bytes] : files) {
        const auto entry = std::find_if(listing.entries.begin(), listing.entries.end(),
                                        [&](const GobEntry& e) { return e.name == name; });
        ASSERT_NE(entry, listing.entries.end()) << name;
        EXPECT_EQ(entryData(out, *entry), bytes) << name;
    }
    const Bytes whole = readBytes(out);
    // gobFileSize must predict the written size to the byte.
    EXPECT_EQ(whole.size(), gobFileSize(sources));
    // The header starts with the magic "GOB " followed by the little-endian 32-bit values 0x14 and
    // 0x0C, the same for every container.
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 12), (Bytes{'G', 'O', 'B', ' ', 0x14, 0, 0, 0, 0x0C, 0, 0, 0}));
}

TEST(ContainerWrite, AnEmptyContainerIsTheHeaderAlone) {
    TempDir dir;
    writegob(dir.file("empty.gob"), {});
    // With no entries the file is those 12 header bytes followed by four zero bytes.
    EXPECT_EQ(readBytes(dir.file("empty.gob")), (Bytes{'G', 'O', 'B', ' ', 0x14, 0, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ContainerWrite, RefusalsWriteNothingAndKeepTheOldContainer) {
    TempDir dir;
    const std::string small = dir.file("small");
    writeBytes(small, patterned(10, 0));
    // Every case reads the same 10-byte file; the size defaults to all 10 bytes, so "short" asking
    // for 11 runs past its end.
    const auto source = [&](std::string name, std::uint64_t size = 10) { return GobSource{std::move(name), small, 0, size}; };
    // The limit minus the header and one entry record is the most data a single entry may hold;
    // one byte more makes a container of MaxContainerBytes + 1, the size the error reports.
    const std::uint64_t overTwoGiB = MaxContainerBytes - GobHeaderSize - GobEntrySize + 1;
    const struct {
        const char* what;
        std::vector<GobSource> entries;
        std::string error;
    } cases[] = {
        {"name of 129 characters", {source(std::string(129, 'a'))}, gobNameTooLong(std::string(129, 'a'))},
        {"control character", {source("mat\\a\tb.mat")}, gobNameNotPrintable("mat\\a\tb.mat")},
        {"byte above ASCII", {source("caf\xC3\xA9.mat")}, gobNameNotPrintable("caf\xC3\xA9.mat")},
        {"delete character", {source("a\x7F")}, gobNameNotPrintable("a\x7F")},
        {"empty name", {source("")}, "An entry name is empty"},
        {"names equal but for case", {source("MAT\\WALL.mat"), source("b"), source("mat\\wall.MAT")},
         gobNamesDifferInCase("MAT\\WALL.mat", "mat\\wall.MAT")},
        {"one byte over 2 GiB", {source("big", overTwoGiB)}, gobTooLarge(MaxContainerBytes + 1)},
        {"source shorter than its size", {source("short", 11)}, msg::ReadBeyondEnd},
    };
    // An existing container at the target path shows whether a refusal leaves it untouched.
    const std::string existing = GobBuilder().add("old.mat", Bytes{1, 2, 3}).write(dir, "old.gob");
    const Bytes before = readBytes(existing);
    for (const auto& c : cases) {
        // Each case is tried twice: at a new path nothing may be created, and over the existing
        // container its bytes must stay as they were.
        EXPECT_EQ(errorOf([&] { writegob(dir.file("new.gob"), c.entries); }), c.error) << c.what;
        EXPECT_FALSE(fs::exists(dir.file("new.gob"))) << c.what;
        EXPECT_EQ(errorOf([&] { writegob(existing, c.entries); }), c.error) << c.what;
        EXPECT_EQ(readBytes(existing), before) << c.what;
    }
    // The largest container the fields can describe is still written.
    EXPECT_EQ(errorOf([&] { orderedGobEntries({source("big", overTwoGiB - 1)}); }), "");
    // Only "small" and "old.gob" remain, so no refusal left a new or partial file behind.
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(), [](auto&) { return true; }), 2);
}

TEST(ContainerWrite, AddReplacesCaseBlindAndRemoveNamesWhatItTook) {
    TempDir dir;
    const std::string container =
        GobBuilder().add("MAT\\WALL.mat", Bytes{1, 1}).add("cog\\door.cog", Bytes{2}).junkAfterNames().write(dir, "l.gob");
    ::chmod(container.c_str(), 0640);
    std::vector<GobSource> entries = gobSourcesInContainer(container);
    // "mat\\wall.MAT" matches "MAT\\WALL.mat" blind to case, so it replaces that entry. The change
    // records both the old spelling (previous) and the new one, and the listing afterwards shows
    // only the new one.
    const auto changes = addGobEntries(entries, {fileSource(dir, "mat\\wall.MAT", Bytes{9, 9, 9}),
                                                 fileSource(dir, "new.mat", Bytes{4})});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, GobChange::Kind::Replaced);
    EXPECT_EQ(changes[0].previous, "MAT\\WALL.mat");
    EXPECT_EQ(changes[0].name, "mat\\wall.MAT");
    EXPECT_EQ(changes[1].kind, GobChange::Kind::Added);
    writegob(container, entries);

    const GobListing listing = listgobdir(container, GobMagicError);
    // Replacing an entry puts it at the sorted place of its new spelling, between "cog" and "new".
    EXPECT_EQ(names(listing), (std::vector<std::string>{"cog\\door.cog", "mat\\wall.MAT", "new.mat"}));
    EXPECT_EQ(entryData(container, listing.entries[0]), Bytes{2});
    EXPECT_EQ(entryData(container, listing.entries[1]), (Bytes{9, 9, 9}));
    struct stat st {};
    ASSERT_EQ(::stat(container.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    entries = gobSourcesInContainer(container);
    const std::vector<GobSource> before = entries;
    // One unknown name refuses the whole removal and leaves entries unchanged, even though
    // "NEW.MAT" alone would have matched.
    EXPECT_EQ(errorOf([&] { removeGobEntries(entries, {"NEW.MAT", "gone.mat"}); }), "No entry stored as gone.mat");
    EXPECT_EQ(entries.size(), before.size());
    const auto removed = removeGobEntries(entries, {"NEW.MAT"});
    ASSERT_EQ(removed.size(), 1u);
    // The name is matched blind to case, but the change reports the stored spelling "new.mat".
    EXPECT_EQ(removed[0].name, "new.mat");
    EXPECT_EQ(entries.size(), 2u);
}

TEST(ContainerWrite, TwoNewEntriesOfOneNameAreRefused) {
    TempDir dir;
    std::vector<GobSource> entries;
    const GobSource a = fileSource(dir, "a.mat", Bytes{1});
    // Two new names that differ only in case, and two identical ones, are refused with different
    // messages. After both refusals entries is still empty, so a refusal adds nothing.
    EXPECT_EQ(errorOf([&] { addGobEntries(entries, {a, fileSource(dir, "A.MAT", Bytes{2})}); }),
              gobNamesDifferInCase("a.mat", "A.MAT"));
    EXPECT_EQ(errorOf([&] { addGobEntries(entries, {a, a}); }), gobNameGivenTwice("a.mat"));
    EXPECT_TRUE(entries.empty());
}

TEST(ContainerWrite, AFolderGivesItsFilesByRelativePath) {
    TempDir dir;
    fs::create_directories(dir.path() / "tree" / "mat" / "sub");
    writeBytes(dir.path() / "tree" / "mat" / "sub" / "a.mat", Bytes{1});
    writeBytes(dir.path() / "tree" / "top.jk", Bytes{2, 3});
    writeBytes(dir.path() / "tree" / "out.gob", Bytes{4});
    // The second argument names the container being written inside the folder, so out.gob is left
    // out; names are relative paths joined with backslashes.
    std::vector<GobSource> sources = gobSourcesInFolder(dir.file("tree"), dir.file("tree/out.gob"));
    // Sorted because the order in which the folder is walked is not fixed.
    std::sort(sources.begin(), sources.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "mat\\sub\\a.mat");
    EXPECT_EQ(sources[1].name, "top.jk");
    EXPECT_EQ(sources[1].size, 2u);

    const std::string pipe = dir.file("tree/pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A FIFO in the tree is refused with its path, and a folder that does not exist reports
    // FileNotFound.
    EXPECT_EQ(errorOf([&] { gobSourcesInFolder(dir.file("tree")); }), msg::notARegularFile(pipe));
    EXPECT_EQ(errorOf([&] { gobSourcesInFolder(dir.file("none")); }), msg::FileNotFound);
}

TEST(ContainerWrite, AnEntryWhoseDataLeavesTheFileCannotBeCarriedOver) {
    TempDir dir;
    // Entry 0 claims 50 bytes where only 2 follow, and below an offset of -4; carrying over either
    // entry must fail with ReadBeyondEnd.
    const std::string bad = GobBuilder().add("a", Bytes{1, 2}).forceSize(0, 50).write(dir, "bad.gob");
    EXPECT_EQ(errorOf([&] { gobSourcesInContainer(bad); }), msg::ReadBeyondEnd);
    const std::string negative = GobBuilder().add("a", Bytes{1, 2}).forceOffset(0, -4).write(dir, "neg.gob");
    EXPECT_EQ(errorOf([&] { gobSourcesInContainer(negative); }), msg::ReadBeyondEnd);
}

TEST(ContainerWrite, RealContainersWrittenAgainKeepEveryEntry) {
    const auto containers = test::readableRealContainers();
    if (containers.empty()) GTEST_SKIP() << "no real data";
    TempDir dir;
    for (const auto& [path, listing] : containers) {
        // The copy keeps the original's extension.
        const std::string again = dir.file("again" + path.extension().string());
        writegob(again, gobSourcesInContainer(path.string()));
        GobListing written = listgobdir(again, GobMagicError);
        ASSERT_EQ(written.entries.size(), listing.entries.size()) << path;
        // Entries are matched by name because the writer may store them in a different order than
        // the original.
        for (const GobEntry& original : listing.entries) {
            const auto entry = std::find_if(written.entries.begin(), written.entries.end(),
                                            [&](const GobEntry& e) { return e.name == original.name; });
            ASSERT_NE(entry, written.entries.end()) << path << " " << original.name;
            EXPECT_EQ(entryData(again, *entry), entryData(path.string(), original)) << path << " " << original.name;
        }
    }
}
