// PNG decoding: Celforge's decodepng into a Picture against libspng decoding the same file into a
// plain RGBA buffer, which is the floor any reader over libspng can reach. The file is a
// 4096 x 4096 picture with alpha of smooth gradients and some noise, as painted textures are.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/format/formats/png.h"

using namespace celforge;

namespace {

const std::vector<std::uint8_t>& texturePng() {
    static const std::vector<std::uint8_t> bytes = [] {
        Picture p(4096, 4096, PixelFormat::Bgra32);
        std::mt19937 random(7);
        for (int y = 0; y < p.height(); ++y) {
            std::uint8_t* row = p.row(y);
            for (int x = 0; x < p.width(); ++x) {
                const unsigned grain = random() % 8;
                row[4 * x] = static_cast<std::uint8_t>(x / 16 + grain);
                row[4 * x + 1] = static_cast<std::uint8_t>(y / 16 + grain);
                row[4 * x + 2] = static_cast<std::uint8_t>((x + y) / 32);
                row[4 * x + 3] = (x / 512 + y / 512) % 3 == 0 ? 0 : 255;
            }
        }
        return encodepng(p);
    }();
    return bytes;
}

void CelforgeDecodePng(benchmark::State& state) {
    const auto& bytes = texturePng();
    for (auto _ : state) {
        Picture picture = decodepng(bytes);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB file");
}

void SpngDecodeToBuffer(benchmark::State& state) {
    const auto& bytes = texturePng();
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, bytes.data(), bytes.size());
        std::size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        std::vector<std::uint8_t> out(size);
        if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) std::abort();
        benchmark::DoNotOptimize(out.data());
        spng_ctx_free(ctx);
    }
}

}  // namespace

BENCHMARK(CelforgeDecodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpngDecodeToBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// `bench_png --write-texture PATH` writes the benchmark's PNG for the whole-process comparison.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-texture") {
        savepng(decodepng(texturePng()), argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
