// The quantiser's arithmetic. Every step of the Oklab conversion is an IEEE operation in a fixed
// order (the project builds with -ffp-contract=off), so plain code and vectors give the same
// floats, and the cube root is computed here rather than taken from the C library, whose last
// bits may differ between platforms.
#include "core/format/quantise_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CELFORGE_QUANTISE_X86 1
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace celforge::detail {

namespace {

std::array<float, 256> buildLinear() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        table[static_cast<std::size_t>(i)] =
            static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return table;
}

// Cube root of a non-negative double: a first guess from the exponent bits, then three Halley
// steps, each of which roughly cubes the relative error (5e-2, 1e-4, 1e-12, then below double's
// precision).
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

// The estimate: x^(-1/3) from the bits of x (within 4%), three Newton steps in float (within
// 2.1e-7 for every float from 1e-6 to 1.2, which holds every cone response a colour has), one in
// double (within 1.8e-13), then x times its square: under 2^11 units of its last place from the
// root. When the 29 bits that rounding to float drops lie more than 2^14 units from half way
// between two floats, the root rounds to the float the estimate rounds to.
constexpr std::uint32_t InverseCubeRootBits = 0x54a21d2a;
constexpr float FourThirds = 4.0f / 3.0f, OneThird = 1.0f / 3.0f;
constexpr long long DroppedBits = (1ll << 29) - 1, HalfWay = 1ll << 28, SettledDistance = 1ll << 14;

bool settles(double estimate) {
    std::uint64_t bits;
    std::memcpy(&bits, &estimate, sizeof bits);
    const long long dropped = static_cast<long long>(bits & DroppedBits);
    return dropped > HalfWay + SettledDistance || dropped < HalfWay - SettledDistance;
}

Oklab labOfRoots(float l, float m, float s) {
    return {ToLab[0][0] * l + ToLab[0][1] * m + ToLab[0][2] * s, ToLab[1][0] * l + ToLab[1][1] * m + ToLab[1][2] * s,
            ToLab[2][0] * l + ToLab[2][1] * m + ToLab[2][2] * s};
}

Oklab oklabOfLinear(float r, float g, float b) {
    return labOfRoots(cubeRootQuick(ToLms[0][0] * r + ToLms[0][1] * g + ToLms[0][2] * b),
                      cubeRootQuick(ToLms[1][0] * r + ToLms[1][1] * g + ToLms[1][2] * b),
                      cubeRootQuick(ToLms[2][0] * r + ToLms[2][1] * g + ToLms[2][2] * b));
}

// A distance's bits order as the distance does (it is not negative); with the candidate's place
// below them, the least key is the first nearest, found without branches.
std::uint64_t placeKey(float distance, std::uint32_t place) {
    std::uint32_t bits;
    std::memcpy(&bits, &distance, sizeof bits);
    return std::uint64_t{bits} << 8 | place;
}

void nearestPlain(const Batch& batch, const EntryLab& lab) {
    for (std::size_t i = 0; i < batch.count; ++i) {
        std::uint8_t entries[8];
        for (int w = 0; w < batch.wordCount; ++w) std::memcpy(entries + 4 * w, &batch.words[w][i], 4);
        batch.out[i] = static_cast<std::uint8_t>(nearestOf(oklabOfLinear(batch.r[i], batch.g[i], batch.b[i]), entries,
                                                           4 * static_cast<std::size_t>(batch.wordCount), lab));
    }
}

std::size_t firstLookPlain(const Row& row) {
    for (std::size_t i = 0; i < row.count; ++i) {
        const std::uint8_t* p = row.bgr + 3 * i;
        row.codes[i] = row.table[(p[2] >> 2) * 4096 + (p[1] >> 2) * 64 + (p[0] >> 2)];
    }
    std::size_t left = 0;
    for (std::size_t i = 0; i < row.count; ++i) {
        const std::uint8_t* p = row.bgr + 3 * i;
        const std::uint32_t colour = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        const std::uint32_t known = row.recent[recentSlot(colour)];
        const bool answered = (row.codes[i] & CodeKind) == CodeAnswer;
        row.indices[i] = static_cast<std::uint8_t>(answered ? row.codes[i] : known);
        row.waiting[left] = static_cast<std::uint32_t>(i);
        left += !answered && known >> 8 != colour;
    }
    return left;
}

void cubeRootsPlain(const float* x, float* roots, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) roots[i] = cubeRootQuick(x[i]);
}

// The rest of a batch after its first `done` colours.
Batch after(const Batch& batch, std::size_t done) {
    return {batch.r + done,
            batch.g + done,
            batch.b + done,
            {batch.words[0] + done, batch.words[1] ? batch.words[1] + done : nullptr},
            batch.wordCount,
            batch.count - done,
            batch.out + done};
}

// The vector paths: the cube roots estimated and settled as cubeRootQuick does them (the first
// guess divides the bits by three through float, a little less exactly, which the Newton steps
// absorb); a lane that does not settle takes cubeRootF. Every other operation is oklab's or
// oklabDistance's, in their order, and a strictly nearer candidate replaces the best, so the
// first of equals stays.
#ifdef CELFORGE_QUANTISE_X86

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The double half of the estimate for four lanes: the roots, and which lanes settled.
__m128 settleFour(__m128 x, __m128 y, __m128& settled) {
    const __m256d xd = _mm256_cvtps_pd(x), yd = _mm256_cvtps_pd(y);
    const __m256d cube = _mm256_mul_pd(_mm256_mul_pd(yd, yd), yd);
    const __m256d inverse = _mm256_mul_pd(
        yd, _mm256_sub_pd(_mm256_set1_pd(4.0 / 3.0), _mm256_mul_pd(_mm256_mul_pd(xd, _mm256_set1_pd(1.0 / 3.0)), cube)));
    const __m256d estimate = _mm256_mul_pd(_mm256_mul_pd(xd, inverse), inverse);
    const __m256i fromHalf = _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(estimate), _mm256_set1_epi64x(DroppedBits)),
                                              _mm256_set1_epi64x(HalfWay));
    const __m256i far = _mm256_or_si256(_mm256_cmpgt_epi64(fromHalf, _mm256_set1_epi64x(SettledDistance)),
                                        _mm256_cmpgt_epi64(_mm256_set1_epi64x(-SettledDistance), fromHalf));
    // One 32-bit half of each 64-bit answer, in order.
    const __m256i packed = _mm256_permutevar8x32_epi32(far, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    settled = _mm_castsi128_ps(_mm256_castsi256_si128(packed));
    return _mm256_cvtpd_ps(estimate);
}

__m256 cubeRootEight(__m256 x) {
    // Lanes of zero compute with one instead (their guess would overflow) and are set to zero.
    const __m256 zero = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LE_OQ);
    const __m256 safe = _mm256_blendv_ps(x, _mm256_set1_ps(1.0f), zero);
    const __m256i third =
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(safe)), _mm256_set1_ps(OneThird)));
    __m256 y = _mm256_castsi256_ps(_mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(InverseCubeRootBits)), third));
    const __m256 xThird = _mm256_mul_ps(safe, _mm256_set1_ps(OneThird));
    for (int i = 0; i < 3; ++i)
        y = _mm256_mul_ps(y, _mm256_sub_ps(_mm256_set1_ps(FourThirds), _mm256_mul_ps(xThird, _mm256_mul_ps(_mm256_mul_ps(y, y), y))));
    __m128 settledLow, settledHigh;
    const __m128 low = settleFour(_mm256_castps256_ps128(safe), _mm256_castps256_ps128(y), settledLow);
    const __m128 high = settleFour(_mm256_extractf128_ps(safe, 1), _mm256_extractf128_ps(y, 1), settledHigh);
    __m256 root = _mm256_andnot_ps(zero, _mm256_set_m128(high, low));
    const int settled = _mm256_movemask_ps(_mm256_or_ps(_mm256_set_m128(settledHigh, settledLow), zero));
    if (settled != 0xFF) {
        alignas(32) float lanes[8], inputs[8];
        _mm256_store_ps(lanes, root);
        _mm256_store_ps(inputs, x);
        for (int i = 0; i < 8; ++i)
            if (!(settled >> i & 1)) lanes[i] = cubeRootF(inputs[i]);
        root = _mm256_load_ps(lanes);
    }
    return root;
}

__m256 rowTimes8(const float (&row)[3], __m256 x, __m256 y, __m256 z) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(row[0]), x), _mm256_mul_ps(_mm256_set1_ps(row[1]), y)),
                         _mm256_mul_ps(_mm256_set1_ps(row[2]), z));
}

void nearestAvx2(const Batch& batch, const EntryLab& lab) {
    std::size_t i = 0;
    for (; i + 8 <= batch.count; i += 8) {
        const __m256 r = _mm256_loadu_ps(batch.r + i), g = _mm256_loadu_ps(batch.g + i), b = _mm256_loadu_ps(batch.b + i);
        const __m256 l = cubeRootEight(rowTimes8(ToLms[0], r, g, b));
        const __m256 m = cubeRootEight(rowTimes8(ToLms[1], r, g, b));
        const __m256 s = cubeRootEight(rowTimes8(ToLms[2], r, g, b));
        const __m256 L = rowTimes8(ToLab[0], l, m, s), A = rowTimes8(ToLab[1], l, m, s), B = rowTimes8(ToLab[2], l, m, s);
        __m256 least = _mm256_set1_ps(INFINITY);
        __m256i best = _mm256_setzero_si256();
        for (int w = 0; w < batch.wordCount; ++w) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(batch.words[w] + i));
            for (int place = 0; place < 32; place += 8) {
                const __m256i e = _mm256_and_si256(_mm256_srli_epi32(words, place), _mm256_set1_epi32(0xFF));
                const __m256 dL = _mm256_sub_ps(L, _mm256_i32gather_ps(lab.L, e, 4));
                const __m256 da = _mm256_sub_ps(A, _mm256_i32gather_ps(lab.a, e, 4));
                const __m256 db = _mm256_sub_ps(B, _mm256_i32gather_ps(lab.b, e, 4));
                const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dL, dL), _mm256_mul_ps(da, da)), _mm256_mul_ps(db, db));
                const __m256 nearer = _mm256_cmp_ps(d, least, _CMP_LT_OQ);
                least = _mm256_blendv_ps(least, d, nearer);
                best = _mm256_blendv_epi8(best, e, _mm256_castps_si256(nearer));
            }
        }
        alignas(32) std::int32_t entries[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(entries), best);
        for (int k = 0; k < 8; ++k) batch.out[i + k] = static_cast<std::uint8_t>(entries[k]);
    }
    nearestPlain(after(batch, i), lab);
}

void cubeRootsAvx2(const float* x, float* roots, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) _mm256_storeu_ps(roots + i, cubeRootEight(_mm256_loadu_ps(x + i)));
    cubeRootsPlain(x + i, roots + i, count - i);
}

// For each mask of eight lanes, the lanes set, packed from the lowest, a byte each.
struct PackedLanes {
    std::uint64_t lanes[256];
    constexpr PackedLanes() : lanes() {
        for (int mask = 0; mask < 256; ++mask) {
            int at = 0;
            for (int lane = 0; lane < 8; ++lane)
                if (mask >> lane & 1) lanes[mask] |= std::uint64_t(lane) << (8 * at++);
        }
    }
};
constexpr PackedLanes packedLanes;

// The first look, eight pixels at a time: their 24 bytes loaded (no further) and spread into
// 32-bit lanes, the codes and recent answers gathered, the places of the pixels left packed by a
// table of lane orders (eight places stored, the count advanced by those left: `waiting` has room
// for eight more than the row).
std::size_t firstLookAvx2(const Row& row) {
    const __m256i bytes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5, -1, 6,
                                           7, 8, -1, 9, 10, 11, -1);
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    std::size_t i = 0, left = 0;
    for (; i + 8 <= row.count; i += 8) {
        const std::uint8_t* p = row.bgr + 3 * i;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
        const __m256i raw = _mm256_set_m128i(_mm_alignr_epi8(last, first, 12), first);
        const __m256i colour = _mm256_shuffle_epi8(raw, bytes);
        const __m256i box = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(colour, 6), _mm256_set1_epi32(0x3F000)),
                            _mm256_and_si256(_mm256_srli_epi32(colour, 4), _mm256_set1_epi32(0xFC0))),
            _mm256_and_si256(_mm256_srli_epi32(colour, 2), _mm256_set1_epi32(0x3F)));
        const __m256i code = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row.table), box, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.codes + i), code);
        const __m256i answered = _mm256_cmpeq_epi32(_mm256_and_si256(code, _mm256_set1_epi32(static_cast<int>(CodeKind))),
                                                    _mm256_set1_epi32(static_cast<int>(CodeAnswer)));
        const __m256i slot =
            _mm256_srli_epi32(_mm256_mullo_epi32(colour, _mm256_set1_epi32(static_cast<int>(RecentHash))), 32 - RecentBits);
        const __m256i known = _mm256_mask_i32gather_epi32(code, reinterpret_cast<const int*>(row.recent), slot,
                                                          _mm256_xor_si256(answered, _mm256_set1_epi32(-1)), 4);
        const __m256i entries = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(known, lowBytes), _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row.indices + i), _mm256_castsi256_si128(entries));
        const __m256i hit = _mm256_cmpeq_epi32(_mm256_srli_epi32(known, 8), colour);
        const int waits = ~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(answered, hit))) & 0xFF;
        const __m256i order = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&packedLanes.lanes[waits])));
        const __m256i places = _mm256_add_epi32(order, _mm256_set1_epi32(static_cast<int>(i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.waiting + left), places);
        left += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(waits)));
    }
    const Row rest{row.bgr + 3 * i, row.count - i, row.table, row.recent, row.codes + i, row.indices + i, row.waiting + left};
    const std::size_t restLeft = firstLookPlain(rest);
    for (std::size_t k = 0; k < restLeft; ++k) row.waiting[left + k] += static_cast<std::uint32_t>(i);
    return left + restLeft;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
// GCC's AVX-512 headers start some vectors from undefined values, which its warnings take for
// reads of uninitialized variables.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The double half of the estimate for eight lanes.
__m256 settleEight(__m256 x, __m256 y, __mmask8& settled) {
    const __m512d xd = _mm512_cvtps_pd(x), yd = _mm512_cvtps_pd(y);
    const __m512d cube = _mm512_mul_pd(_mm512_mul_pd(yd, yd), yd);
    const __m512d inverse = _mm512_mul_pd(
        yd, _mm512_sub_pd(_mm512_set1_pd(4.0 / 3.0), _mm512_mul_pd(_mm512_mul_pd(xd, _mm512_set1_pd(1.0 / 3.0)), cube)));
    const __m512d estimate = _mm512_mul_pd(_mm512_mul_pd(xd, inverse), inverse);
    const __m512i dropped = _mm512_and_si512(_mm512_castpd_si512(estimate), _mm512_set1_epi64(DroppedBits));
    const __m512i fromHalf = _mm512_abs_epi64(_mm512_sub_epi64(dropped, _mm512_set1_epi64(HalfWay)));
    settled = _mm512_cmpgt_epi64_mask(fromHalf, _mm512_set1_epi64(SettledDistance));
    return _mm512_cvtpd_ps(estimate);
}

__m512 cubeRootSixteen(__m512 x) {
    const __mmask16 zero = _mm512_cmp_ps_mask(x, _mm512_setzero_ps(), _CMP_LE_OQ);
    const __m512 safe = _mm512_mask_blend_ps(zero, x, _mm512_set1_ps(1.0f));
    const __m512i third =
        _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_castps_si512(safe)), _mm512_set1_ps(OneThird)));
    __m512 y = _mm512_castsi512_ps(_mm512_sub_epi32(_mm512_set1_epi32(static_cast<int>(InverseCubeRootBits)), third));
    const __m512 xThird = _mm512_mul_ps(safe, _mm512_set1_ps(OneThird));
    for (int i = 0; i < 3; ++i)
        y = _mm512_mul_ps(y, _mm512_sub_ps(_mm512_set1_ps(FourThirds), _mm512_mul_ps(xThird, _mm512_mul_ps(_mm512_mul_ps(y, y), y))));
    __mmask8 settledLow, settledHigh;
    const __m256 low = settleEight(_mm512_castps512_ps256(safe), _mm512_castps512_ps256(y), settledLow);
    const __m256 high = settleEight(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(safe), 1)),
                                    _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(y), 1)), settledHigh);
    const __m512 both = _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
    __m512 root = _mm512_maskz_mov_ps(static_cast<__mmask16>(~zero), both);
    const unsigned settled = (unsigned{settledLow} | unsigned{settledHigh} << 8 | zero) & 0xFFFFu;
    if (settled != 0xFFFFu) {
        alignas(64) float lanes[16], inputs[16];
        _mm512_store_ps(lanes, root);
        _mm512_store_ps(inputs, x);
        for (int i = 0; i < 16; ++i)
            if (!(settled >> i & 1)) lanes[i] = cubeRootF(inputs[i]);
        root = _mm512_load_ps(lanes);
    }
    return root;
}

__m512 rowTimes16(const float (&row)[3], __m512 x, __m512 y, __m512 z) {
    return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(row[0]), x), _mm512_mul_ps(_mm512_set1_ps(row[1]), y)),
                         _mm512_mul_ps(_mm512_set1_ps(row[2]), z));
}

void nearestAvx512(const Batch& batch, const EntryLab& lab) {
    std::size_t i = 0;
    for (; i + 16 <= batch.count; i += 16) {
        const __m512 r = _mm512_loadu_ps(batch.r + i), g = _mm512_loadu_ps(batch.g + i), b = _mm512_loadu_ps(batch.b + i);
        const __m512 l = cubeRootSixteen(rowTimes16(ToLms[0], r, g, b));
        const __m512 m = cubeRootSixteen(rowTimes16(ToLms[1], r, g, b));
        const __m512 s = cubeRootSixteen(rowTimes16(ToLms[2], r, g, b));
        const __m512 L = rowTimes16(ToLab[0], l, m, s), A = rowTimes16(ToLab[1], l, m, s), B = rowTimes16(ToLab[2], l, m, s);
        __m512 least = _mm512_set1_ps(INFINITY);
        __m512i best = _mm512_setzero_si512();
        for (int w = 0; w < batch.wordCount; ++w) {
            const __m512i words = _mm512_loadu_si512(batch.words[w] + i);
            for (int place = 0; place < 32; place += 8) {
                const __m512i e = _mm512_and_si512(_mm512_srli_epi32(words, static_cast<unsigned>(place)), _mm512_set1_epi32(0xFF));
                const __m512 dL = _mm512_sub_ps(L, _mm512_i32gather_ps(e, lab.L, 4));
                const __m512 da = _mm512_sub_ps(A, _mm512_i32gather_ps(e, lab.a, 4));
                const __m512 db = _mm512_sub_ps(B, _mm512_i32gather_ps(e, lab.b, 4));
                const __m512 d = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(dL, dL), _mm512_mul_ps(da, da)), _mm512_mul_ps(db, db));
                const __mmask16 nearer = _mm512_cmp_ps_mask(d, least, _CMP_LT_OQ);
                least = _mm512_mask_mov_ps(least, nearer, d);
                best = _mm512_mask_mov_epi32(best, nearer, e);
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(batch.out + i), _mm512_cvtepi32_epi8(best));
    }
    nearestAvx2(after(batch, i), lab);
}

void cubeRootsAvx512(const float* x, float* roots, std::size_t count) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) _mm512_storeu_ps(roots + i, cubeRootSixteen(_mm512_loadu_ps(x + i)));
    cubeRootsAvx2(x + i, roots + i, count - i);
}

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen pixels at a time: their 48 bytes loaded (no further), each pixel's three bytes moved
// into a 32-bit lane (which is the colour as `recent` keys it), the box number made from their
// high six bits, the codes gathered, the recent answers of the others gathered, and the places of
// those still unanswered stored packed.
std::size_t firstLookAvx512(const Row& row) {
    const __m512i spread = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    const __m512i bytes = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    const __m512i places = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::size_t i = 0, left = 0;
    for (; i + 16 <= row.count; i += 16) {
        const __m512i raw = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, row.bgr + 3 * i);
        const __m512i colour = _mm512_shuffle_epi8(_mm512_permutexvar_epi32(spread, raw), bytes);
        const __m512i box = _mm512_or_si512(
            _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(colour, 6), _mm512_set1_epi32(0x3F000)),
                            _mm512_and_si512(_mm512_srli_epi32(colour, 4), _mm512_set1_epi32(0xFC0))),
            _mm512_and_si512(_mm512_srli_epi32(colour, 2), _mm512_set1_epi32(0x3F)));
        const __m512i code = _mm512_i32gather_epi32(box, row.table, 4);
        _mm512_storeu_si512(row.codes + i, code);
        const __mmask16 unanswered = _mm512_cmpneq_epi32_mask(_mm512_and_si512(code, _mm512_set1_epi32(static_cast<int>(CodeKind))),
                                                              _mm512_set1_epi32(static_cast<int>(CodeAnswer)));
        const __m512i slot = _mm512_srli_epi32(_mm512_mullo_epi32(colour, _mm512_set1_epi32(static_cast<int>(RecentHash))), 32 - RecentBits);
        const __m512i known = _mm512_mask_i32gather_epi32(code, unanswered, slot, row.recent, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.indices + i), _mm512_cvtepi32_epi8(known));
        const __mmask16 waits = _mm512_mask_cmpneq_epi32_mask(unanswered, _mm512_srli_epi32(known, 8), colour);
        _mm512_mask_compressstoreu_epi32(row.waiting + left, waits, _mm512_add_epi32(places, _mm512_set1_epi32(static_cast<int>(i))));
        left += static_cast<std::size_t>(__builtin_popcount(waits));
    }
    const Row rest{row.bgr + 3 * i, row.count - i, row.table, row.recent, row.codes + i, row.indices + i, row.waiting + left};
    const std::size_t restLeft = firstLookPlain(rest);
    for (std::size_t k = 0; k < restLeft; ++k) row.waiting[left + k] += static_cast<std::uint32_t>(i);
    return left + restLeft;
}

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // CELFORGE_QUANTISE_X86

const QuantiseKernels plainKernels{nearestPlain, firstLookPlain, cubeRootsPlain};
#ifdef CELFORGE_QUANTISE_X86
const QuantiseKernels avx2Kernels{nearestAvx2, firstLookAvx2, cubeRootsAvx2};
const QuantiseKernels avx512Kernels{nearestAvx512, firstLookAvx512, cubeRootsAvx512};
#endif

}  // namespace

const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = buildLinear();
    return table;
}

const float ToLms[3][3] = {
    {0.4122214708f, 0.5363325363f, 0.0514459929f},
    {0.2119034982f, 0.6806995451f, 0.1073969566f},
    {0.0883024619f, 0.2817188376f, 0.6299787005f},
};

const float ToLab[3][3] = {
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f},
};

// Three Halley steps leave the double within an ulp or so of the root; rounding it to float gives
// the root rounded to float.
float cubeRootF(float x) { return static_cast<float>(cubeRoot(static_cast<double>(x))); }

double cubeRootEstimate(double x) {
    const float xf = static_cast<float>(x);
    std::uint32_t bits;
    std::memcpy(&bits, &xf, sizeof bits);
    bits = InverseCubeRootBits - bits / 3;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    const float third = xf * OneThird;
    for (int i = 0; i < 3; ++i) y = y * (FourThirds - third * (y * y * y));
    const double yd = y;
    const double inverse = yd * (4.0 / 3.0 - x * (1.0 / 3.0) * (yd * yd * yd));
    return x * inverse * inverse;
}

float cubeRootQuick(float x) {
    if (!(x > 0.0f)) return 0.0f;
    const double estimate = cubeRootEstimate(x);
    return settles(estimate) ? static_cast<float>(estimate) : cubeRootF(x);
}

Oklab oklabQuick(Rgb colour) {
    const auto& lin = linearTable();
    return oklabOfLinear(lin[colour.r], lin[colour.g], lin[colour.b]);
}

int nearestOf(const Oklab& colour, const std::uint8_t* entries, std::size_t count, const EntryLab& lab) {
    std::uint64_t least = ~std::uint64_t{0};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t e = entries[i];
        least = std::min(least, placeKey(oklabDistance(colour, {lab.L[e], lab.a[e], lab.b[e]}), static_cast<std::uint32_t>(i)));
    }
    return entries[least & 0xFF];
}

const QuantiseKernels* quantiseKernels(QuantiseKernel kernel) {
#ifdef CELFORGE_QUANTISE_X86
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    switch (kernel) {
    case QuantiseKernel::Fastest: return avx512 ? &avx512Kernels : avx2 ? &avx2Kernels : &plainKernels;
    case QuantiseKernel::Plain: return &plainKernels;
    case QuantiseKernel::Avx2: return avx2 ? &avx2Kernels : nullptr;
    case QuantiseKernel::Avx512: return avx512 ? &avx512Kernels : nullptr;
    }
    return nullptr;
#else
    return kernel == QuantiseKernel::Fastest || kernel == QuantiseKernel::Plain ? &plainKernels : nullptr;
#endif
}

}  // namespace celforge::detail

namespace celforge {

std::vector<QuantiseKernel> availableQuantiseKernels() {
    std::vector<QuantiseKernel> kernels;
    for (QuantiseKernel k : {QuantiseKernel::Plain, QuantiseKernel::Avx2, QuantiseKernel::Avx512})
        if (detail::quantiseKernels(k)) kernels.push_back(k);
    return kernels;
}

}  // namespace celforge
