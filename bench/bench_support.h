#pragma once
// Pictures and cases shared by the benchmark programs.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "core/format/resample/resample.h"

namespace celforge::bench {

inline Picture noise(int w, int h) {
    Picture p(w, h, PixelFormat::Bgr24);
    std::mt19937 random(1);
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random() >> 24);
    return p;
}

struct Case {
    int sw, sh;
    std::vector<std::pair<int, int>> sizes;
    int filter;  // index into the filter table
};

// (a) 4096 x 4096 to 2048 x 2048 Mitchell; (b) 1000 x 1000 to 1024 x 1024 Lanczos3;
// (c) the mip chain of a 1024 x 1024 picture to 512, 256 and 128 with Hermite.
inline const Case MitchellShrink{4096, 4096, {{2048, 2048}}, 6};
inline const Case Lanczos3Enlarge{1000, 1000, {{1024, 1024}}, 5};
inline const Case HermiteMipChain{1024, 1024, {{512, 512}, {256, 256}, {128, 128}}, 2};

// Celforge on warm buffers; the benchmark's argument is the number of threads.
inline void celforgecase(benchmark::State& state, const Case& c) {
    Picture source = noise(c.sw, c.sh);
    std::vector<Picture> levels;
    for (auto [w, h] : c.sizes) levels.emplace_back(w, h, PixelFormat::Bgr24);
    std::vector<Picture*> targets;
    for (Picture& level : levels) targets.push_back(&level);
    const FilterEntry& f = filtertable[static_cast<std::size_t>(c.filter)];
    const ResampleEngine engine = availableengines().back();
    for (auto _ : state) {
        resamplewith(engine, static_cast<int>(state.range(0)), source, targets, f.kernel, f.support);
        benchmark::DoNotOptimize(levels.front().data());
    }
    state.SetLabel(enginename(engine));
}

}  // namespace celforge::bench
