#include "core/forms/cel_playback.h"

#include <algorithm>
#include <charconv>

namespace celforge {

void CelPlayback::setFps(int fps) { fps_ = std::clamp(fps, MinFps, MaxFps); }

void CelPlayback::setFpsText(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = error == std::errc() && end == text.data() + text.size();
    fps_ = whole && value >= MinFps && value <= MaxFps ? value : DefaultFps;
}

bool CelPlayback::play(int max) {
    playing_ = max >= 1;
    return playing_;
}

bool CelPlayback::toggle(int max) {
    if (playing_) {
        pause();
        return false;
    }
    return play(max);
}

int CelPlayback::stepped(int position, int max, int step) {
    if (max <= 0) return 0;
    const int count = max + 1;
    return ((position + step) % count + count) % count;
}

std::string CelPlayback::counterText(int position, int max) {
    return "Cel " + std::to_string(position + 1) + " / " + std::to_string(max + 1);
}

}  // namespace celforge
