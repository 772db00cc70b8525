/*
 * Tests the 16-bit MAT writer from both ends. write565 and write1555 are given single-colour rows
 * and their words are checked. Output from writeMat and encodeMat is read back by parsemat, which
 * knows only the layout: magic, 18 header words, 40-byte records, 24-byte texture headers and
 * shrinking levels of 16-bit words. Mip levels are compared with fresh Hermite resamples of the
 * full picture, alpha with a threshold at 128, and refused inputs with what is left on disk.
 * withKey and levels build settings, and writeandparse writes one texture and parses it back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/format/formats/bytes.h"
#include "core/format/formats/mat_write.h"
#include "core/format/resample/resample.h"
#include "core/system/errors.h"
#include "testsupport.h"

using namespace celforge;

namespace {

// Six 32-bit words of a texture header in file order, then one word vector per mip level;
// unknown12 and unknown16 are only ever checked to be zero.
struct Texture {
    int width, height, transparent, unknown12, unknown16, mipCount;
    std::vector<std::vector<std::uint16_t>> levels;
};
struct ParsedMat {
    std::string magic;
    std::vector<std::int32_t> header;  // the 18 words after the magic
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<Texture> textures;
};

// Reads a written MAT back by its layout: levels of (width >> k) x (height >> k) words, nothing
// left over at the end.
ParsedMat parsemat(const std::vector<std::uint8_t>& bytes) {
    ByteReader in(bytes);
    ParsedMat mat;
    auto magic = in.read(4);
    mat.magic.assign(magic.begin(), magic.end());
    for (int i = 0; i < 18; ++i) mat.header.push_back(in.i32());
    // Header word 2 is taken as the count of both records and textures, so a wrong count shifts
    // every read that follows.
    for (int k = 0; k < mat.header[2]; ++k) {
        auto record = in.read(40);
        mat.records.emplace_back(record.begin(), record.end());
    }
    for (int k = 0; k < mat.header[2]; ++k) {
        // Braced initialisation evaluates left to right, so the six i32 reads fill the fields in
        // file order.
        Texture t{in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), in.i32(), {}};
        for (int level = 0; level < t.mipCount; ++level) {
            // For a 64 x 32 texture with two levels this reads 2048 words, then 512.
            std::vector<std::uint16_t> words(static_cast<std::size_t>(t.width >> level) * (t.height >> level));
            for (auto& w : words) w = in.u16();
            t.levels.push_back(std::move(words));
        }
        mat.textures.push_back(std::move(t));
    }
    // Catches a declared mipCount smaller than the levels actually written, because their words
    // would stay unread.
    EXPECT_EQ(in.remaining(), 0u) << "bytes after the last level";
    return mat;
}

// A Bgr24 picture of w x h pixels, all one colour.
Picture filled(int w, int h, Rgb colour) {
    Picture p(w, h, PixelFormat::Bgr24);
    p.fill(colour);
    return p;
}

// ARGB1555 with the key of a colour and a tolerance.
MatWriteSettings withKey(int tolerance, Rgb colour = {}) {
    // Turning transparent on sends writes through ARGB1555, where the key decides which pixels
    // lose bit 15 unless the picture's alpha decides instead.
    MatWriteSettings settings;
    settings.transparent = true;
    settings.key = colourKeyOf(colour, tolerance);
    return settings;
}

MatWriteSettings levels(int count, bool transparent = false) {
    // Leaves mipmaps at its default, under which the MipCount test shows the requested count is
    // honoured.
    MatWriteSettings settings;
    settings.mipLevels = count;
    settings.transparent = transparent;
    return settings;
}

// The first 16-bit word of the written bytes, read with loadU16.
std::uint16_t firstword(ByteWriter& s) { return loadU16(s.bytes().data()); }
// The word every pixel got when all have one colour, or -1 when they differ. Rows of 67 pixels
// go through the vector loops and their scalar tails alike.
int commonword(ByteWriter& s) {
    // Starts at byte 2, the second word, and compares each word with the first.
    for (std::size_t i = 2; i < s.size(); i += 2)
        if (loadU16(s.bytes().data() + i) != firstword(s)) return -1;
    // The shared word is returned as an int in 0..65535, so -1 can never be mistaken for a real
    // word.
    return firstword(s);
}

ParsedMat writeandparse(Picture picture, const MatWriteSettings& settings, const std::string& path) {
    writeMat(path, std::vector<Picture>{std::move(picture)}, settings);
    return parsemat(test::readBytes(path));
}

}  // namespace

// Each case expects every word to keep the top 5, 6 and 5 bits of red, green and blue: {0x84,
// 0x42, 0x21} gives 0x10 << 11 | 0x10 << 5 | 0x04 = 0x8204, and {7, 3, 7} loses every bit and
// becomes 0.
TEST(Write565, WordsDropTheLowBits) {
    struct Case { Rgb colour; std::uint16_t word; };
    const Case cases[] = {{{255, 255, 255}, 0xFFFF}, {{0, 0, 0}, 0x0000}, {{255, 0, 0}, 0xF800},
                          {{0, 255, 0}, 0x07E0}, {{0, 0, 255}, 0x001F}, {{8, 4, 8}, 0x0821},
                          {{7, 3, 7}, 0x0000}, {{0x84, 0x42, 0x21}, 0x8204}};
    for (const Case& c : cases) {
        Picture p = filled(67, 1, c.colour);
        ByteWriter s;
        write565(p, s);
        // 67 pixels at 2 bytes each make 134 bytes, so no row padding is written.
        ASSERT_EQ(s.size(), 134u);
        EXPECT_EQ(commonword(s), c.word) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
        // write565 also converts the picture it is given to Rgb565 in place.
        EXPECT_EQ(p.format(), PixelFormat::Rgb565);
    }
}

// Bit 15 is set for pixels outside the key's tolerance and clear for keyed ones, and the low 15
// bits keep 5 bits per channel either way. The cases fit a per-channel test: {10,10,10} is keyed
// at tolerance 10 though its differences sum to 30, while {11,0,0} is not. {0,0,1} at tolerance 0
// is opaque though its 5-bit colour is 0, so the key compares 8-bit colours.
TEST(Write1555, KeysAndTolerances) {
    struct Case { MatWriteSettings settings; Rgb colour; std::uint16_t word; };
    const Case cases[] = {
        {withKey(0), {0, 0, 0}, 0x0000},        {withKey(0), {0, 0, 1}, 0x8000},
        {withKey(0), {255, 255, 255}, 0xFFFF},  {withKey(10), {10, 10, 10}, 0x0421},
        {withKey(10), {11, 0, 0}, 0x8400},      {withKey(255), {255, 255, 255}, 0x7FFF},
        {withKey(255), {0, 0, 0}, 0x0000},      {withKey(10, {255, 0, 255}), {250, 5, 250}, 0x7C1F},
        {withKey(10, {255, 0, 255}), {0, 0, 0}, 0x8000},  // no sum wraps around to black
        {withKey(0, {255, 0, 255}), {0, 0, 0}, 0x8000},   {withKey(0, {100, 0, 0}), {100, 0, 0}, 0x3000},
        {withKey(0, {100, 0, 0}), {101, 0, 0}, 0xB000},   {withKey(0, {100, 0, 0}), {0, 1, 0}, 0x8000},
        {withKey(0, {0, 0, 250}), {0, 0, 255}, 0x801F},   {withKey(5, {0, 0, 250}), {0, 0, 255}, 0x001F},
    };
    for (const Case& c : cases) {
        Picture p = filled(67, 1, c.colour);
        ByteWriter s;
        write1555(p, s, c.settings);
        EXPECT_EQ(commonword(s), c.word) << "tolerance " << int(c.settings.key.tolerance) << " key "
                                        << int(c.settings.key.colour.r) << " colour " << int(c.colour.r) << ","
                                        << int(c.colour.g) << "," << int(c.colour.b);
        EXPECT_EQ(p.pixel(0, 0), c.colour) << "colours stay as they were";
    }
}

// Both modes share the magic, one record and the texture header. The 18 header words differ only
// at positions 7, 9 and 13, and the texture's transparent word follows the mode.
TEST(WriteMat, HeaderRecordAndTextureHeaderInBothModes) {
    test::TempDir dir;
    for (bool argb : {false, true}) {
        MatWriteSettings o;
        o.transparent = argb;
        ParsedMat mat = writeandparse(filled(64, 32, {1, 2, 3}), o, dir.file("a.mat"));
        EXPECT_EQ(mat.magic, "MAT ");
        const std::vector<std::int32_t> header565 = {50, 2, 1, 1, 1, 16, 5, 6, 5, 11, 5, 0, 3, 2, 3, 0, 0, 0};
        const std::vector<std::int32_t> header1555 = {50, 2, 1, 1, 1, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 0, 0, 0};
        EXPECT_EQ(mat.header, argb ? header1555 : header565);
        ASSERT_EQ(mat.records.size(), 1u);
        // The 40 record bytes are compared whole, so any change to the record layout fails here in
        // both modes.
        const std::vector<std::uint8_t> record = {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0x80, 0x3F, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(mat.records[0], record);
        const Texture& t = mat.textures.at(0);
        EXPECT_EQ(t.width, 64);
        EXPECT_EQ(t.height, 32);
        EXPECT_EQ(t.transparent, argb ? 1 : 0);
        EXPECT_EQ(t.unknown12, 0);
        EXPECT_EQ(t.unknown16, 0);
        // Default settings give this 64 x 32 picture two levels in either mode.
        EXPECT_EQ(t.mipCount, 2) << "a single transparent texture declares the levels it carries";
    }
}

TEST(WriteMat, FileSizes) {
    // Header 76, a record 40 and a texture header 24 per texture, 2 bytes a pixel in every level.
    test::TempDir dir;
    writeMat(dir.file("defaults.mat"), {filled(64, 64, {9, 9, 9})}, MatWriteSettings{});
    // 76 + 40 + 24 = 140 bytes of headers plus 2 * (4096 + 1024) = 10240 bytes of words, 10380 in
    // all.
    EXPECT_EQ(std::filesystem::file_size(dir.file("defaults.mat")), 76u + 40 + 24 + 2 * (64 * 64 + 32 * 32));
    writeMat(dir.file("three.mat"), {filled(64, 64, {9, 9, 9})}, levels(3));
    EXPECT_EQ(std::filesystem::file_size(dir.file("three.mat")), 76u + 40 + 24 + 2 * (64 * 64 + 32 * 32 + 16 * 16));
    std::vector<Picture> cels = {filled(32, 32, {1, 1, 1}), filled(32, 32, {200, 1, 1})};
    writeMat(dir.file("cels.mat"), cels, levels(2, true));
    // Each cel adds its own record, texture header and levels, while the file header appears once.
    EXPECT_EQ(std::filesystem::file_size(dir.file("cels.mat")), 76u + 2 * (40 + 24 + 2 * (32 * 32 + 16 * 16)));
}

// Level k is (width >> k) x (height >> k); the count is lowered so no side falls below 1.
TEST(WriteMat, MipCountAndLevelSizesPerSetting) {
    // For 5 x 3 asking 3 levels, level 1 is 2 x 1 and level 2 would be 1 x 0, so two are written.
    // With automatic false, mipmaps are off and only level 0 appears whatever the setting.
    struct Case { int width, height, setting; bool automatic, argb; std::vector<std::pair<int, int>> levels; };
    const Case cases[] = {
        {64, 64, 1, true, false, {{64, 64}}},
        {64, 64, 2, true, false, {{64, 64}, {32, 32}}},
        {64, 16, 4, true, false, {{64, 16}, {32, 8}, {16, 4}, {8, 2}}},
        {64, 64, 4, true, true, {{64, 64}, {32, 32}, {16, 16}, {8, 8}}},
        {64, 64, 3, false, false, {{64, 64}}},
        {64, 64, 4, false, true, {{64, 64}}},
        {4, 4, 4, true, false, {{4, 4}, {2, 2}, {1, 1}}},
        {8, 8, 4, true, false, {{8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {1, 8, 4, true, false, {{1, 8}}},
        {5, 3, 3, true, true, {{5, 3}, {2, 1}}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        MatWriteSettings o = levels(c.setting, c.argb);
        o.mipmaps = c.automatic;
        ParsedMat mat = writeandparse(filled(c.width, c.height, {90, 120, 150}), o, dir.file("m.mat"));
        const Texture& t = mat.textures.at(0);
        EXPECT_EQ(t.mipCount, static_cast<int>(c.levels.size())) << c.width << "x" << c.height << " setting " << c.setting;
        // The public mipCount calculation must agree with the count writeMat declared in the file.
        EXPECT_EQ(mipCount(c.width, c.height, o), t.mipCount);
        for (std::size_t k = 0; k < t.levels.size(); ++k)
            EXPECT_EQ(t.levels[k].size(), static_cast<std::size_t>(c.levels[k].first * c.levels[k].second));
    }
}

// Each level k is compared word for word with a Hermite resample, at scale 1.0, taken from the
// full-size picture straight to (16 >> k) x (8 >> k), not from level k - 1.
TEST(WriteMat, LevelsAreHermiteResamplesOfTheWholePicture) {
    Picture source(16, 8, PixelFormat::Bgr24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) source.setPixel(x, y, {std::uint8_t(x * 16), std::uint8_t(y * 30), std::uint8_t(x * y)});
    test::TempDir dir;
    for (bool argb : {false, true}) {
        const MatWriteSettings o = levels(3, argb);
        ParsedMat mat = writeandparse(source, o, dir.file("l.mat"));
        // In RGB565 mode the levels are made from the already reduced colours.
        Picture base = argb ? source : source.converted(PixelFormat::Rgb565).converted(PixelFormat::Bgr24);
        for (int k = 1; k < 3; ++k) {
            Picture level(16 >> k, 8 >> k, PixelFormat::Bgr24);
            // A fresh copy of the base for every level, so each resample starts from the full-size
            // colours.
            Picture from = base;
            resamplebitmap(from, level, filtertable[HermiteFilter].kernel, 1.0f);
            ByteWriter expected;
            if (argb)
                write1555(level, expected, o);
            else
                write565(level, expected);
            const auto& words = mat.textures[0].levels[k];
            ASSERT_EQ(expected.size(), words.size() * 2);
            for (std::size_t i = 0; i < words.size(); ++i)
                EXPECT_EQ(words[i], loadU16(expected.bytes().data() + 2 * i)) << "level " << k << " pixel " << i;
        }
    }
}

// Colour 0x0F reduces to 5-6-5 values 1, 3, 1, which read back as {8, 12, 8}, that is 1 << 3 and 3
// << 2. Without mipmaps the picture stays Rgb565; with them it ends as Bgr24 but keeps the reduced
// colours. In ARGB1555 mode a picture first converted to Rgb555 ends as Bgr24 with the colour it
// showed before.
TEST(WriteMat, ThePictureIsChangedInPlaceAsEachModeDoes) {
    const Rgb colour{0x0F, 0x0F, 0x0F}, reduced{8, 12, 8};
    for (bool mips : {false, true}) {
        MatWriteSettings o;
        o.mipmaps = mips;
        Picture p = filled(4, 4, colour);
        encodeMat(p, o);
        EXPECT_EQ(p.pixel(3, 3), reduced) << "RGB565 mode leaves the reduced colours";
        EXPECT_EQ(p.format(), mips ? PixelFormat::Bgr24 : PixelFormat::Rgb565);
        o.transparent = true;
        Picture q = filled(4, 4, colour);
        q.convertTo(PixelFormat::Rgb555);
        const Rgb shown = q.pixel(0, 0);
        encodeMat(q, o);
        EXPECT_EQ(q.format(), PixelFormat::Bgr24);
        EXPECT_EQ(q.pixel(3, 3), shown) << "ARGB1555 mode leaves the colours unchanged";
    }
}

// The levels told are the levels written: 16-bit in RGB565 mode, as resampled in ARGB1555 mode;
// without mipmaps nothing is told.
TEST(WriteMat, TellsTheLevelsItWrites) {
    // The callback receives levels 1 and 2 of a 3-level write, never level 0. Each is checked
    // against the file's words, masked to 15 bits in ARGB1555 mode, where bit 15 holds the key.
    for (bool argb : {false, true}) {
        SCOPED_TRACE(argb ? "ARGB1555" : "RGB565");
        Picture p(16, 8, PixelFormat::Bgr24);
        // Every column gets its own colour, so the resampled levels vary across x and a level in
        // the wrong place would show.
        for (int x = 0; x < 16; ++x) p.fill(x, 0, 1, 8, {std::uint8_t(x * 16), 0x80, std::uint8_t(255 - x)});
        std::vector<Picture> told;
        const MatWriteSettings o = levels(3, argb);
        Picture work = p;
        // work is a copy, so p stays unchanged while encodeMat returns the bytes and reports the
        // levels through the callback.
        const ParsedMat mat = parsemat(encodeMat(work, o, [&](const std::vector<Picture>& made) { told = made; }));
        ASSERT_EQ(told.size(), 2u);
        for (int k = 1; k < 3; ++k) {
            const Picture& level = told[static_cast<std::size_t>(k - 1)];
            ASSERT_EQ(level.width(), 16 >> k);
            ASSERT_EQ(level.height(), 8 >> k);
            EXPECT_EQ(level.format(), argb ? PixelFormat::Bgr24 : PixelFormat::Rgb565);
            const auto& words = mat.textures[0].levels[static_cast<std::size_t>(k)];
            for (int i = 0; i < level.width() * level.height(); ++i) {
                const Rgb c = level.pixel(i % level.width(), i / level.width());
                EXPECT_EQ(argb ? to555(c) : to565(c), argb ? (words[i] & 0x7FFF) : words[i]) << "level " << k;
            }
        }
    }
    MatWriteSettings none;
    none.mipmaps = false;
    Picture p = filled(16, 8, {1, 2, 3});
    bool toldAny = false;
    // Only non-empty reports count, so the callback may still be called with an empty vector when
    // mipmaps are off.
    encodeMat(p, none, [&](const std::vector<Picture>& made) { toldAny = toldAny || !made.empty(); });
    EXPECT_FALSE(toldAny);
    std::vector<std::size_t> perCel;
    Picture work;
    // encodeMatCels calls the callback once per cel, each time with that cel's two smaller levels.
    encodeMatCels(work, {filled(8, 8, {1, 1, 1}), filled(8, 8, {2, 2, 2})}, levels(3),
                  [&](const std::vector<Picture>& made) { perCel.push_back(made.size()); });
    EXPECT_EQ(perCel, (std::vector<std::size_t>{2, 2})) << "told once per cel";
}

// Three cels give 3 in header words 2 and 3, and textures in cel order. work is left holding the
// last, blue cel at its 16 x 8 size, whatever it held before.
TEST(WriteMatCels, RecordsTexturesInOrderAndTheLastCelRemains) {
    std::vector<Picture> cels = {filled(16, 8, {255, 0, 0}), filled(16, 8, {0, 255, 0}), filled(16, 8, {0, 0, 255})};
    Picture work = filled(2, 2, {7, 7, 7});
    ParsedMat mat = parsemat(encodeMatCels(work, cels, levels(3)));
    EXPECT_EQ(mat.header[2], 3);
    EXPECT_EQ(mat.header[3], 3);
    ASSERT_EQ(mat.records.size(), 3u);
    const std::uint16_t firstWords[] = {0xF800, 0x07E0, 0x001F};
    for (int k = 0; k < 3; ++k) {
        // The int at byte 36, the last of a record's 40 bytes, carries the cel's index.
        EXPECT_EQ(loadI32(mat.records[k].data() + 36), k);
        const Texture& t = mat.textures[k];
        EXPECT_EQ(t.width, 16);
        EXPECT_EQ(t.height, 8);
        EXPECT_EQ(t.mipCount, 3);
        EXPECT_EQ(t.levels[0][0], firstWords[k]);
        // The weights of a shrink need not sum to 1; a pure colour keeps its 5-6-5 value all the same.
        EXPECT_EQ(t.levels[2][0], firstWords[k]);
    }
    EXPECT_EQ(work.width(), 16);
    EXPECT_EQ(work.pixel(0, 0), (Rgb{0, 0, 255}));
}

// An empty list and cels of different sizes each throw Error before e.mat exists.
TEST(WriteMatCels, RefusesNoCelsAndCelsOfDifferentSizes) {
    test::TempDir dir;
    EXPECT_THROW(writeMat(dir.file("e.mat"), std::vector<Picture>{}, MatWriteSettings{}), Error);
    try {
        writeMat(dir.file("e.mat"), {filled(8, 8, {}), filled(8, 4, {})}, MatWriteSettings{});
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message is compared verbatim, including its prefix.
        EXPECT_STREQ(e.what(), "Warning : Bitmaps are not the same size!");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("e.mat")));
}

// A refused write leaves an existing file as it was and makes no new one.
TEST(WriteMat, FailuresWriteNoFileAndKeepAnExistingOne) {
    test::TempDir dir;
    const std::string existing = dir.file("old.mat");
    test::writeBytes(existing, {1, 2, 3});
    const std::vector<Picture> uneven = {filled(8, 8, {}), filled(8, 4, {})};
    const std::vector<Picture> tooWide = {Picture(65536, 1, PixelFormat::Bgr24)};
    // Both refusals, uneven sizes and an over-wide side, are tried against an existing file with a
    // key set and against a new path with defaults.
    for (const auto* cels : {&uneven, &tooWide}) {
        EXPECT_THROW(writeMat(existing, *cels, withKey(3)), Error);
        EXPECT_EQ(test::readBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_THROW(writeMat(dir.file("new.mat"), *cels, MatWriteSettings{}), Error);
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.mat")));
    }
}

// 65536 is refused with its own message and 65535 is accepted, so the bound on a side sits between
// the two.
TEST(WriteMat, RefusesSidesAMatHeaderCannotHold) {
    test::TempDir dir;
    EXPECT_EQ(test::errorOf([&] { writeMat(dir.file("w.mat"), {Picture(65536, 1, PixelFormat::Bgr24)}, MatWriteSettings{}); }),
              "Picture too large for a MAT texture (sides up to 65535 pixels)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("w.mat")));
    MatWriteSettings one;
    one.mipmaps = false;
    // With mipmaps off only level 0 is written, so the 65535 x 1 texture parses with a single
    // level.
    writeMat(dir.file("w.mat"), {Picture(65535, 1, PixelFormat::Bgr24)}, one);
    EXPECT_EQ(parsemat(test::readBytes(dir.file("w.mat"))).textures[0].width, 65535);
}

namespace {

// A 64 x 64 picture of varied colours, transparent in a border `border` pixels wide.
Picture borderedWithAlpha(int border) {
    // Alpha here is only 0 or 255, so any value in between in a smaller level comes from
    // resampling.
    Picture p(64, 64, PixelFormat::Bgra32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* px = p.row(y) + 4 * x;
            px[0] = static_cast<std::uint8_t>(x * 4), px[1] = static_cast<std::uint8_t>(y * 4), px[2] = static_cast<std::uint8_t>(200 - x);
            const bool inside = x >= border && y >= border && x < 64 - border && y < 64 - border;
            px[3] = inside ? 255 : 0;
        }
    return p;
}

}  // namespace

// Alpha 127 counts as transparent and 128 as opaque. With the default alphaUse the picture's alpha
// decides bit 15, even though a tolerance-255 key covers every colour. With AlphaUse::ColourKey
// the key decides and all four words lose bit 15. The last pixel, blue 8, green 16, red 24, gives
// 3 << 10 | 2 << 5 | 1 = 0x0C41.
TEST(Write1555, APictureWithAlphaIsTransparentWhereItsAlphaIsBelowHalf) {
    Picture p(4, 1, PixelFormat::Bgra32);
    const std::uint8_t pixels[] = {255, 255, 255, 0, 255, 255, 255, 127, 0, 0, 0, 128, 8, 16, 24, 255};
    std::copy(std::begin(pixels), std::end(pixels), p.data());
    struct Case {
        const char* what;
        MatWriteSettings settings;
        std::vector<std::uint16_t> words;
    };
    const MatWriteSettings everythingKeyed = withKey(255);  // the key alone would hide every pixel
    MatWriteSettings keyOverAlpha = everythingKeyed;
    keyOverAlpha.alphaUse = AlphaUse::ColourKey;
    const Case cases[] = {
        {"alpha, not the key", everythingKeyed, {0x7FFF, 0x7FFF, 0x8000, 0x8C41}},
        {"the key when asked for", keyOverAlpha, {0x7FFF, 0x7FFF, 0x0000, 0x0C41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture copy = p;
        ByteWriter s;
        write1555(copy, s, c.settings);
        ASSERT_EQ(s.size(), 8u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(loadU16(s.bytes().data() + 2 * i), c.words[i]) << i;
    }
}

// Each level's bit 15 must match that level's own resampled alpha thresholded at 128, so partial
// alpha along the border may fall either way. The corner and centre checks pin the two clear
// cases.
TEST(WriteMat, ATransparentBorderOfAlphaStaysTransparentInEveryLevel) {
    const Picture source = borderedWithAlpha(8);
    MatWriteSettings o = withKey(255);  // a key that alone would hide the whole picture
    o.mipLevels = 4;
    test::TempDir dir;
    const ParsedMat mat = writeandparse(source, o, dir.file("border.mat"));
    ASSERT_EQ(mat.textures[0].levels.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int w = 64 >> k;
        // The level as the resampler makes it, alpha included, then thresholded at 128.
        Picture level(w, w, PixelFormat::Bgr24);
        Picture from = source;
        // Level 0 is the source itself, not a resample.
        if (k == 0)
            level = source;
        else
            resamplebitmap(from, level, filtertable[HermiteFilter].kernel, 1.0f);
        ASSERT_TRUE(level.hasAlpha());
        const auto& words = mat.textures[0].levels[static_cast<std::size_t>(k)];
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint16_t word = words[static_cast<std::size_t>(y * w + x)];
                EXPECT_EQ((word & 0x8000) != 0, level.alpha(x, y) >= 128) << x << "," << y;
                EXPECT_EQ(word & 0x7FFF, to555(level.pixel(x, y))) << x << "," << y;
            }
        EXPECT_EQ(words.front() & 0x8000, 0) << "a corner is transparent";
        EXPECT_NE(words[static_cast<std::size_t>(w / 2 * w + w / 2)] & 0x8000, 0) << "the centre is opaque";
        if (k == 0) {
            // Rows 0 to 7 form the 8-pixel border, so at column 30 row 7 is transparent and row 8
            // opaque.
            EXPECT_EQ(words[static_cast<std::size_t>(7 * w + 30)] & 0x8000, 0) << "the border's inner edge";
            EXPECT_NE(words[static_cast<std::size_t>(8 * w + 30)] & 0x8000, 0) << "the first row inside";
        }
    }
}

// Writing with and without the alpha channel gives identical levels, so in RGB565 mode neither
// alpha nor any effect it has on resampling reaches the words.
TEST(WriteMat, RGB565ModeIgnoresAlpha) {
    const Picture source = borderedWithAlpha(8);
    const MatWriteSettings o = levels(3);
    test::TempDir dir;
    const ParsedMat withAlpha = writeandparse(source, o, dir.file("a.mat"));
    const ParsedMat without = writeandparse(source.converted(PixelFormat::Bgr24), o, dir.file("b.mat"));
    EXPECT_EQ(withAlpha.textures[0].levels, without.textures[0].levels);
}
