#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_boxes.h"
#include "core/format/quantise/quantise_kernels.h"
#include "core/format/quantise/reference.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;

namespace {

using Colours = std::array<std::uint8_t, 768>;

Rgb entryOf(const Colours& colours, int i) {
    return {colours[static_cast<std::size_t>(3 * i)], colours[static_cast<std::size_t>(3 * i + 1)],
            colours[static_cast<std::size_t>(3 * i + 2)]};
}

void setEntry(Colours& colours, int i, Rgb c) {
    colours[static_cast<std::size_t>(3 * i)] = c.r;
    colours[static_cast<std::size_t>(3 * i + 1)] = c.g;
    colours[static_cast<std::size_t>(3 * i + 2)] = c.b;
}

Picture randomPicture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Picture p(width, height, PixelFormat::Bgr24);
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(random());
    return p;
}

Colours randomColours(std::uint32_t seed) {
    std::mt19937 random(seed);
    Colours c{};
    for (auto& v : c) v = static_cast<std::uint8_t>(random());
    return c;
}

// Colours crowded into a dark corner of the cube, with a few far away: many boxes hold several
// candidates, and some entries are close enough to tie in float.
Colours crowdedColours() {
    Colours c{};
    for (int i = 0; i < 256; ++i)
        setEntry(c, i, i < 240 ? Rgb{static_cast<std::uint8_t>(i % 7 * 3), static_cast<std::uint8_t>(i / 7 % 6 * 2),
                                     static_cast<std::uint8_t>(i / 42 * 5)}
                               : Rgb{static_cast<std::uint8_t>(255 - i % 16), 200, static_cast<std::uint8_t>(i * 3)});
    return c;
}

std::optional<std::vector<std::uint8_t>> realColourMap() {
    const auto path = test::realdata() / "jk" / "LegendaryGuard__TDiR" / "misc" / "cmp" / "dflt.cmp";
    if (!std::filesystem::exists(path)) return std::nullopt;
    return test::readBytes(path);
}

Colours paletteOfFile(const std::vector<std::uint8_t>& cmp) {
    Colours c{};
    std::copy_n(cmp.begin() + 64, 768, c.begin());
    return c;
}

LightTables lightOfFile(const std::vector<std::uint8_t>& cmp) {
    LightTables t{};
    std::copy_n(cmp.begin() + 64 + 768, t.size(), t.begin());
    return t;
}

// Every pixel of the quantised picture checked against the reference; stops at the first few
// faults.
void expectMatchesReference(const Picture& source, const Picture& out, const ReferenceSearch& reference) {
    ASSERT_EQ(out.format(), PixelFormat::Pal8);
    int faults = 0;
    for (int y = 0; y < source.height() && faults < 5; ++y)
        for (int x = 0; x < source.width() && faults < 5; ++x) {
            const int want = reference.nearest(source.pixel(x, y));
            if (out.row(y)[x] != want) {
                ++faults;
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(out.row(y)[x]) << " instead of " << want;
            }
        }
}

void expectExact(const Picture& source, const Colours& colours, const EntrySet& allowed) {
    QuantiseSettings settings;
    settings.allowed = allowed;
    expectMatchesReference(source, quantise(source, colours, nullptr, settings), ReferenceSearch(colours, allowed));
}

// Colours on both sides of the edges of the search's boxes (every 4 and every 16 levels),
// where its bounds matter most.
Picture edgeColourPicture() {
    const std::vector<int> values = {0, 1, 3, 4, 15, 16, 47, 48, 63, 64, 99, 100, 127, 128, 191, 192, 223, 224, 251, 252, 255};
    const int n = static_cast<int>(values.size());
    Picture p(n * n, n, PixelFormat::Bgr24);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                p.setPixel(r * n + g, b, {static_cast<std::uint8_t>(values[static_cast<std::size_t>(r)]),
                                          static_cast<std::uint8_t>(values[static_cast<std::size_t>(g)]),
                                          static_cast<std::uint8_t>(values[static_cast<std::size_t>(b)])});
    return p;
}

// One colour from every 4 x 4 x 4 box of the cube, each at a different place in its box, which
// `shift` moves.
Picture everyFourBox(int shift) {
    Picture p(512, 512, PixelFormat::Bgr24);
    for (int i = 0; i < 64 * 64 * 64; ++i) {
        const int r = i >> 12, g = i >> 6 & 63, b = i & 63, at = i + shift;
        p.setPixel(i % 512, i / 512, {static_cast<std::uint8_t>(r * 4 + at % 4), static_cast<std::uint8_t>(g * 4 + at / 4 % 4),
                                      static_cast<std::uint8_t>(b * 4 + at / 16 % 4)});
    }
    return p;
}


}  // namespace

TEST(Oklab, MatchesPublishedValues) {
    struct Case {
        Rgb colour;
        Oklab expected;
    };
    const Case cases[] = {
        {{255, 255, 255}, {1.0f, 0.0f, 0.0f}},
        {{0, 0, 0}, {0.0f, 0.0f, 0.0f}},
        {{255, 0, 0}, {0.627955f, 0.224863f, 0.125846f}},
        {{0, 255, 0}, {0.866440f, -0.233888f, 0.179498f}},
        {{0, 0, 255}, {0.452014f, -0.032457f, -0.311528f}},
    };
    for (const Case& c : cases) {
        const Oklab got = oklab(c.colour);
        EXPECT_NEAR(got.L, c.expected.L, 2e-4) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
        EXPECT_NEAR(got.a, c.expected.a, 2e-4);
        EXPECT_NEAR(got.b, c.expected.b, 2e-4);
    }
    // The squared distance, from values whose float sums are exact: 0.25 + 0.0625 + 1.
    EXPECT_EQ(oklabDistance({0.75f, 0.25f, -0.5f}, {0.25f, 0.0f, 0.5f}), 1.3125f);
    EXPECT_EQ(oklabDistance({0.25f, 0.0f, 0.5f}, {0.75f, 0.25f, -0.5f}), 1.3125f);
}

TEST(Quantise, EqualsTheReferenceSearchOnRandomPictures) {
    const struct {
        const char* name;
        Colours colours;
    } maps[] = {{"random", randomColours(7)}, {"crowded", crowdedColours()}, {"default", DefaultPalette()}};
    std::mt19937 random(11);
    for (const auto& map : maps) {
        SCOPED_TRACE(map.name);
        expectExact(randomPicture(160, 120, 3), map.colours, allEntries());
        EntrySet some;
        for (int i = 0; i < 256; ++i) some.set(static_cast<std::size_t>(i), random() % 3 == 0);
        expectExact(randomPicture(120, 80, 5), map.colours, some);
        expectExact(edgeColourPicture(), map.colours, allEntries());
    }
}

TEST(Quantise, EqualsTheReferenceSearchWithARealColourMap) {
    const auto cmp = realColourMap();
    if (!cmp) GTEST_SKIP() << "no ../shared/realdata";
    const Colours colours = paletteOfFile(*cmp);
    expectExact(randomPicture(200, 150, 17), colours, allEntries());
    expectExact(edgeColourPicture(), colours, allEntries());
    EntrySet notSelfLit = ~selfLitEntries(colours, lightOfFile(*cmp));
    expectExact(randomPicture(100, 100, 19), colours, notSelfLit);
}

TEST(Quantise, TiesGoToTheLowerIndex) {
    Colours colours{};
    for (int i = 0; i < 256; ++i) setEntry(colours, i, {255, 255, 255});
    setEntry(colours, 9, {40, 80, 120});
    setEntry(colours, 5, {40, 80, 120});
    setEntry(colours, 200, {40, 80, 120});
    Picture p(3, 1, PixelFormat::Bgr24);
    p.setPixel(0, 0, {40, 80, 120});
    p.setPixel(1, 0, {41, 79, 121});
    p.setPixel(2, 0, {255, 255, 255});
    QuantiseSettings settings;
    const Picture all = quantise(p, colours, nullptr, settings);
    EXPECT_EQ(all.row(0)[0], 5);
    EXPECT_EQ(all.row(0)[1], 5);
    EXPECT_EQ(all.row(0)[2], 0);
    settings.allowed.reset(5);
    settings.allowed.reset(0);
    const Picture without = quantise(p, colours, nullptr, settings);
    EXPECT_EQ(without.row(0)[0], 9);
    EXPECT_EQ(without.row(0)[2], 1);
}

TEST(Quantise, LeavesOutSelfLitEntriesUnlessAllowed) {
    // Every entry darkens to entry 0 at level 0 but entry 7, which stays itself, and entry 3,
    // black, which also stays itself and is not self-lit.
    Colours colours = randomColours(23);
    setEntry(colours, 0, {0, 0, 0});
    setEntry(colours, 3, {0, 0, 0});
    setEntry(colours, 7, {250, 30, 30});
    LightTables light{};
    for (int level = 0; level < 64; ++level)
        for (int i = 0; i < 256; ++i)
            light[static_cast<std::size_t>(level * 256 + i)] = static_cast<std::uint8_t>(level == 0 ? 0 : i);
    light[7] = 7;
    light[3] = 3;
    const EntrySet glowing = selfLitEntries(colours, light);
    EXPECT_EQ(glowing.count(), 1u);
    EXPECT_TRUE(glowing.test(7));

    Picture p(2, 1, PixelFormat::Bgr24);
    p.setPixel(0, 0, {250, 30, 30});
    p.setPixel(1, 0, {0, 0, 0});
    QuantiseSettings settings;
    const Picture dark = quantise(p, colours, &light, settings);
    EXPECT_NE(dark.row(0)[0], 7);
    EXPECT_EQ(dark.row(0)[0], ReferenceSearch(colours, ~glowing).nearest({250, 30, 30}));
    EXPECT_EQ(dark.row(0)[1], 0);
    settings.excludeSelfLit = false;
    EXPECT_EQ(quantise(p, colours, &light, settings).row(0)[0], 7);
    settings.excludeSelfLit = true;
    EXPECT_EQ(quantise(p, colours, nullptr, settings).row(0)[0], 7) << "a bare palette has no light tables";
}

TEST(Quantise, RealColourMapGlowsInItsFirstRamps) {
    const auto cmp = realColourMap();
    if (!cmp) GTEST_SKIP() << "no ../shared/realdata";
    const Colours colours = paletteOfFile(*cmp);
    const EntrySet glowing = selfLitEntries(colours, lightOfFile(*cmp));
    EXPECT_TRUE(glowing.test(1)) << "pure green";
    EXPECT_FALSE(glowing.test(0)) << "black";
    EXPECT_FALSE(glowing.test(100));
    Picture green(1, 1, PixelFormat::Bgr24);
    green.setPixel(0, 0, entryOf(colours, 1));
    const LightTables light = lightOfFile(*cmp);
    EXPECT_FALSE(glowing.test(quantise(green, colours, &light, {}).row(0)[0]));
}

TEST(Quantise, TransparentPixelsTakeEntryZeroAndNoOtherPixelDoes) {
    Colours colours = DefaultPalette();  // entry 0 and entry 63 are both black
    QuantiseSettings settings;
    settings.transparency = colourKeyOf({0, 0, 0}, 10);
    Picture p = randomPicture(64, 64, 29);
    for (int y = 0; y < 64; y += 3) p.setPixel(y, y, {static_cast<std::uint8_t>(y % 11), 10, 0});  // transparent
    p.setPixel(1, 0, {0, 0, 11});  // opaque, nearest to black
    p.setPixel(2, 0, {0, 0, 0});   // transparent
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "plain");
        settings.dither = dither;
        const Picture out = quantise(p, colours, nullptr, settings);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(out.row(y)[x] == 0, settings.transparency->covers(p.pixel(x, y))) << x << "," << y;
        if (!dither) { EXPECT_EQ(out.row(0)[1], ReferenceSearch(colours, ~EntrySet().set(0)).nearest({0, 0, 11})); }
    }
}

TEST(Quantise, DitheringKeepsTheAverageColour) {
    Colours colours{};
    setEntry(colours, 1, {255, 255, 255});
    QuantiseSettings settings;
    settings.dither = true;
    settings.allowed.reset();
    settings.allowed.set(0).set(1);
    Picture grey(64, 64, PixelFormat::Bgr24);
    grey.fill({64, 64, 64});
    const Picture out = quantise(grey, colours, nullptr, settings);
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) white += out.row(y)[x];
    EXPECT_NEAR(white / 4096.0, 64.0 / 255.0, 0.01);
    settings.dither = false;
    EXPECT_EQ(quantise(grey, colours, nullptr, settings).row(10)[10], 0);
}

TEST(Quantise, TakesEveryPixelFormatAndKeepsTheColoursAsPalette) {
    Picture source = randomPicture(9, 7, 31);
    const Colours colours = randomColours(37);
    const Picture wide = quantise(source, colours, nullptr, {});
    EXPECT_EQ(wide.width(), 9);
    EXPECT_EQ(wide.height(), 7);
    EXPECT_EQ(wide.palette()[5], (PaletteEntry{colours[17], colours[16], colours[15], 0}));
    const Picture narrow = source.converted(PixelFormat::Rgb565);
    const Picture fromNarrow = quantise(narrow, colours, nullptr, {});
    EXPECT_EQ(fromNarrow, quantise(narrow.converted(PixelFormat::Bgr24), colours, nullptr, {}));
}

TEST(Quantise, RefusesWhenNoEntryIsLeft) {
    QuantiseSettings settings;
    settings.allowed.reset();
    settings.allowed.set(0);
    settings.transparency = ColourKey{};
    const Colours colours = DefaultPalette();
    EXPECT_EQ(errorOf([&] { quantise(Picture(2, 2, PixelFormat::Bgr24), colours, nullptr, settings); }),
              "No colour of the colour map may be used");
}

TEST(Quantise, PicturesWithAlphaAreTransparentBelowHalfAlphaUnlessTheKeyIsAskedFor) {
    const Colours colours = DefaultPalette();
    Picture p(16, 1, PixelFormat::Bgra32);
    for (int x = 0; x < 16; ++x) {
        std::uint8_t* px = p.row(0) + 4 * x;
        px[0] = px[1] = px[2] = static_cast<std::uint8_t>(x < 8 ? 0 : 200);  // black on the left
        px[3] = static_cast<std::uint8_t>(x * 17);                           // alpha 0 .. 255
    }
    QuantiseSettings settings;
    settings.transparency = ColourKey{};
    for (bool dither : {false, true}) {
        settings.dither = dither;
        settings.keyOverAlpha = false;
        const Picture byAlpha = quantise(p, colours, nullptr, settings);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(byAlpha.row(0)[x] == 0, x * 17 < 128) << x;
        settings.keyOverAlpha = true;
        const Picture byKey = quantise(p, colours, nullptr, settings);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(byKey.row(0)[x] == 0, x < 8) << x;
    }
}

// The search keeps what it learns (the candidates of boxes, the answers of recent colours), and a
// texture's levels and cels share one search: pictures quantised one after another with the same
// search, some colours again, every 4-box of the cube met twice through different colours (far
// more colours than the recent answers have places, so that many share one), stay exact.
TEST(Quantise, OneSearchForManyPicturesStaysExact) {
    const struct {
        const char* name;
        Colours colours;
    } maps[] = {{"random", randomColours(7)}, {"crowded", crowdedColours()}};
    for (const auto& map : maps) {
        SCOPED_TRACE(map.name);
        NearestEntry search(map.colours, allEntries());
        const ReferenceSearch reference(map.colours);
        for (const Picture& source : {randomPicture(64, 64, 21), everyFourBox(0), everyFourBox(1), randomPicture(64, 64, 21)}) {
            expectMatchesReference(source, quantise(source, map.colours, search, QuantiseSettings{}), reference);
        }
    }
}

namespace {

// The kernels by name; a test of a kernel this processor cannot run is skipped and says so.
struct KernelCase {
    QuantiseKernel kernel;
    const char* name;
};
void PrintTo(const KernelCase& k, std::ostream* out) { *out << k.name; }
const KernelCase Kernels[] = {{QuantiseKernel::Plain, "Plain"}, {QuantiseKernel::Avx2, "Avx2"}, {QuantiseKernel::Avx512, "Avx512"}};

class QuantiseKernelTest : public testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override {
        if (!detail::quantiseKernels(GetParam().kernel))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " kernel";
    }
};

}  // namespace

TEST(QuantiseKernels, PlainRunsEverywhereAndComesFirst) {
    const std::vector<QuantiseKernel> kernels = availableQuantiseKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.front(), QuantiseKernel::Plain);
    for (const KernelCase& k : Kernels)
        EXPECT_EQ(std::count(kernels.begin(), kernels.end(), k.kernel), detail::quantiseKernels(k.kernel) ? 1 : 0) << k.name;
}

// The kernel gives the reference's answers through the search, on random pictures and the colours
// at the boxes' edges; the crowded map gives boxes of up to eight candidates and more, which the
// kernels take apart.
TEST_P(QuantiseKernelTest, EqualsTheReferenceSearch) {
    const struct {
        const char* name;
        Colours colours;
    } maps[] = {{"random", randomColours(43)}, {"crowded", crowdedColours()}, {"default", DefaultPalette()}};
    for (const auto& map : maps) {
        SCOPED_TRACE(map.name);
        NearestEntry search(map.colours, allEntries(), GetParam().kernel);
        const ReferenceSearch reference(map.colours);
        for (const Picture& source : {randomPicture(160, 120, 41), edgeColourPicture()})
            expectMatchesReference(source, quantise(source, map.colours, search, QuantiseSettings{}), reference);
    }
}

// The colours where the search's bounds are tightest, drawn from the boxes' own sides: every box
// of the tables is aligned to its side and splits into the next, so each of its edges is an edge
// of a smallest box. Each smallest box gives its lowest and highest corners, which are the two
// neighbours across every edge in every channel, and one of its six other corners in turn; a
// deterministic random sample of the cube is added. Together 2^18 boxes x 3 + 2^16 colours, each
// 0xRRGGBB.
static std::vector<std::uint32_t> boxEdgeSample() {
    using detail::BoxTables;
    constexpr int side = BoxTables::FineSide, boxes = 256 / side;
    for (int larger : BoxTables::Sides) EXPECT_EQ(larger % side, 0) << "a box of side " << larger << " has edges inside smaller boxes";
    const auto colourOf = [](int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); };
    std::vector<std::uint32_t> sample;
    sample.reserve(std::size_t{3} * boxes * boxes * boxes + 65536);
    int turn = 0;
    for (int r = 0; r < 256; r += side)
        for (int g = 0; g < 256; g += side)
            for (int b = 0; b < 256; b += side) {
                const int far = side - 1, corner = 1 + turn++ % 6;  // 1..6: neither all low nor all high
                sample.push_back(colourOf(r, g, b));
                sample.push_back(colourOf(r + far, g + far, b + far));
                sample.push_back(colourOf(r + (corner >> 2 & 1) * far, g + (corner >> 1 & 1) * far, b + (corner & 1) * far));
            }
    std::mt19937 random(53);
    for (int i = 0; i < 65536; ++i) sample.push_back(random() & 0xFFFFFF);
    return sample;
}

// The all-colours check of scripts/check-quantiser on the box-edge sample, for one kernel: through
// findAll a row at a time, then through find (as dithering asks) in the opposite order, when the
// boxes are sifted and recent answers kept, for each map and a map with entries left out.
TEST_P(QuantiseKernelTest, EqualsTheReferenceAtEveryBoxEdge) {
    static const std::vector<std::uint32_t> sample = boxEdgeSample();
    EntrySet some;
    std::mt19937 random(59);
    for (int i = 0; i < 256; ++i) some.set(static_cast<std::size_t>(i), random() % 4 != 0);
    struct Map {
        std::string name;
        Colours colours;
        EntrySet allowed;
    };
    std::vector<Map> maps = {{"random", randomColours(61), allEntries()},
                             {"crowded", crowdedColours(), allEntries()},
                             {"default", DefaultPalette(), allEntries()},
                             {"default, some entries", DefaultPalette(), some}};
    if (const auto cmp = realColourMap()) maps.push_back({"dflt.cmp", paletteOfFile(*cmp), allEntries()});
    for (const Map& map : maps) {
        SCOPED_TRACE(map.name);
        // The reference's answers, worked out once for the kernels that follow.
        static std::map<std::string, std::vector<std::uint8_t>> answers;
        std::vector<std::uint8_t>& expected = answers[map.name];
        if (expected.empty()) {
            expected.resize(sample.size());
            ReferenceSearch(map.colours, map.allowed).nearestAll(sample.data(), sample.size(), expected.data());
        }
        NearestEntry search(map.colours, map.allowed, GetParam().kernel);
        constexpr std::size_t Row = 1024;
        std::vector<std::uint8_t> bgr(3 * Row), got(sample.size());
        for (std::size_t at = 0; at < sample.size(); at += Row) {
            const std::size_t n = std::min(Row, sample.size() - at);
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint32_t c = sample[at + k];
                bgr[3 * k] = static_cast<std::uint8_t>(c), bgr[3 * k + 1] = static_cast<std::uint8_t>(c >> 8);
                bgr[3 * k + 2] = static_cast<std::uint8_t>(c >> 16);
            }
            search.findAll(bgr.data(), n, got.data() + at);
        }
        std::size_t faults = 0;
        for (std::size_t i = 0; i < sample.size(); ++i)
            if (got[i] != expected[i] && ++faults <= 5)
                ADD_FAILURE() << "findAll: colour " << std::hex << sample[i] << std::dec << " gives " << int(got[i]) << ", nearest is "
                              << int(expected[i]);
        for (std::size_t i = sample.size(); i-- > 0;) {
            const std::uint32_t c = sample[i];
            const int entry = search.find({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
            if (entry != expected[i] && ++faults <= 10)
                ADD_FAILURE() << "find: colour " << std::hex << c << std::dec << " gives " << entry << ", nearest is " << int(expected[i]);
        }
        EXPECT_EQ(faults, 0u) << "of 2 x " << sample.size() << " answers";
    }
}

// The kernel's cube roots, estimated without divisions and settled when the estimate cannot round
// the other way, are the double root rounded to float: over a sweep of the floats from 1e-6 to
// 1.2 (every cone response a colour has lies between 1.5e-5 and 1), zero, and the roots of the
// cone responses of a grey ramp.
TEST_P(QuantiseKernelTest, CubeRootsAreTheDoubleRootRoundedToFloat) {
    std::vector<float> x = {0.0f, 1.0f, 0.125f, 0.001f};
    std::uint32_t bits;
    const float low = 1e-6f, high = 1.2f;
    std::memcpy(&bits, &low, sizeof bits);
    for (float v = low; v < high; bits += 89) {
        std::memcpy(&v, &bits, sizeof v);
        x.push_back(v);
    }
    for (int i = 0; i < 256; ++i) x.push_back(detail::linearTable()[static_cast<std::size_t>(i)]);
    std::vector<float> expected(x.size()), got(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) expected[i] = detail::cubeRootF(x[i]);
    detail::quantiseKernels(GetParam().kernel)->cubeRoots(x.data(), got.data(), x.size());
    std::size_t faults = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (got[i] != expected[i] && ++faults <= 3) ADD_FAILURE() << "root of " << x[i] << " is " << got[i] << ", not " << expected[i];
    EXPECT_EQ(faults, 0u) << "of " << x.size();
}

INSTANTIATE_TEST_SUITE_P(EachKernel, QuantiseKernelTest, testing::ValuesIn(Kernels),
                         [](const testing::TestParamInfo<KernelCase>& info) { return std::string(info.param.name); });
