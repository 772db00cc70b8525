// The quantiser's nearest-entry search.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_kernels.h"
#include "core/system/errors.h"

namespace celforge {

using detail::linearTable;
using detail::ToLab;
using detail::ToLms;

namespace {

// What the search knows of the colours of an RGB box in Oklab, to first order and with a bound
// on the rest. Linear red, green and blue lie in exact ranges (the transfer function works per
// channel and grows). Each cone response q = l, m, s then lies within `spread` of its value q0 at
// the centre, and the change of its cube root r from r0 is the change of q times a secant slope
// of the (concave) cube root, which lies between its derivatives at the ends, r0 / (3 q0) times
// q0 / qhi and q0 / qlo at least and at most (since x^(2/3) lies between 1 and x for the ratio
// x of an end to q0). So a colour's Oklab is the centre's, plus `edge` times its offset in
// linear channels, plus at most `slack` times each column of ToLab. All in double, far from
// float's rounding; one cube root per cone response.
//
// The comparisons below take each bound as a vector: `reach[c]` is twice the edge column of linear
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

// The linear channels' centre and half range over a box.
void linearRange(Rgb low, Rgb high, double mid[3], double half[3]) {
    const auto& lin = linearTable();
    const std::uint8_t lo[3] = {low.r, low.g, low.b}, hi[3] = {high.r, high.g, high.b};
    for (int c = 0; c < 3; ++c) {
        mid[c] = (double(lin[lo[c]]) + double(lin[hi[c]])) / 2;
        half[c] = (double(lin[hi[c]]) - double(lin[lo[c]])) / 2;
    }
}

// The reach of the edges over the half ranges, and the radius, from the model and the slack.
void bound(Region& region, const double half[3]) {
    region.radius = 0;
    for (int c = 0; c < 3; ++c)
        for (int axis = 0; axis < 3; ++axis) {
            region.reach[c][axis] = 2 * region.edge[c][axis] * half[c];
            region.radius += std::abs(region.reach[c][axis]) / 2;
        }
    for (int j = 0; j < 3; ++j)
        for (int axis = 0; axis < 3; ++axis) region.radius += std::abs(region.give[j][axis]) / 2;
    region.radius *= 1 + 1e-9;
}

Region regionOf(Rgb low, Rgb high) {
    Region region{};
    double half[3], root[3], slope[3], slack[3];
    linearRange(low, high, region.mid, half);
    for (int j = 0; j < 3; ++j) {
        double q = 0, spread = 0;
        for (int c = 0; c < 3; ++c) q += double(ToLms[j][c]) * region.mid[c], spread += double(ToLms[j][c]) * half[c];
        root[j] = q > 0 ? detail::cubeRootEstimate(q) : 0.0;
        // The cube root's derivative r / (3 q), times q / (q - spread) and q / (q + spread).
        const double scale = root[j] / (3 * (q - spread) * (q + spread));
        const double steepest = spread < q ? scale * (q + spread) : INFINITY;
        const double flattest = spread < q ? scale * (q - spread) : root[j] / (3 * (q + spread));
        slope[j] = (steepest + flattest) / 2;
        slack[j] = (steepest - flattest) / 2 * spread * (1 + 1e-9) + 1e-11;
    }
    for (int axis = 0; axis < 3; ++axis) {
        region.centre[axis] = 0;
        for (int j = 0; j < 3; ++j) region.centre[axis] += double(ToLab[axis][j]) * root[j];
    }
    for (int c = 0; c < 3; ++c)
        for (int axis = 0; axis < 3; ++axis) {
            region.edge[c][axis] = 0;
            for (int j = 0; j < 3; ++j) region.edge[c][axis] += double(ToLab[axis][j]) * slope[j] * double(ToLms[j][c]);
        }
    for (int j = 0; j < 3; ++j)
        for (int axis = 0; axis < 3; ++axis) region.give[j][axis] = 2 * double(ToLab[axis][j]) * slack[j];
    bound(region, half);
    return region;
}

struct PairTerms {
    double edge[3];
    double slack;
};

// How far the difference of the squared distances to two entries can rise over the region above
// its value at the centre, d being the difference of the entries: the reach of the edges and of
// the slack along d.
double rise(const Region& region, double d0, double d1, double d2) {
    const auto& r = region.reach;
    const auto& g = region.give;
    return std::abs(d0 * r[0][0] + d1 * r[0][1] + d2 * r[0][2]) + std::abs(d0 * r[1][0] + d1 * r[1][1] + d2 * r[1][2]) +
           std::abs(d0 * r[2][0] + d1 * r[2][1] + d2 * r[2][2]) + std::abs(d0 * g[0][0] + d1 * g[0][1] + d2 * g[0][2]) +
           std::abs(d0 * g[1][0] + d1 * g[1][1] + d2 * g[1][2]) + std::abs(d0 * g[2][0] + d1 * g[2][1] + d2 * g[2][2]);
}

}  // namespace

// Four levels of boxes of the RGB cube. A 32 x 32 x 32 box keeps the usable entries that can be
// nearest to one of its colours, and a 16-box those of its 32-box's, each sifted with a region
// from its own cube roots. When a colour of an 8 x 8 x 8 box is first met, that box is sifted
// from its 16-box's candidates with a region of its own, and its eight 4 x 4 x 4 parts from the
// 8-box's candidates with the 8-box's model (siftParts: no cube roots). A box keeps the entry
// nearest its centre and every entry that one does not beat everywhere in it; an entry beaten
// everywhere in a box is beaten everywhere in its parts. The lists keep index order, so a strict
// comparison among them leaves ties with the lower index.
//
// The table of every 4-box holds its code (1 MiB, so that it stays in the processor's cache).
// A colour whose 4-box keeps several entries is compared with them in Oklab, in batches, and its
// answer kept among the recent ones.
struct NearestEntry::Search {
    // The two high bits of a code tell its kind: Answer plus the entry for a box of one
    // candidate; Short plus two or three entries, a byte each from the lowest (two repeat the
    // second); Long plus where a longer list is kept. 0 is a 4-box not sifted yet.
    static constexpr std::uint32_t Kind = detail::CodeKind, Answer = detail::CodeAnswer, Short = 0x80000000u, Long = 0xC0000000u;
    static bool answers(std::uint32_t code) { return (code & Kind) == Answer; }

    // The entries' Oklab in double, axis by axis, for the sifting loops, and in float.
    std::array<double, 256> labL{}, labA{}, labB{};
    detail::EntryLab lab{};
    std::vector<std::uint8_t> usable;
    std::vector<std::uint32_t> wide = std::vector<std::uint32_t>(8 * 8 * 8);
    std::vector<std::uint32_t> coarse = std::vector<std::uint32_t>(16 * 16 * 16);
    std::vector<std::uint32_t> fine = std::vector<std::uint32_t>(64 * 64 * 64);
    // Each list is its length less one followed by its entries, then its last entry again up to
    // a whole number of words of four, as the batches read them.
    std::vector<std::uint8_t> lists;
    detail::BatchKernel nearestOfBatch = nullptr;
    detail::RowKernel firstLook = nullptr;

    // Answers found for colours of boxes with several candidates (detail::RecentSlots).
    std::vector<std::uint32_t> recent = std::vector<std::uint32_t>(detail::RecentSlots, detail::RecentVacant);

    // findAll's working rows: each pixel's code, then the pixels left to answer.
    std::vector<std::uint32_t> codes, waiting;
    // Colours to compare with up to four candidates, or up to eight: their pixels, linear
    // channels, words of candidates and answers, padded to whole vectors.
    struct Pending {
        static constexpr std::size_t Lanes = 16;
        std::vector<std::uint32_t> pixel, words[2];
        std::vector<float> linear[3];
        std::vector<std::uint8_t> answer;
        std::size_t count = 0;

        void reserve(std::size_t n) {
            for (auto* v : {&pixel, &words[0], &words[1]}) v->resize(n + Lanes);
            for (auto& v : linear) v.resize(n + Lanes);
            answer.resize(n + Lanes);
            count = 0;
        }
        // Fills the colours up to a whole number of vectors with the last one and returns their
        // number.
        std::size_t pad() {
            const std::size_t padded = (count + Lanes - 1) / Lanes * Lanes;
            const std::size_t last = count ? count - 1 : 0;
            for (std::size_t i = count; i < padded; ++i) {
                words[0][i] = words[0][last], words[1][i] = words[1][last];
                for (auto& v : linear) v[i] = v[last];
            }
            return padded;
        }
    };
    Pending upToFour, upToEight;
    // siftParts' working space.
    std::vector<PairTerms> partTerms;
    std::vector<double> partDistances;

    std::span<const std::uint8_t> listOf(std::uint32_t code) const {
        return {lists.data() + code, lists[code - 1] + 1u};
    }

    // The squared distances of `lanes` entries (Oklab axis by axis) to the region's centre, and
    // the first nearest of the first n.
    static std::size_t centralOf(const Region& region, const double* L, const double* A, const double* B, double* distance,
                                 std::size_t lanes, std::size_t n) {
        for (std::size_t i = 0; i < lanes; ++i) {
            const double dL = region.centre[0] - L[i], da = region.centre[1] - A[i], db = region.centre[2] - B[i];
            distance[i] = dL * dL + da * da + db * db;
        }
        std::size_t central = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (distance[i] < distance[central]) central = i;
        return central;
    }

    // The entries of `from` that can be nearest to a colour of the region, in order, into `kept`;
    // returns their number. The entry nearest the region's centre (the central one) is kept, and
    // each other entry unless it lies farther from the centre than the central one's distance
    // plus twice the region's radius (and a wide margin), or the central one is nearer than it
    // to every colour of the region. The difference of the squared distances, |p - w|^2 -
    // |p - o|^2 = 2 p.(o - w) + |w|^2 - |o|^2, is linear in p, so its largest value is its value at
    // the centre plus the reach of the edges and of the slack; it must stay below zero by a
    // margin far above the float rounding of a pixel's own distances (about 1e-6). A region that
    // is not a number (the cube root's slope is unbounded at black) leaves every entry in.
    std::size_t sift(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const {
        const std::size_t n = from.size();
        if (n == 0) return 0;
        if (n <= Few) return siftFew(from, region, kept);
        alignas(64) std::array<double, 256> L, A, B, distance, largest;
        alignas(64) std::array<double, 256> nearL, nearA, nearB, nearDistance;
        std::array<std::uint8_t, 256> near;
        for (std::size_t i = 0; i < n; ++i) L[i] = labL[from[i]], A[i] = labA[from[i]], B[i] = labB[from[i]];
        const std::size_t central = centralOf(region, L.data(), A.data(), B.data(), distance.data(), n, n);
        const double wL = L[central], wA = A[central], wB = B[central], wDistance = distance[central];
        const double reach = std::sqrt(wDistance) + 2 * region.radius + 1e-2;
        const double farther = reach * reach;
        std::size_t m = 0;
        for (std::size_t i = 0; i < n; ++i) {
            near[m] = from[i], nearL[m] = L[i], nearA[m] = A[i], nearB[m] = B[i], nearDistance[m] = distance[i];
            m += i == central || !(distance[i] > farther);
        }
        for (std::size_t i = 0; i < m; ++i)
            largest[i] = wDistance - nearDistance[i] + rise(region, nearL[i] - wL, nearA[i] - wA, nearB[i] - wB);
        const std::uint8_t winner = from[central];
        std::size_t count = 0;
        for (std::size_t i = 0; i < m; ++i) {
            kept[count] = near[i];
            count += near[i] == winner || !(largest[i] < -1e-5);
        }
        return count;
    }

    // sift for a list of up to eight entries: every loop runs over a constant eight (the last
    // entry repeated), which the compiler turns into a few vector operations.
    static constexpr std::size_t Few = 8;
    std::size_t siftFew(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const {
        const std::size_t n = from.size();
        alignas(64) double L[Few], A[Few], B[Few], distance[Few], largest[Few];
        for (std::size_t i = 0; i < Few; ++i) {
            const std::uint8_t e = from[std::min(i, n - 1)];
            L[i] = labL[e], A[i] = labA[e], B[i] = labB[e];
        }
        const std::size_t central = centralOf(region, L, A, B, distance, Few, n);
        const double wL = L[central], wA = A[central], wB = B[central], wDistance = distance[central];
        for (std::size_t i = 0; i < Few; ++i) largest[i] = wDistance - distance[i] + rise(region, L[i] - wL, A[i] - wA, B[i] - wB);
        const double reach = std::sqrt(wDistance) + 2 * region.radius + 1e-2;
        const double farther = reach * reach;
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            kept[count] = from[i];
            count += i == central || (!(distance[i] > farther) && !(largest[i] < -1e-5));
        }
        return count;
    }

    // The terms of sift's bound for a pair of entries in the parts of a box, which a part's half
    // ranges then scale: their difference against each channel's edge (twice), and against the
    // slack. They take only the size of the difference, so either entry may be the central one.
    PairTerms termsOf(const Region& region, std::uint8_t winner, std::uint8_t other) const {
        const double d0 = labL[other] - labL[winner], d1 = labA[other] - labA[winner], d2 = labB[other] - labB[winner];
        const auto& e = region.edge;
        const auto& g = region.give;
        return {{2 * std::abs(d0 * e[0][0] + d1 * e[0][1] + d2 * e[0][2]), 2 * std::abs(d0 * e[1][0] + d1 * e[1][1] + d2 * e[1][2]),
                 2 * std::abs(d0 * e[2][0] + d1 * e[2][1] + d2 * e[2][2])},
                std::abs(d0 * g[0][0] + d1 * g[0][1] + d2 * g[0][2]) + std::abs(d0 * g[1][0] + d1 * g[1][1] + d2 * g[1][2]) +
                    std::abs(d0 * g[2][0] + d1 * g[2][1] + d2 * g[2][2])};
    }

    // The eight 4-boxes of the 8-box from `low`, whose candidates are `from`, sifted with the
    // 8-box's model: a part's colours are among the box's, so the model and its slack hold for
    // them, about the part's centre and over its smaller ranges. No cube roots. The bound of sift
    // splits into terms of a pair of entries alone (their difference against each channel's edge,
    // and against the slack), worked out once for each entry central in some part, and the part's
    // own half ranges. The loops run over the eight parts at once.
    void siftParts(const Region& region, std::span<const std::uint8_t> from, Rgb low) {
        constexpr int Parts = 8;
        const std::size_t n = from.size();
        const auto& lin = linearTable();
        // Each channel's two halves: the change of the centre (in Oklab, by the edges) and the
        // half range.
        double shift[3][2][3], halfOf[3][2];
        const std::uint8_t corner[3] = {low.r, low.g, low.b};
        for (int c = 0; c < 3; ++c)
            for (int h = 0; h < 2; ++h) {
                const std::uint8_t first = static_cast<std::uint8_t>(corner[c] + 4 * h), last = static_cast<std::uint8_t>(first + 3);
                const double mid = (double(lin[first]) + double(lin[last])) / 2;
                halfOf[c][h] = (double(lin[last]) - double(lin[first])) / 2;
                for (int axis = 0; axis < 3; ++axis) shift[c][h][axis] = region.edge[c][axis] * (mid - region.mid[c]);
            }
        alignas(64) double centre[3][Parts], half[3][Parts];
        for (int p = 0; p < Parts; ++p) {
            const int h[3] = {p >> 2 & 1, p >> 1 & 1, p & 1};
            for (int axis = 0; axis < 3; ++axis)
                centre[axis][p] = region.centre[axis] + shift[0][h[0]][axis] + shift[1][h[1]][axis] + shift[2][h[2]][axis];
            for (int c = 0; c < 3; ++c) half[c][p] = halfOf[c][h[c]];
        }
        const auto partLow = [low](int part) {
            return Rgb{static_cast<std::uint8_t>(low.r + (part >> 2 & 1) * 4), static_cast<std::uint8_t>(low.g + (part >> 1 & 1) * 4),
                       static_cast<std::uint8_t>(low.b + (part & 1) * 4)};
        };
        if (n == 2) {
            // Two candidates, the commonest case: one set of pair terms serves whichever is central.
            const std::uint8_t first = from[0], second = from[1];
            const PairTerms t = termsOf(region, first, second);
            for (int part = 0; part < Parts; ++part) {
                const auto distanceTo = [&](std::uint8_t entry) {
                    const double dL = centre[0][part] - labL[entry], da = centre[1][part] - labA[entry], db = centre[2][part] - labB[entry];
                    return dL * dL + da * da + db * db;
                };
                const double toFirst = distanceTo(first), toSecond = distanceTo(second);
                const bool secondCentral = toSecond < toFirst;
                const double largest = (secondCentral ? toSecond - toFirst : toFirst - toSecond) + t.edge[0] * half[0][part] +
                                       t.edge[1] * half[1][part] + t.edge[2] * half[2][part] + t.slack;
                const std::uint8_t both[2] = {first, second};
                const std::uint8_t central = secondCentral ? second : first;
                fine[fineIndex(partLow(part))] = largest < -1e-5 ? storeFine(&central, 1) : storeFine(both, 2);
            }
            return;
        }
        partDistances.resize(n * Parts);
        double (*distance)[Parts] = reinterpret_cast<double (*)[Parts]>(partDistances.data());
        for (std::size_t i = 0; i < n; ++i) {
            const double L = labL[from[i]], A = labA[from[i]], B = labB[from[i]];
            for (int p = 0; p < Parts; ++p) {
                const double dL = centre[0][p] - L, da = centre[1][p] - A, db = centre[2][p] - B;
                distance[i][p] = dL * dL + da * da + db * db;
            }
        }
        alignas(64) double least[Parts];
        alignas(64) std::int64_t central[Parts] = {};
        for (int p = 0; p < Parts; ++p) least[p] = distance[0][p];
        for (std::size_t i = 1; i < n; ++i)
            for (int p = 0; p < Parts; ++p) {
                const bool nearer = distance[i][p] < least[p];
                least[p] = nearer ? distance[i][p] : least[p];
                central[p] = nearer ? static_cast<std::int64_t>(i) : central[p];
            }
        // For each central entry met, each entry's terms with it.
        std::array<int, 256> rowOf;
        std::fill_n(rowOf.begin(), n, -1);
        partTerms.resize(Parts * n);
        int centrals = 0;
        for (int part = 0; part < Parts; ++part) {
            const std::size_t w = static_cast<std::size_t>(central[part]);
            if (rowOf[w] < 0) {
                rowOf[w] = centrals;
                PairTerms* row = partTerms.data() + static_cast<std::size_t>(centrals++) * n;
                for (std::size_t i = 0; i < n; ++i) row[i] = termsOf(region, from[w], from[i]);
            }
            const PairTerms* t = partTerms.data() + static_cast<std::size_t>(rowOf[w]) * n;
            std::array<std::uint8_t, 256> kept;
            std::size_t count = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double largest = least[part] - distance[i][part] + t[i].edge[0] * half[0][part] +
                                       t[i].edge[1] * half[1][part] + t[i].edge[2] * half[2][part] + t[i].slack;
                kept[count] = from[i];
                count += i == w || !(largest < -1e-5);
            }
            fine[fineIndex(partLow(part))] = storeFine(kept.data(), count);
        }
    }

    // The code of a list: Answer plus its entry when it holds one, else where it is stored.
    std::uint32_t store(const std::uint8_t* kept, std::size_t count) {
        if (count == 1) return Answer | kept[0];
        lists.push_back(static_cast<std::uint8_t>(count - 1));
        const std::size_t at = lists.size();
        lists.insert(lists.end(), kept, kept + count);
        // Repeated to a whole number of words, as the comparisons read them.
        lists.insert(lists.end(), (4 - count % 4) % 4, kept[count - 1]);
        return static_cast<std::uint32_t>(at);
    }

    // A 4-box's code: Answer plus the entry; Short plus two or three entries, a byte each from
    // the lowest (two repeat the second, which never wins over the original before it); or Long
    // plus where a longer list is kept.
    std::uint32_t storeFine(const std::uint8_t* kept, std::size_t count) {
        if (count == 1) return Answer | kept[0];
        if (count <= 3) return Short | std::uint32_t{kept[count - 1]} << 16 | std::uint32_t{kept[1]} << 8 | kept[0];
        return Long | store(kept, count);
    }

    static Rgb boxCorner(Rgb c, int side, int add) {
        const int mask = ~(side - 1);
        return {static_cast<std::uint8_t>((c.r & mask) + add), static_cast<std::uint8_t>((c.g & mask) + add),
                static_cast<std::uint8_t>((c.b & mask) + add)};
    }

    std::uint32_t wideBox(Rgb c) {
        std::uint32_t& code = wide[static_cast<std::size_t>((c.r >> 5) * 64 + (c.g >> 5) * 8 + (c.b >> 5))];
        if (code == 0) {
            std::array<std::uint8_t, 256> kept;
            code = store(kept.data(), sift(usable, regionOf(boxCorner(c, 32, 0), boxCorner(c, 32, 31)), kept.data()));
        }
        return code;
    }

    std::uint32_t coarseBox(Rgb c) {
        std::uint32_t& code = coarse[static_cast<std::size_t>((c.r >> 4) * 256 + (c.g >> 4) * 16 + (c.b >> 4))];
        if (code == 0) {
            const std::uint32_t parent = wideBox(c);
            if (answers(parent)) return code = parent;
            std::array<std::uint8_t, 256> kept;
            code = store(kept.data(), sift(listOf(parent), regionOf(boxCorner(c, 16, 0), boxCorner(c, 16, 15)), kept.data()));
        }
        return code;
    }

    static std::size_t fineIndex(Rgb c) {
        return static_cast<std::size_t>((c.r >> 2) * 4096 + (c.g >> 2) * 64 + (c.b >> 2));
    }

    // Sifts the 8-box of colour c and its eight 4-boxes.
    void siftEightBox(Rgb c) {
        const std::uint32_t parent = coarseBox(c);
        const Rgb low = boxCorner(c, 8, 0);
        std::array<std::uint8_t, 256> kept;
        std::size_t count = 1;
        kept[0] = static_cast<std::uint8_t>(parent & 0xFF);
        Region region{};
        if (!answers(parent)) {
            region = regionOf(low, boxCorner(c, 8, 7));
            count = sift(listOf(parent), region, kept.data());
        }
        if (count > 1) {
            siftParts(region, {kept.data(), count}, low);
            return;
        }
        for (int r = 0; r < 8; r += 4)
            for (int g = 0; g < 8; g += 4)
                for (int b = 0; b < 8; b += 4)
                    fine[fineIndex({static_cast<std::uint8_t>(low.r + r), static_cast<std::uint8_t>(low.g + g),
                                    static_cast<std::uint8_t>(low.b + b)})] = Answer | kept[0];
    }

    std::uint32_t fineCode(Rgb c) {
        if (fine[fineIndex(c)] == 0) siftEightBox(c);
        return fine[fineIndex(c)];
    }

    // The candidates of a code that is not an answer: its word for Short, else its list.
    std::span<const std::uint8_t> candidates(std::uint32_t code, std::uint8_t (&word)[4]) const {
        if ((code & Kind) == Long) return listOf(code & ~Kind);
        const std::uint32_t entries = (code & 0xFFFFFF) | (code & 0xFF0000) << 8;
        std::memcpy(word, &entries, sizeof word);
        return {word, 4};
    }

    static std::uint32_t colourKey(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

    // The answer for a colour of a box with several candidates, from its Oklab.
    int compare(Rgb c, std::uint32_t code) const {
        std::uint8_t word[4];
        const auto list = candidates(code, word);
        return detail::nearestOf(detail::oklabQuick(c), list.data(), list.size(), lab);
    }

    // One colour: its box's answer, a recent answer, or a comparison, kept among the recent ones.
    int find(Rgb c) {
        const std::uint32_t code = fineCode(c);
        if (answers(code)) return static_cast<int>(code & 0xFF);
        const std::uint32_t colour = colourKey(c);
        std::uint32_t& known = recent[detail::recentSlot(colour)];
        if (known >> 8 == colour) return static_cast<int>(known & 0xFF);
        const int entry = compare(c, code);
        known = colour << 8 | static_cast<std::uint32_t>(entry);
        return entry;
    }

    // A row in passes: every pixel's 4-box code; the answers of boxes with one entry; the
    // colours answered recently; the boxes not sifted yet, and the colours left sorted into
    // batches by their number of candidates; then the batches. Read one pixel after another,
    // each table read would wait for the one before; read apart, many are under way at once. The
    // tables' addresses are held in locals: the byte stores could otherwise alias them and force
    // a reload each time.
    void findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
        const auto colourAt = [bgr](std::size_t i) { return Rgb{bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]}; };
        codes.resize(count);
        waiting.resize(count + 8);
        std::uint32_t* const code = codes.data();
        std::uint32_t* const wait = waiting.data();
        const std::uint32_t* const table = fine.data();
        const std::size_t unknown = firstLook({bgr, count, table, recent.data(), code, indices, wait});
        upToFour.reserve(unknown);
        upToEight.reserve(unknown);
        // Boxes of two or three candidates straight into their batch; the others after.
        const float* const lin = linearTable().data();
        Pending& few = upToFour;
        std::size_t more = 0;
        for (std::size_t k = 0; k < unknown; ++k) {
            const std::uint32_t i = wait[k];
            const Rgb c = colourAt(i);
            std::uint32_t found = code[i];
            if (found == 0) {
                found = fineCode(c);
                if (answers(found)) {
                    indices[i] = static_cast<std::uint8_t>(found);
                    continue;
                }
            }
            const bool isShort = (found & Kind) == Short;
            const std::size_t at = few.count;
            few.pixel[at] = i;
            few.words[0][at] = (found & 0xFFFFFF) | (found & 0xFF0000) << 8;
            few.linear[0][at] = lin[c.r], few.linear[1][at] = lin[c.g], few.linear[2][at] = lin[c.b];
            few.count += isShort;
            wait[more] = i;
            more += !isShort;
        }
        for (std::size_t k = 0; k < more; ++k) {
            const std::uint32_t i = wait[k];
            const Rgb c = colourAt(i);
            const auto list = listOf(fineCode(c) & ~Kind);
            if (list.size() > 8) {
                indices[i] = static_cast<std::uint8_t>(detail::nearestOf(detail::oklabQuick(c), list.data(), list.size(), lab));
                continue;
            }
            Pending& batch = list.size() > 4 ? upToEight : upToFour;
            const std::size_t at = batch.count++;
            batch.pixel[at] = i;
            std::memcpy(&batch.words[0][at], list.data(), 4);
            if (list.size() > 4) std::memcpy(&batch.words[1][at], list.data() + 4, 4);
            batch.linear[0][at] = lin[c.r], batch.linear[1][at] = lin[c.g], batch.linear[2][at] = lin[c.b];
        }
        for (Pending* batch : {&upToFour, &upToEight}) {
            const int wordCount = batch == &upToEight ? 2 : 1;
            nearestOfBatch({batch->linear[0].data(), batch->linear[1].data(), batch->linear[2].data(),
                            {batch->words[0].data(), batch->words[1].data()}, wordCount, batch->pad(), batch->answer.data()},
                           lab);
            const std::uint32_t* const pixel = batch->pixel.data();
            const std::uint8_t* const answer = batch->answer.data();
            std::uint32_t* const keep = recent.data();
            for (std::size_t k = 0; k < batch->count; ++k) {
                indices[pixel[k]] = answer[k];
                const std::uint32_t colour = colourKey(colourAt(pixel[k]));
                keep[detail::recentSlot(colour)] = colour << 8 | answer[k];
            }
        }
    }
};

// Entries of equal Oklab but the first are left out: ties go to the lower index anyway.
NearestEntry::NearestEntry(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed, QuantiseKernel kernel)
    : search_(std::make_unique<Search>()) {
    if (allowed.none()) throw Error("No colour of the colour map may be used");
    const detail::QuantiseKernels* kernels = detail::quantiseKernels(kernel);
    if (!kernels) throw Error("This processor cannot run the quantiser's vector code");
    Search& search = *search_;
    search.nearestOfBatch = kernels->nearest;
    search.firstLook = kernels->firstLook;
    for (std::size_t i = 0; i < 256; ++i) {
        const Oklab lab = oklab({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
        search.labL[i] = lab.L, search.labA[i] = lab.a, search.labB[i] = lab.b;
        search.lab.L[i] = lab.L, search.lab.a[i] = lab.a, search.lab.b[i] = lab.b;
        if (!allowed.test(i)) continue;
        const bool repeated = std::any_of(search.usable.begin(), search.usable.end(), [&](std::uint8_t e) {
            return search.lab.L[e] == lab.L && search.lab.a[e] == lab.a && search.lab.b[e] == lab.b;
        });
        if (!repeated) search.usable.push_back(static_cast<std::uint8_t>(i));
    }
    constexpr std::uint32_t white = 0xFFFFFF;
    const std::uint32_t whiteCode = search.fineCode({255, 255, 255});
    const int whiteEntry = Search::answers(whiteCode) ? static_cast<int>(whiteCode & 0xFF) : search.compare({255, 255, 255}, whiteCode);
    search.recent[detail::recentSlot(white)] = white << 8 | static_cast<std::uint32_t>(whiteEntry);
}

NearestEntry::~NearestEntry() = default;
NearestEntry::NearestEntry(NearestEntry&&) noexcept = default;
NearestEntry& NearestEntry::operator=(NearestEntry&&) noexcept = default;

int NearestEntry::find(Rgb colour) { return search_->find(colour); }

void NearestEntry::findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
    search_->findAll(bgr, count, indices);
}

}  // namespace celforge
