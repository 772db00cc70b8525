#pragma once
// A child process that stops at the moments of a save (see core/system/save_moments.h): the
// test learns each moment the child reaches, and there lets it go on or sends it a signal. So a
// test interrupts a save exactly where it means to, on a machine of any speed.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace celforge::test {

class PausedChild {
public:
    // Runs argv[0] with those arguments.
    static PausedChild spawn(const std::vector<std::string>& argv);
    // Runs `work` in a forked copy of this process, which then ends with status 0, or 2 when
    // `work` threw.
    static PausedChild fork(const std::function<void()>& work);

    PausedChild(PausedChild&& other) noexcept;
    PausedChild& operator=(PausedChild&&) = delete;
    ~PausedChild();  // a child still running is killed and reaped

    // Lets the child go on until it stops at `moment`; every moment passed on the way is kept in
    // passed(). False when the child ended first.
    bool runTo(const std::string& moment);
    // Lets the child run to its end without stopping again; gives its wait status.
    int finish();
    // Sends the signal to the stopped child and gives its wait status.
    int interrupt(int signal);

    const std::vector<std::string>& passed() const { return passed_; }

private:
    PausedChild() = default;
    std::string nextMoment();  // empty once the child has ended
    int reap();

    pid_t pid_ = -1;
    int reports_ = -1;  // what the child reaches
    int resume_ = -1;   // one byte lets it go on
    std::vector<std::string> passed_;
};

}  // namespace celforge::test
