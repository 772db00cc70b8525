#pragma once
// The transparent colour of a picture without alpha: a pixel is transparent where each of its
// channels lies within the tolerance of the key's channel, |c - k| <= t. The ARGB1555 writer,
// the alpha mask, the 8-bit writer's transparent index and the transparent view share this rule.
#include <cstdint>

#include "core/format/pixels/picture.h"

namespace celforge {

// The key colour and its tolerance, 0 to 255 (with the default black key: every channel <= t).
struct ColourKey {
    Rgb colour;
    std::uint8_t tolerance = 0;

    static bool near(unsigned c, unsigned k, unsigned t) { return (c > k ? c - k : k - c) <= t; }
    // Whether the key makes the colour transparent: every channel within the tolerance.
    bool covers(Rgb c) const {
        return near(c.r, colour.r, tolerance) && near(c.g, colour.g, tolerance) && near(c.b, colour.b, tolerance);
    }
};

// The key of a colour and a tolerance; a tolerance outside 0..255 is held to the nearer end
// (front ends refuse such values before they get here).
inline ColourKey colourKeyOf(Rgb colour, std::int64_t tolerance) {
    const std::int64_t held = tolerance < 0 ? 0 : (tolerance > 255 ? 255 : tolerance);
    return {colour, static_cast<std::uint8_t>(held)};
}

// Which transparency a picture with alpha gets: its own alpha, or the colour key like any other.
enum class AlphaUse { OwnAlpha, ColourKey };

}  // namespace celforge
