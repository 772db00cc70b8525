#include "core/format/pixels/pixel_rows.h"

// These loops over three-byte pixels need byte shuffles that the x86-64 baseline lacks, so the
// compiler vectorizes them only for a later instruction set, and only at -O3 (this file's build
// flags). GCC builds each exported function twice, for AVX2 and for the baseline, and the copy
// this processor can run is chosen once at start-up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define CELFORGE_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CELFORGE_ROW_CLONES
#endif

namespace celforge {

namespace {

template <bool Is565>
[[gnu::always_inline]] inline void wordsFromBgr24(const std::uint8_t* __restrict in, int width,
                                                  std::uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const unsigned b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
        const unsigned w = Is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                 : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        out[2 * x] = static_cast<std::uint8_t>(w);
        out[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
    }
}

template <bool Is565>
[[gnu::always_inline]] inline void bgr24FromWords(const std::uint8_t* __restrict in, int width,
                                                  std::uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const unsigned w = in[2 * x] | (in[2 * x + 1] << 8);
        const unsigned r = Is565 ? w >> 11 : (w >> 10) & 31;
        const unsigned g = Is565 ? (w >> 5) & 63 : (w >> 5) & 31;
        const unsigned b = w & 31;
        out[3 * x] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
        out[3 * x + 1] = Is565 ? static_cast<std::uint8_t>((g << 2) | (g >> 4)) : static_cast<std::uint8_t>((g << 3) | (g >> 2));
        out[3 * x + 2] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    }
}

}  // namespace

CELFORGE_ROW_CLONES void rowTo565(const std::uint8_t* in, int width, std::uint8_t* out) { wordsFromBgr24<true>(in, width, out); }
CELFORGE_ROW_CLONES void rowTo555(const std::uint8_t* in, int width, std::uint8_t* out) { wordsFromBgr24<false>(in, width, out); }
CELFORGE_ROW_CLONES void rowFrom565(const std::uint8_t* in, int width, std::uint8_t* out) { bgr24FromWords<true>(in, width, out); }
CELFORGE_ROW_CLONES void rowFrom555(const std::uint8_t* in, int width, std::uint8_t* out) { bgr24FromWords<false>(in, width, out); }

CELFORGE_ROW_CLONES void rowBgraToBgr(const std::uint8_t* __restrict in, int width, std::uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x) out[3 * x] = in[4 * x], out[3 * x + 1] = in[4 * x + 1], out[3 * x + 2] = in[4 * x + 2];
}

CELFORGE_ROW_CLONES void rowBgrToBgra(const std::uint8_t* __restrict in, int width, std::uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x)
        out[4 * x] = in[3 * x], out[4 * x + 1] = in[3 * x + 1], out[4 * x + 2] = in[3 * x + 2], out[4 * x + 3] = 255;
}

// 24-bit pixels as 5-5-5 words with bit 15 set where a channel lies beyond the key's tolerance.
CELFORGE_ROW_CLONES void rowToKeyed1555(const std::uint8_t* __restrict in, std::size_t pixels, ColourKey key,
                                        std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned b = in[3 * i], g = in[3 * i + 1], r = in[3 * i + 2];
        const unsigned opaque = !ColourKey::near(r, key.colour.r, key.tolerance) |
                                !ColourKey::near(g, key.colour.g, key.tolerance) |
                                !ColourKey::near(b, key.colour.b, key.tolerance);
        const unsigned word = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | (opaque << 15);
        out[2 * i] = static_cast<std::uint8_t>(word);
        out[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

// 32-bit pixels as 5-5-5 words with bit 15 set where alpha is 128 or more.
CELFORGE_ROW_CLONES void rowAlphaTo1555(const std::uint8_t* __restrict in, std::size_t pixels, std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned b = in[4 * i], g = in[4 * i + 1], r = in[4 * i + 2], a = in[4 * i + 3];
        const unsigned word = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | ((a >> 7) << 15);
        out[2 * i] = static_cast<std::uint8_t>(word);
        out[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

}  // namespace celforge
