// Playing cels in a loop, the rate kept as text, and finding container entries by name.
#include <gtest/gtest.h>

#include "core/forms/cel_playback.h"
#include "core/forms/name_filter.h"

using namespace celforge;

namespace {

TEST(CelPlayback, StepsRoundInALoopBothWays) {
    struct Case {
        int position, max, step, expected;
    };
    // Each case steps within 0..max and wraps both ways: {4, 4, 6} gives (4 + 6) mod 5 = 0, and
    // {1, 2, -4} gives 1 - 4 = -3, which wraps to 0 among three positions. With max 0, position 0
    // is the only one.
    const Case cases[] = {{0, 9, 1, 1}, {9, 9, 1, 0}, {0, 9, -1, 9}, {4, 4, 6, 0}, {2, 0, 1, 0}, {1, 2, -4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CelPlayback::stepped(c.position, c.max, c.step), c.expected) << c.position << " of " << c.max << " by " << c.step;
    // The counter is one-based on both sides, so position 2 of max 9 reads as cel 3 of 10.
    EXPECT_EQ(CelPlayback::counterText(2, 9), "Cel 3 / 10");
}

TEST(CelPlayback, PlaysOnlyWithMoreThanOneCelAndToggles) {
    CelPlayback playback;
    // play(0) starts nothing, while toggle(4) starts playback and a second toggle(4) stops it.
    EXPECT_FALSE(playback.play(0));
    EXPECT_FALSE(playback.playing());
    EXPECT_TRUE(playback.toggle(4));
    EXPECT_FALSE(playback.toggle(4));
    EXPECT_FALSE(playback.playing());
}

TEST(CelPlayback, TheRateIsHeldInItsRangeAndReadBackFromItsText) {
    CelPlayback playback;
    EXPECT_EQ(playback.fps(), 10);
    EXPECT_EQ(playback.intervalMs(), 100);
    // Text above 60, zero, empty, negative or followed by other characters resets the rate to 10
    // instead of keeping the last one: "61" comes after "60" and still yields 10.
    const std::pair<const char*, int> texts[] = {{"24", 24}, {"60", 60}, {"61", 10}, {"0", 10}, {"", 10}, {"12x", 10}, {"-5", 10}};
    for (const auto& [text, fps] : texts) {
        playback.setFpsText(text);
        EXPECT_EQ(playback.fps(), fps) << '"' << text << '"';
    }
    // setFps clamps a number that is too large to MaxFps, while bad text falls back to 10.
    playback.setFps(1000);
    EXPECT_EQ(playback.fps(), CelPlayback::MaxFps);
    playback.setFps(3);
    // The interval is 1000 / fps truncated, so 1000 / 3 gives 333.
    EXPECT_EQ(playback.intervalMs(), 333);
}

TEST(NameFilter, KeepsTheNamesHoldingTheTypedCharactersInOrderWhateverTheirCase) {
    const std::vector<std::string> names = {"3do\\mat\\gozxwing1.mat", "3do\\mat\\GOZYWING2.MAT", "mat\\wall.mat",
                                            "gozwin.mat", "3do\\mat\\gozgun01.mat"};
    // "gozwing" matches names[0] by skipping the x, and names[1] without regard to case.
    // "gozwin.mat" has no g after its n, and "gozgun01" has no w after "goz".
    EXPECT_EQ(namesMatching(names, "gozwing"), (std::vector<std::string>{names[0], names[1]}));
    EXPECT_EQ(namesMatching(names, "WALL"), (std::vector<std::string>{names[2]}));
    EXPECT_EQ(namesMatching(names, "gun"), (std::vector<std::string>{names[4]}));
    EXPECT_EQ(namesMatching(names, ""), names);
    EXPECT_TRUE(namesMatching(names, "gozwing3").empty());
    EXPECT_TRUE(namesMatching(names, "gniwzog").empty()) << "the order typed counts";
}

}  // namespace
