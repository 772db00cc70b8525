#pragma once
// A one-line progress bar for long runs, drawn only where a person watches (a terminal).
#include <ostream>

namespace celforge::cli {

class ProgressBar {
public:
    // Draws on out when shown is true, typically isatty of the stream's descriptor.
    ProgressBar(std::ostream& out, int total, bool shown);
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int done);
    // Erases the bar, so a message can be printed on the same stream; the next update redraws it.
    void clear();

private:
    std::ostream& out_;
    int total_;
    bool shown_;
    bool drawn_ = false;
    int filled_ = -1;
};

}  // namespace celforge::cli
