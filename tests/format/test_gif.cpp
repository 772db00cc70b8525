// GIF frames decoded against frames composed here from what each frame holds: disposal methods,
// transparent indices, local colour tables, interlacing, frames reaching beyond the screen; and
// the refusals of files that are not whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format/formats/gif.h"
#include "core/system/errors.h"
#include "gif_builder.h"
#include "testsupport.h"

using namespace celforge;
using test::GifBuilder;
using test::GifFrameSpec;
using test::gifFrame;

namespace {

// What a viewer shows, worked out on its own: RGBA per pixel, a transparent canvas at the start.
struct Rgba {
    Rgb colour;
    // Defaults to 0, so a value-initialised canvas starts transparent, with a black colour.
    std::uint8_t alpha = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
using Canvas = std::vector<Rgba>;

// Composes frames by the GIF rules, without the decoder. It draws each frame's non-transparent
// pixels that fall on the screen, records the canvas, then applies that frame's disposal to its
// on-screen rectangle before the next frame. Disposal 2 clears the area to transparent, 3 puts
// back the canvas as it was before this frame, and 0 and 1 leave it as drawn.
std::vector<Canvas> composeByHand(int width, int height, const std::vector<Rgb>& global,
                                  const std::vector<GifFrameSpec>& frames) {
    Canvas canvas(static_cast<std::size_t>(width * height));
    std::vector<Canvas> shown;
    for (const GifFrameSpec& f : frames) {
        // A frame with its own colours uses them instead of the global table.
        const std::vector<Rgb>& table = f.localColours.empty() ? global : f.localColours;
        // Snapshot taken before drawing, so disposal 3 can restore it.
        const Canvas before = canvas;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const int index = f.indices[static_cast<std::size_t>(y * f.width + x)];
                const int cx = f.left + x, cy = f.top + y;
                // Pixels past the right or bottom edge are skipped; only those two edges are
                // checked, and the tests place no frame at a negative offset.
                if (index == f.transparent || cx >= width || cy >= height) continue;
                canvas[static_cast<std::size_t>(cy * width + cx)] = {table[static_cast<std::size_t>(index)], 255};
            }
        // Recorded before disposal, because disposal only changes what the next frame starts from.
        shown.push_back(canvas);
        for (int y = f.top; y < std::min(height, f.top + f.height); ++y)
            for (int x = f.left; x < std::min(width, f.left + f.width); ++x) {
                const std::size_t at = static_cast<std::size_t>(y * width + x);
                if (f.disposal == 2) canvas[at] = Rgba{};
                if (f.disposal == 3) canvas[at] = before[at];
            }
    }
    return shown;
}

// Flattens a decoded picture into the same RGBA layout. The colour under alpha 0 is forced to
// zero, so transparent pixels compare equal whatever colour the decoder left there.
Canvas canvasOf(const Picture& picture) {
    Canvas out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t alpha = picture.alpha(x, y);
            out.push_back({alpha ? picture.pixel(x, y) : Rgb{}, alpha});
        }
    return out;
}

// Indices stepping by 5 modulo colours, e.g. count 4, colours 8, start 0 gives 0, 5, 2, 7.
std::vector<std::uint8_t> indexRamp(int count, int colours, int start = 0) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>((start + i * 5) % colours));
    return out;
}

// A 6 x 5 screen: a full first frame, then a 3 x 3 frame at (2, 1) with the given disposal and
// its index 1 transparent, then a 4 x 2 frame at (1, 3) whose index 0 is transparent.
std::vector<GifFrameSpec> threeFrames(int disposal) {
    GifFrameSpec first = gifFrame(0, 0, 6, 5, indexRamp(30, 8));
    // Index 1 is transparent and appears three times, so at those three pixels the first frame
    // shows through.
    GifFrameSpec middle = gifFrame(2, 1, 3, 3, {1, 2, 3, 4, 1, 5, 6, 7, 1}, disposal, 1);
    GifFrameSpec last = gifFrame(1, 3, 4, 2, {0, 7, 0, 6, 5, 0, 4, 0}, 0, 0);
    return {first, middle, last};
}

std::vector<Picture> decodeBuilt(int width, int height, const std::vector<Rgb>& colours,
                                 const std::vector<GifFrameSpec>& frames) {
    GifBuilder builder(width, height, colours);
    for (const GifFrameSpec& f : frames) builder.frame(f);
    return decodeGif(builder.bytes());
}

void expectComposed(int width, int height, const std::vector<Rgb>& colours, const std::vector<GifFrameSpec>& frames) {
    const std::vector<Picture> decoded = decodeBuilt(width, height, colours, frames);
    const std::vector<Canvas> expected = composeByHand(width, height, colours, frames);
    // Frame counts must match before frames are compared one by one; every decoded frame is as
    // wide as the screen.
    ASSERT_EQ(decoded.size(), expected.size());
    for (std::size_t k = 0; k < decoded.size(); ++k) {
        EXPECT_EQ(decoded[k].width(), width);
        EXPECT_EQ(canvasOf(decoded[k]), expected[k]) << "frame " << k;
    }
}

}  // namespace

TEST(Gif, EachDisposalMethodAndTransparentIndexComposesAsAViewerShowsIt) {
    for (int disposal : {0, 1, 2, 3}) {
        SCOPED_TRACE("disposal " + std::to_string(disposal));
        expectComposed(6, 5, test::distinctColours(8), threeFrames(disposal));
    }
    // The cases differ where they must: background clears the middle frame, previous restores it.
    const auto leave = decodeBuilt(6, 5, test::distinctColours(8), threeFrames(1));
    const auto clear = decodeBuilt(6, 5, test::distinctColours(8), threeFrames(2));
    const auto restore = decodeBuilt(6, 5, test::distinctColours(8), threeFrames(3));
    // (3, 1) lies in the middle frame and above the last frame's rows 3 and 4, so only the middle
    // frame's disposal decides what frame 2 shows there.
    EXPECT_EQ(clear[2].alpha(3, 1), 0);
    EXPECT_EQ(leave[2].pixel(3, 1), leave[1].pixel(3, 1));
    EXPECT_EQ(restore[2].pixel(3, 1), restore[0].pixel(3, 1));
    // Without this check, the leave and restore checks could also pass if the middle frame drew
    // nothing at (3, 1).
    EXPECT_NE(leave[1].pixel(3, 1), leave[0].pixel(3, 1));
}

TEST(Gif, LocalTablesInterlacingAndFramesBeyondTheScreen) {
    // The local table is four distinct colours in reverse order, so this frame's indices must be
    // looked up there and not in the global table.
    GifFrameSpec local = gifFrame(0, 0, 5, 11, indexRamp(55, 4, 1));
    local.localColours = test::distinctColours(4);
    std::reverse(local.localColours.begin(), local.localColours.end());
    // With 11 rows, every one of the four interlace passes has rows to place.
    GifFrameSpec interlaced = gifFrame(0, 0, 5, 11, indexRamp(55, 16, 3), 1);
    interlaced.interlaced = true;
    // At (3, 8), this 4 x 5 frame reaches two columns past the right edge and two rows past the
    // bottom.
    GifFrameSpec beyond = gifFrame(3, 8, 4, 5, indexRamp(20, 16, 7));
    // Starts at row 57, below the 11-row screen, so it draws nothing and its disposal has nothing
    // to restore.
    GifFrameSpec below = gifFrame(1, 57, 4, 2, indexRamp(8, 16), 3);  // wholly off the screen
    expectComposed(5, 11, test::distinctColours(16), {local, interlaced, beyond, below});
}

TEST(Gif, AStillOpaqueGifIsOne24BitPictureAndTransparencyGivesAlpha) {
    const std::vector<Rgb> colours = test::distinctColours(4);
    const auto still = decodeBuilt(3, 2, colours, {gifFrame(0, 0, 3, 2, {0, 1, 2, 3, 2, 1})});
    ASSERT_EQ(still.size(), 1u);
    // With no transparent index, the single frame decodes to 24-bit; (2, 1) holds the sixth index,
    // 1.
    EXPECT_EQ(still[0].format(), PixelFormat::Bgr24);
    EXPECT_EQ(still[0].pixel(2, 1), colours[1]);

    const auto keyed = decodeBuilt(3, 2, colours, {gifFrame(0, 0, 3, 2, {0, 1, 2, 3, 2, 1}, 0, 2)});
    // A transparent index of 2 switches to 32-bit, with alpha 0 where index 2 sits.
    EXPECT_EQ(keyed[0].format(), PixelFormat::Bgra32);
    EXPECT_EQ(keyed[0].alpha(2, 0), 0);
    EXPECT_EQ(keyed[0].alpha(1, 0), 255);
}

TEST(Gif, InfoCountsFramesWithoutDecoding) {
    GifBuilder builder(6, 5, test::distinctColours(8));
    for (const GifFrameSpec& f : threeFrames(2)) builder.frame(f);
    // readGifInfo gives the screen size and the frame count from the same bytes that decodeGif
    // reads.
    const GifInfo info = readGifInfo(builder.bytes());
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.frames, 3);
}

TEST(Gif, FilesThatAreNotWholeAreRefused) {
    GifBuilder builder(6, 5, test::distinctColours(8));
    for (const GifFrameSpec& f : threeFrames(3)) builder.frame(f);
    const std::vector<std::uint8_t> whole = builder.bytes();
    // Every cut, from inside the screen descriptor to the missing trailer.
    for (std::size_t length = 8; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // Every prefix from 8 bytes on gives the same short-read error, including the one that
        // lacks only the final trailer byte.
        EXPECT_EQ(test::errorOf([&] { decodeGif(cut); }), msg::ReadBeyondEnd) << "cut at " << length;
    }
    std::vector<std::uint8_t> notGif = whole;
    notGif[0] = 'J';
    // 13 bytes of signature and screen descriptor plus the global table of 8 three-byte colours,
    // then the trailer straight away.
    std::vector<std::uint8_t> noFrames(whole.begin(), whole.begin() + 13 + 8 * 3);
    noFrames.push_back(0x3B);
    std::vector<std::uint8_t> zeroScreen = whole;
    // Bytes 6 and 7 are the little-endian screen width in the GIF screen descriptor.
    zeroScreen[6] = zeroScreen[7] = 0;
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::string error; };
    const Case cases[] = {
        {"no signature", notGif, GifNotValid},
        {"too short for one", {'G', 'I', 'F'}, GifNotValid},
        {"no frame", noFrames, GifNoFrames},
        {"screen of width 0", zeroScreen, "Invalid picture size"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::errorOf([&] { decodeGif(c.bytes); }), c.error) << c.what;
}
