// JPEG decoding: real files from other encoders, and files this test encodes itself with
// libjpeg to reach the limits (many scans, huge sizes, truncation).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>

#include "core/system/errors.h"
#include "core/format/formats/jpeg.h"
#include "testsupport.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

fs::path jpegFolder() { return celforge::test::realdata() / "jpeg"; }

std::vector<std::uint8_t> realFile(const std::string& name) { return celforge::test::readBytes(jpegFolder() / name); }

// Samples of one picture for the encoder: grey (1 component) or red-green-blue (3).
struct Samples {
    // Components default to 3, the red-green-blue layout.
    int width = 0, height = 0, components = 3;
    std::vector<std::uint8_t> data;
};

Samples gradient(int width, int height, int components) {
    // Samples are interleaved row by row. Each value is (x * 16 + y * 4 + c * 80) mod 256, so the
    // channels differ from each other; for example x = 3, y = 2, c = 1 gives 48 + 8 + 80 = 136.
    Samples s{width, height, components, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) s.data.push_back(static_cast<std::uint8_t>((x * 16 + y * 4 + c * 80) % 256));
    return s;
}

std::vector<std::uint8_t> encode(const Samples& s, const std::vector<jpeg_scan_info>& scans = {}) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and updates size as it writes; the buffer is copied into
    // the vector and then released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(s.width);
    info.image_height = static_cast<JDIMENSION>(s.height);
    info.input_components = s.components;
    info.in_color_space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables. Quality 100 keeps the round-trip error
    // small enough for the bounds the tests check.
    jpeg_set_quality(&info, 100, TRUE);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;  // no chroma subsampling
    if (!scans.empty()) {
        // libjpeg reads the script through this pointer during compression; the scans vector, a
        // parameter, outlives the call. A script of single-coefficient scans makes the output
        // progressive.
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    const auto stride = static_cast<std::size_t>(s.width * s.components);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row pointer type is not const, so the const sample data is cast; rows are
        // written one call at a time until next_scanline reaches the height.
        auto* row = const_cast<JSAMPLE*>(s.data.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A grey progressive script: the DC scan, then each AC coefficient alone, either in one scan
// or in eleven (a first pass at 1/1024 and ten refinements).
std::vector<jpeg_scan_info> greyScans(bool refine) {
    std::vector<jpeg_scan_info> scans;
    // The fields are components in scan, component index, Ss, Se, Ah and Al. This first scan is
    // the DC scan (coefficients 0 to 0) at full precision.
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
        if (!refine) {
            // One scan per AC coefficient gives 1 + 63 = 64 scans in all.
            scans.push_back({1, {0}, k, k, 0, 0});
            continue;
        }
        scans.push_back({1, {0}, k, k, 0, 10});
        // Ten refinements, from Ah 10 / Al 9 down to Ah 1 / Al 0, follow each first pass, so the
        // script has 1 + 63 * 11 = 694 scans.
        for (int al = 9; al >= 0; --al) scans.push_back({1, {0}, k, k, al + 1, al});
    }
    return scans;
}

// Gives the refusal message, or "(decoded)" when decoding succeeds; only Error is caught, so any
// other exception still fails the test.
std::string failure(const std::vector<std::uint8_t>& bytes) {
    try {
        decodejpeg(bytes);
    } catch (const Error& e) {
        return e.what();
    }
    return "(decoded)";
}

// Returns the offset of the first 0xFF byte followed by marker, or the size when there is none;
// callers check against the size. In coded data a 0xFF is stuffed with 0x00, so a match is a real
// marker.
std::size_t firstMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i;
    return bytes.size();
}

// The largest absolute difference between corresponding bytes, taken over a's bytes.
int largestDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.byteSize(); ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
    return worst;
}

}  // namespace

class JpegRealFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test of this fixture is skipped, not failed, when the real files are absent.
        if (!celforge::test::haveRealdata()) GTEST_SKIP() << "no real files";
    }
};

TEST_F(JpegRealFiles, EveryFileDecodesOrIsRefusedWithAMessage) {
    struct Case { const char* file; int width, height; const char* refusal; };
    const Case cases[] = {
        {"ljt__testorig.jpg", 227, 149, nullptr},
        {"ljt__testimgint.jpg", 227, 149, nullptr},
        {"ljt__testimgari.jpg", 227, 149, nullptr},  // arithmetic coding: libjpeg-turbo 2.1 decodes it
        {"ljt__monkey12.jpg", 0, 0, "Unsupported JPEG data precision 12"},
        {"pillow__app13-multiple.jpg", 256, 160, nullptr},
        {"pillow__flower.jpg", 480, 360, nullptr},
        {"pillow__hopper.jpg", 128, 128, nullptr},
        {"pillow__hopper_gray.jpg", 128, 128, nullptr},
        {"pillow__hopper_orientation_6.jpg", 128, 128, nullptr},  // stored orientation, not rotated
        {"pillow__icc_profile_big.jpg", 425, 250, nullptr},
        {"pillow__iptc.jpg", 640, 480, nullptr},
        {"pillow__jfif_unit_cm.jpg", 1, 1, nullptr},
        {"pillow__orientation_rectangle.jpg", 2, 1, nullptr},
        {"pillow__pil_sample_cmyk.jpg", 100, 100, nullptr},
        {"pillow__pil_sample_rgb.jpg", 100, 100, nullptr},
        // Cut within its last refinement scan: whatever the decoder still makes of it, the file
        // ends before its end-of-image marker.
        {"pillow__truncated_jpeg.jpg", 0, 0, msg::JpegPrematureEnd},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = realFile(c.file);
        // A refusal must match its exact message; any decoded file, CMYK and grey included, comes
        // back as Bgr24 at the listed size.
        if (c.refusal) {
            EXPECT_EQ(failure(bytes), c.refusal) << c.file;
            continue;
        }
        Picture p = decodejpeg(bytes);
        EXPECT_EQ(p.format(), PixelFormat::Bgr24) << c.file;
        EXPECT_EQ(p.width(), c.width) << c.file;
        EXPECT_EQ(p.height(), c.height) << c.file;
    }
}

// A file is read a piece at a time: every real file, whole and cut short, gives the same picture
// or the same refusal in pieces of one byte, of seven and of 4 KiB as in one, and from its file.
TEST_F(JpegRealFiles, PiecesGiveWhatTheWholeBytesGive) {
    // Pairs the refusal text with the picture, so a decode and a refusal compare in one EXPECT_EQ;
    // on a refusal the picture stays default-constructed.
    auto outcome = [](const std::function<Picture()>& decode) {
        Picture picture;
        const std::string refusal = test::errorOf([&] { picture = decode(); });
        return std::pair{refusal, picture};
    };
    test::TempDir dir;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(jpegFolder())) {
        const std::vector<std::uint8_t> whole = celforge::test::readBytes(entry.path());
        // Each file is tried whole and cut to two thirds, e.g. 3000 bytes becomes 2000.
        for (const std::size_t length : {whole.size(), whole.size() * 2 / 3}) {
            SCOPED_TRACE(entry.path().filename().string() + " of " + std::to_string(length) + " bytes");
            // A span over the prefix, so the cut needs no copy.
            const std::span<const std::uint8_t> bytes(whole.data(), length);
            const auto expected = outcome([&] { return decodejpeg(bytes); });
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}})
                EXPECT_EQ(outcome([&] { return detail::decodejpegInPieces(bytes, piece); }), expected) << piece;
            test::writeBytes(dir.file("file.jpg"), {bytes.begin(), bytes.end()});
            EXPECT_EQ(outcome([&] { return loadjpeg(dir.file("file.jpg")); }), expected);
            ++compared;
        }
    }
    // 16 listed files at two lengths each give at least 32 comparisons.
    EXPECT_GE(compared, 32);
}

TEST_F(JpegRealFiles, ArithmeticAndHuffmanCodingsOfOnePictureAgree) {
    const Picture huffman = decodejpeg(realFile("ljt__testimgint.jpg"));
    const Picture arithmetic = decodejpeg(realFile("ljt__testimgari.jpg"));
    // Arithmetic and Huffman coding of the same data must decode to identical pixels; the
    // differently encoded original is only required to stay within 24 per byte.
    EXPECT_EQ(arithmetic, huffman);
    EXPECT_LE(largestDifference(huffman, decodejpeg(realFile("ljt__testorig.jpg"))), 24);
}

TEST_F(JpegRealFiles, GreyFilesGiveGreyPixels) {
    const Picture p = decodejpeg(realFile("pillow__hopper_gray.jpg"));
    int distinct = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            Rgb c = p.pixel(x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
            // Counts pixels whose grey level differs from the top-left one; the ASSERT stops at
            // the first pixel whose channels disagree.
            distinct += c.r != p.pixel(0, 0).r;
        }
    EXPECT_GT(distinct, 1000) << "a picture, not a flat fill";
    // The header reports one component even though the decoded picture has three channels.
    EXPECT_EQ(readjpegheader(realFile("pillow__hopper_gray.jpg")).components, 1);
}

TEST_F(JpegRealFiles, AdobeCmykShowsTheSameColoursAsItsRgbTwin) {
    const Picture cmyk = decodejpeg(realFile("pillow__pil_sample_cmyk.jpg"));
    const Picture rgb = decodejpeg(realFile("pillow__pil_sample_rgb.jpg"));
    ASSERT_EQ(cmyk.byteSize(), rgb.byteSize());
    long total = 0;
    for (std::size_t i = 0; i < cmyk.byteSize(); ++i) total += std::abs(cmyk.data()[i] - rgb.data()[i]);
    // The mean difference per byte must stay below 8, and no single byte may differ by more than
    // 48.
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(cmyk.byteSize()), 8.0);
    EXPECT_LE(largestDifference(cmyk, rgb), 48);
    EXPECT_EQ(readjpegheader(realFile("pillow__pil_sample_cmyk.jpg")).components, 4);
}

TEST_F(JpegRealFiles, DataEndingInsideThePictureIsRefused) {
    for (const char* name : {"ljt__testorig.jpg", "pillow__flower.jpg", "pillow__hopper_gray.jpg"}) {
        std::vector<std::uint8_t> bytes = realFile(name);
        const Picture whole = decodejpeg(bytes);
        EXPECT_EQ(whole.width(), readjpegheader(bytes).width);
        bytes.resize(bytes.size() - 2);  // only the end-of-image marker missing: no proof of the end
        EXPECT_EQ(failure(bytes), msg::JpegPrematureEnd) << name;
        // The header reader also refuses a file without its end marker.
        EXPECT_THROW(readjpegheader(bytes), Error) << name;
        const std::size_t firstScan = firstMarker(bytes, 0xDA);
        ASSERT_LT(firstScan, bytes.size()) << name;
        // Keeps the start of the first scan and half of what follows it. With the scan at 600 of
        // 5000 bytes, the cut is at 600 + 2200 = 2800.
        bytes.resize(firstScan + (bytes.size() - firstScan) / 2);  // half of the coded data
        EXPECT_EQ(failure(bytes), msg::JpegPrematureEnd) << name;
    }
}

// Arithmetic-coded data ends without a sign the decoder notices: only the missing end-of-image
// marker tells a cut file from a whole one, wherever the cut falls.
TEST_F(JpegRealFiles, ArithmeticCodedFilesCutAnywhereAreRefused) {
    const std::vector<std::uint8_t> whole = realFile("ljt__testimgari.jpg");
    int decoded = 0;
    // Every length from 2 to 399 is tried, then every 13th length, to keep the loop short over the
    // rest of the file; none may decode.
    for (std::size_t length = 2; length < whole.size(); length += length < 400 ? 1 : 13) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        decoded += failure(cut) == "(decoded)";
    }
    EXPECT_EQ(decoded, 0);
}

TEST(JpegDecode, ColoursAndGreyLevelsSurviveAnEncodeAtFullQuality) {
    for (int components : {1, 3}) {
        // 19 × 7 is not a multiple of the 8 × 8 block, so the edge blocks are partial.
        const Samples s = gradient(19, 7, components);
        const Picture p = decodejpeg(encode(s));
        ASSERT_EQ(p.width(), 19);
        ASSERT_EQ(p.height(), 7);
        int worst = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                const std::uint8_t* in = &s.data[static_cast<std::size_t>((y * 19 + x) * components)];
                Rgb c = p.pixel(x, y);
                Rgb expected = components == 1 ? Rgb{in[0], in[0], in[0]} : Rgb{in[0], in[1], in[2]};
                worst = std::max({worst, std::abs(c.r - expected.r), std::abs(c.g - expected.g), std::abs(c.b - expected.b)});
            }
        // The largest error on any channel of any pixel must be at most 6.
        EXPECT_LE(worst, 6) << components << " components";
    }
}

TEST(JpegDecode, ProgressiveFilesOfManyScansAreRefusedPastTheLimit) {
    const Samples s = gradient(16, 16, 1);
    const std::vector<std::uint8_t> sixtyFour = encode(s, greyScans(false));
    EXPECT_TRUE(readjpegheader(sixtyFour).progressive);
    EXPECT_EQ(decodejpeg(sixtyFour).width(), 16) << "64 scans are fine";
    const std::vector<jpeg_scan_info> many = greyScans(true);
    // The refining script has 694 scans, which must be more than the decoder's limit.
    ASSERT_GT(many.size(), static_cast<std::size_t>(MaxJpegScans));
    EXPECT_EQ(failure(encode(s, many)), msg::JpegTooManyScans);
    std::vector<std::uint8_t> cut = sixtyFour;
    // Halving the 64-scan file cuts it inside its scans.
    cut.resize(cut.size() / 2);
    EXPECT_EQ(failure(cut), msg::JpegPrematureEnd) << "a progressive file cut among its scans";
}

// A progressive file cut between two scans is a well-formed file of fewer scans, up to its end.
TEST(JpegDecode, ProgressiveFilesCutAtAScanBoundaryAreRefused) {
    const Samples s = gradient(32, 32, 1);
    const std::vector<std::uint8_t> file = encode(s, greyScans(false));
    int boundaries = 0;
    // The search starts two bytes past the first scan marker, so every cut falls before a later
    // scan and the first scan is not counted. 64 scans give 63 such boundaries, more than the 60
    // required.
    for (std::size_t at = firstMarker(file, 0xDA) + 2; at + 1 < file.size(); ++at) {
        if (file[at] != 0xFF || file[at + 1] != 0xDA) continue;
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(failure(cut), msg::JpegPrematureEnd) << "cut before scan at " << at;
        ++boundaries;
    }
    EXPECT_GT(boundaries, 60);
}

// Huffman-coded data spends at least a bit on each block of its first scan: a frame announcing
// more blocks than that is refused before its picture exists, whatever the end marker says.
TEST(JpegDecode, FramesLargerThanTheirCodedDataAreRefused) {
    struct Case { int components; bool progressive; };
    for (Case c : {Case{1, false}, Case{3, false}, Case{1, true}}) {
        const auto scans = c.progressive ? greyScans(false) : std::vector<jpeg_scan_info>{};
        std::vector<std::uint8_t> file = encode(gradient(64, 64, c.components), scans);
        // 0xC0 begins a baseline frame header and 0xC2 a progressive one.
        const std::size_t frame = firstMarker(file, c.progressive ? 0xC2 : 0xC0);
        ASSERT_LT(frame + 8, file.size());
        // After the marker (2 bytes), the length (2) and the precision (1), the height sits at
        // +5..+6 and the width at +7..+8, big-endian; 0x1000 is 4096.
        file[frame + 5] = file[frame + 7] = 0x10;  // 4096 x 4096 from data coding 64 x 64
        file[frame + 6] = file[frame + 8] = 0x00;
        EXPECT_EQ(failure(file), msg::JpegPrematureEnd) << c.components << " components";
        EXPECT_EQ(readjpegheader(file).width, 4096) << "the header alone still reads";
    }
}

TEST(JpegDecode, OversizedAndDamagedFilesAreRefused) {
    std::vector<std::uint8_t> huge = encode(gradient(8, 8, 3));
    const std::size_t frame = firstMarker(huge, 0xC0);  // height and width follow the precision
    ASSERT_LT(frame + 8, huge.size());
    // Height and width both become 0xFDE8 = 65000, which the header reader reports below; decoding
    // is refused as too large.
    huge[frame + 5] = huge[frame + 7] = 0xFD;
    huge[frame + 6] = huge[frame + 8] = 0xE8;
    EXPECT_EQ(failure(huge), msg::PictureTooLarge);
    EXPECT_EQ(readjpegheader(huge).width, 65000);

    EXPECT_EQ(failure({}), "Empty input file");
    // The message names the first two bytes, here 'B' and 'M'.
    EXPECT_EQ(failure({'B', 'M', 0, 0, 0, 0}), "Not a JPEG file: starts with 0x42 0x4d");
    std::vector<std::uint8_t> noise(4000);
    // Deterministic filler behind a start-of-image marker; the test only requires that it does not
    // decode.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    noise[0] = 0xFF, noise[1] = 0xD8;
    EXPECT_NE(failure(noise), "(decoded)");
    EXPECT_THROW(loadjpeg("no such file.jpg"), Error);
}
