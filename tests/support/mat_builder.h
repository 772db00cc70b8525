#pragma once
// MatBuilder: MAT files made in memory from header fields, records, textures and levels,
// so a test says what its file holds instead of carrying an opaque blob.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/mat.h"

namespace celforge::test {

struct MatTexture {
    MatTextureHeader header;
    std::vector<std::vector<std::uint8_t>> levels;  // level 0 first, each as stored
};

// Distinct, recognisable pixels: 16-bit words or 8-bit indices that depend on seed and position.
std::vector<std::uint8_t> pattern16(int width, int height, int seed);
std::vector<std::uint8_t> pattern8(int width, int height, int seed);

// Level sides for levels 1.. of a layout, worked out here on their own (not by the reader):
// the game's (w >> k, h >> k), or the sides halved with a minimum of 2; the quarter rule has
// no sides, only byte counts.
std::vector<std::size_t> levelByteSizes(MatLevelLayout layout, int width, int height, int mipCount, int bytesPerPixel);

// The stored bytes of a picture's rows, to compare with a file's pixels.
inline std::vector<std::uint8_t> bytesOf(const Picture& p) { return {p.data(), p.data() + p.byteSize()}; }

class MatBuilder {
public:
    MatHeader header;                            // RecordCount follows the textures unless set below
    std::optional<std::int32_t> recordCount;
    std::optional<std::vector<std::uint8_t>> recordBytes;  // raw records in place of the 40-byte ones
    std::vector<MatTexture> textures;
    std::vector<std::uint8_t> trailer;           // bytes after the last texture

    static MatBuilder rgb565();
    static MatBuilder argb1555();
    static MatBuilder argb4444();
    static MatBuilder indexed8();
    // MatType 0 with count records of 24 bytes (type 0, colour index, four floats), as real files have.
    static MatBuilder colourMat(int count, std::int32_t colorIndex);

    // A texture whose level 0 holds the pattern of seed and whose further levels (filler
    // bytes) follow the layout.
    MatBuilder& texture(int width, int height, int seed = 1, int mipCount = 1,
                        MatLevelLayout layout = MatLevelLayout::Game);
    MatBuilder& bits(std::int32_t bitsPerPixel, std::int32_t greenBits);

    int bytesPerPixel() const { return header.BitsPerPixel == 16 ? 2 : 1; }
    std::vector<std::uint8_t> bytes() const;
    void save(const std::string& path) const;
};

}  // namespace celforge::test
