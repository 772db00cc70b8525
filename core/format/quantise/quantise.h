#pragma once
// Mapping a picture to the 256 entries of a colour map, as an 8-bit texture stores it: each pixel
// takes the allowed entry nearest to it in Oklab, a perceptual colour space, ties going to the
// lower index. The search is exact: it gives the index a comparison with every allowed entry
// would give, computed with the float contract below so that every machine gets the same bytes.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/pixels/colour_key.h"
#include "core/format/pixels/picture.h"

namespace celforge {

// A colour in Oklab: lightness L and the two opponent axes a and b.
struct Oklab {
    float L = 0, a = 0, b = 0;
};

// The Oklab of an sRGB colour, in IEEE binary32 evaluated as written, with no contraction:
// each channel's linear value is the sRGB transfer function computed in double and rounded to
// float once; l, m, s are float sums of those values times the float coefficients, left to
// right; their cube roots are taken in double and rounded to float; L, a, b are float sums of
// the roots times the float coefficients, left to right.
Oklab oklab(Rgb colour);
// The squared distance of two Oklab colours: dL * dL + da * da + db * db in float, left to right.
float oklabDistance(const Oklab& x, const Oklab& y);

using EntrySet = std::bitset<256>;
inline EntrySet allEntries() { return EntrySet().set(); }

// The entries that glow in the dark: an entry other than black whose light tables give it the
// same entry at level 0 and at level 63. A texture painted with them stays bright in unlit places.
EntrySet selfLitEntries(std::span<const std::uint8_t, 768> colours, const LightTables& light);

// The entry an 8-bit texture keys on: transparent pixels take it, opaque ones never do.
inline constexpr int TransparentIndex = 0;

struct QuantiseSettings {
    // Floyd-Steinberg error diffusion, rows alternately left to right and right to left.
    bool dither = false;
    // Leave the self-lit entries out when the colour map has light tables.
    bool excludeSelfLit = true;
    // Transparent pixels take entry 0 and no opaque pixel does: those the colour key covers, as
    // the 16-bit writer keys ARGB1555, or in a picture with alpha those whose alpha is below 128,
    // unless keyOverAlpha asks for the key.
    std::optional<ColourKey> transparency;
    bool keyOverAlpha = false;
    // Entries the search may choose, before the two rules above take theirs away.
    EntrySet allowed = allEntries();
};

// The entries opaque pixels may take under these settings. Raises an Error when none is left.
EntrySet usableEntries(std::span<const std::uint8_t, 768> colours, const LightTables* light,
                       const QuantiseSettings& settings);

// How the search computes the colours it compares: plain code, or vectors of 8 (AVX2) or 16
// (AVX-512) lanes. All give the same answers; Fastest is the widest this processor runs.
enum class QuantiseKernel { Fastest, Plain, Avx2, Avx512 };
// Plain, then the vector kernels this processor runs.
std::vector<QuantiseKernel> availableQuantiseKernels();

// Finds the nearest allowed entry of a colour map for any 24-bit colour. Built once for a colour
// map and a set of entries and then used for many pixels: for each box of the RGB cube it meets
// (32, 16, 8, then 4 colours a side) it keeps the entries that can be nearest to some colour
// inside, proved with bounds on the box's Oklab image that cover float rounding with a wide
// margin, so most pixels are answered by their box alone; the colours of the other boxes are
// compared with its few candidates in Oklab, many at a time, and the answers of recent colours
// kept.
class NearestEntry {
public:
    // Raises an Error when `allowed` is empty, and when this processor cannot run `kernel`.
    NearestEntry(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed,
                 QuantiseKernel kernel = QuantiseKernel::Fastest);
    ~NearestEntry();
    NearestEntry(NearestEntry&&) noexcept;
    NearestEntry& operator=(NearestEntry&&) noexcept;

    int find(Rgb colour);
    // find for `count` pixels of 24-bit blue, green, red, into `indices`.
    void findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices);

private:
    struct Search;
    std::unique_ptr<Search> search_;
};

// The picture (any format) as an 8-bit picture of the same size whose palette is the colour
// map's colours. `light` may be null (a bare palette has no light tables: nothing is self-lit).
Picture quantise(const Picture& picture, std::span<const std::uint8_t, 768> colours, const LightTables* light,
                 const QuantiseSettings& settings);
// The same with a search already built for the usable entries, so that the levels and cels of
// one texture share what it learned.
Picture quantise(const Picture& picture, std::span<const std::uint8_t, 768> colours, NearestEntry& search,
                 const QuantiseSettings& settings);

}  // namespace celforge
