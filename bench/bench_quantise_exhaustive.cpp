// Not a timing: the check that the quantiser's search gives, for every one of the 2^24 colours,
// the entry the reference comparison with every entry gives (ReferenceSearch: the first of equal
// distances), on three colour maps: the game's default map (CELFORGE_QUANTISE_CMP, or the
// built-in map without it), random colours, and colours crowded into a dark corner where boxes
// keep many candidates and entries tie in float. The reference's answers are worked out once for
// each map; then each kernel walks the cube twice through one search: the first walk sifts the
// boxes, the second meets them sifted, with the answers of recent colours kept. It prints its
// progress, the faults it finds and a summary, and exits with 1 when there is any fault.
// Without kernel names it checks every kernel this processor runs (scripts/check-quantiser runs
// it so); a kernel named that the processor cannot run is reported and counts as a failure.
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
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_kernels.h"
#include "core/format/quantise/reference.h"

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

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference's answer for every colour, 0xRRGGBB.
std::vector<std::uint8_t> referenceAnswers(const char* name, const Palette768& colours) {
    const auto start = std::chrono::steady_clock::now();
    const ReferenceSearch reference(colours);
    std::vector<std::uint8_t> expected(std::size_t{1} << 24);
    std::vector<std::uint32_t> row(65536);
    for (std::uint32_t part = 0; part < 256; ++part) {
        for (std::uint32_t k = 0; k < 65536; ++k) row[k] = part << 16 | k;
        reference.nearestAll(row.data(), row.size(), expected.data() + (std::size_t{part} << 16));
        if (part % 64 == 63) std::printf("%-8s reference %3u%%\n", name, (part + 1) * 100 / 256), std::fflush(stdout);
    }
    std::printf("%-8s reference answers for 2^24 colours in %.1f s\n", name, secondsSince(start));
    return expected;
}

// The faults of one kernel on one map: every colour, a row of 256 blues at a time through findAll.
long checkMap(const char* name, const Palette768& colours, const std::vector<std::uint8_t>& expected, const char* kernelName,
              QuantiseKernel kernel) {
    const auto start = std::chrono::steady_clock::now();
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
                    std::printf("%s, %s: walk %d, colour %06X gives %d, nearest is %d\n", name, kernelName, walk + 1, c, got[b], expected[c]);
            }
        }
    std::printf("%-8s %-7s %ld faults in 2 x 2^24 colours (%.1f s)\n", name, kernelName, faults, secondsSince(start));
    std::fflush(stdout);
    return faults;
}

// The faults of a kernel's cube roots over every float from 1e-6 to 1.2, a million at a time.
long checkRoots(const char* kernelName, QuantiseKernel kernel) {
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
                std::printf("roots, %s: the root of %a is %a, not %a\n", kernelName, double(x[i]), double(got[i]), double(detail::cubeRootF(x[i])));
        checked += static_cast<long>(n);
    }
    std::printf("roots    %-7s %ld faults in %ld floats\n", kernelName, faults, checked);
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        QuantiseKernel kernel;
    } kernelNames[] = {{"plain", QuantiseKernel::Plain}, {"avx2", QuantiseKernel::Avx2}, {"avx512", QuantiseKernel::Avx512}};
    const auto nameOf = [&](QuantiseKernel kernel) {
        for (const auto& k : kernelNames)
            if (k.kernel == kernel) return k.name;
        return "?";
    };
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
    for (const std::string& name : wanted)
        if (name != "default" && name != "random" && name != "crowded" && name != "roots") {
            std::fprintf(stderr, "unknown map or kernel %s (random, crowded, default, roots; plain, avx2, avx512)\n", name.c_str());
            return 2;
        }
    if (wanted.empty()) wanted = {"default", "random", "crowded"};
    if (kernels.empty()) kernels = availableQuantiseKernels();
    long faults = 0, unavailable = 0;
    std::vector<QuantiseKernel> runnable;
    for (QuantiseKernel kernel : kernels) {
        if (detail::quantiseKernels(kernel)) {
            runnable.push_back(kernel);
            continue;
        }
        std::printf("%s: this processor cannot run it, not checked\n", nameOf(kernel));
        ++unavailable;
    }
    std::string names;
    for (QuantiseKernel kernel : runnable) names += std::string(names.empty() ? "" : ", ") + nameOf(kernel);
    std::printf("kernels: %s\n", names.c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : wanted) {
        if (name == "roots") {
            for (QuantiseKernel kernel : runnable) faults += checkRoots(nameOf(kernel), kernel);
            continue;
        }
        const Palette768 colours = name == "default" ? defaultMap() : name == "random" ? randomMap() : crowdedMap();
        const std::vector<std::uint8_t> expected = referenceAnswers(name.c_str(), colours);
        for (QuantiseKernel kernel : runnable) faults += checkMap(name.c_str(), colours, expected, nameOf(kernel), kernel);
    }
    std::printf("%s: %ld faults; %zu kernels (%s) on %zu checks in %.1f s%s\n", faults == 0 && unavailable == 0 ? "PASSED" : "FAILED",
                faults, runnable.size(), names.c_str(), wanted.size(), secondsSince(start),
                unavailable ? "; a kernel named could not run here" : "");
    return faults == 0 && unavailable == 0 ? 0 : 1;
}
