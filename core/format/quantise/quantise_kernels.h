#pragma once
// The quantiser's arithmetic, shared by its search and its checks: the Oklab of a colour bit for
// bit as oklab() defines it, and the nearest of a few candidate entries for many colours at once,
// in plain code and in vectors where the processor has them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/format/quantise/quantise.h"

namespace celforge::detail {

// The sRGB transfer function of each 8-bit channel value, in double, rounded to float once.
const std::array<float, 256>& linearTable();

// The rows of the matrices from linear red, green, blue to the cone responses l, m, s, and from
// their cube roots to L, a, b.
extern const float ToLms[3][3];
extern const float ToLab[3][3];

// The cube root as oklab() takes it: in double, rounded to float.
float cubeRootF(float x);
// Within 2e-13 of the cube root of a positive x (relatively), without divisions.
double cubeRootEstimate(double x);
// cubeRootF(x), mostly from the estimate.
float cubeRootQuick(float x);

// oklab(colour), with cubeRootQuick for the roots.
Oklab oklabQuick(Rgb colour);

// The entries' Oklab, axis by axis, for the vector comparisons.
struct EntryLab {
    alignas(64) float L[256];
    alignas(64) float a[256];
    alignas(64) float b[256];
};

// Colours to answer: for each, its linear channels and the entries it may take, four to a word
// (a byte each from the lowest), in one or two words; a list shorter than its words repeats its
// last entry. Each answer, the nearest of them as oklabDistance compares (the first of equals),
// goes to `out`. `count` is a whole number of 16.
struct Batch {
    const float* r;
    const float* g;
    const float* b;
    const std::uint32_t* words[2];
    int wordCount;
    std::size_t count;
    std::uint8_t* out;
};

// The nearest of `count` entries to a colour, as oklabDistance compares: the first of equals.
int nearestOf(const Oklab& colour, const std::uint8_t* entries, std::size_t count, const EntryLab& lab);

// The search's codes for boxes of the cube keep their kind in the two high bits; a box that one
// entry answers has Answer there and the entry in the low byte.
constexpr std::uint32_t CodeKind = 0xC0000000u, CodeAnswer = 0x40000000u;

// Answers found for colours whose box keeps several candidates: 2^16 slots, each a colour's 24
// bits above its entry, the slot chosen by a hash of the colour. A slot holds every bit set until
// written, which reads as white's answer: white's own slot is kept true from the start.
constexpr std::uint32_t RecentVacant = 0xFFFFFFFFu;
constexpr int RecentBits = 16;
constexpr std::size_t RecentSlots = std::size_t{1} << RecentBits;
constexpr std::uint32_t RecentHash = 0x9E3779B1u;
inline std::uint32_t recentSlot(std::uint32_t colour) { return colour * RecentHash >> (32 - RecentBits); }

// The first look at a row of `count` pixels of 24-bit blue, green, red: each pixel's 4-box code
// from `table` (64 x 64 x 64 codes, red slowest) to `codes`; to `indices`, the entry of each
// pixel that its box or `recent` answers; and the places of the other pixels, in order, to
// `waiting`, which has room for eight places more than the row. Returns their number.
struct Row {
    const std::uint8_t* bgr;
    std::size_t count;
    const std::uint32_t* table;
    const std::uint32_t* recent;
    std::uint32_t* codes;
    std::uint8_t* indices;
    std::uint32_t* waiting;
};

using BatchKernel = void (*)(const Batch&, const EntryLab&);
using RowKernel = std::size_t (*)(const Row&);
using RootKernel = void (*)(const float* x, float* roots, std::size_t count);

struct QuantiseKernels {
    BatchKernel nearest;
    RowKernel firstLook;
    // The cube roots the batch takes (each cubeRootF's float), for the checks.
    RootKernel cubeRoots;
};

// The kernel's functions, or null when this processor cannot run it.
const QuantiseKernels* quantiseKernels(QuantiseKernel kernel);

}  // namespace celforge::detail
