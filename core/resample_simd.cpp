// The resampler's vector paths. One body per step, written with the compiler's generic vectors
// of sixteen floats, compiled three times (SSE2, AVX2, AVX-512) and chosen at run time. Every
// path multiplies and then adds, each rounded to float, in the plain loop's order, and rounds
// the stored channel to nearest-even as the plain loop does, so all give the same bytes.
#include <emmintrin.h>

#include <cstring>

#include "core/resample_engine.h"

namespace celforge::detail {

namespace {

#define CELFORGE_INLINE inline __attribute__((always_inline))

// The helpers below are always inlined into their vector-enabled callers, so the calling
// convention for sixteen-float values that GCC warns about never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

using f32x16 = float __attribute__((vector_size(64)));
using i32x16 = std::int32_t __attribute__((vector_size(64)));
using u8x16 = std::uint8_t __attribute__((vector_size(16)));

CELFORGE_INLINE f32x16 widen(const std::uint8_t* p) {
    u8x16 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, f32x16);
}

// Adding 1.5 * 2^23 to a value in [0, 255] rounds it to an integer, halves to even (the
// default rounding mode), and leaves that integer in the low bits of the sum.
CELFORGE_INLINE void storebytes(f32x16 sum, std::uint8_t* p) {
    const f32x16 zero = {};
    const f32x16 top = zero + 255.0f;
    sum = sum > top ? top : sum;
    sum = sum < zero ? zero : sum;
    const f32x16 shifted = sum + 12582912.0f;
    i32x16 bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const u8x16 out = __builtin_convertvector(bits, u8x16);
    std::memcpy(p, &out, sizeof out);
}

// Four rounds of interleaving rows i and i + 8 rotate the (row, column) bit string by four
// places, which transposes a 16 x 16 block of bytes.
CELFORGE_INLINE void transpose16(__m128i x[16]) {
    for (int round = 0; round < 4; ++round) {
        __m128i y[16];
        for (int i = 0; i < 8; ++i) {
            y[2 * i] = _mm_unpacklo_epi8(x[i], x[i + 8]);
            y[2 * i + 1] = _mm_unpackhi_epi8(x[i], x[i + 8]);
        }
        for (int i = 0; i < 16; ++i) x[i] = y[i];
    }
}

CELFORGE_INLINE void transposeinbody(const std::uint8_t* const* rows, int bytes, std::uint8_t* tile) {
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i x[16];
        for (int r = 0; r < 16; ++r) x[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + b));
        transpose16(x);
        for (int j = 0; j < 16; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(tile + (b + j) * 16), x[j]);
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < 16; ++r) tile[b * 16 + r] = rows[r][b];
}

CELFORGE_INLINE void transposeoutbody(const std::uint8_t* tile, int bytes, std::uint8_t* const* rows) {
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i x[16];
        for (int j = 0; j < 16; ++j) x[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + (b + j) * 16));
        transpose16(x);
        for (int r = 0; r < 16; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[r] + b), x[r]);
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < 16; ++r) rows[r][b] = tile[b * 16 + r];
}

// One lane per row of the block; the three channels of a column in three accumulators.
CELFORGE_INLINE void horizontalbody(const std::uint8_t* tile, const ContributorTable& columns, std::uint8_t* out) {
    const int dw = columns.size();
    const Contribution* items = columns.items.data();
    for (int i = 0; i < dw; ++i) {
        f32x16 a0 = {}, a1 = {}, a2 = {};
        for (int k = columns.start[i]; k < columns.start[i + 1]; ++k) {
            const float w = items[k].weight;
            const std::uint8_t* p = tile + static_cast<std::size_t>(items[k].pixel) * 48;
            a0 = a0 + w * widen(p);
            a1 = a1 + w * widen(p + 16);
            a2 = a2 + w * widen(p + 32);
        }
        storebytes(a0, out + i * 48);
        storebytes(a1, out + i * 48 + 16);
        storebytes(a2, out + i * 48 + 32);
    }
}

// One lane per byte of the destination row; every lane shares the row's weights.
CELFORGE_INLINE void verticalbody(const std::uint8_t* work, std::size_t stride, std::span<const Contribution> list,
                                  std::uint8_t* out, int bytes) {
    int b = 0;
    for (; b + 64 <= bytes; b += 64) {
        f32x16 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (const Contribution& c : list) {
            const std::uint8_t* p = work + static_cast<std::size_t>(c.pixel) * stride + b;
            a0 = a0 + c.weight * widen(p);
            a1 = a1 + c.weight * widen(p + 16);
            a2 = a2 + c.weight * widen(p + 32);
            a3 = a3 + c.weight * widen(p + 48);
        }
        storebytes(a0, out + b);
        storebytes(a1, out + b + 16);
        storebytes(a2, out + b + 32);
        storebytes(a3, out + b + 48);
    }
    for (; b + 16 <= bytes; b += 16) {
        f32x16 a = {};
        for (const Contribution& c : list)
            a = a + c.weight * widen(work + static_cast<std::size_t>(c.pixel) * stride + b);
        storebytes(a, out + b);
    }
    for (; b < bytes; ++b) out[b] = storechannel(weightedsum(list, work + b, stride));
}

#define CELFORGE_ROW_KERNELS(NAME, TARGET)                                                                     \
    TARGET void NAME##transposein(const std::uint8_t* const* rows, int bytes, std::uint8_t* tile) {           \
        transposeinbody(rows, bytes, tile);                                                                    \
    }                                                                                                          \
    TARGET void NAME##horizontal(const std::uint8_t* tile, const ContributorTable& columns, std::uint8_t* out) { \
        horizontalbody(tile, columns, out);                                                                    \
    }                                                                                                          \
    TARGET void NAME##transposeout(const std::uint8_t* tile, int bytes, std::uint8_t* const* rows) {          \
        transposeoutbody(tile, bytes, rows);                                                                   \
    }                                                                                                          \
    TARGET void NAME##vertical(const std::uint8_t* work, std::size_t stride, std::span<const Contribution> list, \
                               std::uint8_t* out, int bytes) {                                                 \
        verticalbody(work, stride, list, out, bytes);                                                          \
    }                                                                                                          \
    const RowKernels NAME##kernels = {NAME##transposein, NAME##horizontal, NAME##transposeout, NAME##vertical};

CELFORGE_ROW_KERNELS(sse2, )
CELFORGE_ROW_KERNELS(avx2, __attribute__((target("avx2"))))
CELFORGE_ROW_KERNELS(avx512, __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))))

bool cpuhasavx2() { return __builtin_cpu_supports("avx2"); }
bool cpuhasavx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}

}  // namespace

const RowKernels* rowkernels(ResampleEngine engine) {
    switch (engine) {
    case ResampleEngine::Plain: return nullptr;
    case ResampleEngine::Sse2: return &sse2kernels;
    case ResampleEngine::Avx2: return cpuhasavx2() ? &avx2kernels : nullptr;
    case ResampleEngine::Avx512: return cpuhasavx512() ? &avx512kernels : nullptr;
    }
    return nullptr;
}

}  // namespace celforge::detail

namespace celforge {

std::vector<ResampleEngine> availableengines() {
    std::vector<ResampleEngine> engines = {ResampleEngine::Plain, ResampleEngine::Sse2};
    if (detail::rowkernels(ResampleEngine::Avx2)) engines.push_back(ResampleEngine::Avx2);
    if (detail::rowkernels(ResampleEngine::Avx512)) engines.push_back(ResampleEngine::Avx512);
    return engines;
}

ResampleEngine bestengine() {
    static const ResampleEngine best = availableengines().back();
    return best;
}

const char* enginename(ResampleEngine engine) {
    switch (engine) {
    case ResampleEngine::Plain: return "plain";
    case ResampleEngine::Sse2: return "sse2";
    case ResampleEngine::Avx2: return "avx2";
    case ResampleEngine::Avx512: return "avx512";
    }
    return "?";
}

}  // namespace celforge
