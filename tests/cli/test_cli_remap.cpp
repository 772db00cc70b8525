// celforge-cli convert of a MAT into an 8-bit MAT: every cel and level read through one colour map
// and written against another, run end to end on the real animated 8-bit textures.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/colormap.h"
#include "core/format/mat_file.h"
#include "core/format/quantise.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> indicesOf(const Picture& p) { return {p.data(), p.data() + p.byteSize()}; }

// Every cel and level of `output`, decoded through B, equals the decode of the same cel and level
// of `input` through A quantised to B (self-lit colours of B left out, as by default).
void expectRemapped(const std::string& input, const std::string& output, const Palette768& a, const ColourMap& b) {
    const MatFile in = readMat(input);
    const MatFile out = readMat(output);
    ASSERT_EQ(out.bitsPerPixel(), 8);
    ASSERT_EQ(out.textures().size(), in.textures().size());
    ASSERT_EQ(out.levelsPresent(), in.levelsPresent());
    ASSERT_EQ(out.mipCountDeclared(), in.levelsPresent());
    int changed = 0;
    for (int cel = 0; cel < static_cast<int>(in.textures().size()); ++cel)
        for (int k = 0; k < in.levelsPresent(); ++k) {
            const Picture expected =
                quantise(in.decode(cel, k, pictureColours(a)), b.palette, b.lightTables(), {});
            const Picture written = out.decode(cel, k, pictureColours(b.palette));
            ASSERT_EQ(indicesOf(written), indicesOf(expected)) << "cel " << cel << " level " << k;
            changed += indicesOf(written) != indicesOf(in.decode(cel, k, pictureColours(a)));
        }
    EXPECT_GT(changed, 0) << "the two colour maps differ, so some indices must change";
}

TEST(CliRemap, EveryCelAndLevelOfTheRealAnimatedTexturesIsWrittenAgainstAnotherColourMap) {
    const fs::path root = test::realdata() / "jk";
    const fs::path a = root / "LegendaryGuard__TDiR/misc/cmp/dflt.cmp";
    const fs::path b = root / "jdmclark__gorc/src/utilities/colormap/tests/test-simple/input.cmp";
    const fs::path source = root / "saberworks__massassi-static/source";
    const fs::path files[] = {
        source / "cogfiles/both/both.zip__unzipped/clock.zip__unzipped/snumbers.mat",
        source / "tutorials/easy_sprites/easy_sprites.zip__unzipped/FIRE_ANI.MAT",
        source / "cogfiles/mp/counter2.zip__unzipped/rednumbers.mat",
    };
    if (!fs::exists(a) || !fs::exists(b) || !fs::exists(files[0])) GTEST_SKIP() << "no ../shared/realdata";
    TempDir dir;
    const std::string gob = test::GobBuilder()
                                .add("misc\\cmp\\from.cmp", test::readBytes(a))
                                .add("misc\\cmp\\to.cmp", test::readBytes(b))
                                .write(dir, "maps.gob");
    const Palette768 from = readCmp(a.string()).palette;
    const ColourMap to = readCmp(b.string());
    ASSERT_TRUE(to.light.has_value());
    const std::vector<std::string> flagSets[] = {
        {"--cmp", a.string(), "--to-cmp", b.string()},
        {"--gob", gob, "--name", "from.cmp", "--to-gob", gob, "--to-name", "to.cmp"},
    };
    for (const fs::path& file : files)
        for (const auto& flags : flagSets) {
            SCOPED_TRACE(file.filename().string() + " " + flags[0]);
            std::vector<std::string> args = {"convert", file.string(), "-o", dir.file("out.mat"), "--depth", "8"};
            args.insert(args.end(), flags.begin(), flags.end());
            const auto run = runCli(args);
            ASSERT_EQ(run.status, 0) << run.err;
            expectRemapped(file.string(), dir.file("out.mat"), from, to);
        }
}

TEST(CliRemap, KeepsTheLevelsOfASixteenBitTextureAndRefusesWhatItCannotWrite) {
    TempDir dir;
    const std::string in = dir.file("in.mat");
    test::writeBytes(in, test::MatBuilder::rgb565().texture(8, 4, 1, 3).texture(8, 4, 2, 3).bytes());
    const auto run = runCli({"convert", in, "-o", dir.file("out.mat"), "--depth", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectRemapped(in, dir.file("out.mat"), DefaultPalette(), ColourMap{DefaultPalette()});

    const auto sixteen = runCli({"convert", in, "-o", dir.file("x.mat")});
    EXPECT_EQ(sixteen.status, 2) << "only an 8-bit MAT is written from a MAT";
    test::writeBytes(dir.file("flat.mat"), test::MatBuilder::colourMat(1, 5).bytes());
    const auto flat = runCli({"convert", dir.file("flat.mat"), "-o", dir.file("y.mat"), "--depth", "8"});
    EXPECT_EQ(flat.status, 1);
    EXPECT_NE(flat.err.find("flat color texture NOT supported!"), std::string::npos) << flat.err;
    EXPECT_FALSE(fs::exists(dir.file("y.mat")));
}

}  // namespace
