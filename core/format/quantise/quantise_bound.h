#pragma once
// The quantiser's bound: which entries of a colour map can be nearest (in Oklab) to some colour of
// a box of the RGB cube, proved with a first-order model of the box's Oklab image and a bound on
// the rest that covers float rounding with a wide margin. The box tables ask it about their boxes;
// it keeps no tables itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/format/quantise/quantise.h"

namespace celforge::detail {

// What the bound knows of the colours of an RGB box in Oklab, to first order and with a bound on
// the rest. Linear red, green and blue lie in exact ranges (the transfer function works per
// channel and grows). Each cone response q = l, m, s then lies within `spread` of its value q0 at
// the centre, and the change of its cube root r from r0 is the change of q times a secant slope
// of the (concave) cube root, which lies between its derivatives at the ends, r0 / (3 q0) times
// q0 / qhi and q0 / qlo at least and at most (since x^(2/3) lies between 1 and x for the ratio
// x of an end to q0). So a colour's Oklab is the centre's, plus `edge` times its offset in
// linear channels, plus at most `slack` times each column of ToLab. All in double, far from
// float's rounding; one cube root per cone response.
//
// The comparisons take each bound as a vector: `reach[c]` is twice the edge column of linear
// channel c times its half range, `give[j]` twice the column of ToLab for cone root j times its
// slack; `radius` bounds the distance of any colour of the region from the centre. The roots at
// the centre are estimates within 4e-13, which the slack covers with room to spare.
struct Region {
    double centre[3];
    double reach[3][3];  // [linear channel][Oklab axis]
    double give[3][3];   // [cone root][Oklab axis]
    double radius;
    // The model itself: the linear channels at the centre, and the change of each Oklab axis
    // with each of them.
    double mid[3];
    double edge[3][3];  // [linear channel][Oklab axis]
};

// The region of the box from `low` to `high` (both included).
Region regionOf(Rgb low, Rgb high);

// The entries each of the eight 4-boxes of an 8-box keeps: 4-box p lies at the high end of red
// when p & 4, of green when p & 2, of blue when p & 1.
struct FourBoxLists {
    static constexpr int Count = 8;
    std::uint8_t entries[Count][256];
    std::size_t count[Count];
};

class EntryBound {
public:
    // The entries' Oklab, in double, as the sifting loops read them.
    explicit EntryBound(const std::array<Oklab, 256>& lab);

    // The entries of `from` that can be nearest to a colour of the region, in order, into `kept`;
    // returns their number. The entry nearest the region's centre (the central one) is kept, and
    // each other entry unless it lies farther from the centre than the central one's distance
    // plus twice the region's radius (and a wide margin), or the central one is nearer than it
    // to every colour of the region. The difference of the squared distances, |p - w|^2 -
    // |p - o|^2 = 2 p.(o - w) + |w|^2 - |o|^2, is linear in p, so its largest value is its value
    // at the centre plus the reach of the edges and of the slack; it must stay below zero by a
    // margin far above the float rounding of a pixel's own distances (about 1e-6). A region that
    // is not a number (the cube root's slope is unbounded at black) leaves every entry in.
    std::size_t sift(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const;

    // The eight 4-boxes of the 8-box from `low`, whose candidates are `from` (at least two), sifted
    // with the 8-box's region: a part's colours are among the box's, so the model and its slack
    // hold for them, about the part's centre and over its smaller ranges. No cube roots. The bound
    // of sift splits into terms of a pair of entries alone (their difference against each
    // channel's edge, and against the slack), worked out once for each entry central in some part,
    // and the part's own half ranges. The loops run over the eight parts at once.
    void siftParts(const Region& region, std::span<const std::uint8_t> from, Rgb low, FourBoxLists& parts);

private:
    struct PairTerms {
        double edge[3];
        double slack;
    };
    static constexpr std::size_t Few = 8;
    std::size_t siftFew(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const;
    PairTerms termsOf(const Region& region, std::uint8_t winner, std::uint8_t other) const;

    std::array<double, 256> labL_{}, labA_{}, labB_{};
    // siftParts' working space.
    std::vector<PairTerms> partTerms_;
    std::vector<double> partDistances_;
};

}  // namespace celforge::detail
