// The main reader: what a MAT file does to the workspace.
#include <gtest/gtest.h>

#include "core/format/formats/colour_mat.h"

#include <cstring>
#include <filesystem>

#include "core/format/pixels/texture_alpha.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "core/forms/workspace.h"
#include "command_rig.h"
#include "mat_builder.h"
#include "scripted_host.h"
#include "testsupport.h"

using namespace celforge;
using namespace celforge::test;

namespace {

// Each test opens MAT files into one Workspace and scripted host; the file count is taken before
// and after so every test also checks that the reader closes its file.
class MatOpen : public ::testing::Test {
protected:
    void SetUp() override { openFilesBefore = openFileCount(); }
    void TearDown() override {
        EXPECT_EQ(openFileCount(), openFilesBefore) << "the reader leaves its file open";
    }
    void open(const MatBuilder& mat) { openBytes(mat.bytes()); }
    // Each call writes to a fresh name, t0.mat, t1.mat and so on, so messages and readMat calls
    // can find the last file again as "t" + (files - 1).
    void openBytes(const std::vector<std::uint8_t>& bytes) {
        std::string path = dir.file("t" + std::to_string(files++) + ".mat");
        writeBytes(path, bytes);
        matopen(ws, host, path);
    }
    // A displayed picture and one cel, as Open Image leaves them.
    void showPicture(int width, int height) {
        ws.Image1 = Picture(width, height, PixelFormat::Bgr24);
        // The grey fill and the width of 4 make it easy to see later whether a refused file left
        // the picture alone.
        ws.Image1.fill({9, 9, 9});
        ws.startcellist("", ws.Image1);
    }

    TempDir dir;
    Workspace ws;
    ScriptedHost host;
    int files = 0;
    int openFilesBefore = 0;
};

}  // namespace

TEST_F(MatOpen, FindsTheTexturesOfEveryLayout) {
    // 6 x 6 with three levels: the three rules give 20, 26 and 22 bytes after level 0.
    for (MatLevelLayout layout :
         {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip}) {
        SCOPED_TRACE(static_cast<int>(layout));
        MatBuilder mat = MatBuilder::rgb565();
        // Three 6 x 6 textures with seeds 1 to 3 and three levels each, laid out by the rule under
        // test.
        for (int seed = 1; seed <= 3; ++seed) mat.texture(6, 6, seed, 3, layout);
        open(mat);
        {
            // The file is read back to check that layout detection picks the same rule the builder
            // used.
            const MatFile map = readMat(dir.file("t" + std::to_string(files - 1) + ".mat"));
            EXPECT_EQ(map.levelLayout(), layout);
            ASSERT_EQ(map.textures().size(), 3u);
            EXPECT_EQ(map.textures()[2].header.Width, 6);
        }
        ASSERT_EQ(ws.ImageList1.count(), 3);
        for (int i = 0; i < 3; ++i) {
            // The expected cel is built from the pattern words as a 5-6-5 picture and widened to
            // Bgr24, the format the cel list holds.
            Picture expected(6, 6, PixelFormat::Rgb565);
            std::memcpy(expected.data(), pattern16(6, 6, i + 1).data(), expected.byteSize());
            EXPECT_EQ(ws.ImageList1.cels()[i], expected.converted(PixelFormat::Bgr24)) << "cel " << i;
        }
    }
}

TEST_F(MatOpen, FallsBackToTheGameLayoutWhenNoneFitsTheLength) {
    MatBuilder game = MatBuilder::rgb565();
    game.texture(6, 6, 1, 3).texture(6, 6, 2, 3);
    // Three trailing bytes make the file length fit no layout exactly, so the reader has to fall
    // back to the game layout.
    game.trailer = {1, 2, 3};
    open(game);
    // The game-laid file is still read whole: both textures become cels.
    EXPECT_EQ(ws.ImageList1.count(), 2);

    ws.formresetinfo();
    MatBuilder halved = MatBuilder::rgb565();
    halved.texture(6, 6, 1, 3, MatLevelLayout::HalvedMinimumTwo).texture(6, 6, 2, 3, MatLevelLayout::HalvedMinimumTwo);
    halved.trailer = {1, 2, 3};
    open(halved);  // the second header is looked for 6 bytes early: pixel words, not a header
    // With the halved layout's files, the fallback finds no second header, so no cels are loaded.
    EXPECT_EQ(ws.ImageList1.count(), 0);
}

TEST_F(MatOpen, ThreeTexturesBecomeThreeCelsWithTheFirstShown) {
    MatBuilder mat = MatBuilder::rgb565();
    for (int seed = 1; seed <= 3; ++seed) mat.texture(8, 4, seed, 1);
    // Add Cell and Label17 are set first, so the test shows the reader clears the first and leaves
    // the second alone.
    ws.AddCellEnabled = true;
    ws.Label17 = "0";
    open(mat);
    EXPECT_EQ(ws.ImageList1.count(), 3);
    EXPECT_EQ(ws.TrackBar1.position(), 0);
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_TRUE(ws.TrackBar1.enabled());
    EXPECT_EQ(ws.Image1, ws.ImageList1.cels()[0]);
    // Label3 is the cel count, Label5 the height, Label6 the width and Label8 the bit depth.
    EXPECT_EQ(ws.Label3, "3");
    EXPECT_EQ(ws.Label5, "4");
    EXPECT_EQ(ws.Label6, "8");
    EXPECT_EQ(ws.Label8, "16");
    EXPECT_EQ(ws.Label18, "565");
    EXPECT_EQ(ws.Label17, "0");  // MipCount 1 leaves it as it was
    // With more than one cel, Add Cell and Paste are switched off; the single-texture cases below
    // expect both on.
    EXPECT_FALSE(ws.AddCellEnabled);
    EXPECT_FALSE(ws.PasteEnabled);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(MatOpen, SingleTextureLabelsFollowTheHeader) {
    struct Case {
        MatBuilder mat;
        int mips;
        const char* label18;
        const char* label17;
        PixelFormat format;
        bool saveAlpha;
    };
    const Case cases[] = {
        {MatBuilder::rgb565(), 1, "565", "0", PixelFormat::Rgb565, false},
        {MatBuilder::rgb565(), 4, "565", "4", PixelFormat::Rgb565, false},
        {MatBuilder::argb1555(), 2, "1555", "2", PixelFormat::Bgra32, true},  // bit 15 as its alpha
        {MatBuilder::argb4444(), 1, "4444", "0", PixelFormat::Bgra32, false},  // 4-4-4-4 with its alpha
        {MatBuilder::rgb565().bits(16, 7), 1, "", "0", PixelFormat::Rgb565, false},  // nothing left from before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label18);
        // These three are reset before every case, so each case proves on its own that the reader
        // sets them.
        ws.Label18 = "previous";
        ws.SaveAlphaChannel1Enabled = false;
        ws.ComboBox1.enabled = false;
        ws.formresetinfo();
        MatBuilder mat = c.mat;
        // Each case reads a 16 x 16 texture with seed 3 and that case's mip count; Label17 shows
        // the count, except that a count of 1 shows as "0".
        mat.texture(16, 16, 3, c.mips);
        open(mat);
        EXPECT_EQ(ws.Label18, c.label18);
        EXPECT_EQ(ws.Label17, c.label17);
        EXPECT_EQ(ws.Label8, "16");
        EXPECT_EQ(ws.Label3, "1");
        EXPECT_EQ(ws.Image1.format(), c.format);
        const auto words = pattern16(16, 16, 3);
        // 1555 with bit 15 as alpha; 4444 decoded whole.
        std::vector<std::uint8_t> expected = words;
        // The expected bytes are the raw pattern words for 5-6-5, the 1555 words turned into
        // Bgra32 with bit 15 as alpha, or the 4-4-4-4 words decoded whole.
        if (c.saveAlpha)
            expected = bytesOf(withAlphaFromBit15(Picture(16, 16, PixelFormat::Rgb555, PixelBytes(words.begin(), words.end()))));
        else if (c.format == PixelFormat::Bgra32)
            expected = bytesOf(pictureFrom4444(words, 16, 16));
        EXPECT_EQ(bytesOf(ws.Image1), expected);
        EXPECT_EQ(ws.SaveAlphaChannel1Enabled, c.saveAlpha);
        EXPECT_TRUE(ws.AddCellEnabled);
        EXPECT_TRUE(ws.PasteEnabled);
        EXPECT_TRUE(ws.ComboBox1.enabled);
        EXPECT_FALSE(ws.TrackBar1.enabled());
        EXPECT_EQ(ws.ImageList1.count(), 1);
    }
}

TEST_F(MatOpen, OtherTypesAndDepthsAreReadAsTexturesAndIndices) {
    MatBuilder type3 = MatBuilder::rgb565().texture(4, 4, 5);
    // A MatType of 3 is still read as a texture: the picture holds the 16-bit words unchanged.
    type3.header.MatType = 3;
    open(type3);
    EXPECT_EQ(bytesOf(ws.Image1), pattern16(4, 4, 5));

    MatBuilder deep = MatBuilder::indexed8();
    // With its bit fields changed by bits(24, 8), the indexed file is still read as 8-bit indices
    // into a Pal8 picture.
    deep.bits(24, 8).texture(4, 2, 6);
    open(deep);
    EXPECT_EQ(ws.Image1.format(), PixelFormat::Pal8);
    EXPECT_EQ(bytesOf(ws.Image1), pattern8(4, 2, 6));
}

// An 8-bit texture takes the document's colour map; Image Info tells of it alone (no pixel format
// left from an earlier file).
TEST_F(MatOpen, EightBitTextureTakesTheDocumentsColourMap) {
    showPicture(4, 4);
    ws.AddCellEnabled = true;
    // Labels from an earlier file are planted, so the test can show that an 8-bit file clears
    // them.
    ws.Label17 = "3";
    ws.Label18 = "1555";
    ws.doc.colourMap.palette[3 * 37 + 1] = 99;  // seed 1 puts index 37 at the top left
    MatBuilder mat = MatBuilder::indexed8();
    mat.texture(4, 4, 1);
    // Junk in the bit counts, shifts and losses is ignored by 8-bit files.
    mat.header.RedBits = mat.header.GreenBits = mat.header.BlueLoss = -1163116528;
    open(mat);
    EXPECT_EQ(ws.Label8, "8");
    EXPECT_EQ(ws.Label3, "1");
    EXPECT_FALSE(ws.AddCellEnabled);
    EXPECT_EQ(ws.Image1.format(), PixelFormat::Pal8);
    // Index 37 at the top left takes the planted green of 99, which proves the document's colour
    // map is used.
    EXPECT_EQ(ws.Image1.pixel(0, 0).g, 99);
    EXPECT_EQ(ws.ImageList1.count(), 1);
    EXPECT_EQ(ws.Label17, "0");
    EXPECT_EQ(ws.Label18, "");
    EXPECT_TRUE(host.messages.empty());
}

// An animated 8-bit texture is read cel by cel through the colour map in force; showing nothing
// while the load counted as done was a failure reported as success.
TEST_F(MatOpen, EightBitCelsAreDecodedThroughTheColourMap) {
    showPicture(4, 4);
    MatBuilder mat = MatBuilder::indexed8();
    // Five 4 x 4 indexed cels with seeds 0 to 4.
    for (int seed = 0; seed < 5; ++seed) mat.texture(4, 4, seed);
    open(mat);
    ASSERT_EQ(ws.ImageList1.count(), 5);
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.TrackBar1.max(), 4);
    EXPECT_EQ(ws.Label8, "8");
    EXPECT_EQ(ws.Label3, "5");
    // The cel list holds colours: each pixel is its index's entry of the colour map in force.
    auto expectCel = [&](int seed) {
        const std::vector<std::uint8_t> indices = pattern8(4, 4, seed);
        const Palette768& map = ws.doc.colourMap.palette;
        for (int i = 0; i < 16; ++i) {
            // Each index picks a triple of the map at three times the index; index 10, for
            // example, reads bytes 30, 31 and 32.
            const std::size_t at = 3 * std::size_t{indices[static_cast<std::size_t>(i)]};
            EXPECT_EQ(ws.Image1.pixel(i % 4, i / 4), (Rgb{map[at], map[at + 1], map[at + 2]})) << seed << " " << i;
        }
    };
    expectCel(0);
    ws.TrackBar1.setPosition(2);
    // After the slider is moved, its change handler is called directly, and the shown picture must
    // be the decoded cel 2.
    ws.TrackBar1Change();
    expectCel(2);
}

TEST_F(MatOpen, RefusedFilesChangeNothingAndSayWhy) {
    MatBuilder badMagic = MatBuilder::rgb565().texture(4, 4);
    badMagic.header.Magic = {'M', 'A', 'T', 'X'};
    // colourMat(0, 17) is a colour MAT with no records, and colourMat(2, 300) names an entry past
    // the 256 in a colour map.
    MatBuilder noColour = MatBuilder::colourMat(0, 17);
    MatBuilder farColour = MatBuilder::colourMat(2, 300);
    MatBuilder wideHeader = MatBuilder::rgb565().texture(4, 4);
    // A 16000 x 16000 level would need far more bytes than the file holds.
    wideHeader.textures[0].header.Width = 16000;
    wideHeader.textures[0].header.Height = 16000;
    MatBuilder manyRecords = MatBuilder::rgb565().texture(4, 4);
    manyRecords.recordCount = 2;  // the second texture header would lie beyond the end
    // The first texture claims levels it does not store: every layout looks for the second
    // header inside the second texture's pixels, which announce more than the file holds.
    MatBuilder bigMips = MatBuilder::rgb565().texture(64, 64, 1).texture(64, 64, 2);
    bigMips.textures[0].header.MipCount = 6;
    MatBuilder zeroSide = MatBuilder::rgb565().texture(4, 4);
    zeroSide.textures[0].header.Height = 0;
    // The second cel is 4 x 2 while the first is 4 x 4.
    MatBuilder unequal = MatBuilder::rgb565().texture(4, 4, 1).texture(4, 2, 2);
    MatBuilder shortPixels = MatBuilder::indexed8().texture(8, 8);
    // An 8 x 8 level needs 64 bytes; cutting it to 63 makes the read run past the end.
    shortPixels.textures[0].levels[0].resize(63);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"bad magic", badMagic.bytes(), MatNotValid},
        {"colour MAT without records", noColour.bytes(), MatFlatColour},
        {"colour index beyond the map", farColour.bytes(), msg::colourIndexOutside(300)},
        {"width", wideHeader.bytes(), msg::ReadBeyondEnd},
        {"record count", manyRecords.bytes(), msg::ReadBeyondEnd},
        {"mip count", bigMips.bytes(), msg::PictureTooLarge},
        {"zero side", zeroSide.bytes(), "Invalid picture size"},
        {"unequal cels", unequal.bytes(), "The textures differ in size"},
        {"short pixels", shortPixels.bytes(), msg::ReadBeyondEnd},
        {"empty", {}, msg::ReadBeyondEnd},
        {"half a header", std::vector<std::uint8_t>(40, 'M'), msg::ReadBeyondEnd},
    };
    for (const auto& [what, bytes, message] : cases) {
        SCOPED_TRACE(what);
        // Before each file a two-cel state is built, with the slider visible at 1, Label3 "2" and
        // Add Cell off; every check below asks that a refused file left all of it unchanged.
        showPicture(4, 4);
        ws.ImageList1.insert(1, ws.Image1);
        ws.TrackBar1.setMax(1);
        ws.TrackBar1.setPosition(1);
        ws.TrackBar1.setVisible(true);
        ws.Label3 = "2";
        ws.AddCellEnabled = false;
        openBytes(bytes);
        EXPECT_EQ(ws.TrackBar1.position(), 1);
        EXPECT_TRUE(ws.TrackBar1.visible());
        EXPECT_EQ(ws.ImageList1.count(), 2);
        EXPECT_EQ(ws.Label3, "2");
        EXPECT_FALSE(ws.AddCellEnabled);
        EXPECT_EQ(ws.Image1.width(), 4);
        // Each file is refused with exactly one message: its file name, a colon, then the reason.
        EXPECT_EQ(host.messages, std::vector<std::string>{"t" + std::to_string(files - 1) + ".mat: " + message});
        host.messages.clear();
    }
    // A file that does not exist gets the same prefix, followed by the not-found text.
    matopen(ws, host, dir.file("missing.mat"));
    EXPECT_EQ(host.messages, std::vector<std::string>{"missing.mat: " + std::string(msg::FileNotFound)});
}

TEST_F(MatOpen, AFileWithoutTexturesIsRefusedAndChangesNothing) {
    MatBuilder none = MatBuilder::rgb565().texture(4, 4);
    // The header claims no records although a texture follows, and the file is refused as not
    // valid.
    none.recordCount = 0;
    showPicture(4, 4);
    ws.Label5 = "keep";
    open(none);
    EXPECT_EQ(ws.Label5, "keep");
    EXPECT_EQ(ws.Image1.width(), 4);
    EXPECT_EQ(host.messages, std::vector<std::string>{"t0.mat: " + std::string(MatNotValid)});
}

TEST_F(MatOpen, TellsTheViewWhatChanged) {
    int calls = 0;
    Change seen = Change::None;
    // The subscriber ORs together every change it is told of, so the checks can see that both the
    // picture and the labels were announced.
    ws.subscribe([&](Change c) {
        ++calls;
        seen = seen | c;
    });
    open(MatBuilder::rgb565().texture(4, 4));
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(touches(seen, Change::Picture));
    EXPECT_TRUE(touches(seen, Change::Labels));
}

// The real animated 8-bit textures in the window: after Open Color Map of a real colour map, every
// cel the slider reaches equals a decode of the file's bytes by the game's layout (header, 40-byte
// records, 24-byte texture headers, cels back to back with levels of (w >> k) x (h >> k)),
// coloured by the colour map file's own bytes.
TEST(RealAnimatedMats, EveryCelShowsInTheWindowAsTheGameLaysItOut) {
    const std::filesystem::path root = realdata() / "jk";
    const std::filesystem::path cmp = root / "LegendaryGuard__TDiR/misc/cmp/dflt.cmp";
    const std::filesystem::path source = root / "saberworks__massassi-static/source";
    const std::filesystem::path files[] = {
        source / "tutorials/easy_sprites/easy_sprites.zip__unzipped/FIRE_ANI.MAT",
        source / "cogfiles/both/both.zip__unzipped/clock.zip__unzipped/snumbers.mat",
        source / "cogfiles/mp/counter2.zip__unzipped/rednumbers.mat",
    };
    // Without the real data the test is skipped instead of failing.
    if (!std::filesystem::exists(cmp) || !std::filesystem::exists(files[0])) GTEST_SKIP() << "no ../shared/realdata";
    const std::vector<std::uint8_t> colours = readBytes(cmp);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        CommandRig rig;
        rig.host.accept(cmp.string());
        // The colour map file is loaded through the Load CMP command, so the colour map in force
        // is that file's own.
        rig.run(&MainForm::LoadCMP1Click);
        matopen(rig.ws, rig.host, file.string());
        ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages.front();
        const std::vector<std::uint8_t> bytes = readBytes(file);
        auto word = [&](std::size_t at) {
            // A little-endian 32-bit word at the given byte offset.
            return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        // The word at offset 12 is the record count, and so the number of cels.
        const int count = word(12);
        ASSERT_EQ(rig.ws.ImageList1.count(), count);
        ASSERT_EQ(rig.ws.TrackBar1.max(), count - 1);
        // The texture headers start after the 76-byte file header and one 40-byte record per cel;
        // with 8 cels that is 76 + 320 = 396.
        std::size_t at = 76 + 40 * static_cast<std::size_t>(count);
        for (int cel = 0; cel < count; ++cel) {
            // Width, height and level count are read at offsets 0, 4 and 20 of each 24-byte
            // texture header; level 0's index bytes follow at once.
            const int w = word(at), h = word(at + 4), levels = word(at + 20);
            at += 24;
            rig.ws.TrackBar1.setPosition(cel);
            rig.ws.TrackBar1Change();
            ASSERT_EQ(rig.ws.Image1.width(), w);
            ASSERT_EQ(rig.ws.Image1.height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The colour map's RGB triples are taken to start at byte 64 of the .cmp file,
                    // so index i is read at 64 + 3i.
                    const std::size_t entry = 64 + 3 * std::size_t{bytes[at + static_cast<std::size_t>(y * w + x)]};
                    ASSERT_EQ(rig.ws.Image1.pixel(x, y), (Rgb{colours[entry], colours[entry + 1], colours[entry + 2]}))
                        << "cel " << cel << " at " << x << "," << y;
                }
            // All of this cel's levels are skipped; a 32 x 32 cel with 3 levels, for example,
            // moves on by 1024 + 256 + 64 = 1344 bytes.
            for (int k = 0; k < levels; ++k) at += static_cast<std::size_t>(w >> k) * static_cast<std::size_t>(h >> k);
        }
        EXPECT_EQ(at, bytes.size()) << "every byte of the file is accounted for";
    }
}

// A colour MAT shows each cel as a swatch of its entry of the colour map in force; the slider
// steps through them and Label18 names the cel's entry and colour.
TEST_F(MatOpen, AColourMatShowsItsCelsAsSwatchesOfTheColourMap) {
    test::MatBuilder colour = MatBuilder::colourMat(3, 17);
    // The 4 is the record's second word, so cel 1 names entry 200 instead of 17.
    colour.recordBytes->at(24 + 4) = 200;  // cel 1: entry 200
    // Distinct colours are planted at entries 17 and 200, so each swatch can be traced to its
    // entry.
    ws.doc.colourMap.palette[3 * 17] = 1, ws.doc.colourMap.palette[3 * 17 + 1] = 2, ws.doc.colourMap.palette[3 * 17 + 2] = 3;
    ws.doc.colourMap.palette[3 * 200] = 250, ws.doc.colourMap.palette[3 * 200 + 1] = 150, ws.doc.colourMap.palette[3 * 200 + 2] = 50;
    open(colour);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ws.ImageList1.count(), 3);
    EXPECT_EQ(ws.Label3, "3");
    EXPECT_TRUE(ws.TrackBar1.visible());
    EXPECT_EQ(ws.TrackBar1.max(), 2);
    // Each swatch is a 64-pixel square filled with its entry's colour, so corner pixels are enough
    // to check it.
    EXPECT_EQ(ws.Image1.width(), 64);
    EXPECT_EQ(ws.Image1.pixel(63, 63), (Rgb{1, 2, 3}));
    EXPECT_EQ(ws.Label18, "Colour MAT, index 17, RGB 1,2,3");
    // Here only the slider position is set, and the shown swatch and Label18 follow cel 1.
    ws.TrackBar1.setPosition(1);
    EXPECT_EQ(ws.Image1.pixel(0, 0), (Rgb{250, 150, 50}));
    EXPECT_EQ(ws.Label18, "Colour MAT, index 200, RGB 250,150,50");

    // A 16-bit file opened afterwards clears the colour indices, and Label18 goes back to naming
    // the pixel format.
    open(MatBuilder::rgb565().texture(4, 4));
    EXPECT_TRUE(ws.doc.colourIndices.empty());
    EXPECT_EQ(ws.Label18, "565");
}
