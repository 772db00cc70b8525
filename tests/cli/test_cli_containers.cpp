// celforge-cli gob and palette, run end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "clirun.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::GobBuilder;
using celforge::test::runCli;
using celforge::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file as text, so the JASC-PAL output can be checked as a string.
std::string slurp(const std::string& path) {
    const Bytes b = test::readBytes(path);
    return {b.begin(), b.end()};
}

// A colour map with nothing after the palette: "CMP " padded with zeros to a 64-byte header, then
// 768 palette bytes, each i * seed cut to a byte (seed 3, i = 100 gives 300 mod 256 = 44). The
// tests below expect exactly bytes 64 to the end back.
Bytes cmpEntry(std::uint8_t seed) {
    Bytes out{'C', 'M', 'P', ' '};
    out.resize(64, 0);
    for (int i = 0; i < 768; ++i) out.push_back(static_cast<std::uint8_t>(i * seed));
    return out;
}

}  // namespace

TEST(CliGob, ListPrintsOffsetSizeAndNameInDirectoryOrder) {
    TempDir dir;
    GobBuilder gob;
    gob.add("mat\\a.MAT", Bytes(5, 1)).add("b.cmp", Bytes(7, 2)).add("c.mat", Bytes{}).junkAfterNames();
    const std::string path = gob.write(dir, "t.gob");
    // The expected list line: the builder's data offset for entry i, the size, and the name as
    // stored, backslashes included, separated by tabs.
    const auto line = [&](std::size_t i, int size, const char* name) {
        return std::to_string(gob.dataOffset(i)) + "\t" + std::to_string(size) + "\t" + name + "\n";
    };

    auto all = runCli({"gob", "list", path});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, line(0, 5, "mat\\a.MAT") + line(1, 7, "b.cmp") + line(2, 0, "c.mat"));

    // --ext is matched with or without its dot and in any case, so all three spellings pick the
    // two MAT entries (the empty c.mat too) and leave out b.cmp.
    for (const char* ext : {".MAT", "mat", ".mAt"}) {
        auto mats = runCli({"gob", "list", path, "--ext", ext});
        EXPECT_EQ(mats.out, line(0, 5, "mat\\a.MAT") + line(2, 0, "c.mat")) << ext;
    }
}

TEST(CliGob, ListFailuresNameTheContainer) {
    TempDir dir;
    const std::string bad = GobBuilder().add("a.mat", Bytes{}).magic("GOO ").write(dir, "bad.goo");
    auto r = runCli({"gob", "list", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bad + ": not a GOB 2.0 file\n");

    // The directory claims 9 entries but holds one: the one real entry is still printed before the
    // read fails, and the status is 1.
    const std::string over = GobBuilder().add("a.mat", Bytes{}).announce(9).write(dir, "over.gob");
    r = runCli({"gob", "list", over});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "152\t0\ta.mat\n");
    EXPECT_EQ(r.err, over + ": Read beyond end of file\n");
}

TEST(CliGob, ExtractWritesTheEntrysBytes) {
    TempDir dir;
    GobBuilder gob;
    gob.add("x\\one.bin", Bytes{1, 2, 3}).add("two.bin", Bytes{9, 8, 7, 6}).add("three.bin", Bytes{5});
    // Entry 2 (three.bin) is made to claim 100 bytes while only 1 follows, so extracting it runs
    // past the end; the other entries stay readable.
    const std::string path = gob.forceSize(2, 100).write(dir, "t.gob");

    auto r = runCli({"gob", "extract", path, "two.bin", "-o", dir.file("two.out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir.file("two.out")), (Bytes{9, 8, 7, 6}));

    // Extraction looks up the full stored name, so "one.bin" does not find "x\one.bin".
    r = runCli({"gob", "extract", path, "one.bin", "-o", dir.file("one.out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path + ": no entry stored as one.bin\n");
    // A failed extraction leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("one.out")));

    r = runCli({"gob", "extract", path, "three.bin", "-o", dir.file("three.out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path + ": Read beyond end of file\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("three.out")));
}

TEST(CliPalette, DefaultCmpAndContainerPalettes) {
    TempDir dir;
    // With no source the built-in palette is written; the .PAL extension, in any case, selects
    // JASC-PAL text. The 46 characters cover the three header lines and the first three colours.
    auto r = runCli({"palette", "-o", dir.file("d.PAL")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir.file("d.PAL")).substr(0, 46), "JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n0 255 0\r\n0 203 0\r\n");

    const Bytes cmp = cmpEntry(3);
    test::writeBytes(dir.file("level.cmp"), cmp);
    // A .act output holds just the 768 palette bytes, exactly those after the colour map's 64-byte
    // header.
    r = runCli({"palette", "--cmp", dir.file("level.cmp"), "-o", dir.file("level.act")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir.file("level.act")), Bytes(cmp.begin() + 64, cmp.end()));

    const std::string gob = GobBuilder().add("misc\\cmp\\05x.cmp", cmpEntry(5)).write(dir, "c.goo");
    // Unlike gob extract, --name matches the entry's file name without its folders, so "05x.cmp"
    // finds "misc\cmp\05x.cmp".
    r = runCli({"palette", "--gob", gob, "--name", "05x.cmp", "-o", dir.file("g.act")});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes entry = cmpEntry(5);
    EXPECT_EQ(test::readBytes(dir.file("g.act")), Bytes(entry.begin() + 64, entry.end()));

    // The name match is case-sensitive: "05X.cmp" finds nothing and no file is written.
    r = runCli({"palette", "--gob", gob, "--name", "05X.cmp", "-o", dir.file("none.act")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, gob + ": no entry named 05X.cmp\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.act")));

    r = runCli({"palette", "--cmp", dir.file("missing.cmp"), "-o", dir.file("m.pal")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("missing.cmp") + ": File not found\n");

    // Usage errors give status 2: a .bmp palette output, or --cmp given together with --gob.
    EXPECT_EQ(runCli({"palette", "-o", dir.file("x.bmp")}).status, 2);
    EXPECT_EQ(runCli({"palette", "--cmp", "a", "--gob", "b", "--name", "c", "-o", dir.file("x.pal")}).status, 2);
}
