#pragma once
// The quantiser's box tables: for boxes of the RGB cube at four sizes, the entries that can be
// nearest to some colour inside, each box sifted by the bound from its parent's list the first
// time a colour of it is met. The table of every 4-box holds a 32-bit code (1 MiB, so that it
// stays in the processor's cache): the entry of a box that one entry answers, two or three
// candidates inline, or where a longer list is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_bound.h"
#include "core/format/quantise/quantise_kernels.h"

namespace celforge::detail {

// Four levels of boxes of the RGB cube. A 32 x 32 x 32 box keeps the usable entries that can be
// nearest to one of its colours, and a 16-box those of its 32-box's, each sifted with a region
// from its own cube roots. When a colour of an 8 x 8 x 8 box is first met, that box is sifted
// from its 16-box's candidates with a region of its own, and its eight 4 x 4 x 4 parts from the
// 8-box's candidates with the 8-box's model (EntryBound::siftParts: no cube roots). A box keeps
// the entry nearest its centre and every entry that one does not beat everywhere in it; an entry
// beaten everywhere in a box is beaten everywhere in its parts. The lists keep index order, so a
// strict comparison among them leaves ties with the lower index.
class BoxTables {
public:
    // The sides of the boxes, largest first; each box is aligned to its side and splits into
    // boxes of the next. Every edge of a box is an edge of a 4-box.
    static constexpr std::array<int, 4> Sides = {32, 16, 8, 4};
    static constexpr int FineSide = Sides.back();

    // The two high bits of a code tell its kind: Answer plus the entry for a box of one
    // candidate; Short plus two or three entries, a byte each from the lowest (two repeat the
    // second); Long plus where a longer list is kept. 0 is a 4-box not sifted yet.
    static constexpr std::uint32_t Kind = CodeKind, Answer = CodeAnswer, Short = 0x80000000u, Long = 0xC0000000u;
    static bool answers(std::uint32_t code) { return (code & Kind) == Answer; }

    // `usable`, in index order, are the entries the boxes choose from (at least one).
    BoxTables(const std::array<Oklab, 256>& lab, std::vector<std::uint8_t> usable);

    // The code of colour c's 4-box, its boxes sifted when first met.
    std::uint32_t fineCode(Rgb c) {
        if (fine_[fineIndex(c)] == 0) siftEightBox(c);
        return fine_[fineIndex(c)];
    }
    // The codes of every 4-box (64 x 64 x 64, red slowest), 0 for those not sifted yet.
    const std::uint32_t* fineTable() const { return fine_.data(); }
    static std::size_t fineIndex(Rgb c) {
        return static_cast<std::size_t>((c.r >> 2) * 4096 + (c.g >> 2) * 64 + (c.b >> 2));
    }

    // The list a Long code (its kind taken off) points at.
    std::span<const std::uint8_t> listOf(std::uint32_t code) const {
        return {lists_.data() + code, lists_[code - 1] + 1u};
    }
    // The candidates of a code that is not an answer: its word for Short, else its list.
    std::span<const std::uint8_t> candidates(std::uint32_t code, std::uint8_t (&word)[4]) const {
        if ((code & Kind) == Long) return listOf(code & ~Kind);
        const std::uint32_t entries = (code & 0xFFFFFF) | (code & 0xFF0000) << 8;
        std::memcpy(word, &entries, sizeof word);
        return {word, 4};
    }

private:
    std::uint32_t store(const std::uint8_t* kept, std::size_t count);
    std::uint32_t storeFine(const std::uint8_t* kept, std::size_t count);
    static Rgb boxCorner(Rgb c, int side, int add);
    std::uint32_t wideBox(Rgb c);
    std::uint32_t coarseBox(Rgb c);
    void siftEightBox(Rgb c);

    EntryBound bound_;
    std::vector<std::uint8_t> usable_;
    std::vector<std::uint32_t> wide_ = std::vector<std::uint32_t>(8 * 8 * 8);
    std::vector<std::uint32_t> coarse_ = std::vector<std::uint32_t>(16 * 16 * 16);
    std::vector<std::uint32_t> fine_ = std::vector<std::uint32_t>(64 * 64 * 64);
    // Each list is its length less one followed by its entries, then its last entry again up to
    // a whole number of words of four, as the batches read them.
    std::vector<std::uint8_t> lists_;
    FourBoxLists parts_;
};

}  // namespace celforge::detail
