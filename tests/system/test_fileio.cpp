#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/inflight_files.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;
namespace fs = std::filesystem;

namespace {
std::size_t entriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
}  // namespace

TEST(FileIo, InputFileReadsAndRefusesShortReads) {
    test::TempDir dir;
    test::writeBytes(dir.file("a"), {1, 0, 0, 0, 2});
    InputFile f(dir.file("a"));
    EXPECT_EQ(f.size(), 5u);
    EXPECT_EQ(f.readI32(), 1);
    EXPECT_EQ(errorOf([&] { f.readI32(); }), "Read beyond end of file");
    f.seek(100);
    EXPECT_EQ(errorOf([&] { f.read(1); }), "Read beyond end of file");
    EXPECT_EQ(errorOf([&] { InputFile g(dir.file("missing")); }), "File not found");
    EXPECT_EQ(errorOf([&] { InputFile g(dir.path().string()); }), "File access denied");
}

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string target = dir.file("out.bin");
    writeFileAtomic(target, std::string("old"));
    writeFileAtomic(target, std::string("new content"));
    EXPECT_EQ(readWholeFile(target).size(), 11u);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(FileIo, AtomicWriteReplacesASymbolicLinkWithoutFollowingIt) {
    test::TempDir dir;
    const std::string victim = dir.file("victim");
    writeFileAtomic(victim, std::string("keep"));
    fs::create_symlink(victim, dir.file("link"));
    writeFileAtomic(dir.file("link"), std::string("replaced"));
    EXPECT_FALSE(fs::is_symlink(dir.file("link")));
    EXPECT_EQ(readWholeFile(victim).size(), 4u);
}

TEST(FileIo, FailedWritesKeepTheOldTargetAndReportTheUsersText) {
    test::TempDir dir;
    EXPECT_EQ(errorOf([&] { writeFileAtomic(dir.file("no/such/folder/x"), std::string("x")); }),
              "Cannot create file " + dir.file("no/such/folder/x"));
    // A target that is a folder is no file to replace; the folder and its content stay.
    fs::create_directory(dir.file("folder"));
    test::writeBytes(dir.file("folder/inside"), {1});
    EXPECT_EQ(errorOf([&] { writeFileAtomic(dir.file("folder"), std::string("x")); }),
              "Not a regular file: " + dir.file("folder"));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// A pipe or a device at the target is never opened: writing into a pipe would wait for a reader
// forever. The test holds the pipe's other end open, so that a writer that opened it would
// not block but leave its bytes in the pipe, which the test then finds.
TEST(FileIo, OutputsThatAreNotRegularFilesAreRefusedUnopened) {
    test::TempDir dir;
    const std::string pipe = dir.file("a.mat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int holder = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    EXPECT_EQ(errorOf([&] { writeFileAtomic(pipe, std::string("x")); }), "Not a regular file: " + pipe);
    char byte = 0;
    EXPECT_EQ(::read(holder, &byte, 1), -1) << "nothing was written into the pipe";
    ::close(holder);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    for (const char* device : {"/dev/null", "/dev/full"}) {
        if (!fs::exists(device)) continue;
        EXPECT_EQ(errorOf([&] { writeFileAtomic(device, std::string("x")); }), std::string("Not a regular file: ") + device);
    }
}

// Opening a pipe for reading waits for a writer: an input that is not a regular file is refused
// at once, with its name. The test holds the pipe's other end open itself, so that the old
// blocking open would at least return and the test would fail instead of hanging.
TEST(FileIo, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    test::TempDir dir;
    const std::string pipe = dir.file("res2.gob");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int holder = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    EXPECT_EQ(errorOf([&] { InputFile f(pipe); }), "Not a regular file: " + pipe);
    EXPECT_EQ(errorOf([&] { readWholeFile(pipe); }), "Not a regular file: " + pipe);
    EXPECT_FALSE(fileExists(pipe));
    ::close(holder);
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(errorOf([&] { readWholeFile("/dev/zero"); }), "Not a regular file: /dev/zero");
    }
}

// The registry of named temporary files removes what is registered, and only that.
TEST(FileIo, TheInFlightRegistryRemovesTheRegisteredFilesOnly) {
    test::TempDir dir;
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp"}) test::writeBytes(dir.file(name), {1});
    const int a = InFlightFiles::track(dir.file("a.tmp"));
    const int b = InFlightFiles::track(dir.file("b.tmp"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    InFlightFiles::untrack(b);
    InFlightFiles::removeAll();
    InFlightFiles::untrack(a);
    EXPECT_FALSE(fs::exists(dir.file("a.tmp")));
    EXPECT_TRUE(fs::exists(dir.file("b.tmp")));
    EXPECT_TRUE(fs::exists(dir.file("c.tmp")));
}

// New files of a run are flushed together at its end; they are complete and in place at once.
TEST(FileIo, ADeferredFlushLeavesEveryFileInPlace) {
    test::TempDir dir;
    {
        DeferredFlush flush;
        writeFileAtomic(dir.file("one"), std::string("first"));
        writeFileAtomic(dir.file("one"), std::string("replaced"));
        writeFileAtomic(dir.file("two"), std::string("second"));
        flush.finish();
    }
    EXPECT_EQ(readWholeFile(dir.file("one")).size(), 8u);
    EXPECT_EQ(readWholeFile(dir.file("two")).size(), 6u);
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// A temporary named by a process that is gone (killed between its link and its rename) is
// removed by the next write into its folder; one of a running process, or another name, stays.
TEST(FileIo, AWriteRemovesTheTemporariesOfProcessesThatAreGone) {
    test::TempDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    auto name = [](long pid) { return ".celforge-" + std::to_string(pid) + "-0123456789abcdef.tmp"; };
    const std::string stale = name(gone), running = name(::getppid()), own = name(::getpid());
    const std::string others[] = {running, own, ".celforge-0123456789abcdef.tmp", ".celforge-" + std::to_string(gone) + "-xyz.tmp"};
    test::writeBytes(dir.file(stale), {1});
    for (const std::string& other : others) test::writeBytes(dir.file(other), {2});
    writeFileAtomic(dir.file("texture.mat"), std::string("new"));
    EXPECT_FALSE(fs::exists(dir.file(stale)));
    for (const std::string& other : others) EXPECT_TRUE(fs::exists(dir.file(other))) << other;
}
