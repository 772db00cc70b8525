#pragma once
// The answer the quantiser's search must give, found the slow way: a colour compared with every
// allowed entry of the colour map by oklabDistance, in index order, a strictly nearer entry
// replacing the best, so the first of equal distances stays. The search's checks (the unit tests,
// bench_quantise_exhaustive, scripts/check-quantiser) take their expected answers from it.
#include <array>
#include <cstdint>
#include <span>

#include "core/format/quantise/quantise.h"

namespace celforge {

class ReferenceSearch {
public:
    // The entries' Oklab is computed once, here.
    ReferenceSearch(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed = allEntries());

    // The nearest allowed entry to `colour`, or -1 when no entry is allowed.
    int nearest(Rgb colour) const;
    // nearest() for every one of `count` colours, each 0xRRGGBB, into `entries`; -1 reads as 255.
    void nearestAll(const std::uint32_t* colours, std::size_t count, std::uint8_t* entries) const;

private:
    EntrySet allowed_;
    std::array<Oklab, 256> lab_{};
};

}  // namespace celforge
