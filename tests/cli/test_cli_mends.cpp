// celforge-cli's colour key, power-of-two fit and container entries, run end to end: the key
// covers what lies within its tolerance in every output that keys, the fit fits every side that
// is not a power of two, and an entry is written at the depth asked like a loose MAT.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "clirun.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/mat.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;

namespace {

struct KeyedPixel {
    Rgb colour;
    bool transparent;  // under the magenta key with tolerance 10
};
// Magenta, near-magenta within 10 on each channel, black, one channel 15 away, and a colour a
// sum taken modulo 256 would have wrapped onto.
const KeyedPixel KeyedPixels[] = {{{255, 0, 255}, true},  {{250, 5, 250}, true},  {{0, 0, 0}, false},
                                  {{240, 0, 255}, false}, {{9, 10, 9}, false},     {{245, 10, 245}, true},
                                  {{255, 11, 255}, false}, {{200, 200, 200}, false}};

std::string keyedPicture(const TempDir& dir) {
    Picture p(8, 1, PixelFormat::Bgr24);
    for (int x = 0; x < 8; ++x) p.setPixel(x, 0, KeyedPixels[x].colour);
    savebmp(p, dir.file("keyed.bmp"));
    return dir.file("keyed.bmp");
}

Picture levelZero(const std::string& mat) { return readMat(mat).decode(0, 0, pictureColours(DefaultPalette())); }

}  // namespace

TEST(CliColourKey, AMagentaKeyCoversMagentaAndNearMagentaButNotBlackInEveryOutput) {
    TempDir dir;
    const std::string in = keyedPicture(dir);
    const std::vector<std::string> key = {"--key", "255,0,255", "--tolerance", "10"};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), key.begin(), key.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    run({"convert", in, "-o", dir.file("k16.mat"), "--trans", "--no-mips"});
    run({"convert", in, "-o", dir.file("k8.mat"), "--trans", "--no-mips", "--depth", "8"});
    run({"alpha", in, "-o", dir.file("mask.bmp")});
    run({"batch", in, "--trans", "--no-mips"});
    const Picture argb = levelZero(dir.file("k16.mat"));
    const Picture indexed = levelZero(dir.file("k8.mat"));
    const Picture mask = loadbmp(dir.file("mask.bmp"));
    ASSERT_EQ(argb.format(), PixelFormat::Rgb555);
    ASSERT_EQ(indexed.format(), PixelFormat::Pal8);
    for (int x = 0; x < 8; ++x) {
        const bool transparent = KeyedPixels[x].transparent;
        SCOPED_TRACE(x);
        EXPECT_EQ((argb.row(0)[2 * x + 1] & 0x80) == 0, transparent) << "bit 15 of the ARGB1555 word";
        EXPECT_EQ(indexed.row(0)[x] == 0, transparent) << "entry 0 of the 8-bit texture";
        EXPECT_EQ(mask.pixel(x, 0), (transparent ? Rgb{0, 0, 0} : Rgb{255, 255, 255})) << "the alpha mask";
    }
    EXPECT_EQ(test::readBytes(dir.file("keyed.mat")), test::readBytes(dir.file("k16.mat"))) << "the batch keys alike";
}

TEST(CliColourKey, KeyChannelsAndTolerancesOutsideTheByteAreUsageErrors) {
    TempDir dir;
    const std::string in = keyedPicture(dir);
    const std::vector<std::vector<std::string>> flags = {
        {"--key", "256,0,0"}, {"--key=-1,0,0"}, {"--tolerance=-5"}, {"--tolerance", "256"}};
    for (const auto& f : flags) {
        SCOPED_TRACE(f.front());
        std::vector<std::string> args = {"convert", in, "-o", dir.file("out.mat"), "--trans"};
        args.insert(args.end(), f.begin(), f.end());
        const auto r = runCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("is not a value from 0 to 255"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.mat")));
    }
    EXPECT_EQ(runCli({"alpha", in, "-o", dir.file("m.bmp"), "--key", "255,255,255", "--tolerance", "255"}).status, 0);
}

TEST(CliFit, EverySideThatIsNotAPowerOfTwoIsFitted) {
    TempDir dir;
    struct Case { int w, h, fittedW, fittedH; };
    for (const Case c : {Case{190, 64, 128, 64}, Case{64, 190, 64, 128}, Case{100, 60, 128, 64}, Case{32, 16, 32, 16}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Picture p(c.w, c.h, PixelFormat::Bgr24);
        p.fill({90, 40, 20});
        savebmp(p, dir.file("in.bmp"));
        const auto r = runCli({"convert", dir.file("in.bmp"), "-o", dir.file("out.mat")});
        ASSERT_EQ(r.status, 0) << r.err;
        const MatFile mat = readMat(dir.file("out.mat"));
        EXPECT_EQ(mat.width(), c.fittedW);
        EXPECT_EQ(mat.height(), c.fittedH);
    }
}

// A MAT entry of a container is written at the depth asked, as the same MAT given loose is.
TEST(CliContainerEntry, TheDepthAskedIsHonouredAsForALooseMat) {
    TempDir dir;
    const std::vector<std::uint8_t> sixteen = test::MatBuilder::rgb565().texture(8, 4, 3).bytes();
    const std::vector<std::uint8_t> eight = test::MatBuilder::indexed8().texture(8, 4, 5).bytes();
    test::writeBytes(dir.file("sixteen.mat"), sixteen);
    test::writeBytes(dir.file("eight.mat"), eight);
    const std::string gob =
        test::GobBuilder().add("sixteen.mat", sixteen).add("eight.mat", eight).write(dir, "res.gob");
    for (const char* entry : {"sixteen.mat", "eight.mat"})
        for (const char* depth : {"24", "16", "15", "8"}) {
            SCOPED_TRACE(std::string(entry) + " --depth " + depth);
            const auto boxed = runCli({"convert", gob + ">" + entry, "-o", dir.file("boxed.bmp"), "--depth", depth});
            const auto loose = runCli({"convert", dir.file(entry), "-o", dir.file("loose.bmp"), "--depth", depth});
            ASSERT_EQ(boxed.status, 0) << boxed.err;
            ASSERT_EQ(loose.status, 0) << loose.err;
            EXPECT_EQ(test::readBytes(dir.file("boxed.bmp")), test::readBytes(dir.file("loose.bmp")));
            EXPECT_EQ(loadbmp(dir.file("boxed.bmp")).bitsPerPixel(), std::stoi(depth));
        }
}

namespace {

// A colour map none of whose entries may be used: none is black and the light tables keep every
// entry itself at every level, so every entry is self-lit.
std::vector<std::uint8_t> allSelfLitCmp() {
    std::vector<std::uint8_t> out = {'C', 'M', 'P', ' '};
    out.resize(64, 0);
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), std::uint8_t{7}});
    for (int level = 0; level < 64; ++level)
        for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(i));
    out.resize(out.size() + 65536, 0);
    return out;
}

}  // namespace

// The refusal names the colour map that leaves no colour, not the file that would be written.
TEST(CliColourMap, AMapThatLeavesNoColourIsTheOneNamed) {
    TempDir dir;
    const std::string in = keyedPicture(dir);
    const std::string cmp = dir.file("lit.cmp");
    test::writeBytes(cmp, allSelfLitCmp());
    const std::string expected = cmp + ": No colour of the colour map may be used\n";
    const auto convert = runCli({"convert", in, "-o", dir.file("out.mat"), "--depth", "8", "--to-cmp", cmp});
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.err, expected);
    const auto batch = runCli({"batch", in, "--depth", "8", "--to-cmp", cmp});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, expected);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.mat")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("keyed.mat")));
}

// info writes a control character of a name or a description escaped, as every other command does.
TEST(CliInfo, ControlCharactersArePrintedEscapedAndNegativeCountsRefused) {
    TempDir dir;
    const std::string odd = dir.file("bell\a.mat");
    test::MatBuilder::rgb565().texture(8, 4).save(odd);
    const auto run = runCli({"info", odd});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find('\a'), std::string::npos);
    EXPECT_NE(run.out.find(dir.file("bell\\x07.mat") + ": MAT 8x4"), std::string::npos) << run.out;
    test::MatBuilder negative = test::MatBuilder::rgb565().texture(8, 4);
    negative.recordCount = -1;
    negative.save(dir.file("negative.mat"));
    const auto refused = runCli({"info", dir.file("negative.mat")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, dir.file("negative.mat") + ": Not a valid MAT file!\n");
}

// A damaged entry is named with its reason and the export goes on with the rest.
TEST(CliGobExport, ABadEntryIsNamedAndTheOthersAreExported) {
    TempDir dir;
    const std::vector<std::uint8_t> good = test::MatBuilder::rgb565().texture(4, 2, 1).bytes();
    // Its texture header is whole, its pixels run past the end of the container.
    std::vector<std::uint8_t> cut = test::MatBuilder::rgb565().texture(64, 64, 2).bytes();
    cut.resize(200);
    struct Case { const char* what; std::vector<std::uint8_t> second; const char* reason; };
    const Case cases[] = {{"a cut MAT", cut, "Read beyond end of file"},
                          {"not a MAT", {'B', 'M', 0, 0, 0, 0}, "Not a valid MAT file!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string gob = test::GobBuilder()
                                    .add("mat\\one.mat", good)
                                    .add("mat\\two.mat", c.second)
                                    .add("mat\\three.mat", good)
                                    .add("mat\\four.mat", good)
                                    .write(dir, "bad.gob");
        std::filesystem::remove_all(dir.file("bad"));
        const auto run = runCli({"gob", "export", gob});
        EXPECT_EQ(run.status, 1);
        const auto lines = test::linesOf(run.out);
        ASSERT_EQ(lines.size(), 5u) << run.out;
        EXPECT_EQ(lines[1], std::string("Skipped mat\\two.mat: ") + c.reason);
        EXPECT_EQ(lines[4], "-Done-");
        for (const char* name : {"one.BMP", "three.BMP", "four.BMP"})
            EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("bad/") + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("bad/two.BMP")));
        EXPECT_EQ(run.err, gob + ": 1 of 4 MAT entries skipped, 3 saved\n");
    }
}

// An output that is a pipe is refused unopened and the run goes on: the batch writes the other
// file and ends.
TEST(CliOutputs, APipeWhereAnOutputGoesIsRefusedAndTheRunGoesOn) {
    TempDir dir;
    Picture p(4, 4, PixelFormat::Bgr24);
    p.fill({10, 20, 30});
    savebmp(p, dir.file("a.bmp"));
    savebmp(p, dir.file("b.bmp"));
    const std::string pipe = dir.file("a.mat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto run = runCli({"batch", "-j", "1", dir.file("a.bmp"), dir.file("b.bmp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Failed " + dir.file("a.bmp") + ": Not a regular file: " + pipe), std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("b.mat")));
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    const auto convert = runCli({"convert", dir.file("b.bmp"), "-o", pipe});
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.err, pipe + ": Not a regular file: " + pipe + "\n");
}
