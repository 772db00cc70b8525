// The resampler's vector paths: the bodies of resample_simd.inc compiled for SSE2, AVX2 and
// AVX-512, each with its own way of turning bytes into floats and back, chosen at run time.
// Rounding to nearest-even (cvtps2dq under the default rounding mode) after clamping to
// [0, 255] stores the same byte as the plain loop.
#include <immintrin.h>

#include <cstring>

#include "core/format/resample/resample_engine.h"

namespace celforge::detail {

namespace sse2 {
using V = __m128;
constexpr int L = 4;
constexpr int VerticalUnits = 1;
using Reg = __m128i;
constexpr int G = 16;
inline Reg loadreg(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storereg(std::uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Reg unpacklo8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
inline Reg unpackhi8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
inline V loadfloats(const float* p) { return _mm_loadu_ps(p); }
inline void storefloats(float* p, V v) { _mm_storeu_ps(p, v); }

inline void widen16(const std::uint8_t* p, V* v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
    v[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
    v[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
    v[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
    v[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
}

inline __m128i rounded(V v) {
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

inline void narrow16(const V* v, std::uint8_t* p) {
    const __m128i w0 = _mm_packs_epi32(rounded(v[0]), rounded(v[1]));
    const __m128i w1 = _mm_packs_epi32(rounded(v[2]), rounded(v[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(w0, w1));
}

#include "core/format/resample/resample_simd.inc"
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
using V = __m256;
constexpr int L = 8;
constexpr int VerticalUnits = 2;
using Reg = __m256i;
constexpr int G = 32;
inline Reg loadreg(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void storereg(std::uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline Reg unpacklo8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
inline Reg unpackhi8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
inline V loadfloats(const float* p) { return _mm256_loadu_ps(p); }
inline void storefloats(float* p, V v) { _mm256_storeu_ps(p, v); }

inline void widen16(const std::uint8_t* p, V* v) {
    v[0] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    v[1] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8))));
}

inline __m256i rounded(V v) {
    return _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

inline void narrow16(const V* v, std::uint8_t* p) {
    // packus works within 128-bit halves; the permute puts the eight words of each input together.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(rounded(v[0]), rounded(v[1])), 0xD8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
}

#include "core/format/resample/resample_simd.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq")
#endif
// GCC 12's own AVX-512 headers trip this warning on their undefined-vector idiom.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace avx512 {
using V = __m512;
constexpr int L = 16;
constexpr int VerticalUnits = 4;
using Reg = __m512i;
constexpr int G = 64;
inline Reg loadreg(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
inline void storereg(std::uint8_t* p, Reg v) { _mm512_storeu_si512(p, v); }
inline Reg unpacklo8(Reg a, Reg b) { return _mm512_unpacklo_epi8(a, b); }
inline Reg unpackhi8(Reg a, Reg b) { return _mm512_unpackhi_epi8(a, b); }
inline V loadfloats(const float* p) { return _mm512_loadu_ps(p); }
inline void storefloats(float* p, V v) { _mm512_storeu_ps(p, v); }

inline void widen16(const std::uint8_t* p, V* v) {
    v[0] = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

inline void narrow16(const V* v, std::uint8_t* p) {
    const V clamped = _mm512_min_ps(_mm512_max_ps(v[0], _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtepi32_epi8(_mm512_cvtps_epi32(clamped)));
}

#include "core/format/resample/resample_simd.inc"
}  // namespace avx512
#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {
bool cpuhasavx2() { return __builtin_cpu_supports("avx2"); }
bool cpuhasavx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}
}  // namespace

const RowKernels* rowkernels(ResampleEngine engine) {
    switch (engine) {
    case ResampleEngine::Plain:
    case ResampleEngine::Streamed: return nullptr;
    case ResampleEngine::Sse2: return &sse2::kernels;
    case ResampleEngine::Avx2: return cpuhasavx2() ? &avx2::kernels : nullptr;
    case ResampleEngine::Avx512: return cpuhasavx512() ? &avx512::kernels : nullptr;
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
    case ResampleEngine::Streamed: return "streamed";
    }
    return "?";
}

}  // namespace celforge
