/*
 * Measures how far a read raises peak resident memory by running it in a forked child. The child
 * caps its address space, resets the kernel's high-water mark and notes its resident size. It then
 * runs the read and writes back the growth in KiB, a newline and the read's result text. The
 * parent reads the pipe to end of file, reaps the child and parses the report; expectCleanRefusal
 * turns that outcome into test expectations.
 */
#include "peak_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/system/errors.h"

#ifdef CELFORGE_ASAN
// AddressSanitizer's runtime reads these options at start; they cap any single allocation at 1024
// MB.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

namespace celforge::test {

namespace {

long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}

void capAddressSpace() {
#ifndef CELFORGE_ASAN
    const long vmKiB = statusField("VmSize");
    // Current virtual size plus 1 GiB, in bytes: VmSize 200000 KiB gives (200000 + 1048576) *
    // 1024.
    const rlim_t cap = static_cast<rlim_t>(vmKiB + 1024 * 1024) * 1024;
    rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

ReadOutcome readInChild(const std::function<void()>& read) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        // The 60-second alarm above ends a hung read with SIGALRM, which the parent reports as a
        // signal.
        capAddressSpace();
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
        // Taken after the reset, so VmHWM minus this counts only the read's growth.
        const long before = statusField("VmRSS");
        std::string result = "no error";
        try {
            read();
        } catch (const Error& e) {
            result = e.what();
        } catch (const std::exception& e) {
            result = std::string("unexpected exception: ") + e.what();
        }
        std::ostringstream report;
        report << statusField("VmHWM") - before << '\n' << result;
        const std::string text = report.str();
        if (::write(fds[1], text.data(), text.size()) < 0) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    // Reads to end of file, which arrives once the child exits; the parent's write end was closed
    // first so it cannot hold the pipe open.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ReadOutcome out;
    if (WIFSIGNALED(status)) {
        // peakKiB stays -1 here, which fails expectCleanRefusal's check that it is at least 0.
        out.result = std::string("killed by signal ") + strsignal(WTERMSIG(status));
        return out;
    }
    const auto newline = text.find('\n');
    if (newline == std::string::npos) {
        out.result = "child ended without a report";
        return out;
    }
    out.peakKiB = std::stol(text.substr(0, newline));
    out.result = text.substr(newline + 1);
    return out;
}

void expectCleanRefusal(const std::function<void()>& read, const std::string& expected) {
    const ReadOutcome out = readInChild(read);
    EXPECT_EQ(out.result, expected);
    EXPECT_GE(out.peakKiB, 0);
    EXPECT_LT(out.peakKiB, PeakLimitKiB) << "peak memory grew by " << out.peakKiB << " KiB";
}

}  // namespace celforge::test
