// The quantiser's box tables, filled as colours of their boxes are met.
#include "core/format/quantise/quantise_boxes.h"

#include <utility>

namespace celforge::detail {

static_assert(BoxTables::Sides[0] == 32 && BoxTables::Sides[1] == 16 && BoxTables::Sides[2] == 8 && BoxTables::Sides[3] == 4,
              "the tables' indices and the 8-box's parts below are written for these sides");

BoxTables::BoxTables(const std::array<Oklab, 256>& lab, std::vector<std::uint8_t> usable)
    : bound_(lab), usable_(std::move(usable)) {}

// The code of a list: Answer plus its entry when it holds one, else where it is stored.
std::uint32_t BoxTables::store(const std::uint8_t* kept, std::size_t count) {
    if (count == 1) return Answer | kept[0];
    lists_.push_back(static_cast<std::uint8_t>(count - 1));
    const std::size_t at = lists_.size();
    lists_.insert(lists_.end(), kept, kept + count);
    // Repeated to a whole number of words, as the comparisons read them.
    lists_.insert(lists_.end(), (4 - count % 4) % 4, kept[count - 1]);
    return static_cast<std::uint32_t>(at);
}

// A 4-box's code: Answer plus the entry; Short plus two or three entries, a byte each from the
// lowest (two repeat the second, which never wins over the original before it); or Long plus
// where a longer list is kept.
std::uint32_t BoxTables::storeFine(const std::uint8_t* kept, std::size_t count) {
    if (count == 1) return Answer | kept[0];
    if (count <= 3) return Short | std::uint32_t{kept[count - 1]} << 16 | std::uint32_t{kept[1]} << 8 | kept[0];
    return Long | store(kept, count);
}

Rgb BoxTables::boxCorner(Rgb c, int side, int add) {
    const int mask = ~(side - 1);
    return {static_cast<std::uint8_t>((c.r & mask) + add), static_cast<std::uint8_t>((c.g & mask) + add),
            static_cast<std::uint8_t>((c.b & mask) + add)};
}

std::uint32_t BoxTables::wideBox(Rgb c) {
    std::uint32_t& code = wide_[static_cast<std::size_t>((c.r >> 5) * 64 + (c.g >> 5) * 8 + (c.b >> 5))];
    if (code == 0) {
        std::array<std::uint8_t, 256> kept;
        code = store(kept.data(), bound_.sift(usable_, regionOf(boxCorner(c, 32, 0), boxCorner(c, 32, 31)), kept.data()));
    }
    return code;
}

std::uint32_t BoxTables::coarseBox(Rgb c) {
    std::uint32_t& code = coarse_[static_cast<std::size_t>((c.r >> 4) * 256 + (c.g >> 4) * 16 + (c.b >> 4))];
    if (code == 0) {
        const std::uint32_t parent = wideBox(c);
        if (answers(parent)) return code = parent;
        std::array<std::uint8_t, 256> kept;
        code = store(kept.data(), bound_.sift(listOf(parent), regionOf(boxCorner(c, 16, 0), boxCorner(c, 16, 15)), kept.data()));
    }
    return code;
}

// Sifts the 8-box of colour c and its eight 4-boxes.
void BoxTables::siftEightBox(Rgb c) {
    const std::uint32_t parent = coarseBox(c);
    const Rgb low = boxCorner(c, 8, 0);
    std::array<std::uint8_t, 256> kept;
    std::size_t count = 1;
    kept[0] = static_cast<std::uint8_t>(parent & 0xFF);
    Region region{};
    if (!answers(parent)) {
        region = regionOf(low, boxCorner(c, 8, 7));
        count = bound_.sift(listOf(parent), region, kept.data());
    }
    if (count > 1) {
        bound_.siftParts(region, {kept.data(), count}, low, parts_);
        for (int part = 0; part < FourBoxLists::Count; ++part) {
            const Rgb partLow{static_cast<std::uint8_t>(low.r + (part >> 2 & 1) * 4), static_cast<std::uint8_t>(low.g + (part >> 1 & 1) * 4),
                              static_cast<std::uint8_t>(low.b + (part & 1) * 4)};
            fine_[fineIndex(partLow)] = storeFine(parts_.entries[part], parts_.count[part]);
        }
        return;
    }
    for (int r = 0; r < 8; r += 4)
        for (int g = 0; g < 8; g += 4)
            for (int b = 0; b < 8; b += 4)
                fine_[fineIndex({static_cast<std::uint8_t>(low.r + r), static_cast<std::uint8_t>(low.g + g),
                                 static_cast<std::uint8_t>(low.b + b)})] = Answer | kept[0];
}

}  // namespace celforge::detail
