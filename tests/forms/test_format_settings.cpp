// The format library's writers, mask and fit over plain settings, and the options window's
// controls turned into them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/format/pixels/alpha.h"
#include "core/format/formats/mat_write.h"
#include "core/format/resample/resample.h"
#include "core/forms/host.h"
#include "core/forms/option_settings.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Pixels are always set in Bgr24 and only then converted to the asked format, so every format
// starts from the same colours; channels wrap as uint8_t, so at x = 31 red is 279 - 256 = 23.
Picture gradient(int w, int h, PixelFormat format = PixelFormat::Bgr24) {
    Picture p(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(x * y)});
    p.convertTo(format);
    return p;
}

}  // namespace

TEST(FormatSettings, WriteMatGivesWhatTheWindowsWriterWritesAndLeavesTheCels) {
    test::TempDir dir;
    NullHost host;
    // Each case sets the four option fields the writers read and how many cels the document holds.
    struct Case { const char* what; bool trans, mips; int levels; std::string tolerance; int cels; };
    const Case cases[] = {
        {"565, two levels", false, true, 2, "0", 1},
        {"1555 keyed, four levels", true, true, 4, "40", 1},
        {"no mipmaps", false, false, 3, "0", 1},
        {"three 1555 cels", true, true, 3, "7", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.CheckBox3 = c.trans;
        options.CheckBox1 = c.mips;
        options.TrackBar1 = c.levels;
        options.Edit4 = c.tolerance;
        std::vector<Picture> cels;
        // Only the second cel is Bgr24 and the rest are Rgb565, so the three-cel case mixes
        // formats in one write.
        for (int k = 0; k < c.cels; ++k) cels.push_back(gradient(32, 16, k == 1 ? PixelFormat::Bgr24 : PixelFormat::Rgb565));
        const std::vector<Picture> before = cels;
        // cels is compared with its copy afterwards, so writeMat must not convert or resize the
        // pictures it is given.
        writeMat(dir.file("format.mat"), cels, matWriteSettings(options, true));
        EXPECT_EQ(cels, before) << "the cels are left as they are";
        // The window writers get a copy of the first cel as their work picture; one cel goes to
        // writemat and more go to writematcels, and either file must match writeMat's byte for
        // byte.
        Picture work = cels[0];
        if (c.cels == 1)
            writemat(work, dir.file("window.mat"), options, host);
        else
            writematcels(work, cels, dir.file("window.mat"), options, host);
        EXPECT_EQ(test::readBytes(dir.file("format.mat")), test::readBytes(dir.file("window.mat")));
    }
}

TEST(FormatSettings, MipLevelsAreHandedOutAsWritten) {
    MatWriteSettings settings;
    settings.mipLevels = 4;
    std::vector<int> widths;
    Picture picture = gradient(64, 32);
    // The callback receives only the levels below the full picture: four levels of a 64-wide
    // picture are 64, 32, 16 and 8, so it sees 32, 16 and 8, each in Rgb565 under the default
    // settings.
    encodeMat(picture, settings, [&](const std::vector<Picture>& levels) {
        for (const Picture& level : levels) {
            widths.push_back(level.width());
            EXPECT_EQ(level.format(), PixelFormat::Rgb565);
        }
    });
    EXPECT_EQ(widths, (std::vector<int>{32, 16, 8}));
    settings.mipmaps = false;
    bool told = false;
    // With mipmaps off the callback is never called, even though mipLevels is still 4.
    encodeMat(picture, settings, [&](const std::vector<Picture>&) { told = true; });
    EXPECT_FALSE(told) << "no mipmaps, no levels to tell of";
}

TEST(FormatSettings, AlphaMaskFromKeyAndTolerance) {
    const Picture picture = gradient(20, 10, PixelFormat::Rgb565);
    const Picture before = picture;
    struct Case { Rgb key; int tolerance; };
    // The last case's tolerance of 255 covers every channel value, since the farthest is 255 - 5 =
    // 250, so its mask is black everywhere.
    for (const Case c : {Case{{0, 0, 0}, 0}, Case{{100, 50, 20}, 30}, Case{{250, 250, 250}, 10}, Case{{5, 5, 5}, 255}}) {
        const Picture mask = alphaMask(picture, c.key, c.tolerance);
        const ColourKey key = colourKeyOf(c.key, c.tolerance);
        // The overload taking key and tolerance must equal the ColourKey overload run on the Bgr24
        // copy of the picture.
        EXPECT_EQ(mask, alphaMask(picture.converted(PixelFormat::Bgr24), key));
        for (const auto& [x, y] : {std::pair{7, 3}, std::pair{0, 0}, std::pair{19, 9}}) {
            const Rgb p = picture.pixel(x, y);
            // A pixel counts as near when each channel differs from the key by at most the
            // tolerance, inclusive; near pixels are black in the mask and the rest are white.
            const bool near = std::abs(p.r - c.key.r) <= c.tolerance && std::abs(p.g - c.key.g) <= c.tolerance &&
                              std::abs(p.b - c.key.b) <= c.tolerance;
            EXPECT_EQ(mask.pixel(x, y), (near ? Rgb{0, 0, 0} : Rgb{255, 255, 255}));
        }
    }
    EXPECT_EQ(picture, before) << "the picture is left as it is";
    EXPECT_EQ(colourKeyOf({250, 3, 0}, 300).tolerance, 255) << "a tolerance is held to 0..255";
    EXPECT_EQ(colourKeyOf({250, 3, 0}, -5).tolerance, 0);
}

TEST(FormatSettings, FiltersByNameAndTheFitWithAThreadLimit) {
    // Names are matched without regard to case, and a name with no filter gives an empty optional.
    EXPECT_EQ(filterNamed("B-SPLINE"), Filter::BSpline);
    EXPECT_EQ(filterNamed("mitchell"), Filter::Mitchell);
    EXPECT_FALSE(filterNamed("cubic").has_value());
    EXPECT_STREQ(filterEntry(Filter::Lanczos3).name, "Lanczos3");
    const Picture source = gradient(300, 200);
    // A 300 by 200 source is expected to come out 256 wide.
    const Picture any = fitToPowerOfTwo(source, Filter::Lanczos3);
    EXPECT_EQ(any.width(), 256);
    EXPECT_EQ(fitToPowerOfTwo(source, Filter::Lanczos3, 1), any) << "one thread gives the same bits";
    Options options;
    // Trackbar positions outside the filter list still give a filter: 99 gives Mitchell and -3
    // gives Box.
    options.TrackBar2 = 99;
    EXPECT_EQ(resizeFilter(options), Filter::Mitchell);
    options.TrackBar2 = -3;
    EXPECT_EQ(resizeFilter(options), Filter::Box);
}
