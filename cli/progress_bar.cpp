#include "cli/progress_bar.h"

#include <string>

namespace celforge::cli {

namespace {

constexpr int BarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, int total, bool shown) : out_(out), total_(total), shown_(shown) {}

void ProgressBar::update(int done) {
    if (!shown_ || total_ <= 0) return;
    const int filled = static_cast<int>(static_cast<long long>(BarWidth) * done / total_);
    // Redrawn when it grows (and at the end), not once per item of a long run of quick ones.
    if (drawn_ && filled == filled_ && done != total_) return;
    filled_ = filled;
    out_ << '\r' << '[' << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(BarWidth - filled), '-') << "] " << done << '/' << total_
         << std::flush;
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_) return;
    out_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

}  // namespace celforge::cli
