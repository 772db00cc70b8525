#pragma once
// Inside the resampler: the pieces its fast paths are built from. Not for other modules.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/format/resample/resample.h"

namespace celforge {

ResampleEngine bestengine();
// threadLimit 0: as many threads as the processor has, up to eight.
int defaultthreads(int threadLimit = 0);

namespace detail {

// Rows go through the horizontal pass sixteen at a time, turned on their side so that one
// vector lane holds one row: tile[b * 16 + r] is byte b of row r.
inline constexpr int BlockRows = 16;

// A channel sum stored as a byte: clamped, then rounded to the nearest integer, halves to even.
inline std::uint8_t storechannel(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// sum = sum + weight * value over the list, in list order, from 0.
inline float weightedsum(std::span<const Contribution> list, const std::uint8_t* base, std::size_t step) {
    float sum = 0.0f;
    for (const Contribution& c : list)
        sum = sum + c.weight * static_cast<float>(base[static_cast<std::size_t>(c.pixel) * step]);
    return sum;
}

struct RowKernels {
    // tile[b * 16 + r] = rows[r][b] for b < bytes, as floats.
    void (*transposein)(const std::uint8_t* const* rows, int bytes, float* tile);
    // One output tile of dw pixels from one input tile, every row of the block at once; the
    // output tile's order of bytes is the engine's own, for its transposeout.
    void (*horizontal)(const float* tile, const ContributorTable& columns, std::uint8_t* out);
    // rows[r][b] = byte b of row r of the output tile, for b < bytes.
    void (*transposeout)(const std::uint8_t* tile, int bytes, std::uint8_t* const* rows);
    // One destination row of `bytes` bytes from the work rows its list names.
    void (*vertical)(const std::uint8_t* work, std::size_t stride, std::span<const Contribution> list,
                     std::uint8_t* out, int bytes);
};

// nullptr for the plain loop.
const RowKernels* rowkernels(ResampleEngine engine);

}  // namespace detail
}  // namespace celforge
