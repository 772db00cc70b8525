// celforge-cli convert of a MAT into an 8-bit MAT: every cel and level read through one colour map
// and written against another, run end to end on the real animated 8-bit textures.
#include <gtest/gtest.h>

#include "clirun.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/format/quantise/quantise.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::runCli;
using celforge::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> indicesOf(const Picture& p) { return {p.data(), p.data() + p.byteSize()}; }

// The level as colours, its pixels of entry 0 transparent when the texture keys on entry 0.
Picture sourceColours(const MatFile& in, int cel, int k, const Palette768& a) {
    const Picture level = in.decode(cel, k, pictureColours(a));
    if (in.sixteenBit() || in.textures()[static_cast<std::size_t>(cel)].header.Transparent == 0) return level;
    Picture out = level.converted(PixelFormat::Bgra32);
    for (int y = 0; y < level.height(); ++y)
        for (int x = 0; x < level.width(); ++x)
            if (level.row(y)[x] == 0) out.row(y)[4 * x + 3] = 0;
    return out;
}

// Every cel and level of `output`, decoded through B, equals the decode of the same cel and level
// of `input` through A quantised to B (self-lit colours of B left out unless `selfLit`). A texture
// keyed on entry 0 stays keyed: its entry-0 pixels stay 0 and no other pixel takes 0.
void expectRemapped(const std::string& input, const std::string& output, const Palette768& a, const ColourMap& b,
                    bool selfLit = false) {
    const MatFile in = readMat(input);
    const MatFile out = readMat(output);
    ASSERT_EQ(out.bitsPerPixel(), 8);
    ASSERT_EQ(out.textures().size(), in.textures().size());
    ASSERT_EQ(out.levelsPresent(), in.levelsPresent());
    ASSERT_EQ(out.mipCountDeclared(), in.levelsPresent());
    int changed = 0;
    for (int cel = 0; cel < static_cast<int>(in.textures().size()); ++cel) {
        const bool keyed = !in.sixteenBit() && in.textures()[static_cast<std::size_t>(cel)].header.Transparent != 0;
        EXPECT_EQ(out.textures()[static_cast<std::size_t>(cel)].header.Transparent, keyed ? 1 : 0);
        for (int k = 0; k < in.levelsPresent(); ++k) {
            QuantiseSettings settings;
            settings.excludeSelfLit = !selfLit;
            if (keyed) settings.transparency = ColourKey{};
            const Picture expected = quantise(sourceColours(in, cel, k, a), b.palette, b.lightTables(), settings);
            const Picture written = out.decode(cel, k, pictureColours(b.palette));
            ASSERT_EQ(indicesOf(written), indicesOf(expected)) << "cel " << cel << " level " << k;
            const std::vector<std::uint8_t> before = indicesOf(in.decode(cel, k, pictureColours(a)));
            changed += indicesOf(written) != before;
            if (!keyed) continue;
            for (std::size_t i = 0; i < before.size(); ++i)
                ASSERT_EQ(indicesOf(written)[i] == 0, before[i] == 0) << "cel " << cel << " level " << k << " pixel " << i;
        }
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
    // Every entry of B but 0 is self-lit: keyed textures need them.
    const std::vector<std::string> flagSets[] = {
        {"--cmp", a.string(), "--to-cmp", b.string(), "--allow-self-lit"},
        {"--gob", gob, "--name", "from.cmp", "--to-gob", gob, "--to-name", "to.cmp", "--allow-self-lit"},
    };
    for (const char* keyed : {"FIRE_ANI.MAT"}) {
        const MatFile fire = readMat((files[1].parent_path() / keyed).string());
        EXPECT_EQ(fire.textures()[0].header.Transparent, 1) << "the file the keyed rule is checked on";
    }
    for (const fs::path& file : files)
        for (const auto& flags : flagSets) {
            SCOPED_TRACE(file.filename().string() + " " + flags[0]);
            std::vector<std::string> args = {"convert", file.string(), "-o", dir.file("out.mat"), "--depth", "8"};
            args.insert(args.end(), flags.begin(), flags.end());
            const auto run = runCli(args);
            ASSERT_EQ(run.status, 0) << run.err;
            expectRemapped(file.string(), dir.file("out.mat"), from, to, true);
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

// A texture keyed on entry 0 keeps its key through a remap, with or without --trans, and --trans
// adds the colour key's pixels; a file cut inside a level it declares is refused.
TEST(CliRemap, AKeyedTextureStaysKeyedAndACutFileIsRefused) {
    TempDir dir;
    test::MatBuilder builder = test::MatBuilder::indexed8().texture(4, 2, 1, 2);
    builder.textures[0].header.Transparent = 1;
    // Entry 0 twice, black (entry 63 of the built-in map) once, white (entry 255) elsewhere.
    builder.textures[0].levels[0] = {0, 255, 63, 255, 255, 0, 255, 255};
    builder.textures[0].levels[1] = {0, 255};
    builder.save(dir.file("keyed.mat"));
    struct Case { std::vector<std::string> flags; std::vector<bool> clear; };
    const Case cases[] = {
        {{}, {true, false, false, false, false, true, false, false}},
        {{"--trans"}, {true, false, true, false, false, true, false, false}},  // the black key adds entry 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "plain" : c.flags[0]);
        std::vector<std::string> args = {"convert", dir.file("keyed.mat"), "-o", dir.file("out.mat"), "--depth", "8"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const auto run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const MatFile out = readMat(dir.file("out.mat"));
        EXPECT_EQ(out.textures()[0].header.Transparent, 1);
        const std::vector<std::uint8_t> level0 = indicesOf(out.decode(0, 0, pictureColours(DefaultPalette())));
        for (std::size_t i = 0; i < level0.size(); ++i) EXPECT_EQ(level0[i] == 0, c.clear[i]) << i;
        EXPECT_EQ(indicesOf(out.decode(0, 1, pictureColours(DefaultPalette())))[0], 0) << "level 1 keeps its key";
    }
    const std::vector<std::uint8_t> whole = builder.bytes();
    test::writeBytes(dir.file("cut.mat"), {whole.begin(), whole.end() - 1});
    const auto cut = runCli({"convert", dir.file("cut.mat"), "-o", dir.file("cut-out.mat"), "--depth", "8"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, dir.file("cut.mat") + ": Read beyond end of file\n");
    EXPECT_FALSE(fs::exists(dir.file("cut-out.mat")));
}

}  // namespace
