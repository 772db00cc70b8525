// How close quantised pictures stay to their source, in Oklab: for each result the mean and the
// 95th percentile of the distance between a source pixel and the colour that replaced it. Also
// makes and measures the plain rule older MAT tools use, the entry with the smallest sum of
// absolute red, green and blue differences (first of equals), over every entry of the map.
// Usage: bench_quantise_quality MAP.cmp SOURCE.bmp [NAME=RESULT.bmp]...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/picture_file.h"
#include "core/format/quantise/quantise.h"
#include "core/system/fileio.h"

namespace {

using namespace celforge;

Picture sadNearest(const Picture& source, const Palette768& colours) {
    Picture out(source.width(), source.height(), PixelFormat::Bgr24);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const Rgb c = source.pixel(x, y);
            int best = 0, bestSum = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const std::size_t at = static_cast<std::size_t>(3 * i);
                const int sum = std::abs(c.r - colours[at]) + std::abs(c.g - colours[at + 1]) + std::abs(c.b - colours[at + 2]);
                if (sum < bestSum) bestSum = sum, best = i;
            }
            const std::size_t at = static_cast<std::size_t>(3 * best);
            out.setPixel(x, y, {colours[at], colours[at + 1], colours[at + 2]});
        }
    return out;
}

void report(const char* name, const Picture& source, const Picture& result) {
    if (result.width() != source.width() || result.height() != source.height()) {
        std::printf("%-28s size differs\n", name);
        return;
    }
    std::vector<float> distances;
    distances.reserve(static_cast<std::size_t>(source.width()) * static_cast<std::size_t>(source.height()));
    double sum = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const float d = std::sqrt(oklabDistance(oklab(source.pixel(x, y)), oklab(result.pixel(x, y))));
            distances.push_back(d);
            sum += d;
        }
    std::sort(distances.begin(), distances.end());
    const float p95 = distances[distances.size() * 95 / 100];
    std::printf("%-28s mean %.5f  p95 %.5f\n", name, sum / static_cast<double>(distances.size()), p95);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MAP.cmp SOURCE.bmp [NAME=RESULT.bmp]...\n", argv[0]);
        return 2;
    }
    const ColourMap map = readCmp(argv[1]);
    const Picture source = loadPictureFile(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        report(arg.substr(0, eq).c_str(), source, loadPictureFile(arg.substr(eq + 1)));
    }
    report("sum-of-absolute-RGB nearest", source, sadNearest(source, map.palette));
    return 0;
}
