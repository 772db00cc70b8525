#pragma once
// MAT textures: the layout records and the level decoders, and a whole MAT file read into memory:
// the facts its headers state, where each texture and level lies, and the decoding of any texture
// (cel) and level into a picture.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/formats/bytes.h"
#include "core/system/fileio.h"
#include "core/format/pixels/picture.h"

namespace celforge {

// Little-endian 32-bit fields at offset 0 of a file.
struct MatHeader {
    static constexpr std::size_t Size = 76;
    std::array<char, 4> Magic{'M', 'A', 'T', ' '};
    std::int32_t Version = 50;       // offset 4
    std::int32_t MatType = 2;        // 0: colour MAT, no pixels; anything else: texture MAT
    std::int32_t RecordCount = 1;    // material records, one per texture
    std::int32_t TextureCount = 1;   // offset 16
    std::int32_t Word20 = 1;         // offset 20
    std::int32_t BitsPerPixel = 16;  // 16, or any other value for 8-bit
    std::int32_t RedBits = 5, GreenBits = 6, BlueBits = 5;
    std::int32_t RedShift = 11, GreenShift = 5, BlueShift = 0;
    std::int32_t RedLoss = 3, GreenLoss = 2, BlueLoss = 3;
    std::array<std::int32_t, 3> Tail{};  // offsets 64, 68, 72

    bool hasMagic() const { return Magic == std::array<char, 4>{'M', 'A', 'T', ' '}; }
    bool isColourMat() const { return MatType == 0; }
};

// One per texture, from offset 76; texture readers skip them.
struct MatMaterialRecord {
    static constexpr std::size_t Size = 40;
    std::int32_t Kind = 8;
    std::int32_t ColorIndex = 0;
    std::array<std::int32_t, 3> Words8{};  // offsets 8, 12, 16
    float Float20 = 1.0f;
    std::int32_t Word24 = 0;
    std::int32_t Word28 = 4;
    std::int32_t Word32 = 4;
    std::int32_t TextureIndex = 0;
};

// Before each texture's levels.
struct MatTextureHeader {
    static constexpr std::size_t Size = 24;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Transparent = 0;
    std::int32_t Word12 = 0;
    std::int32_t Word16 = 0;
    std::int32_t MipCount = 1;
};

// Parsing raises "Read beyond end of file" when fewer bytes than the record are given.
MatHeader parseMatHeader(std::span<const std::uint8_t> bytes);
MatMaterialRecord parseMatMaterialRecord(std::span<const std::uint8_t> bytes);
MatTextureHeader parseMatTextureHeader(std::span<const std::uint8_t> bytes);
void appendMatHeader(ByteWriter& out, const MatHeader& header);
void appendMatMaterialRecord(ByteWriter& out, const MatMaterialRecord& record);
void appendMatTextureHeader(ByteWriter& out, const MatTextureHeader& header);

// The MAT header at the start of the file, and a texture header at an offset; the file is left
// just after the record read. "Read beyond end of file" when the file is shorter.
MatHeader readMatHeader(InputFile& file);
MatTextureHeader readMatTextureHeader(InputFile& file, std::uint64_t offset);

// Offset of the first texture header.
constexpr std::uint64_t firstTextureOffset(std::int32_t recordCount) {
    return MatHeader::Size + MatMaterialRecord::Size * static_cast<std::uint64_t>(recordCount < 0 ? 0 : recordCount);
}

// "565", "1555", "4444" for a 16-bit header's GreenBits; empty for any other value.
std::string pixelFormatLabel(std::int32_t greenBits);

// Pixels of a level of width x height. Raises an Error for a side of 0 or less and for more
// than MaxPixels pixels.
std::uint64_t levelPixels(std::int32_t width, std::int32_t height);

// One level's pixels straight into a picture, rows top to bottom as the file stores them.
// 8-bit indices give an 8-bit picture with the given colours; 16-bit words give a 5-6-5
// picture, or 5-5-5 (bit 15 kept, not shown) when is1555. Both raise an Error, before anything
// is allocated, for a side of 0 or less, more than MaxPixels pixels or fewer bytes than the
// level needs ("Read beyond end of file"); 8-bit levels also for a side over 65535.
Picture decodeIndexedLevel(std::span<const std::uint8_t> pixels, int width, int height, const Palette& colours);
Picture decodeWordLevel(std::span<const std::uint8_t> pixels, int width, int height, bool is1555);
// The same, reading the level from the file's position; the file is left just after it.
Picture readIndexedLevel(InputFile& file, int width, int height, const Palette& colours);
Picture readWordLevel(InputFile& file, int width, int height, bool is1555);

inline constexpr const char* MatNotValid = "Not a valid MAT file!";
inline constexpr const char* MatFlatColour = "flat color texture NOT supported!";
inline constexpr const char* MatTooLarge = "Not enough memory to read this MAT file";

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
