// celforge-cli batch: the window's batch conversion from the command line, several files at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "clirun.h"
#include "command_fixture.h"
#include "command_rig.h"
#include "core/format/formats/mat.h"
#include "core/format/jobs/batch_convert.h"
#include "core/format/formats/bmp.h"
#include "core/system/fileio.h"
#include "core/forms/option_settings.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Each test gets its own TempDir, and bitmaps are written into it, so celforge-cli batch writes
// each MAT beside its input under the input's name with the extension replaced by .mat.
class CliBatch : public ::testing::Test {
protected:
    // Writes a patternPicture of the given size as a BMP in the fixture's directory and returns
    // its path; a different seed gives a different pattern, so files in one run differ.
    std::string bitmap(const std::string& name, int width, int height, int seed) {
        const std::string path = dir.file(name);
        savebmp(patternPicture(width, height, seed), path);
        return path;
    }
    // The MAT the window's batch writes for the file with these options, made beside a copy.
    std::vector<std::uint8_t> expectedMat(const std::string& bmp, const Options& options) {
        // The reference conversion runs on a copy in a separate TempDir, so its copy.mat can
        // neither overwrite nor be mistaken for the MAT the command line wrote in dir.
        TempDir other;
        const std::string copy = other.file("copy.bmp");
        writeBytes(copy, readBytes(bmp));
        // The log lines are dropped; only the written file is compared.
        struct Quiet : BatchSink {
            void logLine(const std::string&) override {}
        } sink;
        BatchRequest request;
        request.inputs = {copy};
        // The lambda captures options by reference, which holds because convertBatch calls it
        // before expectedMat returns; the colour map is a default-constructed one.
        request.settings = [&options] { return batchFileSettings(options, ColourMap{}); };
        EXPECT_EQ(convertBatch(sink, request).saved, 1);
        return readBytes(other.file("copy.mat"));
    }
    // The closing line carries the elapsed time, which differs from run to run, so only its shape
    // is checked, e.g. "-Done- 37 mS".
    static void expectDoneLine(const std::string& line) {
        EXPECT_TRUE(std::regex_match(line, std::regex("-Done- [0-9]+ mS"))) << line;
    }

    TempDir dir;
};

}  // namespace

TEST_F(CliBatch, WritesEachBitmapBesideItAndLogsInInputOrder) {
    std::vector<std::string> args = {"batch", "-j", "3"};
    std::vector<std::string> bitmaps;
    for (int i = 0; i < 9; ++i) {
        // i == 1 gives "b.BMP", so an upper-case extension must be taken as a bitmap too.
        const std::string name = std::string(1, static_cast<char>('a' + i)) + (i == 1 ? ".BMP" : ".bmp");
        bitmaps.push_back(bitmap(name, 12 + i, 8, i));
        args.push_back(bitmaps.back());
    }
    args.push_back(dir.file("notes.txt"));
    const CliResult r = runCli(args);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 12u) << r.out;
    EXPECT_EQ(lines[0], "10 File(s) selected to convert");
    EXPECT_EQ(lines[10], "9 saved, 0 failed");
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        // Dropping the last four characters works for ".bmp" and ".BMP" alike, so b.BMP gives
        // b.mat.
        const std::string mat = bitmaps[i].substr(0, bitmaps[i].size() - 4) + ".mat";
        EXPECT_EQ(lines[i + 1], "Saved " + mat);
        // Default Options must give the same bytes as running batch with no flags.
        EXPECT_EQ(readBytes(mat), expectedMat(bitmaps[i], Options{})) << mat;
    }
    expectDoneLine(lines.back());
}

// Each flag set must write exactly what the library's batch writes with the matching Options
// fields set, so the flags and those fields must stay in step.
TEST_F(CliBatch, TheMatOptionsShapeEveryFile) {
    struct Case {
        std::vector<std::string> flags;
        Options options;
    };
    Options trans;
    trans.CheckBox3 = true;
    trans.Edit1 = "255";
    trans.Edit3 = "255";
    trans.Edit4 = "3";
    Options levels;
    levels.TrackBar1 = 4;
    levels.TrackBar2 = 5;  // Lanczos3
    Options plain;
    plain.CheckBox1 = false;
    plain.CheckBox2 = false;
    const Case cases[] = {
        {{"--trans", "--key", "255,0,255", "--tolerance", "3"}, trans},
        {{"--mips", "4", "--filter", "LANCZOS3"}, levels},
        {{"--no-mips", "--no-resize"}, plain},
    };
    // 100 x 60 has no power-of-two side, so the resize and mipmap settings change the output.
    const std::string odd = bitmap("odd.bmp", 100, 60, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.front());
        std::vector<std::string> args = {"batch", odd};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Every case rewrites the same odd.mat, so it is compared before the next case runs.
        EXPECT_EQ(readBytes(dir.file("odd.mat")), expectedMat(odd, c.options));
    }
}

// Over two jobs, a two-byte file and a missing path between good ones each get a Failed line in
// input order while the others are still saved; the run ends with status 1 and one summary line on
// standard error.
TEST_F(CliBatch, AFailedFileIsLoggedAndTheRunGoesOn) {
    const std::string a = bitmap("a.bmp", 4, 4, 1), c = bitmap("c.bmp", 4, 4, 3);
    const std::string bad = dir.file("b.bmp"), missing = dir.file("missing.bmp");
    writeBytes(bad, {'X', 'Y'});
    const CliResult r = runCli({"batch", "-j", "2", a, bad, missing, c});

    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1),
              (std::vector<std::string>{"4 File(s) selected to convert", "Saved " + dir.file("a.mat"),
                                        "Failed " + bad + ": Not a valid BMP file",
                                        "Failed " + missing + ": File not found", "Saved " + dir.file("c.mat"),
                                        "2 saved, 2 failed"}));
    expectDoneLine(lines.back());
    EXPECT_EQ(r.err, "2 of 4 file(s) not converted\n");
}

// The window's batch (over the scripted host) and celforge-cli batch run one job, so the same
// inputs give the same log: a bad file and a second picture writing an earlier one's MAT each
// get their "Failed" line, and a name that is no picture is counted without one.
TEST_F(CliBatch, TheWindowAndTheCommandLineLogTheSameLines) {
    // x.bmp and x.BMP both map to x.mat; the earlier input, lower, is written and upper fails,
    // giving a count line, Saved a, Saved x, Failed bad, Failed upper, the summary and the time:
    // seven lines.
    const std::string lower = bitmap("x.bmp", 8, 8, 1), upper = bitmap("x.BMP", 4, 4, 2);
    const std::string a = bitmap("a.bmp", 8, 4, 3), bad = dir.file("bad.png"), notes = dir.file("notes.txt");
    writeBytes(bad, {'X', 'Y'});
    writeBytes(notes, {'h', 'i'});
    const std::vector<std::string> inputs = {a, lower, bad, upper, notes};

    CommandRig rig;
    rig.host.acceptMany(inputs);
    rig.run(&MainForm::BatchConvertBMPs1Click);
    ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages.front();
    const std::vector<std::uint8_t> windowMat = readBytes(dir.file("x.mat"));
    // Removing the window's MATs makes the command line write them afresh, so the final comparison
    // sees its bytes.
    for (const char* mat : {"a.mat", "x.mat"}) std::filesystem::remove(dir.file(mat));

    std::vector<std::string> args = {"batch", "-j", "3"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliResult r = runCli(args);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> cli = linesOf(r.out), window = rig.host.batchLog;

    ASSERT_EQ(window.size(), 7u);
    EXPECT_EQ(window[3].rfind("Failed " + bad + ": ", 0), 0u) << window[3];
    EXPECT_EQ(window[4], "Failed " + upper + ": " + dir.file("x.mat") + " is written from " + lower);
    ASSERT_EQ(cli.size(), window.size()) << r.out;
    // Every line but the closing time is the same.
    EXPECT_EQ(std::vector<std::string>(cli.begin(), cli.end() - 1),
              std::vector<std::string>(window.begin(), window.end() - 1));
    expectDoneLine(window.back());
    expectDoneLine(cli.back());
    EXPECT_EQ(readBytes(dir.file("x.mat")), windowMat) << "the first of the two is written, by both";
}

// Status 2 is a usage error: non-integers, an unknown filter, five mipmaps, negative jobs, and key
// or tolerance values outside 0 to 255 in both "--flag value" and "--flag=value" forms; a.mat must
// not exist afterwards, so options are checked before any file is converted.
TEST_F(CliBatch, BadOptionsAreUsageErrorsBeforeAnyFileIsWritten) {
    const std::string a = bitmap("a.bmp", 4, 4, 1);
    const std::vector<std::vector<std::string>> cases = {
        {"--key", "1,2,x"}, {"--tolerance", "lots"}, {"--filter", "sharpest"}, {"--mips", "5"}, {"-j", "-1"},
        {"--key", "256,0,0"}, {"--key=-1,0,0"}, {"--tolerance=-5"}, {"--tolerance", "256"}};
    for (const auto& flags : cases) {
        SCOPED_TRACE(flags.front());
        std::vector<std::string> args = {"batch", a};
        args.insert(args.end(), flags.begin(), flags.end());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(fileExists(dir.file("a.mat")));
    }
    // The messages quote the offending token.
    EXPECT_NE(runCli({"batch", a, "--key", "1,2,x"}).err.find("'x' is not a valid integer value"), std::string::npos);
    EXPECT_NE(runCli({"batch", a, "--key", "0,256,0"}).err.find("'256' is not a value from 0 to 255"), std::string::npos);
}

// With "Batch writes 8-bit MATs" the window's batch writes against the colour map in force the
// same files as celforge-cli batch --depth 8 against that colour map, with the same settings.
TEST_F(CliBatch, TheWindowsEightBitBatchWritesTheFilesOfTheCommandLines) {
    // A colour map whose light tables keep entry 40 lit in the dark: left out by both.
    std::vector<std::uint8_t> cmp = {'C', 'M', 'P', ' '};
    // The map is the 4-byte signature padded to 64 bytes, 768 palette bytes (256 RGB entries, i *
    // 7 + 3 cut to a byte), then 64 light levels of 256 entries, where level 0 maps every entry to
    // 0 but entry 40.
    cmp.resize(64, 0);
    for (int i = 0; i < 768; ++i) cmp.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    for (int level = 0; level < 64; ++level)
        for (int i = 0; i < 256; ++i) cmp.push_back(static_cast<std::uint8_t>(level == 0 && i != 40 ? 0 : i));
    const std::string cmpPath = dir.file("level.cmp");
    writeBytes(cmpPath, cmp);
    struct Case {
        const char* what;
        bool dither, transparent;
        std::vector<std::string> flags;
    };
    const Case cases[] = {{"defaults", false, false, {}}, {"dithered, transparent", true, true, {"--dither", "--trans"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir window, cli;
        std::vector<std::string> inWindow, args = {"batch", "--depth", "8", "--to-cmp", cmpPath};
        const std::pair<int, int> sizes[] = {{16, 16}, {12, 8}, {40, 20}};  // fitted to powers of two
        for (int i = 0; i < 3; ++i) {
            const std::string name = "p" + std::to_string(i) + ".bmp";
            Picture picture = patternPicture(sizes[i].first, sizes[i].second, i + 3);
            // A black 2 x 2 corner puts black among the colours matched against the map in every
            // picture.
            picture.fill(0, 0, 2, 2, {0, 0, 0});
            // The same picture goes into two directories, so the window and the command line write
            // their MATs apart.
            savebmp(picture, window.file(name));
            savebmp(picture, cli.file(name));
            inWindow.push_back(window.file(name));
            args.push_back(cli.file(name));
        }
        args.insert(args.end(), c.flags.begin(), c.flags.end());

        CommandRig rig;
        // The map is loaded before the options are set and the batch runs, so the window's batch
        // converts against it, as --to-cmp does for the command line.
        rig.host.accept(cmpPath);
        rig.run(&MainForm::LoadCMP1Click);
        rig.options.setBatchIndexedBox(true);
        rig.options.setDitherBox(c.dither);
        rig.options.setCheckBox3(c.transparent);
        rig.host.acceptMany(inWindow);
        rig.run(&MainForm::BatchConvertBMPs1Click);
        ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages.front();
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        for (int i = 0; i < 3; ++i) {
            const std::string mat = "p" + std::to_string(i) + ".mat";
            const std::vector<std::uint8_t> written = readBytes(window.file(mat));
            // The window's file must itself be 8-bit, so the equality below cannot come from two
            // 16-bit files matching.
            EXPECT_EQ(readMat(window.file(mat)).bitsPerPixel(), 8) << mat;
            EXPECT_EQ(written, readBytes(cli.file(mat))) << mat;
        }
    }
}
