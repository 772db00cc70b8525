/*
 * Assembles MAT files in memory from a header, material records, textures and trailing bytes.
 * Factory functions preset the header's pixel fields. texture() appends a texture whose level 0 is
 * a recognisable pattern and whose further levels are filler sized by levelByteSizes. bytes()
 * writes everything in order: header, records, each texture header with its levels, trailer. The
 * header's record and texture counts are filled in only there, so they follow the textures added
 * unless recordCount is set.
 */
#include "mat_builder.h"

#include <algorithm>

#include "testsupport.h"

namespace celforge::test {

std::vector<std::uint8_t> pattern16(int width, int height, int seed) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Mixes seed, row and column, with the top bit set in column 0 only: seed 1 at (0, 0)
            // gives 0x9003. Stored low byte first.
            auto word = static_cast<std::uint16_t>(seed * 4099 + y * 131 + x * 7 + (x == 0 ? 0x8000 : 0));
            out.push_back(static_cast<std::uint8_t>(word));
            out.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    return out;
}

std::vector<std::uint8_t> pattern8(int width, int height, int seed) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(static_cast<std::uint8_t>(seed * 37 + y * 16 + x));
    return out;
}

std::vector<std::size_t> levelByteSizes(MatLevelLayout layout, int width, int height, int mipCount, int bpp) {
    std::vector<std::size_t> sizes;
    std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // The quarter rule starts from level 0's byte count.
    std::size_t quarter = w * h * static_cast<std::size_t>(bpp);
    // Starts at 1, so mipCount 1 or less gives no further levels.
    for (int k = 1; k < mipCount; ++k) {
        switch (layout) {
        case MatLevelLayout::Game:
            // Each level shifts the original sides, not the previous level's: a 5x3 texture at k 2
            // gives 1x0, so 0 bytes.
            sizes.push_back((w >> k) * (h >> k) * static_cast<std::size_t>(bpp));
            break;
        case MatLevelLayout::HalvedMinimumTwo:
            // Halving builds on the previous level with a floor of 2: 5x3 becomes 2x2, then 2x2
            // again.
            w = std::max<std::size_t>(2, w / 2);
            h = std::max<std::size_t>(2, h / 2);
            sizes.push_back(w * h * static_cast<std::size_t>(bpp));
            break;
        case MatLevelLayout::QuarterSkip:
            // Each level is a quarter of the previous byte count: 8x8 at 2 bytes gives 128, then
            // 32, then 8.
            quarter /= 4;
            sizes.push_back(quarter);
            break;
        }
    }
    return sizes;
}

// Relies entirely on MatHeader's default field values.
MatBuilder MatBuilder::rgb565() { return MatBuilder{}; }

MatBuilder MatBuilder::argb1555() {
    MatBuilder b;
    b.bits(16, 5);
    b.header.RedShift = 10;
    b.header.GreenLoss = 3;
    return b;
}

MatBuilder MatBuilder::argb4444() {
    MatBuilder b;
    b.bits(16, 4);
    return b;
}

MatBuilder MatBuilder::indexed8() {
    MatBuilder b;
    b.bits(8, 0);
    b.header.Word20 = 0;
    return b;
}

MatBuilder MatBuilder::colourMat(int count, std::int32_t colorIndex) {
    MatBuilder b = indexed8();
    // recordCount is set explicitly because no textures are added, so the header still announces
    // count records.
    b.header.MatType = 0;
    b.recordCount = count;
    ByteWriter records;
    for (int i = 0; i < count; ++i) {
        // Each raw record is 24 bytes: two int32 values, then four floats of which only the last
        // is 1.0.
        records.i32(0);
        records.i32(colorIndex);
        for (int f = 0; f < 4; ++f) records.f32(f == 3 ? 1.0f : 0.0f);
    }
    b.recordBytes = records.bytes();
    return b;
}

MatBuilder& MatBuilder::texture(int width, int height, int seed, int mipCount, MatLevelLayout layout) {
    MatTexture t;
    t.header.Width = width;
    t.header.Height = height;
    t.header.MipCount = mipCount;
    const int bpp = bytesPerPixel();
    // bpp is read from the header as it is now, so bits() must come before texture() to choose the
    // pattern.
    t.levels.push_back(bpp == 2 ? pattern16(width, height, seed) : pattern8(width, height, seed));
    for (std::size_t size : levelByteSizes(layout, width, height, mipCount, bpp))
        t.levels.emplace_back(size, std::uint8_t{0xEE});
    textures.push_back(std::move(t));
    return *this;
}

MatBuilder& MatBuilder::bits(std::int32_t bitsPerPixel, std::int32_t greenBits) {
    header.BitsPerPixel = bitsPerPixel;
    header.GreenBits = greenBits;
    return *this;
}

std::vector<std::uint8_t> MatBuilder::bytes() const {
    ByteWriter out;
    MatHeader h = header;
    h.RecordCount = recordCount.value_or(static_cast<std::int32_t>(textures.size()));
    // TextureCount copies RecordCount, so a colourMat of count records also announces count
    // textures.
    h.TextureCount = h.RecordCount;
    appendMatHeader(out, h);
    // Raw records replace the generated ones; otherwise each texture gets one default record
    // pointing at its index.
    if (recordBytes) {
        out.bytes(recordBytes->data(), recordBytes->size());
    } else {
        for (std::size_t k = 0; k < textures.size(); ++k) {
            MatMaterialRecord record;
            record.TextureIndex = static_cast<std::int32_t>(k);
            appendMatMaterialRecord(out, record);
        }
    }
    for (const MatTexture& t : textures) {
        appendMatTextureHeader(out, t.header);
        for (const auto& level : t.levels) out.bytes(level.data(), level.size());
    }
    out.bytes(trailer.data(), trailer.size());
    return out.bytes();
}

void MatBuilder::save(const std::string& path) const { writeBytes(path, bytes()); }

}  // namespace celforge::test
