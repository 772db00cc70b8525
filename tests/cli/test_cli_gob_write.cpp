// celforge-cli gob pack, add and remove, run end to end: real containers unpacked and packed
// again, replacing an entry across letter case, and every refusal leaving nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "clirun.h"
#include "core/format/formats/gob_write.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::GobBuilder;
using celforge::test::linesOf;
using celforge::test::readBytes;
using celforge::test::runCli;
using celforge::test::TempDir;
using celforge::test::writeBytes;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of `gob list`. The size stays the text printed. Ordering looks at the name alone, so
// sorting lines rows up by entry, while equality also compares the sizes.
struct Listed {
    std::string name;
    std::string size;
    bool operator<(const Listed& o) const { return name < o.name; }
    bool operator==(const Listed&) const = default;
};

// What `gob list` prints, name and size of each entry, sorted by name.
std::vector<Listed> listed(const std::string& container) {
    const auto r = runCli({"gob", "list", container});
    EXPECT_EQ(r.status, 0) << container << ": " << r.err;
    std::vector<Listed> out;
    for (const std::string& line : linesOf(r.out)) {
        // Each line is cut at its first two tabs: the text between them is the size, and the text
        // after the second is the name. The field before the first tab is not kept, so
        // "x\t3\tmat\\wall.mat" gives name mat\wall.mat and size 3.
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        out.push_back({line.substr(tab2 + 1), line.substr(tab1 + 1, tab2 - tab1 - 1)});
    }
    // Sorting makes the result independent of the order the container stores its entries in, so
    // two containers holding the same entries compare equal.
    std::sort(out.begin(), out.end());
    return out;
}

// The folder path an entry extracts to: each "\" of its name a folder.
fs::path placeOf(const fs::path& folder, std::string name) {
    // "/" is the separator fs::path splits on here, so mat\wall.mat lands at folder/mat/wall.mat
    // and its folders can be created first.
    std::replace(name.begin(), name.end(), '\\', '/');
    return folder / name;
}

// Extracts one entry to a scratch file, reads it and deletes it, so repeated calls in the same
// folder never see a previous entry's bytes.
Bytes extracted(const std::string& container, const std::string& name, const TempDir& dir) {
    const std::string out = dir.file("entry.out");
    const auto r = runCli({"gob", "extract", container, name, "-o", out});
    EXPECT_EQ(r.status, 0) << container << " " << name << ": " << r.err;
    Bytes bytes = readBytes(out);
    fs::remove(out);
    return bytes;
}

}  // namespace

// For every readable real container, each entry is extracted into a folder tree and the tree is
// packed again. The new container must list the same names and sizes and give back each entry's
// bytes as extracted.
TEST(CliGobPack, RealContainersUnpackedAndPackedAgainKeepNamesSizesAndBytes) {
    const auto containers = test::readableRealContainers();
    if (containers.empty()) GTEST_SKIP() << "no real data";
    for (const auto& [path, listing] : containers) {
        TempDir dir;
        const fs::path folder = dir.path() / "unpacked";
        fs::create_directories(folder);
        const std::vector<Listed> original = listed(path.string());
        for (const Listed& entry : original) {
            const fs::path place = placeOf(folder, entry.name);
            fs::create_directories(place.parent_path());
            ASSERT_EQ(runCli({"gob", "extract", path.string(), entry.name, "-o", place.string()}).status, 0) << entry.name;
        }
        // The repacked container keeps the original's extension.
        const std::string again = dir.file("again" + path.extension().string());
        const auto packed = runCli({"gob", "pack", folder.string(), "-o", again});
        ASSERT_EQ(packed.status, 0) << path << ": " << packed.err;
        EXPECT_EQ(listed(again), original) << path;
        for (const Listed& entry : original)
            EXPECT_EQ(extracted(again, entry.name, dir), readBytes(placeOf(folder, entry.name))) << path << " " << entry.name;
    }
}

TEST(CliGobPack, AFolderOfTexturesBecomesALevelContainer) {
    TempDir dir;
    fs::create_directories(dir.path() / "lvl" / "mat");
    writeBytes(dir.path() / "lvl" / "mat" / "wall.mat", Bytes{1, 2, 3});
    writeBytes(dir.path() / "lvl" / "mat" / "Floor.mat", Bytes{4});
    const std::string out = dir.file("lvl/lvl.goo");  // inside the folder: not packed into itself
    // The output already exists with three bytes, so the count of 2 below shows pack leaves it out
    // rather than storing it as a third entry.
    writeBytes(out, Bytes{'o', 'l', 'd'});
    const auto r = runCli({"gob", "pack", dir.file("lvl"), "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Packed 2 files into " + out + "\n");
    // Stored names put "\" between folder and file and keep each file's own case.
    EXPECT_EQ(listed(out), (std::vector<Listed>{{"mat\\Floor.mat", "1"}, {"mat\\wall.mat", "3"}}));
    // Case-blind order on disk: Floor before wall.
    const auto lines = linesOf(runCli({"gob", "list", out}).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("mat\\Floor.mat"), std::string::npos);
}

TEST(CliGobAdd, ANameEqualButForCaseReplacesTheEntryAndSaysSo) {
    TempDir dir;
    const std::string gob =
        GobBuilder().add("MAT\\WALL.mat", Bytes{1, 1, 1, 1}).add("cog\\a.cog", Bytes{5}).write(dir, "level.gob");
    writeBytes(dir.file("wall.mat"), Bytes{7, 7});
    // --as sets the stored name. It equals MAT\WALL.mat but for case, so the old entry is replaced
    // and the new name's case is kept; it is then listed with size 2 for its two bytes.
    auto r = runCli({"gob", "add", gob, dir.file("wall.mat"), "--as", "mat\\wall.MAT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Replaced MAT\\WALL.mat with mat\\wall.MAT\n");
    EXPECT_EQ(listed(gob), (std::vector<Listed>{{"cog\\a.cog", "1"}, {"mat\\wall.MAT", "2"}}));
    EXPECT_EQ(extracted(gob, "mat\\wall.MAT", dir), (Bytes{7, 7}));

    // Without --as the path given names the entry; "/" becomes "\".
    fs::create_directories(dir.path() / "mat");
    writeBytes(dir.path() / "mat" / "new.mat", Bytes{3});
    // The working directory moves to the temporary folder so the relative "mat/new.mat" is the
    // name the entry takes, and it is restored straight after. The second file, given by an
    // absolute path, is expected to be stored under its file name alone.
    const std::string cwd = fs::current_path();
    fs::current_path(dir.path());
    r = runCli({"gob", "add", gob, "mat/new.mat", dir.file("wall.mat")});
    fs::current_path(cwd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Added mat\\new.mat\nAdded wall.mat\n");

    // Removal finds entries across case and across "/" versus "\". The report names each entry as
    // it was stored.
    r = runCli({"gob", "remove", gob, "MAT/NEW.MAT", "wall.mat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Removed mat\\new.mat\nRemoved wall.mat\n");
    EXPECT_EQ(listed(gob), (std::vector<Listed>{{"cog\\a.cog", "1"}, {"mat\\wall.MAT", "2"}}));
}

TEST(CliGobWrite, RefusalsSayWhyAndWriteNothing) {
    TempDir dir;
    const auto folderWith = [&](const std::string& folder, const std::vector<std::string>& files) {
        fs::create_directories(dir.path() / folder);
        for (const std::string& f : files) writeBytes(dir.path() / folder / f, Bytes{1});
        return dir.file(folder);
    };
    // A name of 129 characters, which both pack and add are expected to refuse as too long.
    const std::string longName(129, 'x');
    // A snapshot of the container; every refusal below must leave it the same byte for byte.
    const std::string gob = GobBuilder().add("a.mat", Bytes{1, 2}).write(dir, "kept.gob");
    const Bytes kept = readBytes(gob);
    writeBytes(dir.file("A.MAT"), Bytes{3});
    writeBytes(dir.file(longName), Bytes{3});

    // A sparse file of 2 GiB takes no room on disk but makes the container too large.
    fs::create_directories(dir.path() / "big");
    { std::ofstream(dir.path() / "big" / "huge.bin"); }
    // The file is exactly MaxContainerBytes long. Packed, it also needs a header and one entry
    // record, which is the size the pack refusal below reports.
    fs::resize_file(dir.path() / "big" / "huge.bin", MaxContainerBytes);

    // Each case holds the command, the output file pack must not create, and the exact reason,
    // built with the message functions of gob_write.h. The output is empty for add and remove,
    // which write into the container itself. For adding huge.bin the size counts the new entry,
    // the kept two-byte a.mat, a header and two entry records.
    const struct {
        std::vector<std::string> args;
        std::string output;  // the file that must not appear
        std::string error;
    } cases[] = {
        {{"gob", "pack", folderWith("case", {"Wall.mat", "WALL.MAT"}), "-o", dir.file("c.gob")}, dir.file("c.gob"),
         gobNamesDifferInCase("WALL.MAT", "Wall.mat")},
        {{"gob", "pack", folderWith("long", {longName}), "-o", dir.file("l.gob")}, dir.file("l.gob"), gobNameTooLong(longName)},
        {{"gob", "pack", folderWith("ascii", {"caf\xC3\xA9.mat"}), "-o", dir.file("a.gob")}, dir.file("a.gob"),
         gobNameNotPrintable("caf\xC3\xA9.mat")},
        {{"gob", "pack", dir.file("big"), "-o", dir.file("b.gob")}, dir.file("b.gob"),
         gobTooLarge(MaxContainerBytes + GobHeaderSize + GobEntrySize)},
        {{"gob", "pack", dir.file("missing"), "-o", dir.file("m.gob")}, dir.file("m.gob"), "File not found"},
        {{"gob", "add", gob, dir.file(longName)}, "", gobNameTooLong(longName)},
        {{"gob", "add", gob, dir.file("A.MAT"), dir.file("A.MAT")}, "", gobNameGivenTwice("A.MAT")},
        {{"gob", "add", gob, dir.file("big/huge.bin")}, "", gobTooLarge(MaxContainerBytes + GobHeaderSize + 2 * GobEntrySize + 2)},
        {{"gob", "remove", gob, "a.mat", "b.mat"}, "", "No entry stored as b.mat"},
    };
    for (const auto& c : cases) {
        const auto r = runCli(c.args);
        // The message starts with the path refused. For pack this is the output after -o, except a
        // missing folder, which names the folder itself; for add and remove it is the container.
        const std::string where = c.args[1] == "pack" ? c.error == "File not found" ? c.args[2] : c.args[4] : gob;
        // Refusals end with status 1, which sets them apart from the usage error below, ending
        // with 2.
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.err, where + ": " + c.error + "\n");
        EXPECT_EQ(r.out, "");
        if (!c.output.empty()) {
            EXPECT_FALSE(fs::exists(c.output)) << c.error;
        }
        EXPECT_EQ(readBytes(gob), kept) << c.error;
    }
    // Giving --as with two files is expected to be a usage error, and the container still stays
    // unchanged.
    const auto usage = runCli({"gob", "add", gob, dir.file("A.MAT"), dir.file("A.MAT"), "--as", "x"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(readBytes(gob), kept);
}
