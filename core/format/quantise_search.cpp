// The Oklab conversion of the quantiser and its nearest-entry search. Every step of the
// conversion is an IEEE operation in a fixed order (the project builds with -ffp-contract=off),
// and the cube root is computed here rather than taken from the C library, whose last bits may
// differ between platforms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/format/quantise.h"
#include "core/system/errors.h"

namespace celforge {

namespace {

// The sRGB transfer function of an 8-bit channel, in double, rounded to float once.
std::array<float, 256> buildLinear() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        table[static_cast<std::size_t>(i)] =
            static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return table;
}

const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = buildLinear();
    return table;
}

// Cube root of a non-negative double: a first guess from the exponent bits, then three Halley
// steps, each of which roughly cubes the relative error (5e-2, 1e-4, 1e-12, then below double's
// precision), so that rounding the result to float gives the cube root rounded to float.
double cubeRoot(double x) {
    if (!(x > 0.0)) return 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < 3; ++i) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * x) / (2.0 * y3 + x);
    }
    return y;
}

float cubeRootF(float x) { return static_cast<float>(cubeRoot(static_cast<double>(x))); }

// The cone responses' cube roots (l', m', s') of a colour; each grows with every channel.
struct Roots {
    float l, m, s;
};

// The rows of the matrix from linear red, green, blue to the cone responses l, m, s.
constexpr float ToLms[3][3] = {
    {0.4122214708f, 0.5363325363f, 0.0514459929f},
    {0.2119034982f, 0.6806995451f, 0.1073969566f},
    {0.0883024619f, 0.2817188376f, 0.6299787005f},
};

Roots rootsOf(Rgb colour) {
    const auto& lin = linearTable();
    const float r = lin[colour.r], g = lin[colour.g], b = lin[colour.b];
    const float l = ToLms[0][0] * r + ToLms[0][1] * g + ToLms[0][2] * b;
    const float m = ToLms[1][0] * r + ToLms[1][1] * g + ToLms[1][2] * b;
    const float s = ToLms[2][0] * r + ToLms[2][1] * g + ToLms[2][2] * b;
    return {cubeRootF(l), cubeRootF(m), cubeRootF(s)};
}

// The rows of the matrix from (l', m', s') to (L, a, b).
constexpr float ToLab[3][3] = {
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f},
};

}  // namespace

Oklab oklab(Rgb colour) {
    const Roots q = rootsOf(colour);
    return {ToLab[0][0] * q.l + ToLab[0][1] * q.m + ToLab[0][2] * q.s,
            ToLab[1][0] * q.l + ToLab[1][1] * q.m + ToLab[1][2] * q.s,
            ToLab[2][0] * q.l + ToLab[2][1] * q.m + ToLab[2][2] * q.s};
}

float oklabDistance(const Oklab& x, const Oklab& y) {
    const float dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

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
struct Region {
    double centre[3];
    double edge[3][3];  // row: Oklab axis; column: linear channel
    double half[3];     // half range of each linear channel
    double slack[3];    // per cone root
};

Region regionOf(Rgb low, Rgb high) {
    const auto& lin = linearTable();
    const std::uint8_t lo[3] = {low.r, low.g, low.b}, hi[3] = {high.r, high.g, high.b};
    Region region{};
    double mid[3], root[3], slope[3];
    for (int c = 0; c < 3; ++c) {
        mid[c] = (double(lin[lo[c]]) + double(lin[hi[c]])) / 2;
        region.half[c] = (double(lin[hi[c]]) - double(lin[lo[c]])) / 2;
    }
    for (int j = 0; j < 3; ++j) {
        double q = 0, spread = 0;
        for (int c = 0; c < 3; ++c) q += double(ToLms[j][c]) * mid[c], spread += double(ToLms[j][c]) * region.half[c];
        root[j] = cubeRoot(q);
        const double derivative = root[j] / (3 * q);
        const double steepest = spread < q ? derivative * q / (q - spread) : INFINITY;
        const double flattest = derivative * q / (q + spread);
        slope[j] = (steepest + flattest) / 2;
        region.slack[j] = (steepest - flattest) / 2 * spread * (1 + 1e-9) + 1e-12;
    }
    for (int axis = 0; axis < 3; ++axis) {
        region.centre[axis] = 0;
        for (int j = 0; j < 3; ++j) region.centre[axis] += double(ToLab[axis][j]) * root[j];
        for (int c = 0; c < 3; ++c) {
            region.edge[axis][c] = 0;
            for (int j = 0; j < 3; ++j) region.edge[axis][c] += double(ToLab[axis][j]) * slope[j] * double(ToLms[j][c]);
        }
    }
    return region;
}

double squaredDistance(const double p[3], const Oklab& e) {
    const double d[3] = {p[0] - double(e.L), p[1] - double(e.a), p[2] - double(e.b)};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Whether entry `winner` is nearer than entry `other` to every colour of the region. The
// difference of the squared distances, |p - w|^2 - |p - o|^2 = 2 p.(o - w) + |w|^2 - |o|^2, is
// linear in p, so its largest value is its value at the centre plus the reach of the edges and
// of the slack. It must stay below zero by a margin far above the float rounding of a pixel's
// own distances (about 1e-6).
bool beatsEverywhere(const Oklab& winner, const Oklab& other, const Region& region) {
    const double d[3] = {double(other.L) - double(winner.L), double(other.a) - double(winner.a),
                         double(other.b) - double(winner.b)};
    double largest = squaredDistance(region.centre, winner) - squaredDistance(region.centre, other);
    for (int c = 0; c < 3; ++c)
        largest += 2 * std::abs(d[0] * region.edge[0][c] + d[1] * region.edge[1][c] + d[2] * region.edge[2][c]) *
                   region.half[c];
    for (int j = 0; j < 3; ++j)
        largest += 2 * std::abs(d[0] * double(ToLab[0][j]) + d[1] * double(ToLab[1][j]) + d[2] * double(ToLab[2][j])) *
                   region.slack[j];
    return largest < -1e-5;
}

}  // namespace

// Three levels of boxes of the RGB cube: 16 x 16 x 16 colours, whose candidates are sifted from
// every usable entry; 4 x 4 x 4, sifted from their 16-box's candidates (an entry beaten
// everywhere in a box is beaten everywhere in its parts); and, inside the 4-boxes that keep
// several candidates, 2 x 2 x 2. A box keeps the entry nearest its centre and every entry that
// one does not beat everywhere in it. The lists keep index order, so a strict comparison among
// them leaves ties with the lower index.
struct NearestEntry::Search {
    struct Box {
        std::uint32_t start = 0;
        std::uint32_t count = 0;  // 0: not sifted yet; Split: `start` numbers a Block
    };
    static constexpr std::uint32_t Split = 0xFFFFFFFF;
    // A 4-box with several candidates, and its eight 2-boxes.
    struct Block {
        Box whole;
        std::array<Box, 8> parts;
    };

    std::array<Oklab, 256> lab{};
    std::vector<std::uint8_t> usable;
    std::vector<Box> coarse = std::vector<Box>(16 * 16 * 16);
    std::vector<Box> fine = std::vector<Box>(64 * 64 * 64);
    std::vector<Block> blocks;
    std::vector<std::uint8_t> lists;

    Box sift(std::span<const std::uint8_t> from, Rgb low, Rgb high) {
        const Region region = regionOf(low, high);
        std::uint8_t central = from[0];
        double centralDistance = INFINITY;
        for (std::uint8_t entry : from) {
            const double d = squaredDistance(region.centre, lab[entry]);
            if (d < centralDistance) centralDistance = d, central = entry;
        }
        Box result{static_cast<std::uint32_t>(lists.size()), 0};
        for (std::uint8_t entry : from)
            if (entry == central || !beatsEverywhere(lab[central], lab[entry], region)) {
                lists.push_back(entry);
                ++result.count;
            }
        return result;
    }

    // Sifts a part of `parent` (the list is copied first: sifting appends to the same storage).
    Box siftPart(const Box& parent, Rgb low, Rgb high) {
        if (parent.count == 1) return parent;
        std::array<std::uint8_t, 256> from;
        std::copy_n(lists.begin() + parent.start, parent.count, from.begin());
        return sift({from.data(), parent.count}, low, high);
    }

    static Rgb boxCorner(Rgb c, int side, int add) {
        const int mask = ~(side - 1);
        return {static_cast<std::uint8_t>((c.r & mask) + add), static_cast<std::uint8_t>((c.g & mask) + add),
                static_cast<std::uint8_t>((c.b & mask) + add)};
    }

    Box coarseBox(Rgb c) {
        Box& box = coarse[static_cast<std::size_t>((c.r >> 4) * 256 + (c.g >> 4) * 16 + (c.b >> 4))];
        if (box.count == 0) box = sift(usable, boxCorner(c, 16, 0), boxCorner(c, 16, 15));
        return box;
    }

    // The smallest box of the colour that has been sifted: a 4-box with one candidate, else a
    // 2-box.
    Box smallestBox(Rgb c) {
        Box& box = fine[static_cast<std::size_t>((c.r >> 2) * 4096 + (c.g >> 2) * 64 + (c.b >> 2))];
        if (box.count == 0) {
            const Box sifted = siftPart(coarseBox(c), boxCorner(c, 4, 0), boxCorner(c, 4, 3));
            if (sifted.count == 1) return box = sifted;
            blocks.push_back({sifted, {}});
            box = {static_cast<std::uint32_t>(blocks.size() - 1), Split};
        }
        if (box.count != Split) return box;
        const std::size_t part = static_cast<std::size_t>((c.r >> 1 & 1) * 4 + (c.g >> 1 & 1) * 2 + (c.b >> 1 & 1));
        Box& small = blocks[box.start].parts[part];
        if (small.count == 0) small = siftPart(blocks[box.start].whole, boxCorner(c, 2, 0), boxCorner(c, 2, 1));
        return small;
    }

    int find(Rgb c) {
        const Box box = smallestBox(c);
        if (box.count == 1) return lists[box.start];
        const Oklab point = oklab(c);
        int best = -1;
        float bestDistance = INFINITY;
        for (std::uint32_t i = 0; i < box.count; ++i) {
            const std::uint8_t entry = lists[box.start + i];
            const float d = oklabDistance(point, lab[entry]);
            if (d < bestDistance) {
                bestDistance = d;
                best = entry;
            }
        }
        return best;
    }
};

// Entries of equal Oklab but the first are left out: ties go to the lower index anyway.
NearestEntry::NearestEntry(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed)
    : search_(std::make_unique<Search>()) {
    if (allowed.none()) throw Error("No colour of the colour map may be used");
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = static_cast<std::size_t>(3 * i);
        const Oklab lab = oklab({colours[at], colours[at + 1], colours[at + 2]});
        search_->lab[static_cast<std::size_t>(i)] = lab;
        if (!allowed.test(static_cast<std::size_t>(i))) continue;
        const bool repeated = std::any_of(search_->usable.begin(), search_->usable.end(), [&](std::uint8_t e) {
            const Oklab& o = search_->lab[e];
            return o.L == lab.L && o.a == lab.a && o.b == lab.b;
        });
        if (!repeated) search_->usable.push_back(static_cast<std::uint8_t>(i));
    }
}

NearestEntry::~NearestEntry() = default;
NearestEntry::NearestEntry(NearestEntry&&) noexcept = default;
NearestEntry& NearestEntry::operator=(NearestEntry&&) noexcept = default;

int NearestEntry::find(Rgb colour) { return search_->find(colour); }

}  // namespace celforge
