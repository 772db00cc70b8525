#pragma once
// The quantiser's recent answers: the entries found by comparison for colours whose 4-box keeps
// several candidates, so that a colour met again is answered without comparing. 2^16 slots
// (RecentSlots), each a colour's 24 bits above its entry, the slot chosen by a hash of the colour;
// a later colour of the same slot takes it over.
#include <cstdint>
#include <vector>

#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_kernels.h"

namespace celforge::detail {

class RecentAnswers {
public:
    static std::uint32_t keyOf(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }
    // What a slot holds for a colour (a key) and its entry.
    static std::uint32_t slotValue(std::uint32_t colour, std::uint32_t entry) { return colour << 8 | entry; }
    static bool holds(std::uint32_t slot, std::uint32_t colour) { return slot >> 8 == colour; }

    // A slot holds every bit set until written, which reads as white's answer: `whiteEntry` is
    // kept true in white's slot from the start.
    explicit RecentAnswers(int whiteEntry) {
        constexpr std::uint32_t white = 0xFFFFFF;
        slots_[recentSlot(white)] = slotValue(white, static_cast<std::uint32_t>(whiteEntry));
    }

    // The slot of a colour (a key): its answer when holds() says so.
    std::uint32_t& slotOf(std::uint32_t colour) { return slots_[recentSlot(colour)]; }
    // Every slot, for the row kernels' first look and the batches' answers.
    std::uint32_t* slots() { return slots_.data(); }

private:
    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(RecentSlots, RecentVacant);
};

}  // namespace celforge::detail
