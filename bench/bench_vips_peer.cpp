// libvips doing the resampler's benchmark cases in the same process and the same run, at one
// and two threads, next to Celforge. vips_resize with the matching kernel; the result is
// computed in full and copied into a warm buffer, as Celforge's result lands in one.
#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_support.h"

using namespace celforge;
using namespace celforge::bench;

namespace {

// Where copyStrip writes: out is the first byte of the destination picture and rowBytes its
// stride. It reaches copyStrip through vips_sink_disc's untyped argument.
struct Sink {
    std::uint8_t* out;
    std::size_t rowBytes;
};

// vips_sink_disc calls this for each computed area. Each row of the area is copied to the same x
// and y in the sink at 3 bytes per pixel, so an area with left 64 and top 10 starts at byte 10 *
// rowBytes + 192. Returning 0 lets the sink go on.
int copyStrip(VipsRegion* region, VipsRect* area, void* a) {
    auto* sink = static_cast<Sink*>(a);
    for (int y = area->top; y < area->top + area->height; ++y)
        std::memcpy(sink->out + static_cast<std::size_t>(y) * sink->rowBytes + static_cast<std::size_t>(area->left) * 3,
                    VIPS_REGION_ADDR(region, area->left, y), static_cast<std::size_t>(area->width) * 3);
    return 0;
}

// Filters 6 and 5 match the Mitchell and Lanczos3 cases. Any other index, the Hermite case's 2
// among them, falls back to linear, which is why that peer is named LinearMipChain.
VipsKernel vipskernel(int filter) {
    switch (filter) {
    case 6: return VIPS_KERNEL_MITCHELL;
    case 5: return VIPS_KERNEL_LANCZOS3;
    default: return VIPS_KERNEL_LINEAR;
    }
}

void vipscase(benchmark::State& state, const Case& c) {
    vips_concurrency_set(static_cast<int>(state.range(0)));
    Picture source = noise(c.sw, c.sh);
    // The image reads its pixels from source's buffer, so source must stay alive until in is
    // released at the end.
    VipsImage* in = vips_image_new_from_memory(source.data(), source.byteSize(), c.sw, c.sh, 3, VIPS_FORMAT_UCHAR);
    std::vector<Picture> levels;
    for (auto [w, h] : c.sizes) levels.emplace_back(w, h, PixelFormat::Bgr24);
    for (auto _ : state) {
        for (Picture& level : levels) {
            VipsImage* out = nullptr;
            // The horizontal and vertical scales are the size ratios, for example 2048 / 4096 =
            // 0.5. A result whose size differs by rounding counts as an error, so it is never
            // copied into a buffer of another size.
            if (vips_resize(in, &out, double(level.width()) / c.sw, "vscale", double(level.height()) / c.sh,
                            "kernel", vipskernel(c.filter), nullptr) ||
                out->Xsize != level.width() || out->Ysize != level.height()) {
                state.SkipWithError(vips_error_buffer());
                return;
            }
            Sink sink{level.data(), level.rowBytes()};
            // This computes the whole result and copies it strip by strip, so each timed iteration
            // includes the full resize.
            vips_sink_disc(out, copyStrip, &sink);
            g_object_unref(out);
        }
        benchmark::DoNotOptimize(levels.front().data());
    }
    g_object_unref(in);
}

void Celforge_MitchellShrink4096(benchmark::State& s) { celforgecase(s, MitchellShrink); }
void Vips_MitchellShrink4096(benchmark::State& s) { vipscase(s, MitchellShrink); }
void Celforge_Lanczos3Enlarge1000(benchmark::State& s) { celforgecase(s, Lanczos3Enlarge); }
void Vips_Lanczos3Enlarge1000(benchmark::State& s) { vipscase(s, Lanczos3Enlarge); }
void Celforge_HermiteMipChain1024(benchmark::State& s) { celforgecase(s, HermiteMipChain); }
void Vips_LinearMipChain1024(benchmark::State& s) { vipscase(s, HermiteMipChain); }

}  // namespace

// Each case runs at one and two threads on wall time. Process CPU time is measured too, so
// libvips's worker threads are counted.
#define PEER(fn) \
    BENCHMARK(fn)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
PEER(Celforge_MitchellShrink4096);
PEER(Vips_MitchellShrink4096);
PEER(Celforge_Lanczos3Enlarge1000);
PEER(Vips_Lanczos3Enlarge1000);
PEER(Celforge_HermiteMipChain1024);
PEER(Vips_LinearMipChain1024);

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    vips_cache_set_max(0);  // every iteration computes afresh
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
