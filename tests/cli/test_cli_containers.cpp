// celforge-cli gob and palette, run end to end.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "core/colormap.h"
#include "gob_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::GobBuilder;
using celforge::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct CliRun {
    int status = -1;
    std::string out, err;
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::string& path) {
    const Bytes b = test::readBytes(path);
    return {b.begin(), b.end()};
}

CliRun cli(const TempDir& dir, const std::vector<std::string>& args) {
    const char* build = std::getenv("CELFORGE_BUILD_DIR");
    std::string command = quoted(std::string(build ? build : "build") + "/celforge-cli");
    for (const auto& a : args) command += " " + quoted(a);
    command += " >" + quoted(dir.file("stdout")) + " 2>" + quoted(dir.file("stderr"));
    CliRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(dir.file("stdout"));
    run.err = slurp(dir.file("stderr"));
    return run;
}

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
    const auto line = [&](std::size_t i, int size, const char* name) {
        return std::to_string(gob.dataOffset(i)) + "\t" + std::to_string(size) + "\t" + name + "\n";
    };

    CliRun all = cli(dir, {"gob", "list", path});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, line(0, 5, "mat\\a.MAT") + line(1, 7, "b.cmp") + line(2, 0, "c.mat"));

    for (const char* ext : {".MAT", "mat", ".mAt"}) {
        CliRun mats = cli(dir, {"gob", "list", path, "--ext", ext});
        EXPECT_EQ(mats.out, line(0, 5, "mat\\a.MAT") + line(2, 0, "c.mat")) << ext;
    }
}

TEST(CliGob, ListFailuresNameTheContainer) {
    TempDir dir;
    const std::string bad = GobBuilder().add("a.mat", Bytes{}).magic("GOO ").write(dir, "bad.goo");
    CliRun r = cli(dir, {"gob", "list", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bad + ": not a GOB 2.0 file\n");

    const std::string over = GobBuilder().add("a.mat", Bytes{}).announce(9).write(dir, "over.gob");
    r = cli(dir, {"gob", "list", over});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "152\t0\ta.mat\n");
    EXPECT_EQ(r.err, over + ": Read beyond end of file\n");
}

TEST(CliGob, ExtractWritesTheEntrysBytes) {
    TempDir dir;
    GobBuilder gob;
    gob.add("x\\one.bin", Bytes{1, 2, 3}).add("two.bin", Bytes{9, 8, 7, 6}).add("three.bin", Bytes{5});
    const std::string path = gob.forceSize(2, 100).write(dir, "t.gob");

    CliRun r = cli(dir, {"gob", "extract", path, "two.bin", "-o", dir.file("two.out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir.file("two.out")), (Bytes{9, 8, 7, 6}));

    r = cli(dir, {"gob", "extract", path, "one.bin", "-o", dir.file("one.out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path + ": no entry stored as one.bin\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("one.out")));

    r = cli(dir, {"gob", "extract", path, "three.bin", "-o", dir.file("three.out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, path + ": Read beyond end of file\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("three.out")));
}

TEST(CliPalette, DefaultCmpAndContainerPalettes) {
    TempDir dir;
    CliRun r = cli(dir, {"palette", "-o", dir.file("d.PAL")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir.file("d.PAL")).substr(0, 46), "JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n0 255 0\r\n0 203 0\r\n");

    const Bytes cmp = cmpEntry(3);
    test::writeBytes(dir.file("level.cmp"), cmp);
    r = cli(dir, {"palette", "--cmp", dir.file("level.cmp"), "-o", dir.file("level.act")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir.file("level.act")), Bytes(cmp.begin() + 64, cmp.end()));

    const std::string gob = GobBuilder().add("misc\\cmp\\05x.cmp", cmpEntry(5)).write(dir, "c.goo");
    r = cli(dir, {"palette", "--gob", gob, "--name", "05x.cmp", "-o", dir.file("g.act")});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes entry = cmpEntry(5);
    EXPECT_EQ(test::readBytes(dir.file("g.act")), Bytes(entry.begin() + 64, entry.end()));

    r = cli(dir, {"palette", "--gob", gob, "--name", "05X.cmp", "-o", dir.file("none.act")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, gob + ": no entry named 05X.cmp\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.act")));

    r = cli(dir, {"palette", "--cmp", dir.file("missing.cmp"), "-o", dir.file("m.pal")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("missing.cmp") + ": File not found\n");

    EXPECT_EQ(cli(dir, {"palette", "-o", dir.file("x.bmp")}).status, 2);
    EXPECT_EQ(cli(dir, {"palette", "--cmp", "a", "--gob", "b", "--name", "c", "-o", dir.file("x.pal")}).status, 2);
}
