// The Oklab conversion of the quantiser and its nearest-entry search. Every step of the
// conversion is an IEEE operation in a fixed order (the project builds with -ffp-contract=off),
// and the cube root is computed here rather than taken from the C library, whose last bits may
// differ between platforms.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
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

// Cube root of a non-negative double: a first guess from the exponent bits, then Halley steps,
// each of which roughly cubes the relative error (5e-2, 1e-4, 1e-12, then below double's
// precision).
template <int Steps>
double cubeRootAfterSteps(double x) {
    if (!(x > 0.0)) return 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < Steps; ++i) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * x) / (2.0 * y3 + x);
    }
    return y;
}

// Three steps: rounding the result to float gives the cube root rounded to float.
double cubeRoot(double x) { return cubeRootAfterSteps<3>(x); }

float cubeRootF(float x) { return static_cast<float>(cubeRoot(static_cast<double>(x))); }

// Two steps: within about 1e-12 of the cube root, relatively.
double cubeRootNear(double x) { return cubeRootAfterSteps<2>(x); }

// cubeRootF's float, mostly from two steps: when every value within 1e-10 of the nearer root
// rounds to the same float, the third step (which moves it by less) cannot change that float.
float cubeRootFFast(float x) {
    const double y = cubeRootNear(static_cast<double>(x));
    const float f = static_cast<float>(y);
    if (static_cast<float>(y * (1 + 1e-10)) == f && static_cast<float>(y * (1 - 1e-10)) == f) return f;
    return cubeRootF(x);
}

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

// The cube roots of a colour's cone responses, taken with either cube root (both give the same
// floats).
template <float (*Root)(float)>
Roots rootsWith(Rgb colour) {
    const auto& lin = linearTable();
    const float r = lin[colour.r], g = lin[colour.g], b = lin[colour.b];
    const float l = ToLms[0][0] * r + ToLms[0][1] * g + ToLms[0][2] * b;
    const float m = ToLms[1][0] * r + ToLms[1][1] * g + ToLms[1][2] * b;
    const float s = ToLms[2][0] * r + ToLms[2][1] * g + ToLms[2][2] * b;
    return {Root(l), Root(m), Root(s)};
}

Roots rootsOf(Rgb colour) { return rootsWith<cubeRootF>(colour); }
Roots rootsOfFast(Rgb colour) { return rootsWith<cubeRootFFast>(colour); }

// The rows of the matrix from (l', m', s') to (L, a, b).
constexpr float ToLab[3][3] = {
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f},
};

}  // namespace

namespace {

Oklab labOfRoots(const Roots& q) {
    return {ToLab[0][0] * q.l + ToLab[0][1] * q.m + ToLab[0][2] * q.s,
            ToLab[1][0] * q.l + ToLab[1][1] * q.m + ToLab[1][2] * q.s,
            ToLab[2][0] * q.l + ToLab[2][1] * q.m + ToLab[2][2] * q.s};
}

// oklab(colour), bit for bit, for the pixels the search compares.
Oklab oklabOfPixel(Rgb colour) { return labOfRoots(rootsOfFast(colour)); }

}  // namespace

Oklab oklab(Rgb colour) { return labOfRoots(rootsOf(colour)); }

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
//
// The comparisons below take each bound as a vector: `reach[c]` is twice the edge column of linear
// channel c times its half range, `give[j]` twice the column of ToLab for cone root j times its
// slack; `radius` bounds the distance of any colour of the region from the centre. The roots at
// the centre come from two Halley steps (within 1e-12), which the slack covers with room to spare.
struct Region {
    double centre[3];
    double reach[3][3];  // [linear channel][Oklab axis]
    double give[3][3];   // [cone root][Oklab axis]
    double radius;
};

Region regionOf(Rgb low, Rgb high) {
    const auto& lin = linearTable();
    const std::uint8_t lo[3] = {low.r, low.g, low.b}, hi[3] = {high.r, high.g, high.b};
    Region region{};
    double mid[3], half[3], root[3], slope[3], slack[3];
    for (int c = 0; c < 3; ++c) {
        mid[c] = (double(lin[lo[c]]) + double(lin[hi[c]])) / 2;
        half[c] = (double(lin[hi[c]]) - double(lin[lo[c]])) / 2;
    }
    for (int j = 0; j < 3; ++j) {
        double q = 0, spread = 0;
        for (int c = 0; c < 3; ++c) q += double(ToLms[j][c]) * mid[c], spread += double(ToLms[j][c]) * half[c];
        root[j] = cubeRootNear(q);
        const double derivative = root[j] / (3 * q);
        const double steepest = spread < q ? derivative * q / (q - spread) : INFINITY;
        const double flattest = derivative * q / (q + spread);
        slope[j] = (steepest + flattest) / 2;
        slack[j] = (steepest - flattest) / 2 * spread * (1 + 1e-9) + 1e-11;
    }
    // The radius adds the lengths of the offsets' vectors, each bounded by the sum of its
    // components' magnitudes (no square roots, a little wider).
    region.radius = 0;
    for (int axis = 0; axis < 3; ++axis) {
        region.centre[axis] = 0;
        for (int j = 0; j < 3; ++j) region.centre[axis] += double(ToLab[axis][j]) * root[j];
    }
    for (int c = 0; c < 3; ++c)
        for (int axis = 0; axis < 3; ++axis) {
            double edge = 0;
            for (int j = 0; j < 3; ++j) edge += double(ToLab[axis][j]) * slope[j] * double(ToLms[j][c]);
            region.reach[c][axis] = 2 * edge * half[c];
            region.radius += std::abs(region.reach[c][axis]) / 2;
        }
    for (int j = 0; j < 3; ++j)
        for (int axis = 0; axis < 3; ++axis) {
            region.give[j][axis] = 2 * double(ToLab[axis][j]) * slack[j];
            region.radius += std::abs(region.give[j][axis]) / 2;
        }
    region.radius *= 1 + 1e-9;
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
    for (int c = 0; c < 3; ++c) largest += std::abs(d[0] * region.reach[c][0] + d[1] * region.reach[c][1] + d[2] * region.reach[c][2]);
    for (int j = 0; j < 3; ++j) largest += std::abs(d[0] * region.give[j][0] + d[1] * region.give[j][1] + d[2] * region.give[j][2]);
    return largest < -1e-5;
}

}  // namespace

// Three levels of boxes of the RGB cube: 16 x 16 x 16 colours, whose candidates are sifted from
// every usable entry, 8 x 8 x 8, sifted from their 16-box's candidates (an entry beaten
// everywhere in a box is beaten everywhere in its parts), and 4 x 4 x 4, from their 8-box's. The
// middle level costs a sift per 8-box met but spares the 4-boxes of every 8-box that one entry
// answers alone, and hands the others shorter lists. A box keeps the entry nearest its
// centre and every entry that one does not beat everywhere in it. The lists keep index order,
// so a strict comparison among them leaves ties with the lower index. A colour whose 4-box keeps
// several candidates is compared with them in Oklab once: its answer is kept.
//
// Each box has a code: 0 while it is not sifted, Answer plus the entry for a box of one
// candidate, else where its list is kept, plus 1. The table of every 4-box of the cube holds
// 16-bit codes (512 KiB, so that it stays in the processor's cache): Answer16 plus the entry, or
// the number of the box's block; the few blocks beyond what 15 bits number are found by a map.
// A block keeps the answer of each of its 64 colours once found, in one cache line, so that a
// colour seen before costs two table reads.
struct NearestEntry::Search {
    static constexpr std::uint32_t Answer = 0x80000000u;
    static constexpr std::uint16_t Answer16 = 0x8000u, Crowded = 0x7FFFu;
    struct alignas(64) Answers {
        std::array<std::uint8_t, 64> entry;
    };
    struct Block {
        std::uint32_t whole = 0;  // the 4-box's list
        // A byte that no colour of the box can have as its answer (an entry outside its list),
        // marking answers not found yet; with every entry in the list, none is kept.
        int unknown = -1;
    };

    std::array<Oklab, 256> lab{};
    // The entries' Oklab in double, axis by axis, for the sifting loops.
    std::array<double, 256> labL{}, labA{}, labB{};
    std::vector<std::uint8_t> usable;
    std::vector<std::uint32_t> coarse = std::vector<std::uint32_t>(16 * 16 * 16);
    std::vector<std::uint32_t> middle = std::vector<std::uint32_t>(32 * 32 * 32);
    std::vector<std::uint16_t> fine = std::vector<std::uint16_t>(64 * 64 * 64);
    std::vector<Answers> answers;
    std::vector<std::uint8_t> unknowns;  // Block::unknown as a byte, beside `answers` for the fast path
    std::vector<Block> blocks;
    std::unordered_map<std::size_t, std::uint32_t> crowded;  // 4-box -> block, past Crowded
    std::vector<std::uint16_t> rowCodes;  // findAll's first pass
    // Each list is its length less one followed by its entries.
    std::vector<std::uint8_t> lists;

    std::span<const std::uint8_t> listOf(std::uint32_t code) const {
        return {lists.data() + code, lists[code - 1] + 1u};
    }

    // The list's code: Answer plus its entry when it holds one, else where it is kept.
    std::uint32_t sift(std::span<const std::uint8_t> from, Rgb low, Rgb high) {
        const Region region = regionOf(low, high);
        std::array<double, 256> distance;
        std::uint8_t central = from[0];
        double centralDistance = INFINITY;
        for (std::size_t i = 0; i < from.size(); ++i) {
            const std::uint8_t e = from[i];
            const double dL = region.centre[0] - labL[e], da = region.centre[1] - labA[e], db = region.centre[2] - labB[e];
            distance[i] = dL * dL + da * da + db * db;
        }
        for (std::size_t i = 0; i < from.size(); ++i)
            if (distance[i] < centralDistance) centralDistance = distance[i], central = from[i];
        // Entries farther from the centre than the central one's distance plus twice the region's
        // radius (and a wide margin) are beaten everywhere without the finer test. A radius that
        // is not a number (the cube root's slope is unbounded at black) leaves every entry in.
        const double reach = std::sqrt(centralDistance) + 2 * region.radius + 1e-2;
        const double farther = reach * reach;
        const std::size_t at = lists.size();
        lists.push_back(0);
        for (std::size_t i = 0; i < from.size(); ++i) {
            const std::uint8_t e = from[i];
            if (e == central || (!(distance[i] > farther) && !beatsEverywhere(lab[central], lab[e], region)))
                lists.push_back(e);
        }
        const std::size_t count = lists.size() - at - 1;
        if (count == 1) {
            lists.resize(at);
            return Answer | central;
        }
        lists[at] = static_cast<std::uint8_t>(count - 1);
        return static_cast<std::uint32_t>(at + 1);
    }

    // Sifts a part of the box whose list has code `parent`, copied first: sifting appends to
    // the same storage.
    std::uint32_t siftPart(std::uint32_t parent, Rgb low, Rgb high) {
        if (parent & Answer) return parent;
        const std::span<const std::uint8_t> list = listOf(parent);
        std::array<std::uint8_t, 256> from;
        std::copy(list.begin(), list.end(), from.begin());
        return sift({from.data(), list.size()}, low, high);
    }

    static Rgb boxCorner(Rgb c, int side, int add) {
        const int mask = ~(side - 1);
        return {static_cast<std::uint8_t>((c.r & mask) + add), static_cast<std::uint8_t>((c.g & mask) + add),
                static_cast<std::uint8_t>((c.b & mask) + add)};
    }

    std::uint32_t coarseBox(Rgb c) {
        std::uint32_t& code = coarse[static_cast<std::size_t>((c.r >> 4) * 256 + (c.g >> 4) * 16 + (c.b >> 4))];
        if (code == 0) code = sift(usable, boxCorner(c, 16, 0), boxCorner(c, 16, 15));
        return code;
    }

    std::uint32_t middleBox(Rgb c) {
        std::uint32_t& code = middle[static_cast<std::size_t>((c.r >> 3) * 1024 + (c.g >> 3) * 32 + (c.b >> 3))];
        if (code == 0) code = siftPart(coarseBox(c), boxCorner(c, 8, 0), boxCorner(c, 8, 7));
        return code;
    }

    static std::size_t fineIndex(Rgb c) {
        return static_cast<std::size_t>((c.r >> 2) * 4096 + (c.g >> 2) * 64 + (c.b >> 2));
    }
    static std::size_t colourInBox(Rgb c) {
        return static_cast<std::size_t>((c.r & 3) * 16 + (c.g & 3) * 4 + (c.b & 3));
    }

    std::uint32_t newBlock(std::uint32_t whole) {
        Block block;
        block.whole = whole;
        std::bitset<256> listed;
        for (std::uint8_t e : listOf(whole)) listed.set(e);
        for (int e = 0; e < 256 && block.unknown < 0; ++e)
            if (!listed.test(static_cast<std::size_t>(e))) block.unknown = e;
        Answers fresh;
        fresh.entry.fill(static_cast<std::uint8_t>(block.unknown));
        answers.push_back(fresh);
        unknowns.push_back(static_cast<std::uint8_t>(block.unknown));
        blocks.push_back(block);
        return static_cast<std::uint32_t>(blocks.size());
    }

    // The number of the 4-box's block, plus 1, its candidates sifted first when it is new; 0
    // when one entry answers for it, then in `fine`.
    std::uint32_t blockOf(Rgb c) {
        const std::size_t at = fineIndex(c);
        std::uint16_t& code = fine[at];
        if (code == 0) {
            const std::uint32_t sifted = siftPart(middleBox(c), boxCorner(c, 4, 0), boxCorner(c, 4, 3));
            if (sifted & Answer) {
                code = static_cast<std::uint16_t>(Answer16 | (sifted & 0xFF));
                return 0;
            }
            const std::uint32_t number = newBlock(sifted);
            if (number < Crowded)
                code = static_cast<std::uint16_t>(number);
            else
                code = Crowded, crowded[at] = number;
            return number;
        }
        if (code & Answer16) return 0;
        return code == Crowded ? crowded[at] : code;
    }

    // A colour no box answers alone: compared in Oklab with the candidates of its 4-box.
    int compare(Rgb c, std::uint32_t code) const {
        const Oklab point = oklabOfPixel(c);
        int best = -1;
        float bestDistance = INFINITY;
        for (std::uint8_t entry : listOf(code)) {
            const float d = oklabDistance(point, lab[entry]);
            if (d < bestDistance) {
                bestDistance = d;
                best = entry;
            }
        }
        return best;
    }

    int slowFind(Rgb c) {
        const std::uint32_t number = blockOf(c);
        if (number == 0) return fine[fineIndex(c)] & 0xFF;
        std::uint8_t& known = answers[number - 1].entry[colourInBox(c)];
        const int unknown = blocks[number - 1].unknown;
        if (unknown >= 0 && known != unknown) return known;
        const int entry = compare(c, blocks[number - 1].whole);
        if (unknown >= 0) known = static_cast<std::uint8_t>(entry);
        return entry;
    }

    int find(Rgb c) {
        const std::uint16_t code = fine[fineIndex(c)];
        if (code & Answer16) return code & 0xFF;
        if (code != 0 && code != Crowded) {
            const std::uint8_t known = answers[code - 1u].entry[colourInBox(c)];
            if (known != unknowns[code - 1u]) return known;
        }
        return slowFind(c);
    }

    // A row in three passes: every pixel's 4-box code, then the answers those codes give (a box's
    // only entry, or a colour's answer kept in its block), then the pixels left. Read one pixel
    // after another, each look-up waited for the one before (the tables are larger than the
    // nearest cache); read apart, many are under way at once. A run of one colour among the
    // pixels left is looked up once.
    void findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
        constexpr std::uint16_t Left = 0xFFFF;
        rowCodes.resize(count);
        for (std::size_t i = 0; i < count; ++i) rowCodes[i] = fine[fineIndex({bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]})];
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t code = rowCodes[i];
            if (code & Answer16) {
                rowCodes[i] = code & 0xFF;
            } else if (code != 0 && code != Crowded) {
                const std::uint8_t known = answers[code - 1u].entry[colourInBox({bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]})];
                rowCodes[i] = known != unknowns[code - 1u] ? known : Left;
            } else {
                rowCodes[i] = Left;
            }
        }
        std::uint32_t last = 0xFFFFFFFFu;
        std::uint8_t lastIndex = 0;
        for (std::size_t i = 0; i < count; ++i, bgr += 3) {
            if (rowCodes[i] != Left) {
                indices[i] = static_cast<std::uint8_t>(rowCodes[i]);
                continue;
            }
            const std::uint32_t colour = std::uint32_t{bgr[0]} | std::uint32_t{bgr[1]} << 8 | std::uint32_t{bgr[2]} << 16;
            if (colour != last) {
                last = colour;
                lastIndex = static_cast<std::uint8_t>(find({bgr[2], bgr[1], bgr[0]}));
            }
            indices[i] = lastIndex;
        }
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
        search_->labL[static_cast<std::size_t>(i)] = lab.L;
        search_->labA[static_cast<std::size_t>(i)] = lab.a;
        search_->labB[static_cast<std::size_t>(i)] = lab.b;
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

void NearestEntry::findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
    search_->findAll(bgr, count, indices);
}

}  // namespace celforge
