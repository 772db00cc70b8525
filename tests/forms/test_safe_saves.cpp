// Saves that lose nothing: whatever stops a save (a full disk, a folder that refuses new files,
// a size limit, the writer killed half way), the old target keeps every byte and the error the
// user sees is the file layer's text. Cases that need a failing environment run in a child
// process, which reports the error text it met through a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/forms/option_settings.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/save_moments.h"
#include "core/format/formats/mat_write.h"
#include "core/forms/options.h"
#include "core/format/pixels/picture.h"
#include "paused_child.h"
#include "scripted_host.h"
#include "testsupport.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

struct ChildOutcome {
    bool exited = false;    // ended by itself (not by a signal)
    std::string errorText;  // the Error's text, empty when the save succeeded
};

// Runs `save` in a child process after `prepare` (which may drop privileges or set limits).
ChildOutcome inChild(const std::function<void()>& prepare, const std::function<void()>& save) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        try {
            prepare();
            save();
        } catch (const Error& e) {
            text = e.what();
        } catch (const std::exception& e) {
            text = std::string("unexpected: ") + e.what();
        }
        if (!text.empty() && ::write(fds[1], text.data(), text.size()) < 0) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    ChildOutcome out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.errorText.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 12));
    return bytes;
}

std::vector<std::string> entriesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Root ignores permission bits: a child running as root becomes the unprivileged "nobody" user
// before it writes, so the folder's read-only mode applies to it as to any user.
void dropRootPrivileges() {
    if (::geteuid() != 0) return;
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw std::runtime_error("cannot become nobody");
}

}  // namespace

TEST(SafeSaves, AFullDeviceIsNoOutput) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string error;
    try {
        writeFileAtomic("/dev/full", pattern(100000, 1));
    } catch (const Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Not a regular file: /dev/full");
}

TEST(SafeSaves, AReadOnlyFolderRefusesTheSaveAndKeepsTheOldTarget) {
    test::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    const std::string target = (folder / "texture.mat").string();
    const auto old = pattern(5000, 9);
    test::writeBytes(target, old);
    fs::permissions(target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    auto outcome = inChild(dropRootPrivileges, [&] { writeFileAtomic(target, pattern(8000, 2)); });
    fs::permissions(folder, fs::perms::owner_all);
    if (outcome.errorText == "cannot become nobody") GTEST_SKIP() << "running as root without setuid";

    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.errorText, "Cannot create file " + target);
    EXPECT_EQ(test::readBytes(target), old);
    EXPECT_EQ(entriesIn(folder), std::vector<std::string>{"texture.mat"});
}

// A file-size limit stops the write half way through: the temporary file is removed and the
// target is untouched. The same path serves every write error met after the temporary file exists.
TEST(SafeSaves, AWriteStoppedHalfWayLeavesNoTemporaryFileAndTheOldTarget) {
    test::TempDir dir;
    const std::string target = dir.file("big.bmp");
    const auto old = pattern(3000, 4);
    test::writeBytes(target, old);
    auto limitFileSize = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
    };
    auto outcome = inChild(limitFileSize, [&] { writeFileAtomic(target, pattern(1 << 20, 5)); });

    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.errorText, "Disk full");
    EXPECT_EQ(test::readBytes(target), old);
    EXPECT_EQ(entriesIn(dir.path()), std::vector<std::string>{"big.bmp"});
}

// The writer is killed, by SIGKILL (no clean-up possible) or SIGTERM, at each moment of its
// save: with its temporary file just made, half written, and written but not yet renamed. The
// old target keeps every byte and no temporary file stays behind; let go on, the same save
// replaces the target whole.
TEST(SafeSaves, AWriterKilledAtAnyMomentLeavesNoTemporaryFileAndTheOldTargetIntact) {
    test::TempDir dir;
    const std::string target = dir.file("cels.mat");
    const auto old = pattern(4096, 6);
    Options options;
    options.CheckBox1 = false;
    Picture picture(256, 256, PixelFormat::Bgr24);
    for (int y = 0; y < picture.height(); y += 16) picture.fill(0, y, 256, 8, {200, static_cast<std::uint8_t>(y), 40});
    test::ScriptedHost host;
    const std::string reference = dir.file("reference.mat");
    saveMat(picture, reference, options, host);
    const auto complete = test::readBytes(reference);
    fs::remove(reference);
    auto save = [&] { saveMat(picture, target, options, host); };

    for (int signal : {SIGKILL, SIGTERM}) {
        for (const char* at : {moment::TemporaryOpen, moment::HalfWritten, moment::AboutToRename}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " at " + at);
            test::writeBytes(target, old);
            test::PausedChild child = test::PausedChild::fork(save);
            ASSERT_TRUE(child.runTo(at));
            const int status = child.interrupt(signal);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
            EXPECT_EQ(test::readBytes(target), old);
            EXPECT_EQ(entriesIn(dir.path()), std::vector<std::string>{"cels.mat"});
        }
    }
    test::writeBytes(target, old);
    test::PausedChild child = test::PausedChild::fork(save);
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(child.passed(), (std::vector<std::string>{moment::TemporaryOpen, moment::HalfWritten, moment::AboutToRename}));
    EXPECT_TRUE(test::readBytes(target) == complete);
    EXPECT_EQ(entriesIn(dir.path()), std::vector<std::string>{"cels.mat"});
}

// A replaced file keeps its permission bits: a private file stays private, an executable one
// executable; a new file takes the usual bits of the user's file-creation mask.
TEST(SafeSaves, AReplacedFileKeepsItsPermissionBits) {
    test::TempDir dir;
    for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                           fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write}) {
        const std::string target = dir.file("texture.mat");
        test::writeBytes(target, pattern(100, 1));
        fs::permissions(target, mode);
        writeFileAtomic(target, pattern(200, 2));
        EXPECT_EQ(fs::status(target).permissions(), mode) << std::oct << static_cast<int>(mode);
        EXPECT_EQ(test::readBytes(target), pattern(200, 2));
        fs::remove(target);
    }
    const mode_t mask = ::umask(022);
    const std::string fresh = dir.file("fresh.mat");
    writeFileAtomic(fresh, pattern(10, 3));
    ::umask(mask);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
}

// A user who may create files in a folder could rename over a read-only file there; the save
// refuses, as opening that file for writing would, and names it.
TEST(SafeSaves, AFileTheUserMayNotWriteIsRefusedWithItsName) {
    test::TempDir dir;
    const fs::path folder = dir.path() / "shared";
    fs::create_directory(folder);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::all);
    const std::string target = (folder / "texture.mat").string();
    const auto old = pattern(300, 7);
    test::writeBytes(target, old);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    auto outcome = inChild(dropRootPrivileges, [&] { writeFileAtomic(target, pattern(800, 8)); });
    if (outcome.errorText == "cannot become nobody") GTEST_SKIP() << "running as root without setuid";
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.errorText, "File access denied: " + target);
    EXPECT_EQ(test::readBytes(target), old);
    EXPECT_EQ(entriesIn(folder), std::vector<std::string>{"texture.mat"});
}
