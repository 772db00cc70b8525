/*
 * Tests the resampler end to end: the filter table's kernels, the contributor lists that
 * `buildcontributors` makes, the pictures that `resamplebitmap`, `resamplewith` and
 * `resamplelevels` produce, and fitting sides to powers of two. Small helpers build grey rows or
 * random pictures, and `resampled` runs `resamplebitmap` with a table entry's own kernel and
 * support. The faster engines, thread counts, the streamed path and several levels made at once
 * are all checked byte for byte against `ResampleEngine::Plain` on one thread, which serves as the
 * ground truth. Filters are reached by name or by table index, so the table's order is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>
#include <span>
#include <string>

#include "core/format/resample/resample.h"
#include "core/system/errors.h"

using namespace celforge;

namespace {

// Looks up a filter by a linear scan of the table and throws on an unknown name, so a misspelt
// name in a test fails loudly instead of reading a wrong entry.
const FilterEntry& filter(const std::string& name) {
    for (const FilterEntry& e : filtertable)
        if (name == e.name) return e;
    throw std::runtime_error("no filter " + name);
}

// A picture of one row whose pixels are grey levels.
Picture greyrow(std::initializer_list<int> values) {
    // Each value goes into all three channels, which is why `greys` can read back the green
    // channel alone.
    Picture p(static_cast<int>(values.size()), 1, PixelFormat::Bgr24);
    int x = 0;
    for (int v : values) p.setPixel(x++, 0, {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
    return p;
}

// Reads only the green channel of row y, which is enough for pictures whose three channels are
// equal, such as those built by `greyrow` or `fill`.
std::vector<int> greys(const Picture& p, int y = 0) {
    std::vector<int> out;
    for (int x = 0; x < p.width(); ++x) out.push_back(p.pixel(x, y).g);
    return out;
}

// The generator is passed by reference, so the order of calls decides each picture's content and a
// fixed seed reproduces the whole test.
Picture randompicture(int w, int h, std::mt19937& random) {
    Picture p(w, h, PixelFormat::Bgr24);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < p.byteSize(); ++i) p.data()[i] = static_cast<std::uint8_t>(byte(random));
    return p;
}

// The source is taken by value because `resamplebitmap` converts its source to Bgr24 in place, as
// the empty-source test shows; the caller's picture stays as it was.
Picture resampled(Picture source, int w, int h, const FilterEntry& f) {
    Picture out(w, h, PixelFormat::Bgr24);
    resamplebitmap(source, out, f.kernel, f.support);
    return out;
}

}  // namespace

// Index 2 is Hermite, 5 is Lanczos3 and 6 is Mitchell; later tests pick filters by these indices,
// so this order must hold.
TEST(Filters, TableOrderSupportsAndKernelValues) {
    const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
    const float supports[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
    for (std::size_t i = 0; i < filtertable.size(); ++i) {
        EXPECT_STREQ(filtertable[i].name, names[i]);
        EXPECT_EQ(filtertable[i].support, supports[i]);
        // Nothing at or beyond the support, symmetric inside it; Box alone is 1 at +0.5 (the case
        // table below) and 0 at -0.5.
        EXPECT_EQ(filtertable[i].kernel(-supports[i]), 0.0f) << names[i];
        if (i != 0) {
            EXPECT_EQ(filtertable[i].kernel(supports[i]), 0.0f) << names[i];
        }
        EXPECT_EQ(filtertable[i].kernel(supports[i] + 0.25f), 0.0f) << names[i];
        EXPECT_EQ(filtertable[i].kernel(0.3f), filtertable[i].kernel(-0.3f)) << names[i];
    }
    // The values are compared with exact float equality, for example Triangle at 0.25 gives 1 -
    // 0.25 = 0.75, so each kernel must return these floats bit for bit.
    struct Case { const char* name; float x; float expected; };
    const Case cases[] = {
        {"Box", 0.5f, 1.0f}, {"Box", -0.5f, 0.0f}, {"Box", 0.0f, 1.0f},
        {"Triangle", 0.25f, 0.75f}, {"Triangle", -1.0f, 0.0f},
        {"Hermite", 0.5f, 0.5f}, {"Hermite", 0.0f, 1.0f},
        {"Bell", 0.0f, 0.75f}, {"Bell", 1.0f, 0.125f}, {"Bell", 0.5f, 0.5f},
        {"B-Spline", 0.0f, static_cast<float>(2.0 / 3.0)}, {"B-Spline", 1.0f, static_cast<float>(1.0 / 6.0)},
        {"Lanczos3", 0.0f, 1.0f},
        {"Mitchell", 0.0f, static_cast<float>(16.0 / 18.0)}, {"Mitchell", 1.0f, static_cast<float>(1.0 / 18.0)},
    };
    for (const Case& c : cases) EXPECT_EQ(filter(c.name).kernel(c.x), c.expected) << c.name << " " << c.x;
    // Lanczos3 at 1: the product of two sinc values each rounded to float; close to 0, negative
    // lobe beyond it.
    EXPECT_NEAR(filter("Lanczos3").kernel(1.0f), 0.0f, 1e-6f);
    // These negative lobes are why the overshoot test below uses Lanczos3 and Mitchell.
    EXPECT_LT(filter("Lanczos3").kernel(1.5f), 0.0f);
    EXPECT_LT(filter("Mitchell").kernel(1.5f), 0.0f);
}

TEST(Contributors, EnlargingThreeToFourWithTriangle) {
    // The numbers fit a centre of i * (3 - 1) / (4 - 1) for column i: column 1 sits at 2/3, so
    // pixel 0 at distance 2/3 weighs 1/3 and pixel 1 at distance 1/3 weighs 2/3, while pixel 2 at
    // 4/3 is beyond the support.
    ContributorTable t = buildcontributors(3, 4, filter("Triangle").kernel, 1.0f);
    ASSERT_EQ(t.size(), 4);
    auto column1 = t.list(1);
    ASSERT_EQ(column1.size(), 2u);
    EXPECT_EQ(column1[0].pixel, 0);
    EXPECT_FLOAT_EQ(column1[0].weight, 1.0f / 3.0f);
    EXPECT_EQ(column1[1].pixel, 1);
    EXPECT_FLOAT_EQ(column1[1].weight, 2.0f / 3.0f);
    // The first and last columns sit exactly on the first and last source pixels.
    ASSERT_EQ(t.list(0).size(), 1u);
    EXPECT_EQ(t.list(0)[0].pixel, 0);
    ASSERT_EQ(t.list(3).size(), 1u);
    EXPECT_EQ(t.list(3)[0].pixel, 2);
    // Worked through: column 1 is 90 * 2/3 = 60 and column 2 (centre 4/3) is 90 * 2/3 + 180 * 1/3
    // = 120.
    EXPECT_EQ(greys(resampled(greyrow({0, 90, 180}), 4, 1, filter("Triangle"))), (std::vector<int>{0, 60, 120, 180}));
}

// A list's weights depend on the distance from its centre alone, so a list centred on a whole
// pixel reads the same both ways, and its middle entry is the centre pixel.
void expectcentredon(std::span<const Contribution> list, int pixel, const std::string& what) {
    // An odd length is required so that the list has a single middle entry to compare with the
    // centre pixel.
    ASSERT_EQ(list.size() % 2, 1u) << what;
    for (std::size_t k = 0; k < list.size(); ++k)
        EXPECT_EQ(list[k].weight, list[list.size() - 1 - k].weight) << what << " entry " << k;
    EXPECT_EQ(list[list.size() / 2].pixel, pixel) << what;
}

TEST(Contributors, ShrinkingSixtyFourToThirtyTwoWithHermiteLinesUpTheEnds) {
    // The scale is 63 / 31 ≈ 2.03, and it widens Hermite's support: a source pixel 2 away scales
    // to about 0.98 (non-zero) and one 3 away to about 1.48 (zero), so each end list has five
    // entries.
    ContributorTable t = buildcontributors(64, 32, filter("Hermite").kernel, 1.0f);
    expectcentredon(t.list(0), 0, "column 0");
    expectcentredon(t.list(31), 63, "column 31");
    // Left of pixel 0 reflects without repeating the edge, right of pixel 63 repeats it.
    std::vector<int> first, last;
    for (const Contribution& c : t.list(0)) first.push_back(c.pixel);
    for (const Contribution& c : t.list(31)) last.push_back(c.pixel);
    // Index -1 reads pixel 1 and -2 reads 2, while 64 reads 63 and 65 reads 62.
    EXPECT_EQ(first, (std::vector<int>{2, 1, 0, 1, 2}));
    EXPECT_EQ(last, (std::vector<int>{61, 62, 63, 63, 62}));
}

// Covers one-pixel sources, where every filter's support reaches beyond the picture on both sides,
// so reflection and repetition must still land inside 0 .. sw - 1 and leave no list empty.
TEST(Contributors, EveryIndexStaysInsideTheSource) {
    for (const FilterEntry& f : filtertable)
        for (int sw : {1, 2, 3, 5})
            for (int dw : {1, 2, 3, 4, 9}) {
                ContributorTable t = buildcontributors(sw, dw, f.kernel, f.support);
                ASSERT_EQ(t.size(), dw);
                for (int i = 0; i < dw; ++i) {
                    EXPECT_FALSE(t.list(i).empty()) << f.name << " " << sw << "->" << dw << " column " << i;
                    for (const Contribution& c : t.list(i)) {
                        EXPECT_GE(c.pixel, 0);
                        EXPECT_LT(c.pixel, sw) << f.name << " " << sw << "->" << dw;
                        EXPECT_NE(c.weight, 0.0f);
                    }
                }
            }
}

TEST(Contributors, OneDestinationPixelFromALongerSideIsCentredInTheMiddle) {
    // Scale 1/5, centre 2.
    expectcentredon(buildcontributors(5, 1, filter("Triangle").kernel, 1.0f).list(0), 2, "5 to 1");
    expectcentredon(buildcontributors(9, 1, filter("Mitchell").kernel, 2.0f).list(0), 4, "9 to 1");
    // Box widened fivefold covers all five pixels with equal weight, giving 100 / 5 = 20.
    EXPECT_EQ(greys(resampled(greyrow({0, 0, 100, 0, 0}), 1, 1, filter("Box")))[0], 20);
}

TEST(Resample, RoundsHalvesToEvenAndClampsOvershoot) {
    // Triangle from 3 to 5: column 1 takes half of pixel 0 and half of pixel 1.
    EXPECT_EQ(greys(resampled(greyrow({2, 3, 0}), 5, 1, filter("Triangle")))[1], 2);  // 2.5 -> 2
    EXPECT_EQ(greys(resampled(greyrow({1, 2, 0}), 5, 1, filter("Triangle")))[1], 2);  // 1.5 -> 2
    // A hard edge enlarged with negative-lobed kernels overshoots; the ends stay 0 and 255.
    for (const char* name : {"Lanczos3", "Mitchell"}) {
        // Without clamping, a value overshooting 255 would wrap to a small byte; no step down of
        // more than 20 along the row shows that no wrap happened.
        std::vector<int> out = greys(resampled(greyrow({0, 0, 0, 255, 255, 255}), 16, 1, filter(name)));
        EXPECT_EQ(out.front(), 0) << name;
        EXPECT_EQ(out.back(), 255) << name;
        for (std::size_t i = 1; i < out.size(); ++i) {
            EXPECT_LE(out[i - 1] - out[i], 20) << name << " wrapped at " << i;
        }
    }
}

// Uniform pictures come out unchanged only if each list's weights add up to one and rounding does
// not drift; 0 and 255 test the ends of the range.
TEST(Resample, UniformGreyStaysGreyWhenEnlargedWithTriangle) {
    for (int grey : {0, 1, 77, 128, 254, 255}) {
        Picture source(5, 3, PixelFormat::Bgr24);
        source.fill({std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey)});
        Picture out = resampled(source, 13, 7, filter("Triangle"));
        Picture expected(13, 7, PixelFormat::Bgr24);
        expected.fill({std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey)});
        EXPECT_EQ(out, expected) << grey;
    }
}

TEST(Resample, OnePixelWideOrHighSources) {
    // One column made two wide with Hermite: both columns equal the source column.
    Picture column(1, 4, PixelFormat::Bgr24);
    for (int y = 0; y < 4; ++y) column.setPixel(0, y, {std::uint8_t(10 * y), std::uint8_t(50 + y), 200});
    // A one-pixel-wide source leaves every horizontal list with pixel 0 alone, so both columns
    // copy it exactly.
    Picture wide = resampled(column, 2, 4, filter("Hermite"));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(wide.pixel(0, y), column.pixel(0, y));
        EXPECT_EQ(wide.pixel(1, y), column.pixel(0, y));
    }
    // One row made two high: both rows equal the resampled row.
    Picture tall = resampled(greyrow({0, 90, 180}), 4, 2, filter("Triangle"));
    EXPECT_EQ(greys(tall, 0), (std::vector<int>{0, 60, 120, 180}));
    EXPECT_EQ(greys(tall, 1), (std::vector<int>{0, 60, 120, 180}));
    // A single pixel to a single pixel is a copy.
    EXPECT_EQ(greys(resampled(greyrow({77}), 1, 1, filter("Mitchell"))), std::vector<int>{77});
}

TEST(Resample, RefusesAnEmptySourceAndConvertsBothPicturesTo24Bit) {
    // A zero-width source is refused with this exact message before any work is done.
    Picture empty(0, 5, PixelFormat::Bgr24), out(2, 2, PixelFormat::Bgr24);
    try {
        resamplebitmap(empty, out, filtertable[2].kernel, 1.0f);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Source bitmap too small");
    }
    // Full-scale and zero channels survive the Rgb565 round trip as 255 and 0, which lets the
    // exact comparisons below hold.
    Picture source(4, 4, PixelFormat::Rgb565);
    source.fill({255, 0, 255});
    Picture dest(2, 2, PixelFormat::Pal8);
    // Both pictures are converted to Bgr24 in place: the Pal8 destination keeps its size but
    // changes format.
    resamplebitmap(source, dest, filtertable[2].kernel, 1.0f);
    EXPECT_EQ(source.format(), PixelFormat::Bgr24);
    EXPECT_EQ(source.pixel(3, 3), (Rgb{255, 0, 255}));
    EXPECT_EQ(dest.format(), PixelFormat::Bgr24);
    EXPECT_EQ(dest.width(), 2);
    EXPECT_EQ(dest.pixel(1, 1), (Rgb{255, 0, 255}));
}

// Every vector path, on one thread and on two, and the streamed path without tables, give the
// plain loop's bytes.
TEST(Resample, FastPathsMatchThePlainLoop) {
    // The sizes mix shrinking, enlarging, mixed directions per axis, and sides of one pixel.
    std::mt19937 random(20240611);
    const int sizes[][4] = {{37, 29, 16, 16}, {64, 48, 17, 5}, {3, 1, 40, 33}, {7, 9, 200, 3},
                            {100, 67, 64, 64}, {1, 70, 3, 2}, {129, 40, 128, 16}, {50, 50, 50, 50}};
    for (const auto& s : sizes) {
        Picture source = randompicture(s[0], s[1], random);
        for (const FilterEntry& f : filtertable) {
            Picture expected(s[2], s[3], PixelFormat::Bgr24);
            Picture* one[] = {&expected};
            // The plain engine on one thread gives the reference bytes for every other engine and
            // thread count.
            resamplewith(ResampleEngine::Plain, 1, source, one, f.kernel, f.support);
            std::vector<ResampleEngine> engines = availableengines();
            // The streamed path is not in the list of available engines, so it is added here by
            // hand.
            engines.push_back(ResampleEngine::Streamed);
            for (ResampleEngine engine : engines)
                for (int threads : {1, 2}) {
                    Picture out(s[2], s[3], PixelFormat::Bgr24);
                    Picture* dest[] = {&out};
                    resamplewith(engine, threads, source, dest, f.kernel, f.support);
                    EXPECT_EQ(out, expected) << enginename(engine) << " x" << threads << " " << f.name << " "
                                             << s[0] << "x" << s[1] << "->" << s[2] << "x" << s[3];
                }
        }
    }
}

// Tall sources go through the vector paths in bands of rows, each level's work rows kept in a
// ring: levels made together, enlargements, and shrinks whose rows read more source rows than a
// band holds, all give the plain loop's bytes.
TEST(Resample, TallSourcesGoThroughBandsWithThePlainLoopsBytes) {
    std::mt19937 random(5);
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
        int filter;
    };
    // Index 5 is Lanczos3 and 6 is Mitchell; the case 1025 -> 3 and 1 makes each output row draw
    // on several hundred source rows.
    const Case cases[] = {
        {20, 1300, {{10, 650}, {5, 325}, {2, 162}}, HermiteFilter},
        {9, 700, {{13, 1500}}, 5},
        {6, 1025, {{4, 3}, {3, 1}}, 5},
        {5, 1537, {{5, 1024}, {2, 511}}, 6},
    };
    for (const Case& c : cases) {
        Picture source = randompicture(c.width, c.height, random);
        const FilterEntry& f = filtertable[c.filter];
        std::vector<Picture> expected;
        for (const auto& [w, h] : c.sizes) {
            expected.emplace_back(w, h, PixelFormat::Bgr24);
            Picture* one[] = {&expected.back()};
            // Each expected level is made alone from the full source, while the engines below make
            // all of a case's levels in one call.
            resamplewith(ResampleEngine::Plain, 1, source, one, f.kernel, f.support);
        }
        for (ResampleEngine engine : availableengines())
            for (int threads : {1, 2}) {
                std::vector<Picture> out;
                std::vector<Picture*> targets;
                for (const auto& [w, h] : c.sizes) out.emplace_back(w, h, PixelFormat::Bgr24);
                for (Picture& p : out) targets.push_back(&p);
                resamplewith(engine, threads, source, targets, f.kernel, f.support);
                for (std::size_t i = 0; i < out.size(); ++i)
                    EXPECT_EQ(out[i], expected[i]) << enginename(engine) << " x" << threads << " " << f.name << " "
                                                   << c.width << "x" << c.height << "->" << out[i].width() << "x" << out[i].height();
            }
    }
}

// A long side is resampled without contributor tables (the command line's tests measure the
// memory): a one-colour pixel made 16,777,216 pixels wide stays that colour, and a line of
// 4,194,304 pixels made one gives the bytes of the plain loop's table.
TEST(Resample, LongSidesAreResampledWithoutTables) {
    const Rgb colour{10, 200, 77};
    Picture dot(1, 1, PixelFormat::Bgr24);
    dot.fill(colour);
    // Mitchell from one pixel to 16,777,216: every output pixel must come out as the one input
    // colour.
    Picture wide(1 << 24, 1, PixelFormat::Bgr24);
    resamplebitmap(dot, wide, filtertable[6].kernel, filtertable[6].support);
    for (int x : {0, 1, 12345, (1 << 24) - 1}) EXPECT_EQ(wide.pixel(x, 0), colour) << x;
    std::mt19937 random(9);
    Picture line = randompicture(1 << 22, 1, random);
    Picture one(1, 1, PixelFormat::Bgr24), tabled(1, 1, PixelFormat::Bgr24);
    // `resamplebitmap` picks its own path for this long line; its bytes must equal the tabled
    // plain loop's.
    resamplebitmap(line, one, filtertable[2].kernel, filtertable[2].support);
    Picture* target[] = {&tabled};
    resamplewith(ResampleEngine::Plain, 1, line, target, filtertable[2].kernel, filtertable[2].support);
    EXPECT_EQ(one, tabled) << "the plain loop's table gives the same bytes";
}

TEST(Resample, SeveralLevelsAtOnceEqualOneAtATime) {
    std::mt19937 random(7);
    Picture source = randompicture(90, 70, random);
    // Level b starts as Rgb565; comparing it with a Bgr24 picture shows that `resamplelevels`
    // leaves each target in Bgr24.
    Picture a(45, 35, PixelFormat::Bgr24), b(22, 17, PixelFormat::Rgb565), c(11, 8, PixelFormat::Bgr24);
    Picture* levels[] = {&a, &b, &c};
    resamplelevels(source, levels, filtertable[2].kernel, 1.0f);
    for (Picture* level : levels) {
        Picture single(level->width(), level->height(), PixelFormat::Bgr24);
        Picture* one[] = {&single};
        resamplewith(ResampleEngine::Plain, 1, source, one, filtertable[2].kernel, 1.0f);
        EXPECT_EQ(*level, single) << level->width();
    }
}

TEST(PowerOfTwo, IsPow2HoldsForExactlyFifteenValues) {
    int count = 0;
    // The 15 values are 2^0 through 2^14; 32768 and 1 << 30 are refused, so 16384 is the largest
    // side accepted.
    for (int n = -5; n <= 70000; ++n) count += ispow2(n);
    EXPECT_EQ(count, 15);
    EXPECT_TRUE(ispow2(1));
    EXPECT_TRUE(ispow2(16384));
    EXPECT_FALSE(ispow2(32768));
    EXPECT_FALSE(ispow2(0));
    EXPECT_FALSE(ispow2(-16));
    EXPECT_FALSE(ispow2(1 << 30));
}

TEST(PowerOfTwo, FittedSides) {
    // The cases fit the nearer power of two with ties rounding up and a cap of 16384: 95 -> 64 and
    // 97 -> 128 straddle the midpoint 96, and 6 -> 8 and 48 -> 64 are exact midpoints.
    const int cases[][2] = {{100, 128}, {300, 256}, {5, 4}, {7, 8}, {3, 4}, {6, 8}, {48, 64}, {12288, 16384},
                            {95, 64}, {97, 128}, {16383, 16384}, {20000, 16384}, {65535, 16384}, {1, 1}};
    for (const auto& c : cases) EXPECT_EQ(fittedside(c[0]), c[1]) << c[0];
}

TEST(PowerOfTwo, FitResamplesEverySideThatIsNotAPowerOfTwo) {
    const Filter filter = Filter::Mitchell;
    std::mt19937 random(3);
    const int sizes[][4] = {{100, 300, 128, 256}, {5, 7, 4, 8}, {48, 24, 64, 32}, {190, 64, 128, 64},
                            {200, 256, 256, 256}, {256, 100, 256, 128}, {1, 3, 1, 4}};
    for (const auto& s : sizes) {
        Picture source = randompicture(s[0], s[1], random);
        // Only sides that are not powers of two change: 190 x 64 becomes 128 x 64, and the result
        // must equal a plain resample with the filter's own table entry.
        Picture fitted = fitToPowerOfTwo(source, filter);
        EXPECT_EQ(fitted.width(), s[2]) << s[0] << "x" << s[1];
        EXPECT_EQ(fitted.height(), s[3]) << s[0] << "x" << s[1];
        EXPECT_EQ(fitted, resampled(source, s[2], s[3], filterEntry(filter)));
    }
    // With both sides already powers of two the picture is moved through untouched: same buffer,
    // and it stays Rgb565 rather than being converted.
    for (auto [w, h] : {std::pair{1, 256}, {256, 256}, {16, 2}}) {
        Picture p = randompicture(w, h, random);
        p.convertTo(PixelFormat::Rgb565);
        const std::uint8_t* pixels = p.data();
        Picture same = fitToPowerOfTwo(std::move(p), filter);
        EXPECT_EQ(same.data(), pixels) << "moved through, not copied";
        EXPECT_EQ(same.format(), PixelFormat::Rgb565);
    }
}

TEST(PowerOfTwo, FitUsesTheFiltersKernel) {
    std::mt19937 random(11);
    Picture source = randompicture(30, 20, random);
    // `Filter` value i must pick table entry i; 30 x 20 fits to 32 x 16 because 20 lies below 24,
    // the midpoint of 16 and 32.
    for (int index = 0; index < 7; ++index) {
        const Filter filter = static_cast<Filter>(index);
        Picture fitted = fitToPowerOfTwo(source, filter);
        EXPECT_EQ(fitted, resampled(source, 32, 16, filtertable[static_cast<std::size_t>(index)])) << index;
    }
    // Even though `resamplebitmap` converts its source in place, fitting works on its own copy of
    // the caller's picture.
    EXPECT_EQ(source.width(), 30) << "the caller's copy is left alone";
}

// Alpha goes through the resampler like a colour channel: a picture whose alpha is a grey
// picture's channel gets the alpha that grey picture resamples to, and the colours it would get
// without alpha.
TEST(Resample, AlphaIsResampledWithTheSameKernelAndContract) {
    Picture source(23, 17, PixelFormat::Bgra32);
    std::uint32_t seed = 12345;
    // A small linear congruential generator fills every byte, so the alpha varies from pixel to
    // pixel.
    for (std::size_t i = 0; i < source.byteSize(); ++i) {
        seed = seed * 1103515245u + 12345u;
        source.data()[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    // A grey picture whose channels equal the alpha: whatever this picture resamples to is the
    // alpha the Bgra32 result must have.
    Picture grey(23, 17, PixelFormat::Bgr24);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            const std::uint8_t a = source.alpha(x, y);
            grey.setPixel(x, y, {a, a, a});
        }
    for (int filter : {HermiteFilter, 5}) {
        for (auto [w, h] : {std::pair{8, 4}, std::pair{40, 33}}) {
            SCOPED_TRACE(std::to_string(filter) + " " + std::to_string(w) + "x" + std::to_string(h));
            const FilterEntry& f = filtertable[static_cast<std::size_t>(filter)];
            // Each run gets fresh copies because `resamplebitmap` may convert its source in place;
            // `from` must nevertheless stay Bgra32.
            Picture from = source, colourFrom = source.converted(PixelFormat::Bgr24), greyFrom = grey;
            Picture out(w, h, PixelFormat::Bgr24), colour(w, h, PixelFormat::Bgr24), alpha(w, h, PixelFormat::Bgr24);
            resamplebitmap(from, out, f.kernel, f.support);
            resamplebitmap(colourFrom, colour, f.kernel, f.support);
            resamplebitmap(greyFrom, alpha, f.kernel, f.support);
            EXPECT_EQ(from, source) << "the source keeps its alpha";
            ASSERT_EQ(out.format(), PixelFormat::Bgra32);
            // The colours must match those of the same picture resampled without alpha, so the
            // alpha does not weight the colour channels.
            EXPECT_EQ(out.converted(PixelFormat::Bgr24), colour);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(out.alpha(x, y), alpha.pixel(x, y).r) << x << "," << y;
        }
    }
    // 23 x 17 fits to 16 x 16, so this goes through resampling, and the alpha must survive it.
    EXPECT_TRUE(fitToPowerOfTwo(source, Filter::Mitchell).hasAlpha()) << "fitting keeps alpha";
}
