// The command line under faults: outputs that would meet under one name, damaged inputs, pipes
// given as files, malformed option values, interruptions. Each run must say what happened, by
// its status and a line naming the file, and never lose or silently replace a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "clirun.h"
#include "command_fixture.h"
#include "core/format/formats/bmp.h"
#include "core/system/paths.h"
#include "core/system/save_moments.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "paused_child.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

// Writes a seeded pattern picture as a BMP inside the temporary folder and returns its full path,
// so each test can hand the command line a real input by name.
std::string bitmap(const TempDir& dir, const std::string& name, int width, int height, int seed) {
    const std::string path = dir.file(name);
    savebmp(patternPicture(width, height, seed), path);
    return path;
}

// The binary is spawned by path through PausedChild rather than through runCli, so the
// interruption tests need the path itself, built from the CELFORGE_BUILD_DIR environment variable.
std::string cliPath() { return std::string(std::getenv("CELFORGE_BUILD_DIR")) + "/celforge-cli"; }

// Names come back sorted so that comparisons do not depend on directory order; the tests use this
// to show that no temporary file or stray output was left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// All three entries would export to wall.BMP in a folder that ignores case; the first keeps the
// name, and each later one gets the next free ~N suffix in its own case.
TEST(CliReliability, ExportEntriesMeetingUnderOneNameAreAllKept) {
    TempDir dir;
    const std::string container = GobBuilder()
                                      .add("red\\wall.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .add("blue\\wall.mat", MatBuilder::rgb565().texture(2, 4, 1).bytes())
                                      .add("green\\WALL.MAT", MatBuilder::rgb565().texture(8, 8, 1).bytes())
                                      .write(dir, "level.gob");
    const CliResult run = runCli({"gob", "export", container, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string out = dir.file("out");
    // Each rename is reported before the save it leads to, in entry order, and the run still ends
    // with -Done- and status 0 because nothing was lost.
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{
                                    "Saved " + joinPath(out, "wall.BMP") + " cmp:dflt.cmp (built-in)",
                                    "Renamed blue\\wall.mat to wall~2.BMP: wall.BMP is taken",
                                    "Saved " + joinPath(out, "wall~2.BMP") + " cmp:dflt.cmp (built-in)",
                                    "Renamed green\\WALL.MAT to WALL~3.BMP: WALL.BMP is taken",
                                    "Saved " + joinPath(out, "WALL~3.BMP") + " cmp:dflt.cmp (built-in)",
                                    "-Done-",
                                }));
    // Widths 4, 2 and 8 differ per entry, so they show that each file holds its own entry's
    // texture and was not overwritten by another.
    EXPECT_EQ(loadbmp(joinPath(out, "wall.BMP")).width(), 4);
    EXPECT_EQ(loadbmp(joinPath(out, "wall~2.BMP")).width(), 2);
    EXPECT_EQ(loadbmp(joinPath(out, "WALL~3.BMP")).width(), 8);
}

// Of the two entries, the export is expected to skip one: standard output still ends with -Done-,
// while status 1 and a count on standard error mark the export as partial.
TEST(CliReliability, AnExportThatSkipsEntriesEndsWithStatusOneAndASummary) {
    TempDir dir;
    const std::string container = GobBuilder()
                                      .add("mat\\wall.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .add("mat\\con.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .write(dir, "level.gob");
    const CliResult run = runCli({"gob", "export", container, "-o", dir.file("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(linesOf(run.out).back(), "-Done-");
    EXPECT_EQ(linesOf(run.err), std::vector<std::string>{container + ": 1 of 2 MAT entries skipped, 1 saved"});
}

// A container named only by dots before its extension would export into its own folder or its
// parent; it exports into "export" beside it instead.
TEST(CliReliability, DotNamedContainersExportIntoAFolderOfTheirOwn) {
    // A fresh TempDir for each name keeps one name's output from being mistaken for another's.
    for (const char* name : {"...gob", ".gob", "..gob"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        fs::create_directory(dir.path() / "inner");
        const std::string container = GobBuilder()
                                          .add("mat\\wall.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                          .write(dir, std::string("inner/") + name);
        const CliResult run = runCli({"gob", "export", container});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "inner" / "export" / "wall.BMP"));
        // The top folder holds only "inner", so nothing was written into the container's parent.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"inner"});
        // The inner folder holds only the container and "export", so nothing was spilled beside it
        // either.
        EXPECT_EQ(namesIn(dir.path() / "inner"), (std::vector<std::string>{name, "export"}));
    }
}

// x.bmp and x.BMP both convert to x.mat, and with two jobs they run side by side; the input given
// first must win whatever the timing, and the other fails instead of replacing it.
TEST(CliReliability, ABatchWhoseInputsMeetInOneOutputWritesTheFirstOnly) {
    TempDir dir;
    const std::string lower = bitmap(dir, "x.bmp", 4, 4, 1), upper = bitmap(dir, "x.BMP", 8, 8, 2);
    const CliResult run = runCli({"batch", lower, upper, "-j", "2"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    // Five lines are required, but only the middle three are checked here.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[1], "Saved " + dir.file("x.mat"));
    EXPECT_EQ(lines[2], "Failed " + upper + ": " + dir.file("x.mat") + " is written from " + lower);
    EXPECT_EQ(lines[3], "1 saved, 1 failed");
    EXPECT_EQ(run.err, "1 of 2 file(s) not converted\n");
    const std::vector<std::uint8_t> mat = readBytes(dir.file("x.mat"));
    // Guards the index below. Byte 116 is taken as the first texture header's width, which is 4
    // for the first input and 8 for the second.
    ASSERT_GT(mat.size(), 120u);
    EXPECT_EQ(mat[116], 4) << "the first texture header's width: the MAT of the first input";
}

// A malformed value is a usage error whether or not the run would use the option.
TEST(CliReliability, MalformedOptionValuesAreUsageErrorsWhereverTheyStand) {
    TempDir dir;
    const std::string in = bitmap(dir, "in.bmp", 4, 4, 1);
    // Hexadecimal numbers, a bad key component, an unknown filter name and a size without "x" are
    // each malformed. Some cases give an option that the command would not otherwise use.
    const std::vector<std::vector<std::string>> cases = {
        {"batch", in, "--tolerance", "0x10"},
        {"convert", in, "-o", dir.file("out.mat"), "--trans", "--tolerance", "0x10"},
        {"convert", in, "-o", dir.file("out.mat"), "--tolerance", "0x10"},
        {"convert", in, "-o", dir.file("out.bmp"), "--key", "1,2,0x3"},
        {"convert", in, "-o", dir.file("out.bmp"), "--filter", "sharpest"},
        {"alpha", in, "-o", dir.file("out.bmp"), "--tolerance", "0x10"},
        {"resample", in, "-o", dir.file("out.bmp"), "--size", "4x4", "--filter", "sharpest"},
        {"resample", in, "-o", dir.file("out.bmp"), "--size", "4by4"},
    };
    for (const auto& arguments : cases) {
        const CliResult run = runCli(arguments);
        // Status 2 sets usage errors apart from the status 1 of a failed run.
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(run.err, "") << testing::PrintToString(arguments);
    }
    // No case may create an output file before it rejects its arguments.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"in.bmp"});
}

TEST(CliReliability, FailuresNameTheFileTheyConcern) {
    TempDir dir;
    const std::string in = bitmap(dir, "in.bmp", 4, 4, 1), out = dir.file("big.bmp");
    // 16385 × 16384 is 268,451,840 pixels, just over the limit of 268,435,456 (16384 × 16384). The
    // error names the output file, not the input.
    CliResult run = runCli({"resample", in, "-o", out, "--size", "16385x16384"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, out + ": Picture too large (more than 268,435,456 pixels)\n");

    const std::string container =
        GobBuilder().add("mat\\wall.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes()).write(dir, "level.gob");
    // The parent folders do not exist, so the file cannot be created. The message names both the
    // target and the entry it was meant to hold.
    const std::string unwritable = dir.file("no/such/folder/wall.mat");
    run = runCli({"gob", "extract", container, "mat\\wall.mat", "-o", unwritable});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, unwritable + ": Cannot create file " + unwritable + " (entry mat\\wall.mat)\n");
}

// One entry name holds a newline and the other a bell character. Printed raw, the newline would
// split one listing line into two.
TEST(CliReliability, ControlCharactersInNamesArePrintedEscaped) {
    TempDir dir;
    const std::string container = GobBuilder()
                                      .add("mat\\two\nlines.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .add("mat\\bell\a.mat", MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                      .write(dir, "level.gob");
    const CliResult list = runCli({"gob", "list", container});
    EXPECT_EQ(list.status, 0);
    const std::vector<std::string> lines = linesOf(list.out);
    // Exactly two lines prove that the newline was escaped to \x0A and not written as it stands.
    ASSERT_EQ(lines.size(), 2u) << list.out;
    EXPECT_TRUE(lines[0].ends_with("\tmat\\two\\x0Alines.mat")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("\tmat\\bell\\x07.mat")) << lines[1];
    const CliResult exported = runCli({"gob", "export", container, "-o", dir.file("out")});
    // Both entries are skipped for want of a safe file name, so the export saves nothing and ends
    // with status 1.
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(linesOf(exported.out).size(), 3u) << exported.out;  // two "Skipped" lines and "-Done-"
    EXPECT_NE(exported.out.find("Skipped mat\\two\\x0Alines.mat: no safe file name"), std::string::npos);
}

// A pipe named as a container is refused at once; reading it would wait for a writer forever.
// The test holds the pipe's other end, so that a reader that does not refuse it fails instead
// of hanging.
TEST(CliReliability, APipeGivenAsAContainerIsRefusedAtOnce) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.gob");
    // The pipe carries the extension of a container, so only its file type can lead to its
    // refusal.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening read-write without blocking returns at once and gives the pipe a writer for as long
    // as the CLI runs. It is closed only after the run.
    const int holder = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    const CliResult run = runCli({"gob", "list", pipe});
    ::close(holder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, pipe + ": Not a regular file: " + pipe + "\n");
}

// celforge-cli converting a picture to a MAT over an existing one, stopped at each moment of its
// save and interrupted there: once its handlers are in place it ends with 128 + the signal (a
// KILL ends it outright), and the target keeps its old bytes with nothing left beside it.
TEST(CliReliability, AnInterruptedSaveLeavesNoTemporaryFileAndTheOldTarget) {
    // A first, uninterrupted run records every save moment in order. It also shows that a complete
    // save changes the target, so finding the old bytes later proves they were kept.
    TempDir dir;
    const std::string in = bitmap(dir, "big.bmp", 512, 256, 3), target = dir.file("big.mat");
    const std::vector<std::string> convert = {cliPath(), "convert", in, "-o", target, "--mips", "4"};
    // The old target is 1000 bytes of 7, which differ from what a real save writes.
    const std::vector<std::uint8_t> old(1000, 7);

    writeBytes(target, old);
    PausedChild whole = PausedChild::spawn(convert);
    const int status = whole.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(whole.passed(), (std::vector<std::string>{moment::Started, moment::HandlersInstalled, moment::TemporaryOpen,
                                                        moment::HalfWritten, moment::AboutToRename}));
    const std::vector<std::uint8_t> complete = readBytes(target);
    ASSERT_NE(complete, old);

    // Four signals at four moments make sixteen runs, each starting again from the old target.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        for (const char* at : {moment::HandlersInstalled, moment::TemporaryOpen, moment::HalfWritten, moment::AboutToRename}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " at " + at);
            writeBytes(target, old);
            PausedChild child = PausedChild::spawn(convert);
            // runTo leaves the child paused at the named moment, so the signal arrives at exactly
            // that point of the save.
            ASSERT_TRUE(child.runTo(at));
            const int interrupted = child.interrupt(signal);
            // SIGKILL cannot be caught, so the process ends by the signal itself, and the target
            // must still survive.
            if (signal == SIGKILL) {
                EXPECT_TRUE(WIFSIGNALED(interrupted) && WTERMSIG(interrupted) == SIGKILL);
            } else {
                // A caught signal ends with 128 plus its number; SIGTERM (15), for example, gives
                // 143.
                EXPECT_TRUE(WIFEXITED(interrupted) && WEXITSTATUS(interrupted) == 128 + signal) << interrupted;
            }
            EXPECT_EQ(readBytes(target), old);
            // Only the input and the untouched target remain, so no temporary file survives any
            // interruption.
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"big.bmp", "big.mat"}));
        }
    }
}

// A signal that comes before the handlers are in place ends the process by the signal itself,
// and nothing has been touched yet.
TEST(CliReliability, ASignalBeforeTheHandlersEndsTheCommandAndTouchesNothing) {
    TempDir dir;
    const std::string in = bitmap(dir, "small.bmp", 16, 16, 4), target = dir.file("small.mat");
    const std::vector<std::uint8_t> old(100, 9);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        writeBytes(target, old);
        PausedChild child = PausedChild::spawn({cliPath(), "convert", in, "-o", target});
        // Started comes before HandlersInstalled, so at this point the default action of the
        // signal still applies.
        ASSERT_TRUE(child.runTo(moment::Started));
        const int status = child.interrupt(signal);
        // The status shows death by that same signal, not an exit code, because no handler was
        // installed to turn it into 128 plus the signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(readBytes(target), old);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"small.bmp", "small.mat"}));
    }
}
