// The options window's controls turned into the format library's settings, and the writers, mask
// and fit as the windows call them: the colour key's boxes are read only when the key is used,
// debug mode saves and reports the mip levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/mat_write.h"
#include "core/format/pixels/alpha.h"
#include "core/format/resample/resample.h"
#include "core/forms/host.h"
#include "core/forms/option_settings.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Builds the picture in 24-bit first and converts to the requested format only at the end, so
// every format starts from the same colours. The channels are cast to 8 bits, so x*9 wraps past
// 255 once x reaches 29, as it does in the 300-wide source of the fit test.
Picture gradient(int w, int h, PixelFormat format = PixelFormat::Bgr24) {
    Picture p(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(x * y)});
    p.convertTo(format);
    return p;
}

// A solid 24-bit picture, used where only the size or the save's side effects matter.
Picture filled(int w, int h, Rgb colour) {
    Picture p(w, h, PixelFormat::Bgr24);
    p.fill(colour);
    return p;
}

// The colour key's boxes: Edit1..3 the key's red, green and blue, Edit4 the tolerance.
Options keyBoxes(const char* tolerance, const char* r = "0", const char* g = "0", const char* b = "0") {
    // Only CheckBox3 and the four boxes are set; every other field keeps its Options default, so
    // the key is black with the given tolerance unless r, g and b are passed.
    Options o;
    o.CheckBox3 = true;
    o.Edit1 = r, o.Edit2 = g, o.Edit3 = b, o.Edit4 = tolerance;
    return o;
}

// A host that only records the messages it is asked to show.
class RecordingHost : public NullHost {
public:
    // Kept in the order shown, because the debug-mode tests compare the whole list.
    std::vector<std::string> messages;
    void showMessage(const std::string& text) override { messages.push_back(text); }
};

// The first texture's level 0 words of a single-texture MAT.
std::vector<std::uint16_t> firstLevelWords(const std::string& path, int pixels) {
    // Reads `pixels` consecutive 16-bit words from byte 140 on, so two pixels take bytes 140 to
    // 143. It is only called on a file saved from a single picture.
    const std::vector<std::uint8_t> bytes = test::readBytes(path);
    std::vector<std::uint16_t> words;
    for (int i = 0; i < pixels; ++i) words.push_back(loadU16(bytes.data() + 140 + 2 * i));
    return words;
}

}  // namespace

// Each case writes the same cels twice: once through the format library with settings made from
// the options, and once through the window's save. The two files must match byte for byte.
TEST(FormatSettings, WriteMatGivesWhatTheWindowsWriterWritesAndLeavesTheCels) {
    test::TempDir dir;
    NullHost host;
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
        // Cel 1 stays 24-bit and every other cel is RGB565, so the three-cel case makes both
        // writers handle mixed formats.
        for (int k = 0; k < c.cels; ++k) cels.push_back(gradient(32, 16, k == 1 ? PixelFormat::Bgr24 : PixelFormat::Rgb565));
        // Copied before writing, so the check after the write catches any in-place change writeMat
        // makes to the cels.
        const std::vector<Picture> before = cels;
        writeMat(dir.file("format.mat"), cels, matWriteSettings(options, true));
        EXPECT_EQ(cels, before) << "the cels are left as they are";
        // The window's save gets its own copy of the first cel, so any change it makes cannot
        // reach cels, which stays the reference.
        Picture work = cels[0];
        // A single cel goes through saveMat; several go through saveMatCels, which takes the first
        // cel separately as well as the whole list.
        if (c.cels == 1)
            saveMat(work, dir.file("window.mat"), options, host);
        else
            saveMatCels(work, cels, dir.file("window.mat"), options, host);
        EXPECT_EQ(test::readBytes(dir.file("format.mat")), test::readBytes(dir.file("window.mat")));
    }
}

// With mipLevels 4 the callback receives the three levels after level 0, each halving the 64-wide
// source to 32, 16 and 8, all RGB565. With mipmaps off the callback is never called.
TEST(FormatSettings, MipLevelsAreHandedOutAsWritten) {
    MatWriteSettings settings;
    settings.mipLevels = 4;
    std::vector<int> widths;
    Picture picture = gradient(64, 32);
    encodeMat(picture, settings, [&](const std::vector<Picture>& levels) {
        for (const Picture& level : levels) {
            widths.push_back(level.width());
            EXPECT_EQ(level.format(), PixelFormat::Rgb565);
        }
    });
    EXPECT_EQ(widths, (std::vector<int>{32, 16, 8}));
    settings.mipmaps = false;
    bool told = false;
    encodeMat(picture, settings, [&](const std::vector<Picture>&) { told = true; });
    EXPECT_FALSE(told) << "no mipmaps, no levels to tell of";
}

// For each key and tolerance the mask must equal the ColourKey overload's mask on a 24-bit copy.
// Three pixels are also checked by hand: black where every channel is within the tolerance of the
// key, white otherwise.
TEST(FormatSettings, AlphaMaskFromKeyAndTolerance) {
    const Picture picture = gradient(20, 10, PixelFormat::Rgb565);
    const Picture before = picture;
    struct Case { Rgb key; int tolerance; };
    // In the last case, tolerance 255 around the key 5,5,5 puts every channel of every pixel
    // within range, so the whole mask is black.
    for (const Case c : {Case{{0, 0, 0}, 0}, Case{{100, 50, 20}, 30}, Case{{250, 250, 250}, 10}, Case{{5, 5, 5}, 255}}) {
        const Picture mask = alphaMask(picture, c.key, c.tolerance);
        const ColourKey key = colourKeyOf(c.key, c.tolerance);
        EXPECT_EQ(mask, alphaMask(picture.converted(PixelFormat::Bgr24), key));
        for (const auto& [x, y] : {std::pair{7, 3}, std::pair{0, 0}, std::pair{19, 9}}) {
            const Rgb p = picture.pixel(x, y);
            // The expected value is worked out from the RGB565 picture's own pixel, not from the
            // gradient's formula.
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
    EXPECT_EQ(filterNamed("B-SPLINE"), Filter::BSpline);
    EXPECT_EQ(filterNamed("mitchell"), Filter::Mitchell);
    EXPECT_FALSE(filterNamed("cubic").has_value());
    EXPECT_STREQ(filterEntry(Filter::Lanczos3).name, "Lanczos3");
    // Filter names match regardless of case, and an unknown name gives an empty optional rather
    // than some default filter.
    const Picture source = gradient(300, 200);
    const Picture any = fitToPowerOfTwo(source, Filter::Lanczos3);
    EXPECT_EQ(any.width(), 256);
    // The 300x200 source fits to width 256. The run limited to one thread must equal the run with
    // the default limit, bit for bit.
    EXPECT_EQ(fitToPowerOfTwo(source, Filter::Lanczos3, 1), any) << "one thread gives the same bits";
    Options options;
    // Out-of-range TrackBar2 values land on the ends of the list: 99 gives Mitchell and -3 gives
    // Box.
    options.TrackBar2 = 99;
    EXPECT_EQ(resizeFilter(options), Filter::Mitchell);
    options.TrackBar2 = -3;
    EXPECT_EQ(resizeFilter(options), Filter::Box);
}

// The boxes are read as integers with an optional sign; a box that is not one stops the write and
// the mask, and the key's settings follow the boxes.
TEST(OptionSettings, TheKeysBoxesBecomeTheKey) {
    // Signs are accepted: '+7' is tolerance 7 and '-0' is green 0.
    const MatWriteSettings settings = matWriteSettings(keyBoxes("+7", "250", "-0", "12"), true);
    EXPECT_TRUE(settings.transparent);
    EXPECT_EQ(settings.key.colour, (Rgb{250, 0, 12}));
    EXPECT_EQ(settings.key.tolerance, 7);
    EXPECT_EQ(matWriteSettings(keyBoxes("300"), true).key.tolerance, 255) << "held to 0..255";
    // A leading space and an empty box fail just like letters, and the error quotes the box's text
    // as it was typed.
    for (const char* bad : {"ten", "1x", " 1", ""})
        EXPECT_EQ(test::errorOf([&] { matWriteSettings(keyBoxes(bad), true); }),
                  std::string("'") + bad + "' is not a valid integer value");
    // With the second argument false the boxes are not parsed at all, so a bad tolerance does not
    // throw even though CheckBox3 is set.
    EXPECT_NO_THROW(matWriteSettings(keyBoxes("x"), false)) << "the boxes are read only with the key";
    // keyOverAlpha makes the settings use the colour key instead of alpha, which shows as alphaUse
    // ColourKey.
    Options keyOverAlpha = keyBoxes("0");
    keyOverAlpha.keyOverAlpha = true;
    EXPECT_EQ(matWriteSettings(keyOverAlpha, true).alphaUse, AlphaUse::ColourKey);
}

// The mask as the window makes it: the picture is brought to 24-bit in place; the boxes are read
// unless the picture's own alpha makes the mask.
TEST(OptionSettings, TheWindowsMaskReadsTheBoxesOnlyWhenTheKeyMakesIt) {
    // A white 5x3 RGB555 picture with one black pixel, so the default key of black with tolerance
    // 0 masks exactly that pixel.
    Picture p(5, 3, PixelFormat::Rgb555);
    p.fill({255, 255, 255});
    p.setPixel(2, 1, {0, 0, 0});
    // The Options overload converts p itself to 24-bit before masking; the next check relies on
    // that.
    const Picture mask = alphaMask(p, Options{});
    EXPECT_EQ(p.format(), PixelFormat::Bgr24) << "the source is brought to 24-bit";
    EXPECT_EQ(mask, alphaMask(p, Rgb{0, 0, 0}, 0)) << "the default key: black, tolerance 0";
    Options bad;
    bad.Edit4 = "ten";
    EXPECT_EQ(test::errorOf([&] { alphaMask(p, bad); }), "'ten' is not a valid integer value");

    Picture withAlpha(2, 1, PixelFormat::Bgra32);
    const std::uint8_t pixels[] = {0, 0, 0, 0, 200, 200, 200, 255};
    std::copy(std::begin(pixels), std::end(pixels), withAlpha.data());
    // With the picture's own alpha in force the bad tolerance box is never read, so the mask
    // equals the OwnAlpha mask built from a default key.
    EXPECT_EQ(alphaMask(withAlpha, bad), alphaMask(withAlpha, ColourKey{}, AlphaUse::OwnAlpha));
    EXPECT_TRUE(withAlpha.hasAlpha()) << "the picture keeps its alpha";
    // keyOverAlpha brings the boxes back into use, so the same bad box now throws. With '201' the
    // mask matches a black key with tolerance 201 used as the colour key.
    bad.keyOverAlpha = true;
    EXPECT_EQ(test::errorOf([&] { alphaMask(withAlpha, bad); }), "'ten' is not a valid integer value");
    bad.Edit4 = "201";
    EXPECT_EQ(alphaMask(withAlpha, bad), alphaMask(withAlpha, Rgb{0, 0, 0}, 201, AlphaUse::ColourKey));
}

// A box that is not an integer stops the save before anything is written; RGB565 mode and a
// picture's own alpha never read the boxes.
TEST(OptionSettings, ABadBoxWritesNothingAndKeepsAnExistingFile) {
    test::TempDir dir;
    RecordingHost host;
    const std::string existing = dir.file("old.mat");
    test::writeBytes(existing, {1, 2, 3});
    // '1x' in the tolerance box with CheckBox3 set is what makes both saves below throw.
    Options bad = keyBoxes("1x");
    Picture p = filled(8, 8, {1, 2, 3});
    // The save throws before it touches the file, so the existing three bytes survive. The same
    // holds for saveMatCels, and no file is created at a path that did not exist yet.
    EXPECT_EQ(test::errorOf([&] { saveMat(p, existing, bad, host); }), "'1x' is not a valid integer value");
    EXPECT_EQ(test::readBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THROW(saveMatCels(p, {filled(8, 8, {}), filled(8, 8, {})}, existing, bad, host), Error);
    EXPECT_EQ(test::readBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THROW(saveMat(p, dir.file("new.mat"), bad, host), Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.mat")));
    // Unchecking transparency lets the save with the bad box go through, because the boxes are
    // then not read.
    bad.CheckBox3 = false;
    EXPECT_NO_THROW(saveMat(p, dir.file("new.mat"), bad, host));

    Picture withAlpha(2, 1, PixelFormat::Bgra32);
    const std::uint8_t pixels[] = {255, 255, 255, 0, 8, 16, 24, 255};
    std::copy(std::begin(pixels), std::end(pixels), withAlpha.data());
    // CheckBox3 is set again and CheckBox1, the mipmap box, is cleared. The picture's own alpha
    // still lets the save succeed despite the bad box.
    bad.CheckBox3 = true;
    bad.CheckBox1 = false;
    saveMat(withAlpha, dir.file("alpha.mat"), bad, host);
    EXPECT_EQ(firstLevelWords(dir.file("alpha.mat"), 2), (std::vector<std::uint16_t>{0x7FFF, 0x8C41}));
}

// Runs in a fresh current folder, where debug mode leaves its level pictures.
class DebugMode : public ::testing::Test {
protected:
    // `here` is initialised when the fixture is built, before SetUp runs, so it holds the folder
    // the test run started in.
    void SetUp() override { std::filesystem::current_path(dir.path()); }
    // The folder is restored in TearDown, before dir is destroyed, so the temporary folder is no
    // longer current when it goes.
    void TearDown() override { std::filesystem::current_path(here); }
    test::TempDir dir;
    std::filesystem::path here = std::filesystem::current_path();
};

TEST_F(DebugMode, ReportsTheLevelsMade) {
    struct Case { int size, setting; const char* message; };
    // The count in the message is TrackBar1 minus one on a 64x64 picture: setting 2 gives 1 and
    // setting 1 gives 0. A 4x4 picture with setting 4 gives only 2.
    const Case cases[] = {{64, 2, "Created 1Mip maps for main Image"},
                          {64, 1, "Created 0Mip maps for main Image"},
                          {4, 4, "Created 2Mip maps for main Image"},
                          {64, 4, "Created 3Mip maps for main Image"}};
    for (const Case& c : cases) {
        Options o;
        o.debugbox = true;
        o.TrackBar1 = c.setting;
        // A fresh host for each case, so each list holds only that save's message.
        RecordingHost host;
        Picture p = filled(c.size, c.size, {1, 2, 3});
        saveMat(p, dir.file("d.mat"), o, host);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
    RecordingHost quiet, cels;
    Picture p = filled(8, 8, {1, 2, 3});
    // Without debugbox the save shows no message at all.
    saveMat(p, dir.file("q.mat"), Options{}, quiet);
    EXPECT_TRUE(quiet.messages.empty());
    Options o;
    o.debugbox = true;
    // saveMatCels reports once for each cel, so two cels give two messages.
    saveMatCels(p, {filled(8, 8, {1, 1, 1}), filled(8, 8, {2, 2, 2})}, dir.file("c.mat"), o, cels);
    EXPECT_EQ(cels.messages.size(), 2u) << "once per cel";
}

TEST_F(DebugMode, SavesEachLevelAsConverted) {
    // The loop runs once for a plain save and once with transparency; each run overwrites the
    // debug files left by the one before.
    for (bool argb : {false, true}) {
        Options o;
        o.debugbox = true;
        // TrackBar1 3 gives two levels past level 0, saved as miptest0 and miptest1; no miptest2
        // is made.
        o.TrackBar1 = 3;
        o.CheckBox3 = argb;
        Picture p(16, 8, PixelFormat::Bgr24);
        // Each column gets its own colour, so the halved levels differ from a plain fill.
        for (int x = 0; x < 16; ++x) p.fill(x, 0, 1, 8, {std::uint8_t(x * 16), 0x80, std::uint8_t(255 - x)});
        RecordingHost host;
        // saveMat and encodeMat each work on their own copy of the untouched p, so the saved files
        // and the callback start from the same input.
        Picture work = p;
        saveMat(work, dir.file("d.mat"), o, host);
        std::vector<Picture> told;
        Picture again = p;
        // The levels the writer hands to the callback are the reference the saved bitmaps must
        // equal.
        encodeMat(again, matWriteSettings(o, true), [&](const std::vector<Picture>& made) { told = made; });
        ASSERT_EQ(told.size(), 2u);
        for (int k = 1; k < 3; ++k) {
            // Level k is saved under index k-1, so level 1 is miptest0.
            const Picture level = loadbmp("Celforge_debug_miptest" + std::to_string(k - 1) + ".bmp");
            EXPECT_EQ(level, told[static_cast<std::size_t>(k - 1)]) << "level " << k << " as the writer made it";
        }
        EXPECT_FALSE(std::filesystem::exists("Celforge_debug_miptest2.bmp"));
    }
    // Without debug mode nothing is saved.
    std::filesystem::remove("Celforge_debug_miptest0.bmp");
    // The file left by the loop has just been removed, so its absence below shows the plain save
    // did not write it.
    RecordingHost host;
    Picture p = filled(16, 8, {1, 2, 3});
    saveMat(p, dir.file("n.mat"), Options{}, host);
    EXPECT_FALSE(std::filesystem::exists("Celforge_debug_miptest0.bmp"));
}

