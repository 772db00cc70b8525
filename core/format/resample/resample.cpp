/*
 * Resamples pictures with separable kernels. A table pairs each of seven kernel functions with its
 * support. ContributorRule turns a destination index into a centre, a span of kernel positions and
 * their weights, and buildcontributors tables those weights for every destination index. A source
 * with alpha has its alpha copied into a grey 24-bit picture, resampled through the same engine as
 * the colours, and written back afterwards. Power-of-two fitting picks the nearer power of two for
 * each side, and running out of memory becomes an Error that names the size being made.
 */
#include "core/format/resample/resample.h"

#include <cmath>
#include <new>
#include <numbers>

#include "core/system/errors.h"
#include "core/system/paths.h"
#include "core/format/resample/resample_engine.h"

namespace celforge {

namespace {

// Each kernel takes its float argument, evaluates its formula in double and rounds once.
float boxkernel(float x) { return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f; }

float trianglekernel(float x) {
    const double a = std::fabs(static_cast<double>(x));
    return a < 1.0 ? static_cast<float>(1.0 - a) : 0.0f;
}

// Cubic that is 1 at a=0 and 0 at a=1; at a=0.5 it gives (1-3)*0.25+1 = 0.5.
float hermitekernel(float x) {
    const double a = std::fabs(static_cast<double>(x));
    return a < 1.0 ? static_cast<float>((2.0 * a - 3.0) * (a * a) + 1.0) : 0.0f;
}

// The two quadratic pieces meet at a=0.5, where both give 0.5 (0.75-0.25, and 0.5*(-1)^2).
float bellkernel(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (a < 0.5) return static_cast<float>(0.75 - a * a);
    if (a < 1.5) {
        const double t = a - 1.5;
        return static_cast<float>(0.5 * (t * t));
    }
    return 0.0f;
}

// The pieces meet at a=1, where both give 1/6 (0.5-1+2/3, and 1^3/6).
float bsplinekernel(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (a < 1.0) return static_cast<float>(0.5 * (a * a * a) - a * a + 2.0 / 3.0);
    if (a < 2.0) {
        const double t = 2.0 - a;
        return static_cast<float>(t * t * t / 6.0);
    }
    return 0.0f;
}

float sinc(float x) {
    // Avoids 0/0 at the origin, where the limit is 1.
    if (x == 0.0f) return 1.0f;
    // The product is rounded to float before sin, so the argument is the float value, not the
    // exact one.
    const float px = static_cast<float>(std::numbers::pi * static_cast<double>(x));
    return static_cast<float>(std::sin(static_cast<double>(px)) / static_cast<double>(px));
}

float lanczos3kernel(float x) {
    // Written as a negation so that a NaN argument also yields 0.
    if (!(std::fabs(x) < 3.0f)) return 0.0f;
    return sinc(x) * sinc(x / 3.0f);
}

// Mitchell-Netravali with B = C = 1/3.
float mitchellkernel(float x) {
    const double a = std::fabs(static_cast<double>(x));
    const double a2 = a * a, a3 = a * a * a;
    // At a=0 this gives (16/3)/6 = 8/9.
    if (a < 1.0) return static_cast<float>((7.0 * a3 - 12.0 * a2 + 16.0 / 3.0) / 6.0);
    if (a < 2.0) return static_cast<float>((-(7.0 / 3.0) * a3 + 12.0 * a2 - 20.0 * a + 32.0 / 3.0) / 6.0);
    return 0.0f;
}

// Reflection at the edges; a kernel reaching further than the source itself is clamped.
int sourceindex(int j, int side) {
    // Mirror without repeating the edge pixel: with side 4, j=-1 gives 1 and j=4 gives 3. A j
    // beyond one reflection, such as -5, becomes 5 and is then clamped to 3.
    int n = j < 0 ? -j : (j >= side ? 2 * side - 1 - j : j);
    return n < 0 ? 0 : (n >= side ? side - 1 : n);
}

}  // namespace

// The order must match the Filter enum, because filterEntry and filterNamed cast between index and
// enum.
const std::array<FilterEntry, 7> filtertable = {{
    {"Box", boxkernel, 0.5f},
    {"Triangle", trianglekernel, 1.0f},
    {"Hermite", hermitekernel, 1.0f},
    {"Bell", bellkernel, 1.5f},
    {"B-Spline", bsplinekernel, 2.0f},
    {"Lanczos3", lanczos3kernel, 3.0f},
    {"Mitchell", mitchellkernel, 2.0f},
}};

std::optional<Filter> filterNamed(const std::string& name) {
    const int index = filterindex(name);
    if (index < 0) return std::nullopt;
    return static_cast<Filter>(index);
}

int filterindex(const std::string& name) {
    for (std::size_t i = 0; i < filtertable.size(); ++i)
        if (upperAscii(filtertable[i].name) == upperAscii(name)) return static_cast<int>(i);
    return -1;
}

ContributorRule::ContributorRule(int sourceSide, int destinationSide, Kernel kernel, float support)
    : sw(sourceSide), dw(destinationSide), f(kernel) {
    const bool unit = sw == 1 || dw == 1;
    // Maps the first and last pixel centres onto each other, e.g. sw=5, dw=3 gives scale 0.5 and
    // centres 0, 2, 4. When a side is 1 there is no span, so the plain ratio dw/sw is used.
    scale = unit ? static_cast<float>(dw) / static_cast<float>(sw) : static_cast<float>(dw - 1) / static_cast<float>(sw - 1);
    shrinking = scale < 1.0f;
    // When shrinking, the kernel is stretched by 1/scale, so more source pixels fall under it.
    width = shrinking ? support / scale : support;
    fscale = 1.0f / scale;
}

int ContributorRule::left(float center) const { return static_cast<int>(std::floor(center - width)); }
int ContributorRule::right(float center) const { return static_cast<int>(std::ceil(center + width)); }

float ContributorRule::weight(float center, int j) const {
    // The stretched kernel is divided by fscale to keep its area. With Triangle, fscale 2, centre
    // 2 and j=3, the weight is f(0.5)/2 = 0.25. Weights are not normalised to sum to 1.
    return shrinking ? f((center - static_cast<float>(j)) / fscale) / fscale : f(center - static_cast<float>(j));
}

int ContributorRule::pixel(int j) const { return sourceindex(j, sw); }

ContributorTable buildcontributors(int sw, int dw, Kernel f, float support) {
    ContributorTable table;
    // The leading 0 makes size() equal the number of lists, and 0 for an empty side.
    table.start.push_back(0);
    if (dw < 1 || sw < 1) return table;
    const ContributorRule rule(sw, dw, f, support);
    table.start.reserve(static_cast<std::size_t>(dw) + 1);
    // A reservation estimate of 2*width+3 positions per list, one more than the left..right span
    // can hold.
    table.items.reserve(static_cast<std::size_t>(dw) * static_cast<std::size_t>(2.0f * rule.width + 3.0f));
    for (int i = 0; i < dw; ++i) {
        const float center = rule.center(i);
        for (int j = rule.left(center); j <= rule.right(center); ++j) {
            const float weight = rule.weight(center, j);
            // Reflection can map several positions to one pixel; each keeps its own entry.
            if (weight != 0.0f) table.items.push_back({rule.pixel(j), weight});
        }
        table.start.push_back(static_cast<int>(table.items.size()));
    }
    return table;
}

namespace {

// Alpha goes through the same engine as the colours, as the grey of a 24-bit picture, so it
// obeys the same contract bit for bit.
Picture alphaAsGrey(const Picture& source) {
    Picture grey(source.width(), source.height(), PixelFormat::Bgr24);
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out = grey.row(y);
        // Copies byte 3 of each four-byte pixel into all three grey channels.
        for (int x = 0; x < source.width(); ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[4 * x + 3];
    }
    return grey;
}

void joinAlpha(Picture& colour, const Picture& grey) {
    colour.convertTo(PixelFormat::Bgra32);
    for (int y = 0; y < colour.height(); ++y) {
        std::uint8_t* out = colour.row(y);
        const std::uint8_t* in = grey.row(y);
        for (int x = 0; x < colour.width(); ++x) out[4 * x + 3] = in[3 * x];
    }
}

void resampleWithAlpha(const Picture& source, std::span<Picture* const> destinations, Kernel f, float support,
                       int threadLimit) {
    Picture grey = alphaAsGrey(source);
    std::vector<Picture> alphas;
    // The reservation keeps emplace_back from reallocating, so the pointers in alphaTargets stay
    // valid.
    alphas.reserve(destinations.size());
    std::vector<Picture*> alphaTargets;
    for (Picture* d : destinations) alphaTargets.push_back(&alphas.emplace_back(d->width(), d->height(), PixelFormat::Bgr24));
    resamplewith(bestengine(), 0, grey, alphaTargets, f, support, threadLimit);
    // The colours are resampled from a converted copy, so source itself is left as it is.
    Picture colour = source.converted(PixelFormat::Bgr24);
    resamplewith(bestengine(), 0, colour, destinations, f, support, threadLimit);
    for (std::size_t i = 0; i < destinations.size(); ++i) joinAlpha(*destinations[i], alphas[i]);
}

}  // namespace

void resamplebitmap(Picture& source, Picture& destination, Kernel f, float support, int threadLimit) {
    Picture* one[] = {&destination};
    resamplelevels(source, one, f, support, threadLimit);
}

void resamplelevels(Picture& source, std::span<Picture* const> destinations, Kernel f, float support,
                    int threadLimit) {
    try {
        // An empty source with alpha takes the other branch, so resamplewith raises "Source bitmap
        // too small".
        if (source.hasAlpha() && source.width() >= 1 && source.height() >= 1)
            resampleWithAlpha(source, destinations, f, support, threadLimit);
        else
            resamplewith(bestengine(), 0, source, destinations, f, support, threadLimit);
    } catch (const std::bad_alloc&) {
        // The work lists and rows grow with the longer sides: name the picture being made.
        const Picture& first = destinations.empty() ? source : *destinations[0];
        throw Error(msg::notEnoughMemoryFor(first.width(), first.height()));
    }
}

// n & (n-1) clears the lowest set bit, leaving 0 only when a single bit is set.
bool ispow2(int n) { return n >= 1 && n <= 16384 && (n & (n - 1)) == 0; }

bool needsFit(const Picture& picture) { return !ispow2(picture.width()) || !ispow2(picture.height()); }

int fittedside(int side) {
    if (side < 1) return 1;
    if (side >= 16384) return 16384;
    int down = 1;
    while (down * 2 <= side) down *= 2;
    const int up = down == side ? side : down * 2;
    // Ties go up: 24 lies between 16 and 32, and 8 < 8 fails, so 32. 20 gives 16.
    return side - down < up - side ? down : up;
}

Picture fitToPowerOfTwo(Picture picture, Filter filter, int threadLimit) {
    // The picture is returned unchanged, without resampling.
    if (!needsFit(picture)) return picture;
    const FilterEntry& entry = filterEntry(filter);
    Picture fitted(fittedside(picture.width()), fittedside(picture.height()), PixelFormat::Bgr24);
    resamplebitmap(picture, fitted, entry.kernel, entry.support, threadLimit);
    return fitted;
}

}  // namespace celforge
