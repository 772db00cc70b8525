#pragma once
// A whole MAT file read into memory: the facts its headers state, where each texture and level
// lies, and the decoding of any texture (cel) and level into a picture.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/mat_read.h"
#include "core/format/picture.h"

namespace celforge {

// How a file lays out the mip levels after level 0, which decides where the next texture
// starts: the game reads level k as (width >> k) x (height >> k); earlier Celforge versions wrote
// max(2, side / 2) from the previous level; the quarter rule skips S_k = S_(k-1) / 4 bytes from
// S_0 = the size of level 0 (its levels have the game's sides).
enum class MatLevelLayout { Game, HalvedMinimumTwo, QuarterSkip };

// Bytes of levels 1 .. mipCount - 1 of a texture whose level 0 is width x height (both > 0).
std::uint64_t mipTailBytes(MatLevelLayout layout, std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           int bytesPerPixel);

struct MatTextureLocation {
    std::uint64_t offset = 0;  // of the texture header; level 0 follows it
    MatTextureHeader header;
};

// The checks every reader of a texture MAT makes first, in this order: the header is whole
// ("Read beyond end of file"), its magic is "MAT " and its record count not negative
// (MatNotValid), it is no flat-colour material
// (MatFlatColour), and the first texture header is whole.
MatHeader checkTextureMatHeader(std::span<const std::uint8_t> bytes);

// How 16-bit words are taken: as the header's GreenBits says (5-5-5 for "1555", else 5-6-5),
// or always as 5-6-5, as the container readers take them.
enum class MatWords { AsDeclared, Rgb565 };

class MatFile {
public:
    // Reads the headers and finds every texture: the level layout whose total size is the
    // file's length, else the game's. Raises the errors of checkTextureMatHeader (a flat-colour
    // material excepted: it gives a MatFile with no textures), and, without allocating any
    // picture, "Read beyond end of file" when a texture header or a level 0 lies beyond the end,
    // "Invalid picture size" for a side of 0 or less, "Picture too large" for a level 0 of
    // more than MaxPixels pixels and "The textures differ in size".
    explicit MatFile(std::vector<std::uint8_t> bytes);

    const MatHeader& header() const { return header_; }
    bool isColourMaterial() const { return header_.isColourMat(); }
    // As the header states it; 16 means 16-bit words, any other value 8-bit indices.
    int bitsPerPixel() const { return header_.BitsPerPixel; }
    bool sixteenBit() const { return header_.BitsPerPixel == 16; }
    // "565", "1555" or "4444" for a 16-bit file whose GreenBits names one; else empty.
    std::string pixelLayout() const;
    // The material records the header announces (one per texture).
    int textureCount() const { return header_.RecordCount; }
    // The colour index of each record of a flat-colour material that the file holds whole.
    const std::vector<std::int32_t>& colourIndices() const { return colourIndices_; }

    // The first texture header (none for a flat-colour material: all zero).
    const MatTextureHeader& firstTexture() const { return first_; }
    int width() const { return first_.Width; }
    int height() const { return first_.Height; }
    // The levels the first texture's header declares, level 0 included.
    int mipCountDeclared() const { return first_.MipCount; }
    // The levels, from level 0 on, that every texture really holds whole in the file, as many
    // as are declared at most (at least 1 for a file with a texture, 0 without).
    int levelsPresent() const;

    MatLevelLayout levelLayout() const { return layout_; }
    const std::vector<MatTextureLocation>& textures() const { return textures_; }

    // Level `level` of texture `cel`, straight from the file's bytes: 8-bit indices coloured with
    // `colours` (a picture's palette), 16-bit words as `words` says. Raises "No texture N in this
    // MAT file" or "No level N in this texture" outside the file's counts, MatFlatColour for a
    // flat-colour material, and the decoders' errors (see decodeIndexedLevel).
    Picture decode(int cel, int level, const Palette& colours, MatWords words = MatWords::AsDeclared) const;

private:
    struct LevelPlace {
        std::uint64_t offset;
        int width, height;
    };
    LevelPlace levelPlace(const MatTextureLocation& texture, int level) const;
    int bytesPerPixel() const { return sixteenBit() ? 2 : 1; }

    std::vector<std::uint8_t> bytes_;
    MatHeader header_;
    MatTextureHeader first_{0, 0, 0, 0, 0, 0};
    std::vector<std::int32_t> colourIndices_;
    MatLevelLayout layout_ = MatLevelLayout::Game;
    std::vector<MatTextureLocation> textures_;
};

// How far a MAT file is read: its headers, and every texture the first texture header
// describes in the largest of the level layouts, with one byte more.
std::uint64_t matBytesNeeded(std::span<const std::uint8_t> start);
// A MAT file read as far as matBytesNeeded says; the file errors ("File not found", "File
// access denied") first.
MatFile readMat(const std::string& path);

}  // namespace celforge
