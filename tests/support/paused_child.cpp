/*
 * Starts a child process that pauses at named moments and lets a test step it through them.
 * MomentPipes makes two pipes whose child ends are passed as descriptor numbers in
 * CELFORGE_SAVE_MOMENTS. The child reports each moment as a line on one pipe and waits on the
 * other. runTo reads lines and answers each with a byte until the wanted moment. finish closes the
 * resume pipe and drains the reports, and interrupt sends a signal. Each of these ends by reaping
 * the child.
 */
#include "paused_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace celforge::test {

namespace {

// Two pipes: the child reports on one and waits on the other. The test's ends are closed on
// exec, so no other child started meanwhile keeps them open.
struct MomentPipes {
    int reportRead = -1, reportWrite = -1, resumeRead = -1, resumeWrite = -1;
    MomentPipes() {
        int report[2], resume[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        reportRead = report[0];
        reportWrite = report[1];
        resumeRead = resume[0];
        resumeWrite = resume[1];
    }
    std::string variable() const {
        // The numbers are the child's ends, for example "CELFORGE_SAVE_MOMENTS=5,8".
        return "CELFORGE_SAVE_MOMENTS=" + std::to_string(reportWrite) + "," + std::to_string(resumeRead);
    }
};

}  // namespace

PausedChild PausedChild::spawn(const std::vector<std::string>& argv) {
    MomentPipes pipes;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicating a descriptor onto itself clears its close-on-exec flag in the child only.
    posix_spawn_file_actions_adddup2(&actions, pipes.reportWrite, pipes.reportWrite);
    posix_spawn_file_actions_adddup2(&actions, pipes.resumeRead, pipes.resumeRead);
    // posix_spawn takes non-const char pointers, so argv is copied into strings that stay alive
    // through the call.
    std::vector<std::string> args = argv;
    std::vector<char*> argPointers;
    for (std::string& a : args) argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    std::string variable = pipes.variable();
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("CELFORGE_SAVE_MOMENTS=", 0) != 0) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);

    PausedChild child;
    // posix_spawn uses args[0] as a path without searching PATH.
    const int failed = ::posix_spawn(&child.pid_, args[0].c_str(), &actions, nullptr, argPointers.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipes.reportWrite);
    ::close(pipes.resumeRead);
    // The child's ends were closed above, so once the child exits nothing holds the report write
    // end and nextMoment sees end of file.
    child.reports_ = pipes.reportRead;
    child.resume_ = pipes.resumeWrite;
    if (failed != 0) throw std::runtime_error("spawn " + args[0]);
    return child;
}

PausedChild PausedChild::fork(const std::function<void()>& work) {
    MomentPipes pipes;
    // Built before forking and kept in scope: putenv keeps the pointer rather than a copy, so the
    // string must outlive work.
    const std::string variable = pipes.variable();
    PausedChild child;
    child.pid_ = ::fork();
    if (child.pid_ < 0) throw std::runtime_error("fork");
    if (child.pid_ == 0) {
        ::close(pipes.reportRead);
        ::close(pipes.resumeWrite);
        ::putenv(const_cast<char*>(variable.c_str()));
        // _exit keeps the copied process from running the parent's exit handlers and static
        // destructors; a throw from work becomes status 2.
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(pipes.reportWrite);
    ::close(pipes.resumeRead);
    child.reports_ = pipes.reportRead;
    child.resume_ = pipes.resumeWrite;
    return child;
}

PausedChild::PausedChild(PausedChild&& other) noexcept
    : pid_(other.pid_), reports_(other.reports_), resume_(other.resume_), passed_(std::move(other.passed_)) {
    // The moved-from object's destructor then kills and closes nothing.
    other.pid_ = other.reports_ = other.resume_ = -1;
}

PausedChild::~PausedChild() {
    // SIGKILL followed by a reap leaves no zombie; pid_ is -1 after a move or an earlier reap.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
    if (reports_ >= 0) ::close(reports_);
    if (resume_ >= 0) ::close(resume_);
}

std::string PausedChild::nextMoment() {
    std::string line;
    char c = 0;
    for (;;) {
        // Reads one byte at a time so nothing past the newline is consumed. End of file or an
        // error returns empty, dropping any partial line.
        const ssize_t got = ::read(reports_, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        if (c == '\n') return line;
        line += c;
    }
}

bool PausedChild::runTo(const std::string& moment) {
    for (;;) {
        const std::string reached = nextMoment();
        // An empty result means the child ended, so a moment named by an empty line cannot be told
        // apart from the end.
        if (reached.empty()) return false;
        passed_.push_back(reached);
        // Returns without replying, so the child stays paused until the next runTo, finish or
        // interrupt.
        if (reached == moment) return true;
        const char go = 1;
        if (::write(resume_, &go, 1) != 1) return false;
    }
}

int PausedChild::finish() {
    ::close(resume_);  // every later wait ends at once
    resume_ = -1;
    // Collects the moments the child still reports until its report pipe reaches end of file.
    for (std::string reached; !(reached = nextMoment()).empty();) passed_.push_back(reached);
    return reap();
}

// Gives the raw wait status: a child ended by SIGTERM shows WIFSIGNALED with WTERMSIG SIGTERM.
int PausedChild::interrupt(int signal) {
    ::kill(pid_, signal);
    return reap();
}

int PausedChild::reap() {
    int status = 0;
    // Retries only on EINTR; status stays 0 if waitpid fails otherwise.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared so the destructor never signals a process id that may have been reused.
    pid_ = -1;
    return status;
}

}  // namespace celforge::test
