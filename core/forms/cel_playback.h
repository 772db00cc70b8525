#pragma once
// Playing a texture's cels as the game animates them: one cel after the other at a rate in
// frames per second, the first again after the last, with steps forward and back between. The
// rate is the user's setting (kept between runs); the window's timer asks for each next cel, so
// playing never holds the window up.
#include <string>

namespace celforge {

class CelPlayback {
public:
    static constexpr int DefaultFps = 10;
    static constexpr int MinFps = 1;
    static constexpr int MaxFps = 60;
    // The settings value that keeps the rate, as a decimal text.
    static constexpr const char* FpsSetting = "PLAY_FPS";

    int fps() const { return fps_; }
    // Clamped to MinFps..MaxFps.
    void setFps(int fps);
    // The rate as a stored text: a whole number within the range, else the default.
    void setFpsText(const std::string& text);
    // Milliseconds each cel shows, rounded to the nearest.
    int intervalMs() const { return (1000 + fps_ / 2) / fps_; }

    bool playing() const { return playing_; }
    // Starts when there is more than one cel (max >= 1); false when there is nothing to play.
    bool play(int max);
    void pause() { playing_ = false; }
    // Play when paused, pause when playing; the state after.
    bool toggle(int max);

    // The cel `step` cels from `position` among 0..max, round in a loop.
    static int stepped(int position, int max, int step);
    // "Cel 3 / 10" for position 2 of 0..9.
    static std::string counterText(int position, int max);

private:
    int fps_ = DefaultFps;
    bool playing_ = false;
};

}  // namespace celforge
