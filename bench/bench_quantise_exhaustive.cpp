// Not a timing: the check that the quantiser's search gives, for every one of the 2^24 colours,
// the entry a comparison with every entry gives (the first of equal distances), on three colour
// maps: the game's default map (CELFORGE_QUANTISE_CMP, or the built-in map without it), random
// colours, and colours crowded into a dark corner where boxes keep many candidates and entries
// tie in float. Each map is walked twice through one search: the first walk sifts the boxes, the
// second meets them sifted, with the answers of recent colours kept. It takes a minute or so for
// each kernel; it prints the faults it finds and exits with 1 when there is any. The search
// computes with the widest kernel this processor runs, or with each kernel named.
// With `roots`, it checks instead the cube roots the kernels take for every float from 1e-6 to
// 1.2 (which holds every cone response a colour has) against cubeRootF's.
// Usage: bench_quantise_exhaustive [random|crowded|default|roots]... [plain|avx2|avx512]...
//        (all three maps without names)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_kernels.h"

namespace {

using namespace celforge;

Palette768 defaultMap() {
    const char* path = std::getenv("CELFORGE_QUANTISE_CMP");
    return path && *path ? readCmp(path).palette : DefaultPalette();
}

Palette768 randomMap() {
    std::mt19937 random(7);
    Palette768 c{};
    for (auto& v : c) v = static_cast<std::uint8_t>(random());
    return c;
}

// The same crowd as the unit tests': 240 dark colours a few steps apart, 16 bright ones.
Palette768 crowdedMap() {
    Palette768 c{};
    for (int i = 0; i < 256; ++i) {
        const bool dark = i < 240;
        const std::uint8_t rgb[3] = {
            static_cast<std::uint8_t>(dark ? i % 7 * 3 : 255 - i % 16),
            static_cast<std::uint8_t>(dark ? i / 7 % 6 * 2 : 200),
            static_cast<std::uint8_t>(dark ? i / 42 * 5 : i * 3)};
        std::copy_n(rgb, 3, c.begin() + 3 * i);
    }
    return c;
}

// Every entry compared in the order of the map, a strictly nearer one replacing the best.
class Reference {
public:
    explicit Reference(const Palette768& colours) {
        for (std::size_t i = 0; i < 256; ++i) lab_[i] = oklab({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
    }
    int nearest(Rgb colour) const {
        const Oklab point = oklab(colour);
        int best = -1;
        float bestDistance = INFINITY;
        for (std::size_t i = 0; i < 256; ++i) {
            const float d = oklabDistance(point, lab_[i]);
            if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
        }
        return best;
    }

private:
    std::array<Oklab, 256> lab_{};
};

// The faults of one map: every colour, a row of 256 blues at a time through findAll.
long checkMap(const char* name, const Palette768& colours, QuantiseKernel kernel) {
    const Reference reference(colours);
    std::vector<std::uint8_t> expected(std::size_t{1} << 24);
    for (std::uint32_t c = 0; c < (1u << 24); ++c)
        expected[c] = static_cast<std::uint8_t>(reference.nearest({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)}));
    NearestEntry search(colours, allEntries(), kernel);
    long faults = 0;
    std::array<std::uint8_t, 3 * 256> row{};
    std::array<std::uint8_t, 256> got{};
    for (int walk = 0; walk < 2; ++walk)
        for (std::uint32_t rg = 0; rg < 65536; ++rg) {
            for (std::uint32_t b = 0; b < 256; ++b) {
                row[3 * b] = static_cast<std::uint8_t>(b);
                row[3 * b + 1] = static_cast<std::uint8_t>(rg);
                row[3 * b + 2] = static_cast<std::uint8_t>(rg >> 8);
            }
            search.findAll(row.data(), 256, got.data());
            for (std::uint32_t b = 0; b < 256; ++b) {
                const std::uint32_t c = rg << 8 | b;
                if (got[b] == expected[c]) continue;
                if (++faults <= 10)
                    std::printf("%s: walk %d, colour %06X gives %d, nearest is %d\n", name, walk + 1, c, got[b], expected[c]);
            }
        }
    std::printf("%-8s %ld faults in 2 x 2^24 colours\n", name, faults);
    return faults;
}

// The faults of a kernel's cube roots over every float from 1e-6 to 1.2, a million at a time.
long checkRoots(QuantiseKernel kernel) {
    const detail::QuantiseKernels* kernels = detail::quantiseKernels(kernel);
    const float low = 1e-6f, high = 1.2f;
    std::uint32_t first, last;
    std::memcpy(&first, &low, sizeof first);
    std::memcpy(&last, &high, sizeof last);
    std::vector<float> x(1 << 20), got(x.size());
    long faults = 0, checked = 0;
    for (std::uint32_t bits = first; bits <= last;) {
        std::size_t n = 0;
        for (; n < x.size() && bits <= last; ++n, ++bits) std::memcpy(&x[n], &bits, sizeof bits);
        kernels->cubeRoots(x.data(), got.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            if (got[i] != detail::cubeRootF(x[i]) && ++faults <= 10)
                std::printf("roots: the root of %a is %a, not %a\n", double(x[i]), double(got[i]), double(detail::cubeRootF(x[i])));
        checked += static_cast<long>(n);
    }
    std::printf("roots    %ld faults in %ld floats\n", faults, checked);
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        QuantiseKernel kernel;
    } kernelNames[] = {{"plain", QuantiseKernel::Plain}, {"avx2", QuantiseKernel::Avx2}, {"avx512", QuantiseKernel::Avx512}};
    std::vector<std::string> wanted;
    std::vector<QuantiseKernel> kernels;
    for (int i = 1; i < argc; ++i) {
        const auto named = std::find_if(std::begin(kernelNames), std::end(kernelNames),
                                        [&](const auto& k) { return argv[i] == std::string(k.name); });
        if (named != std::end(kernelNames))
            kernels.push_back(named->kernel);
        else
            wanted.push_back(argv[i]);
    }
    if (wanted.empty()) wanted = {"default", "random", "crowded"};
    if (kernels.empty()) kernels = {QuantiseKernel::Fastest};
    long faults = 0;
    for (QuantiseKernel kernel : kernels)
        for (const std::string& name : wanted) {
            if (name == "default") faults += checkMap("default", defaultMap(), kernel);
            else if (name == "random") faults += checkMap("random", randomMap(), kernel);
            else if (name == "crowded") faults += checkMap("crowded", crowdedMap(), kernel);
            else if (name == "roots") faults += checkRoots(kernel);
            else {
                std::fprintf(stderr, "unknown map or kernel %s (random, crowded, default, roots; plain, avx2, avx512)\n", name.c_str());
                return 2;
            }
        }
    return faults == 0 ? 0 : 1;
}
