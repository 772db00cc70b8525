// The quantiser's bound: the entries that can be nearest somewhere in a box of the RGB cube.
#include "core/format/quantise/quantise_bound.h"

#include <algorithm>
#include <cmath>

#include "core/format/quantise/quantise_kernels.h"

namespace celforge::detail {

namespace {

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
}  // namespace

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

namespace {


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

// The squared distances of `lanes` entries (Oklab axis by axis) to the region's centre, and
// the first nearest of the first n.
std::size_t centralOf(const Region& region, const double* L, const double* A, const double* B, double* distance,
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


}  // namespace

EntryBound::EntryBound(const std::array<Oklab, 256>& lab) {
    for (std::size_t i = 0; i < 256; ++i) labL_[i] = lab[i].L, labA_[i] = lab[i].a, labB_[i] = lab[i].b;
}

std::size_t EntryBound::sift(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const {
    const std::size_t n = from.size();
    if (n == 0) return 0;
    if (n <= Few) return siftFew(from, region, kept);
    alignas(64) std::array<double, 256> L, A, B, distance, largest;
    alignas(64) std::array<double, 256> nearL, nearA, nearB, nearDistance;
    std::array<std::uint8_t, 256> near;
    for (std::size_t i = 0; i < n; ++i) L[i] = labL_[from[i]], A[i] = labA_[from[i]], B[i] = labB_[from[i]];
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

// sift for a list of up to eight entries: every loop runs over a constant eight (the last entry
// repeated), which the compiler turns into a few vector operations.
std::size_t EntryBound::siftFew(std::span<const std::uint8_t> from, const Region& region, std::uint8_t* kept) const {
    const std::size_t n = from.size();
    alignas(64) double L[Few], A[Few], B[Few], distance[Few], largest[Few];
    for (std::size_t i = 0; i < Few; ++i) {
        const std::uint8_t e = from[std::min(i, n - 1)];
        L[i] = labL_[e], A[i] = labA_[e], B[i] = labB_[e];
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
EntryBound::PairTerms EntryBound::termsOf(const Region& region, std::uint8_t winner, std::uint8_t other) const {
    const double d0 = labL_[other] - labL_[winner], d1 = labA_[other] - labA_[winner], d2 = labB_[other] - labB_[winner];
    const auto& e = region.edge;
    const auto& g = region.give;
    return {{2 * std::abs(d0 * e[0][0] + d1 * e[0][1] + d2 * e[0][2]), 2 * std::abs(d0 * e[1][0] + d1 * e[1][1] + d2 * e[1][2]),
             2 * std::abs(d0 * e[2][0] + d1 * e[2][1] + d2 * e[2][2])},
            std::abs(d0 * g[0][0] + d1 * g[0][1] + d2 * g[0][2]) + std::abs(d0 * g[1][0] + d1 * g[1][1] + d2 * g[1][2]) +
                std::abs(d0 * g[2][0] + d1 * g[2][1] + d2 * g[2][2])};
}

void EntryBound::siftParts(const Region& region, std::span<const std::uint8_t> from, Rgb low, FourBoxLists& lists) {
    constexpr int Parts = FourBoxLists::Count;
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
    if (n == 2) {
        // Two candidates, the commonest case: one set of pair terms serves whichever is central.
        const std::uint8_t first = from[0], second = from[1];
        const PairTerms t = termsOf(region, first, second);
        for (int part = 0; part < Parts; ++part) {
            const auto distanceTo = [&](std::uint8_t entry) {
                const double dL = centre[0][part] - labL_[entry], da = centre[1][part] - labA_[entry], db = centre[2][part] - labB_[entry];
                return dL * dL + da * da + db * db;
            };
            const double toFirst = distanceTo(first), toSecond = distanceTo(second);
            const bool secondCentral = toSecond < toFirst;
            const double largest = (secondCentral ? toSecond - toFirst : toFirst - toSecond) + t.edge[0] * half[0][part] +
                                   t.edge[1] * half[1][part] + t.edge[2] * half[2][part] + t.slack;
            std::uint8_t* kept = lists.entries[part];
            if (largest < -1e-5) {
                kept[0] = secondCentral ? second : first;
                lists.count[part] = 1;
            } else {
                kept[0] = first, kept[1] = second;
                lists.count[part] = 2;
            }
        }
        return;
    }
    partDistances_.resize(n * Parts);
    double (*distance)[Parts] = reinterpret_cast<double (*)[Parts]>(partDistances_.data());
    for (std::size_t i = 0; i < n; ++i) {
        const double L = labL_[from[i]], A = labA_[from[i]], B = labB_[from[i]];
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
    partTerms_.resize(Parts * n);
    int centrals = 0;
    for (int part = 0; part < Parts; ++part) {
        const std::size_t w = static_cast<std::size_t>(central[part]);
        if (rowOf[w] < 0) {
            rowOf[w] = centrals;
            PairTerms* row = partTerms_.data() + static_cast<std::size_t>(centrals++) * n;
            for (std::size_t i = 0; i < n; ++i) row[i] = termsOf(region, from[w], from[i]);
        }
        const PairTerms* t = partTerms_.data() + static_cast<std::size_t>(rowOf[w]) * n;
        std::array<std::uint8_t, 256> kept;
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double largest = least[part] - distance[i][part] + t[i].edge[0] * half[0][part] +
                                   t[i].edge[1] * half[1][part] + t[i].edge[2] * half[2][part] + t[i].slack;
            kept[count] = from[i];
            count += i == w || !(largest < -1e-5);
        }
        std::copy_n(kept.data(), count, lists.entries[part]);
        lists.count[part] = count;
    }
}

}  // namespace celforge::detail
