#pragma once
// The transparent colour of a picture without alpha: a pixel is transparent where no channel
// lies above the colour plus the tolerance, each sum taken modulo 256.
#include <cstdint>

#include "core/format/picture.h"

namespace celforge {

// The limits of the transparent colour, channel by channel.
struct ColourKey {
    std::uint8_t red = 0, green = 0, blue = 0;
    // Whether the key makes the colour transparent: every channel at or below its limit.
    bool covers(Rgb c) const { return c.r <= red && c.g <= green && c.b <= blue; }
};

// (colour + tolerance) modulo 256 for each channel; a negative tolerance wraps the same way.
inline ColourKey colourKeyOf(Rgb colour, std::int64_t tolerance) {
    auto limit = [&](std::uint8_t c) { return static_cast<std::uint8_t>((c + tolerance) & 0xFF); };
    return {limit(colour.r), limit(colour.g), limit(colour.b)};
}

// Which transparency a picture with alpha gets: its own alpha, or the colour key like any other.
enum class AlphaUse { OwnAlpha, ColourKey };

}  // namespace celforge
