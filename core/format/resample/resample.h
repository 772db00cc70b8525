#pragma once
// The filtered resampler: a separable two-pass resampler over 24-bit pictures, driven by one of
// seven kernels. Its arithmetic is IEEE binary32 evaluated exactly as written (no fused
// multiply-add), so every machine and every code path (plain loop, SSE2, AVX2, AVX-512, one or
// two threads) produces the same bytes.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge {

using Kernel = float (*)(float);

struct FilterEntry {
    const char* name;
    Kernel kernel;
    float support;  // half-width beyond which the kernel is 0
};

// Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell: the resize-quality slider's order.
extern const std::array<FilterEntry, 7> filtertable;
inline constexpr int HermiteFilter = 2;
// The table index of a filter named in any letter case ("mitchell", "B-SPLINE"); -1 if none.
int filterindex(const std::string& name);

// The kernels by name, in the table's order.
enum class Filter { Box, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell };
inline const FilterEntry& filterEntry(Filter filter) { return filtertable[static_cast<std::size_t>(filter)]; }
// The filter named in any letter case; nothing for another name.
std::optional<Filter> filterNamed(const std::string& name);

// One destination column's (or row's) list: source index and weight, in increasing kernel
// position, weights of exactly 0 left out.
struct Contribution {
    int pixel;
    float weight;
};
struct ContributorTable {
    std::vector<int> start;  // list i is items[start[i] .. start[i + 1])
    std::vector<Contribution> items;
    int size() const { return static_cast<int>(start.size()) - 1; }
    std::span<const Contribution> list(int i) const {
        return {items.data() + start[i], static_cast<std::size_t>(start[i + 1] - start[i])};
    }
};
ContributorTable buildcontributors(int sourceSide, int destinationSide, Kernel f, float support);

// What makes one axis' lists, so that the list of any destination index can be made on its own,
// contribution by contribution, with the same arithmetic as buildcontributors.
struct ContributorRule {
    ContributorRule(int sourceSide, int destinationSide, Kernel f, float support);
    float center(int i) const {
        return dw == 1 && sw > 1 ? static_cast<float>(sw - 1) / 2.0f : static_cast<float>(i) / scale;
    }
    int left(float center) const;
    int right(float center) const;
    // The weight of kernel position j for that centre (0: left out of the list).
    float weight(float center, int j) const;
    // The source index of kernel position j: reflected at the edges, then clamped.
    int pixel(int j) const;

    int sw, dw;
    Kernel f;
    float scale, width, fscale;
    bool shrinking;
};

// Fills destination (whose size the caller has set) from source. Both end 24-bit; the source
// is converted in place. Raises "Source bitmap too small" for a source side below 1. A source
// with alpha keeps it, and its alpha is resampled like a colour channel (same kernel, same float
// contract) into destinations that end with alpha. threadLimit: the most threads a large
// picture is shared out to, 0 for as many as the processor has (up to eight); small pictures
// take one.
void resamplebitmap(Picture& source, Picture& destination, Kernel f, float support, int threadLimit = 0);

// Several destinations from one source, as a mip chain needs: each gets exactly what
// resamplebitmap would give it, but the source is read and rearranged once for all of them.
void resamplelevels(Picture& source, std::span<Picture* const> destinations, Kernel f, float support,
                    int threadLimit = 0);

// The code paths of the resampler, for the tests that compare them and for the benchmarks.
// Streamed: the plain loop's arithmetic with no contributor table, which the resampler takes by
// itself for a long side whose table would be large; not among availableengines().
enum class ResampleEngine { Plain, Sse2, Avx2, Avx512, Streamed };
const char* enginename(ResampleEngine engine);
std::vector<ResampleEngine> availableengines();  // Plain first, then what this processor runs
// threads 0: one for small pictures, else threadLimit (0: as many as the processor has, up to
// eight).
void resamplewith(ResampleEngine engine, int threads, Picture& source, std::span<Picture* const> destinations,
                  Kernel f, float support, int threadLimit = 0);

// True for exactly 1, 2, 4, ... 16384.
bool ispow2(int n);

// True when fitToPowerOfTwo would resample the picture: a side is not a power of two.
bool needsFit(const Picture& picture);
// The side a fitted picture gets: the nearer power of two, up when midway, 16384 above it.
int fittedside(int side);
// Returns the picture itself (moved through, no copy) when both sides are powers of two, else a
// new picture with every side fitted, made with the filter's kernel. Pass an rvalue to avoid
// copying a picture that stays as it is.
Picture fitToPowerOfTwo(Picture picture, Filter filter, int threadLimit = 0);

}  // namespace celforge
