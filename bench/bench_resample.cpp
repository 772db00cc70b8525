// The resampler and the MAT writers in-process, on warm buffers. The resampling cases take the
// number of threads as their argument.
#include "bench_support.h"

using namespace celforge;
using namespace celforge::bench;

namespace {

void MitchellShrink4096(benchmark::State& state) { celforgecase(state, MitchellShrink); }
void Lanczos3Enlarge1000(benchmark::State& state) { celforgecase(state, Lanczos3Enlarge); }
void HermiteMipChain1024(benchmark::State& state) { celforgecase(state, HermiteMipChain); }

}  // namespace

BENCHMARK(MitchellShrink4096)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Lanczos3Enlarge1000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HermiteMipChain1024)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
