// The quantiser on 1024 x 1024 pictures already in memory, one thread: a photo-like picture and a
// noisy gradient, mapped to a colour map, plain and dithered. Each iteration builds its search
// anew, as a conversion does. The pictures are BMP files named by CELFORGE_QUANTISE_PHOTO and
// CELFORGE_QUANTISE_GRADIENT (bench/quantise_peers makes them), the colour map by
// CELFORGE_QUANTISE_CMP; without them the gradient is made here and the built-in map is used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/format/formats/picture_file.h"
#include "core/format/formats/colour_map.h"
#include "core/format/quantise/quantise.h"

namespace {

using namespace celforge;

Picture noisyGradient() {
    Picture p(1024, 1024, PixelFormat::Bgr24);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 12.0f);
    auto channel = [&](int v) { return static_cast<std::uint8_t>(std::clamp(v + static_cast<int>(noise(random)), 0, 255)); };
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) p.setPixel(x, y, {channel(x / 4), channel(y / 4), channel(255 - x / 4)});
    return p;
}

Picture pictureFrom(const char* variable, Picture (*fallback)()) {
    const char* path = std::getenv(variable);
    return path && *path ? loadPictureFile(path) : fallback ? fallback() : Picture();
}

Palette768 colourMap() {
    const char* path = std::getenv("CELFORGE_QUANTISE_CMP");
    return path && *path ? readCmp(path).palette : DefaultPalette();
}

void quantiseCase(benchmark::State& state, const Picture& picture, bool dither) {
    if (picture.empty()) {
        state.SkipWithError("no picture (set CELFORGE_QUANTISE_PHOTO)");
        return;
    }
    const Palette768 colours = colourMap();
    QuantiseSettings settings;
    settings.dither = dither;
    for (auto _ : state) {
        Picture out = quantise(picture, colours, nullptr, settings);
        benchmark::DoNotOptimize(out.data());
    }
}

const Picture& photo() {
    static const Picture p = pictureFrom("CELFORGE_QUANTISE_PHOTO", nullptr);
    return p;
}
const Picture& gradient() {
    static const Picture p = pictureFrom("CELFORGE_QUANTISE_GRADIENT", noisyGradient);
    return p;
}

void Photo(benchmark::State& s) { quantiseCase(s, photo(), false); }
void PhotoDithered(benchmark::State& s) { quantiseCase(s, photo(), true); }
void Gradient(benchmark::State& s) { quantiseCase(s, gradient(), false); }
void GradientDithered(benchmark::State& s) { quantiseCase(s, gradient(), true); }

BENCHMARK(Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(Gradient)->Unit(benchmark::kMillisecond);
BENCHMARK(GradientDithered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
