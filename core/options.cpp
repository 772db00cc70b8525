/*
 * Turns the four colour-key edit boxes into one limit byte per channel, parsing them at call time.
 */
#include "core/options.h"

#include "core/errors.h"

namespace celforge {

ColourKey Options::colourKey() const {
    const std::int64_t red = parseInteger(Edit1);
    const std::int64_t green = parseInteger(Edit2);
    const std::int64_t blue = parseInteger(Edit3);
    const std::int64_t tolerance = parseInteger(Edit4);
    // The sum wraps to its low byte: red 250 with tolerance 10 gives 260, stored as 4.
    auto limit = [&](std::int64_t colour) { return static_cast<std::uint8_t>((colour + tolerance) & 0xFF); };
    return {limit(red), limit(green), limit(blue)};
}

}  // namespace celforge
