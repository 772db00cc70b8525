// The quantiser's arithmetic. Every step of the Oklab conversion is an IEEE operation in a fixed
// order (the project builds with -ffp-contract=off), so plain code and vectors give the same
// floats, and the cube root is computed here rather than taken from the C library, whose last
// bits may differ between platforms.
#include "core/format/quantise/quantise_kernels.h"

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
// 2.1e-7), one in double, then x times its square. For every float from 1e-6 to 1.2, which holds
// every cone response a colour has, it lies at most 1,464 units of its last place from the root
// (under 2^11; the vector guess, which divides the bits by three through float, the same). When
// the 29 bits that rounding to float drops lie more than 2^14 units from half way between two
// floats, the root rounds to the float the estimate rounds to. `bench_quantise_exhaustive roots`
// checks every float of that range for every kernel.
constexpr std::uint32_t InverseCubeRootBits = 0x54a21d2a;
constexpr float FourThirds = 4.0f / 3.0f, OneThird = 1.0f / 3.0f;
constexpr long long DroppedBits = (1ll << 29) - 1, HalfWay = 1ll << 28, SettledDistance = 1ll << 14;

bool settles(double estimate) {
    std::uint64_t bits;
    std::memcpy(&bits, &estimate, sizeof bits);
    const long long dropped = static_cast<long long>(bits & DroppedBits);
    return dropped > HalfWay + SettledDistance || dropped < HalfWay - SettledDistance;
}

// A colour's Oklab from its linear channels, the cube roots taken by Root: the float sums of
// oklab(), left to right.
template <float (*Root)(float)>
Oklab oklabWith(float r, float g, float b) {
    const float l = Root(ToLms[0][0] * r + ToLms[0][1] * g + ToLms[0][2] * b);
    const float m = Root(ToLms[1][0] * r + ToLms[1][1] * g + ToLms[1][2] * b);
    const float s = Root(ToLms[2][0] * r + ToLms[2][1] * g + ToLms[2][2] * b);
    return {ToLab[0][0] * l + ToLab[0][1] * m + ToLab[0][2] * s, ToLab[1][0] * l + ToLab[1][1] * m + ToLab[1][2] * s,
            ToLab[2][0] * l + ToLab[2][1] * m + ToLab[2][2] * s};
}

Oklab oklabOfLinear(float r, float g, float b) { return oklabWith<cubeRootQuick>(r, g, b); }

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

const QuantiseKernels plainKernels{nearestPlain, firstLookPlain, cubeRootsPlain};

// The vector kernels (quantise_simd.inc) over each instruction set's primitives. The cube roots
// are estimated and settled as cubeRootQuick does them (the first guess divides the bits by
// three through float, a little less exactly, which the Newton steps absorb); every other
// operation is oklab's or oklabDistance's, in their order, and a strictly nearer candidate
// replaces the best, so the first of equals stays.
#ifdef CELFORGE_QUANTISE_X86

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

using F = __m256;
using I = __m256i;
using M = __m256i;  // every bit of a lane set or clear
constexpr int Lanes = 8;
const QuantiseKernels& narrower = plainKernels;

F loadF(const float* p) { return _mm256_loadu_ps(p); }
void storeF(float* p, F v) { _mm256_storeu_ps(p, v); }
F set1F(float v) { return _mm256_set1_ps(v); }
F addF(F a, F b) { return _mm256_add_ps(a, b); }
F subF(F a, F b) { return _mm256_sub_ps(a, b); }
F mulF(F a, F b) { return _mm256_mul_ps(a, b); }
M lessF(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
M notPositive(F x) { return _mm256_castps_si256(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LE_OQ)); }
F selectF(M m, F yes, F no) { return _mm256_blendv_ps(no, yes, _mm256_castsi256_ps(m)); }
I selectI(M m, I yes, I no) { return _mm256_blendv_epi8(no, yes, m); }
unsigned lanesOf(M m) { return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
M notM(M m) { return _mm256_xor_si256(m, _mm256_set1_epi32(-1)); }
M andNotM(M a, M b) { return _mm256_andnot_si256(a, b); }
M equalI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
I loadI(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void storeI(std::uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
I set1I(int v) { return _mm256_set1_epi32(v); }
I andI(I a, I b) { return _mm256_and_si256(a, b); }
I orI(I a, I b) { return _mm256_or_si256(a, b); }
I addI(I a, I b) { return _mm256_add_epi32(a, b); }
I subI(I a, I b) { return _mm256_sub_epi32(a, b); }
I mulloI(I a, I b) { return _mm256_mullo_epi32(a, b); }
I srliI(I v, int bits) { return _mm256_srli_epi32(v, bits); }
F castIF(I v) { return _mm256_castsi256_ps(v); }
I castFI(F v) { return _mm256_castps_si256(v); }
F cvtIF(I v) { return _mm256_cvtepi32_ps(v); }
I cvttFI(F v) { return _mm256_cvttps_epi32(v); }
F gatherF(const float* base, I at) { return _mm256_i32gather_ps(base, at, 4); }
I gatherI(const std::uint32_t* base, I at) { return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), at, 4); }
I gatherIWhere(I otherwise, M m, const std::uint32_t* base, I at) {
    return _mm256_mask_i32gather_epi32(otherwise, reinterpret_cast<const int*>(base), at, m, 4);
}
I lanePlaces() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

// The low byte of each lane, in order.
void storeBytes(std::uint8_t* out, I v) {
    const __m256i low = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, low), _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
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

// The places of the lanes set, packed by the table of lane orders: eight places are stored, and
// the count of those set returned (`waiting` has room for eight more than the row).
std::size_t storePlaces(std::uint32_t* out, M waits, I places) {
    const unsigned set = lanesOf(waits);
    const __m256i order = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&packedLanes.lanes[set])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(places, order));
    return static_cast<std::size_t>(__builtin_popcount(set));
}

// Eight pixels' 24 bytes (read no further), each pixel's blue, green and red in a lane.
I loadColours(const std::uint8_t* p) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    const __m256i raw = _mm256_set_m128i(_mm_alignr_epi8(last, first, 12), first);
    return _mm256_shuffle_epi8(raw, _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                                     -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// The double half of the estimate for four lanes: the roots, and which lanes settled.
__m128 settleFour(__m128 x, __m128 y, unsigned& settled) {
    const __m256d xd = _mm256_cvtps_pd(x), yd = _mm256_cvtps_pd(y);
    const __m256d cube = _mm256_mul_pd(_mm256_mul_pd(yd, yd), yd);
    const __m256d inverse = _mm256_mul_pd(
        yd, _mm256_sub_pd(_mm256_set1_pd(4.0 / 3.0), _mm256_mul_pd(_mm256_mul_pd(xd, _mm256_set1_pd(1.0 / 3.0)), cube)));
    const __m256d estimate = _mm256_mul_pd(_mm256_mul_pd(xd, inverse), inverse);
    const __m256i fromHalf = _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(estimate), _mm256_set1_epi64x(DroppedBits)),
                                              _mm256_set1_epi64x(HalfWay));
    const __m256i far = _mm256_or_si256(_mm256_cmpgt_epi64(fromHalf, _mm256_set1_epi64x(SettledDistance)),
                                        _mm256_cmpgt_epi64(_mm256_set1_epi64x(-SettledDistance), fromHalf));
    settled = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(far)));
    return _mm256_cvtpd_ps(estimate);
}

F settle(F x, F y, unsigned& settled) {
    unsigned low = 0, high = 0;
    const __m128 first = settleFour(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y), low);
    const __m128 second = settleFour(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1), high);
    settled = low | high << 4;
    return _mm256_set_m128(second, first);
}

#include "core/format/quantise/quantise_simd.inc"

}  // namespace avx2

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
// GCC's AVX-512 headers start some vectors from undefined values, which its warnings take for
// reads of uninitialized variables.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace avx512 {

using F = __m512;
using I = __m512i;
using M = __mmask16;
constexpr int Lanes = 16;
const QuantiseKernels& narrower = avx2::kernels;

F loadF(const float* p) { return _mm512_loadu_ps(p); }
void storeF(float* p, F v) { _mm512_storeu_ps(p, v); }
F set1F(float v) { return _mm512_set1_ps(v); }
F addF(F a, F b) { return _mm512_add_ps(a, b); }
F subF(F a, F b) { return _mm512_sub_ps(a, b); }
F mulF(F a, F b) { return _mm512_mul_ps(a, b); }
M lessF(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
M notPositive(F x) { return _mm512_cmp_ps_mask(x, _mm512_setzero_ps(), _CMP_LE_OQ); }
F selectF(M m, F yes, F no) { return _mm512_mask_blend_ps(m, no, yes); }
I selectI(M m, I yes, I no) { return _mm512_mask_blend_epi32(m, no, yes); }
unsigned lanesOf(M m) { return m; }
M notM(M m) { return static_cast<M>(~m); }
M andNotM(M a, M b) { return static_cast<M>(~a & b); }
M equalI(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b); }
I loadI(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
void storeI(std::uint32_t* p, I v) { _mm512_storeu_si512(p, v); }
I set1I(int v) { return _mm512_set1_epi32(v); }
I andI(I a, I b) { return _mm512_and_si512(a, b); }
I orI(I a, I b) { return _mm512_or_si512(a, b); }
I addI(I a, I b) { return _mm512_add_epi32(a, b); }
I subI(I a, I b) { return _mm512_sub_epi32(a, b); }
I mulloI(I a, I b) { return _mm512_mullo_epi32(a, b); }
I srliI(I v, int bits) { return _mm512_srli_epi32(v, static_cast<unsigned>(bits)); }
F castIF(I v) { return _mm512_castsi512_ps(v); }
I castFI(F v) { return _mm512_castps_si512(v); }
F cvtIF(I v) { return _mm512_cvtepi32_ps(v); }
I cvttFI(F v) { return _mm512_cvttps_epi32(v); }
F gatherF(const float* base, I at) { return _mm512_i32gather_ps(at, base, 4); }
I gatherI(const std::uint32_t* base, I at) { return _mm512_i32gather_epi32(at, base, 4); }
I gatherIWhere(I otherwise, M m, const std::uint32_t* base, I at) { return _mm512_mask_i32gather_epi32(otherwise, m, at, base, 4); }
I lanePlaces() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
void storeBytes(std::uint8_t* out, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(v)); }

std::size_t storePlaces(std::uint32_t* out, M waits, I places) {
    _mm512_mask_compressstoreu_epi32(out, waits, places);
    return static_cast<std::size_t>(__builtin_popcount(waits));
}

// Sixteen pixels' 48 bytes (read no further), each pixel's blue, green and red in a lane.
I loadColours(const std::uint8_t* p) {
    const __m512i raw = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, p);
    const __m512i spread = _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0), raw);
    return _mm512_shuffle_epi8(spread, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)));
}

// The double half of the estimate for eight lanes.
__m256 settleEight(__m256 x, __m256 y, unsigned& settled) {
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

F settle(F x, F y, unsigned& settled) {
    unsigned low = 0, high = 0;
    const __m256 first = settleEight(_mm512_castps512_ps256(x), _mm512_castps512_ps256(y), low);
    const __m256 second = settleEight(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1)),
                                      _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(y), 1)), high);
    settled = low | high << 8;
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(first)), _mm256_castps_pd(second), 1));
}

#include "core/format/quantise/quantise_simd.inc"

}  // namespace avx512

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // CELFORGE_QUANTISE_X86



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
    case QuantiseKernel::Fastest: return avx512 ? &avx512::kernels : avx2 ? &avx2::kernels : &plainKernels;
    case QuantiseKernel::Plain: return &plainKernels;
    case QuantiseKernel::Avx2: return avx2 ? &avx2::kernels : nullptr;
    case QuantiseKernel::Avx512: return avx512 ? &avx512::kernels : nullptr;
    }
    return nullptr;
#else
    return kernel == QuantiseKernel::Fastest || kernel == QuantiseKernel::Plain ? &plainKernels : nullptr;
#endif
}

}  // namespace celforge::detail

namespace celforge {

Oklab oklab(Rgb colour) {
    const auto& lin = detail::linearTable();
    return detail::oklabWith<detail::cubeRootF>(lin[colour.r], lin[colour.g], lin[colour.b]);
}

float oklabDistance(const Oklab& x, const Oklab& y) {
    const float dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

std::vector<QuantiseKernel> availableQuantiseKernels() {
    std::vector<QuantiseKernel> kernels;
    for (QuantiseKernel k : {QuantiseKernel::Plain, QuantiseKernel::Avx2, QuantiseKernel::Avx512})
        if (detail::quantiseKernels(k)) kernels.push_back(k);
    return kernels;
}

}  // namespace celforge
