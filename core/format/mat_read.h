#pragma once
// MAT textures: the layout records and the level decoders every MAT reader shares. MatFile
// (mat_file.h) reads a whole file with them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/bytes.h"
#include "core/system/fileio.h"
#include "core/format/picture.h"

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

}  // namespace celforge
