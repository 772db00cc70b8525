// The comparison with every allowed entry that the search's checks take as the truth.
#include "core/format/quantise/reference.h"

#include <cmath>

namespace celforge {

// Oklab is computed for all 256 entries, allowed or not, so nearest() skips the disallowed ones on
// each call.
ReferenceSearch::ReferenceSearch(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed) : allowed_(allowed) {
    for (std::size_t i = 0; i < 256; ++i) lab_[i] = oklab({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
}

int ReferenceSearch::nearest(Rgb colour) const {
    const Oklab point = oklab(colour);
    int best = -1;
    // Any allowed entry at a finite distance beats infinity, so best stays -1 only when no entry
    // is allowed.
    float bestDistance = INFINITY;
    for (std::size_t i = 0; i < 256; ++i) {
        if (!allowed_.test(i)) continue;
        const float d = oklabDistance(point, lab_[i]);
        // The strict comparison, with i rising, keeps the lowest index among equal distances.
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

void ReferenceSearch::nearestAll(const std::uint32_t* colours, std::size_t count, std::uint8_t* entries) const {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t c = colours[k];
        // Bits 16 to 23 give red, 8 to 15 green and 0 to 7 blue, so 0x336699 becomes {0x33, 0x66,
        // 0x99}.
        entries[k] = static_cast<std::uint8_t>(
            nearest({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)}));
    }
}

}  // namespace celforge
