// celforge-cli thumbnail, run as the installed thumbnailer entry tells a file manager to run it,
// on real textures; and hostile files refused with status 1 and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "clirun.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/png.h"
#include "core/format/resample/resample.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/format/jobs/thumbnail.h"
#include "core/system/errors.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "testsupport.h"
#include "wine_prefix.h"

using namespace celforge;
using celforge::test::GobBuilder;
using celforge::test::MatBuilder;
using celforge::test::runCli;
using celforge::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The Exec line of the thumbnailer entry that is installed.
std::string thumbnailerCommand() {
    // The path is relative, so the tests must run from the folder that holds data/. If the file is
    // absent, nothing is read and the result is empty, which the exact-command assertion in the
    // entry test catches.
    std::ifstream entry("data/celforge.thumbnailer");
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return {};
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The next search starts after the inserted text, so a replacement that contains `from` itself
    // is not replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Runs the entry's command as a file manager does: %i, %o and %s put in, the program found on
// the PATH, no game known to the machine.
int runThumbnailer(const std::string& input, const std::string& output, int size, const TempDir& home) {
    std::string command = thumbnailerCommand();
    // Paths are put in single quotes for the shell, so the paths used here must hold no single
    // quote themselves.
    replaceAll(command, "%i", "'" + input + "'");
    replaceAll(command, "%o", "'" + output + "'");
    replaceAll(command, "%s", std::to_string(size));
    // The build folder goes first on PATH so the command's bare program name finds the built
    // binary. WINEPREFIX points at the empty temp folder so no installed game is found.
    const std::string shell = "PATH=\"$CELFORGE_BUILD_DIR:$PATH\" WINEPREFIX='" + home.path().string() + "' " + command;
    const int raw = std::system(shell.c_str());
    // std::system returns a wait status. Only a normal exit gives its code; a run ended any other
    // way becomes -1, which never equals the expected 0.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Level 0 of the first texture fitted here by the resampler itself: sides from the texture's
// own, the triangle filter, 8-bit textures in the built-in colours.
Picture fittedDecode(const fs::path& path, int width, int height) {
    const MatFile mat = readMat(path.string());
    // The thumbnail's format depends on whether the decoded level has alpha: Bgra32 if it does,
    // Bgr24 otherwise.
    Picture level = withAlphaFromBit15(mat.decode(0, 0, pictureColours(DefaultPalette())));
    Picture fitted(width, height, level.hasAlpha() ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
    resamplebitmap(level, fitted, filterEntry(Filter::Triangle).kernel, filterEntry(Filter::Triangle).support);
    return fitted;
}

}  // namespace

TEST(CliThumbnail, TheThumbnailerEntryWritesTheFittedDecodeOfRealTextures) {
    // The installed entry must be exactly this command. This also fails when the entry file could
    // not be read.
    ASSERT_EQ(thumbnailerCommand(), "celforge-cli thumbnail %i %o --size %s");
    if (!test::haveRealdata()) GTEST_SKIP() << "no real data";
    // `size` is the --size passed, `width` and `height` are the sides the thumbnail must have, and
    // `sourceWidth` is the texture's own width. Both cases fit a 256-wide texture into the asked
    // square.
    const struct {
        fs::path mat;
        int size, width, height, sourceWidth;
    } cases[] = {
        {test::realdata() / "jk/16bit/cemold.mat", 128, 128, 128, 256},
        {test::realdata() / "jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/"
                            "demo_2.gob__ungob/3do/mat/gozfalconanh04.mat",
         100, 100, 100, 256},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The source width is checked first, so a changed data file fails here rather than as a
        // pixel mismatch.
        ASSERT_EQ(readMat(c.mat.string()).width(), c.sourceWidth) << c.mat;
        const std::string png = dir.file("thumb.png");
        ASSERT_EQ(runThumbnailer(c.mat.string(), png, c.size, dir), 0) << c.mat;
        const Picture thumb = loadpng(png);
        const Picture expected = fittedDecode(c.mat, c.width, c.height);
        ASSERT_EQ(thumb.width(), c.width);
        ASSERT_EQ(thumb.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(thumb.pixel(x, y), expected.pixel(x, y)) << c.mat << " " << x << "," << y;
        // The thumbnail is removed so that the next case cannot pass by reading this one.
        fs::remove(png);
    }
}

TEST(CliThumbnail, HostileFilesAreRefusedWithStatusOneAndNothingWritten) {
    TempDir dir;
    const auto put = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    };
    // A complete 64x64 16-bit texture. It is cut to 300 bytes for one case, and later used whole
    // as a valid input.
    std::vector<std::uint8_t> whole = MatBuilder::rgb565().texture(64, 64).bytes();
    MatBuilder huge = MatBuilder::indexed8().texture(4, 4);
    // `huge` announces 2048x2048 but holds 4x4 data, so reading runs out of file. `over` announces
    // 2^20 per side and must be refused as too large instead.
    huge.textures[0].header.Width = 2048;
    huge.textures[0].header.Height = 2048;
    MatBuilder over = huge;
    over.textures[0].header.Width = 1 << 20;
    over.textures[0].header.Height = 1 << 20;
    // A sparse file over the size limit costs no room and must not be read.
    const std::string big = dir.file("big.mat");
    { std::ofstream(big) << "MAT "; }
    // One byte past the limit. resize_file extends the file without writing data, so the refusal
    // must come from the size alone.
    fs::resize_file(big, ThumbnailMaxFileBytes + 1);
    const std::string pipe = dir.file("pipe.mat");
    // A FIFO with no writer. Opening it for reading would wait, so the command must refuse it as
    // not a regular file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {put("text.mat", {'h', 'e', 'l', 'l', 'o'}), "Read beyond end of file"},
        {put("notmat.mat", std::vector<std::uint8_t>(200, 'x')), MatNotValid},
        {put("cut.mat", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 300)), "Read beyond end of file"},
        {put("claims.mat", huge.bytes()), "Read beyond end of file"},
        {put("over.mat", over.bytes()), msg::PictureTooLarge},
        {big, ThumbnailTooLarge},
        {pipe, "Not a regular file: " + pipe},
        {dir.file("missing.mat"), "File not found"},
    };
    for (const auto& c : cases) {
        const auto r = runCli({"thumbnail", c.input, dir.file("out.png"), "--size", "128"});
        EXPECT_EQ(r.status, 1) << c.input;
        // Every error goes to stderr as the input path, a colon and the message. The FIFO's
        // message names the path a second time.
        EXPECT_EQ(r.err, c.input + ": " + c.error + "\n");
        // Each refused input must leave no output file behind, not even a partial one.
        EXPECT_FALSE(fs::exists(dir.file("out.png"))) << c.input;
    }
    // A --size of 0 is a usage error, status 2, even with a valid texture.
    EXPECT_EQ(runCli({"thumbnail", put("ok.mat", whole), dir.file("out.png"), "--size", "0"}).status, 2);
}

TEST(CliThumbnail, EightBitTexturesTakeTheGamesDefaultColourMapWhenTheGameIsKnown) {
    TempDir dir;
    MatBuilder builder = MatBuilder::indexed8().texture(2, 2);
    // All four texels take index 1, so any sampled pixel shows colour 1. That colour is bytes 3 to
    // 5 of a 768-byte palette.
    builder.textures[0].levels[0] = {1, 1, 1, 1};
    builder.save(dir.file("one.mat"));
    // The CMP entry is "CMP ", zeros up to 64 bytes, then 768 palette bytes. Byte i is i*5+1
    // wrapped to 8 bits, e.g. 1, 6, 11, 16.
    std::vector<std::uint8_t> cmp{'C', 'M', 'P', ' '};
    cmp.resize(64, 0);
    for (int i = 0; i < 768; ++i) cmp.push_back(static_cast<std::uint8_t>(i * 5 + 1));
    test::WinePrefix wine;
    // This registers a game under the Jedi key whose res2.gob holds misc\cmp\dflt.cmp. The CLI
    // must find it through the prefix passed to runCli.
    wine.game(JkRegistryKey, "Jedi", "Resource/res2.gob", GobBuilder().add("misc\\cmp\\dflt.cmp", cmp).build());
    const Palette768& builtIn = DefaultPalette();
    const struct {
        std::string prefix;  // empty: no game known
        Rgb colour;
    } cases[] = {{"", Rgb{builtIn[3], builtIn[4], builtIn[5]}}, {wine.save(), Rgb{cmp[64 + 3], cmp[64 + 4], cmp[64 + 5]}}};
    for (const auto& c : cases) {
        const auto r = runCli({"thumbnail", dir.file("one.mat"), dir.file("t.png"), "--size", "16"}, c.prefix);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(loadpng(dir.file("t.png")).pixel(1, 1), c.colour) << c.prefix;
    }
}
