// The BMP conformance suite: good files read, bad ones refused, and the many encodings of one
// picture decode to the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/format/formats/bmp.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

// Root of the conformance files, under the folder celforge::test::realdata returns.
fs::path suite() { return celforge::test::realdata() / "bmpsuite"; }

// Keeps only .bmp files and sorts them, because directory_iterator's order is unspecified; a
// missing folder makes the iterator throw std::filesystem::filesystem_error.
std::vector<fs::path> filesOf(const std::string& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(suite() / folder))
        if (entry.path().extension() == ".bmp") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Converting to Bgr24 lets pictures read into different formats be compared pixel by pixel and
// byte by byte; any alpha is dropped.
Picture wide(const std::string& file) { return loadbmp((suite() / file).string()).converted(PixelFormat::Bgr24); }

// Pictures compared pixel by pixel, naming the first difference.
::testing::AssertionResult samePixels(const Picture& a, const Picture& b) {
    // The sizes are compared first, so the pixel loop never reads outside the smaller picture.
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height() << " and "
                                             << b.width() << "x" << b.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // The unary plus before each uint8_t channel below makes the stream print numbers,
                // not characters.
                Rgb p = a.pixel(x, y), q = b.pixel(x, y);
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y << ": " << +p.r << " "
                                                     << +p.g << " " << +p.b << " and " << +q.r << " " << +q.g << " "
                                                     << +q.b;
            }
    return ::testing::AssertionSuccess();
}

// Reading must end in a picture or an Error, never in anything else.
bool readsOrRefusesCleanly(const fs::path& path, std::string& outcome) {
    try {
        Picture p = loadbmp(path.string());
        outcome = "read " + std::to_string(p.width()) + "x" + std::to_string(p.height());
        // A file that reads into an empty picture counts as a failure, just like an unexpected
        // exception.
        return !p.empty();
    } catch (const Error& e) {
        outcome = e.what();
        return true;
    } catch (...) {
        outcome = "unexpected exception";
        return false;
    }
}

// The reference's channel rounded to `bits` the way the suite's 16-bit files were made, then
// widened as the reader widens it.
std::uint8_t quantised(std::uint8_t value, int bits) {
    // top is the largest value the narrow channel holds, e.g. 31 for 5 bits.
    const int top = (1 << bits) - 1;
    // Rounds onto the narrow scale; 200 at 5 bits gives 200 x 31 / 255 = 24.3, so 24.
    auto q = static_cast<unsigned>(std::lround(value * top / 255.0));
    unsigned out = q << (8 - bits);
    // Repeats the high bits into the empty low bits, doubling the filled width each pass: 24
    // shifted up 3 is 192, and 192 | 192 >> 5 = 198; after that pass filled is 10 and the loop
    // stops.
    for (int filled = bits; filled < 8; filled *= 2) out |= out >> filled;
    return static_cast<std::uint8_t>(out);
}

}  // namespace

class BmpSuite : public ::testing::Test {
protected:
    // Every test of this fixture is skipped when the real files are absent.
    void SetUp() override {
        if (!celforge::test::haveRealdata()) GTEST_SKIP() << "no real files";
    }
};

TEST_F(BmpSuite, EveryGoodFileIsRead) {
    const auto files = filesOf("g");
    // A floor on the number of good files, so an empty or misplaced folder cannot pass with
    // nothing read.
    ASSERT_GE(files.size(), 27u);
    for (const fs::path& f : files) EXPECT_NO_THROW(loadbmp(f.string())) << f;
}

TEST_F(BmpSuite, BadFilesAreRefusedWithAnError) {
    // Density fields play no part in the picture; indices past the palette read as black.
    const std::set<std::string> readAnyway = {"baddens1.bmp", "baddens2.bmp", "pal8badindex.bmp"};
    for (const fs::path& f : filesOf("b")) {
        const bool expectRead = readAnyway.count(f.filename().string()) > 0;
        std::string outcome;
        ASSERT_TRUE(readsOrRefusesCleanly(f, outcome)) << f << ": " << outcome;
        // An outcome starting with "read" means loadbmp returned a picture.
        EXPECT_EQ(outcome.rfind("read", 0) == 0, expectRead) << f << ": " << outcome;
    }
}

TEST_F(BmpSuite, QuestionableAndRelatedFilesAreReadOrRefusedCleanly) {
    // The listed files must be refused; every other file in "q" and "x" must read.
    const std::set<std::string> refused = {"pal1huffmsb.bmp", "rgb24jpeg.bmp", "rgb24png.bmp", "rgb24rle24.bmp",
                                           "rgba64.bmp", "ba-bm.bmp"};
    for (const std::string folder : {"q", "x"}) {
        for (const fs::path& f : filesOf(folder)) {
            std::string outcome;
            ASSERT_TRUE(readsOrRefusesCleanly(f, outcome)) << f << ": " << outcome;
            EXPECT_EQ(outcome.rfind("read", 0) == 0, refused.count(f.filename().string()) == 0) << f << ": " << outcome;
        }
    }
}

// The first file of each group is the reference; every other file must match it pixel for pixel
// after widening to Bgr24.
TEST_F(BmpSuite, FilesOfOnePictureDecodeToTheSamePixels) {
    const std::vector<std::vector<std::string>> groups = {
        {"g/pal1.bmp", "g/pal1wb.bmp"},
        {"g/pal4.bmp", "g/pal4rle.bmp"},
        {"g/pal8.bmp", "g/pal8-0.bmp", "g/pal8os2.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp",
         "g/pal8v5.bmp", "q/pal8offs.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp", "q/pal8os2sp.bmp",
         "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp", "q/pal8os2v2-40sz.bmp", "q/pal8os2v2-sz.bmp",
         "q/pal8oversizepal.bmp"},
        {"g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp", "q/rgb24largepal.bmp",
         "q/rgb24lprof.bmp", "q/rgb24prof.bmp", "q/rgb32-xbgr.bmp", "q/rgb32fakealpha.bmp", "q/rgb32h52.bmp"},
        {"g/rgb16.bmp", "g/rgb16bfdef.bmp", "q/rgb16faketrns.bmp", "q/rgba16-5551.bmp"},
        {"g/rgb16-565.bmp", "g/rgb16-565pal.bmp"},
        {"q/rgba32-1.bmp", "q/rgba32-2.bmp", "q/rgba32abf.bmp", "q/rgba32h56.bmp", "q/rgba32-1010102.bmp",
         "q/rgba32-81284.bmp"},
    };
    for (const auto& group : groups) {
        const Picture reference = wide(group[0]);
        for (std::size_t i = 1; i < group.size(); ++i) EXPECT_TRUE(samePixels(wide(group[i]), reference)) << group[i];
    }
}

TEST_F(BmpSuite, PalettesOfOnePictureShareTheirIndices) {
    // Both files must have identical index bytes but different palettes, so indices are kept as
    // stored rather than remapped through the palette.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"g/pal1.bmp", "g/pal1bg.bmp"}};
    for (const auto& [a, b] : pairs) {
        Picture pa = loadbmp((suite() / a).string()), pb = loadbmp((suite() / b).string());
        ASSERT_EQ(pa.byteSize(), pb.byteSize());
        EXPECT_TRUE(std::equal(pa.data(), pa.data() + pa.byteSize(), pb.data())) << b;
        EXPECT_NE(pa.palette(), pb.palette()) << b;
    }
}

// Each 16-bit file is checked against the reference with every channel rounded to the file's bit
// count by quantised, then widened; the 4-4-4-4 file is checked against the 32-bit alpha
// reference.
TEST_F(BmpSuite, NarrowChannelsMatchTheReferenceRoundedToTheirBits) {
    struct Case { const char* reference; const char* file; int red, green, blue; PixelFormat format; };
    const Case cases[] = {
        {"g/rgb24.bmp", "g/rgb16-565.bmp", 5, 6, 5, PixelFormat::Rgb565},
        {"g/rgb24.bmp", "g/rgb16.bmp", 5, 5, 5, PixelFormat::Rgb555},
        {"q/rgba32-1.bmp", "q/rgba16-4444.bmp", 4, 4, 4, PixelFormat::Bgra32},
    };
    for (const Case& c : cases) {
        const Picture reference = wide(c.reference);
        const Picture file = loadbmp((suite() / c.file).string());
        EXPECT_EQ(file.format(), c.format) << c.file;
        // A copy of the reference whose every pixel is overwritten below with its quantised value.
        Picture expected = reference;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                Rgb v = reference.pixel(x, y);
                expected.setPixel(x, y, {quantised(v.r, c.red), quantised(v.g, c.green), quantised(v.b, c.blue)});
            }
        EXPECT_TRUE(samePixels(file.converted(PixelFormat::Bgr24), expected)) << c.file;
    }
}

// The limit is one step in eight bits for the first two files, and 255 / 31 = 8 for the third.
TEST_F(BmpSuite, OddMasksStayWithinOneStepOfTheReference) {
    struct Case { const char* reference; const char* file; int tolerance; };
    const Case cases[] = {
        {"g/rgb24.bmp", "q/rgb32-7187.bmp", 1},
        {"g/rgb24.bmp", "q/rgb32-111110.bmp", 1},
        {"q/rgba32-1.bmp", "q/rgba32-61754.bmp", 255 / 31},
    };
    for (const Case& c : cases) {
        const Picture reference = wide(c.reference), file = wide(c.file);
        ASSERT_EQ(file.byteSize(), reference.byteSize());
        int worst = 0;
        for (std::size_t i = 0; i < file.byteSize(); ++i)
            worst = std::max(worst, std::abs(file.data()[i] - reference.data()[i]));
        EXPECT_LE(worst, c.tolerance) << c.file;
    }
}

// Files whose header gives an alpha mask keep their alpha; a file with stray bytes where alpha
// would be, but no mask, stays opaque.
TEST_F(BmpSuite, AlphaMasksGiveTheSameAlphaAndOtherFilesStayOpaque) {
    // The reference must hold more than eight distinct alpha levels, including 0 and 255, so an
    // exact alpha match with the other files is a meaningful check.
    const Picture reference = loadbmp((suite() / "q/rgba32-1.bmp").string());
    ASSERT_EQ(reference.format(), PixelFormat::Bgra32);
    std::set<int> levels;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) levels.insert(reference.alpha(x, y));
    EXPECT_GT(levels.size(), 8u) << "steps of alpha";
    EXPECT_TRUE(levels.count(0) && levels.count(255));
    for (const char* name : {"q/rgba32-2.bmp", "q/rgba32abf.bmp", "q/rgba32h56.bmp"}) {
        const Picture p = loadbmp((suite() / name).string());
        ASSERT_EQ(p.format(), PixelFormat::Bgra32) << name;
        int differences = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) differences += p.alpha(x, y) != reference.alpha(x, y);
        // Every pixel's alpha must equal the reference's exactly.
        EXPECT_EQ(differences, 0) << name;
    }
    // These files carry bytes where alpha could be but give no alpha mask, so they must read
    // without alpha.
    for (const char* name : {"q/rgb32fakealpha.bmp", "g/rgb32bf.bmp", "q/rgb16faketrns.bmp"})
        EXPECT_FALSE(loadbmp((suite() / name).string()).hasAlpha()) << name;
}
