// The resampler and the MAT writers in-process, on warm buffers. The resampling cases take the
// number of threads as their argument.
#include <filesystem>

#include "bench_support.h"
#include "core/forms/host.h"
#include "core/format/formats/mat_write.h"
#include "core/forms/option_settings.h"

using namespace celforge;
using namespace celforge::bench;

namespace {

void MitchellShrink4096(benchmark::State& state) { celforgecase(state, MitchellShrink); }
void Lanczos3Enlarge1000(benchmark::State& state) { celforgecase(state, Lanczos3Enlarge); }
void HermiteMipChain1024(benchmark::State& state) { celforgecase(state, HermiteMipChain); }

// A 1024 x 1024 picture with four levels, written to a file in the temporary folder (each
// iteration starts from a fresh copy, since saveMat changes its picture).
void WriteMat1024FourLevels(benchmark::State& state) {
    const Picture source = noise(1024, 1024);
    Options options;
    options.TrackBar1 = 4;
    options.CheckBox3 = state.range(0) != 0;
    NullHost host;  // saveMat asks its host only in debug mode
    const std::string path = (std::filesystem::temp_directory_path() / "celforge_bench.mat").string();
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture = source;
        state.ResumeTiming();
        saveMat(picture, path, options, host);
    }
    std::filesystem::remove(path);
    state.SetLabel(options.CheckBox3 ? "ARGB1555" : "RGB565");
}

template <bool Argb>
void WriteLevel1024(benchmark::State& state) {
    const Picture source = noise(1024, 1024);
    const Options options;
    ByteWriter stream;
    stream.reserve(2 * 1024 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        Picture picture = source;
        stream.bytes().clear();
        state.ResumeTiming();
        if (Argb)
            write1555(picture, stream, options);
        else
            write565(picture, stream);
        benchmark::DoNotOptimize(stream.bytes().data());
    }
}

}  // namespace

BENCHMARK(WriteMat1024FourLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(WriteLevel1024, false)->Name("Write565_1024")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WriteLevel1024, true)->Name("Write1555_1024")->Unit(benchmark::kMillisecond);
BENCHMARK(MitchellShrink4096)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lanczos3Enlarge1000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HermiteMipChain1024)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
