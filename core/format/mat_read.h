#pragma once
// MAT textures: the layout records, the decoders every MAT reader shares, and the main
// reader that loads a file into the Workspace.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/bytes.h"
#include "core/system/fileio.h"
#include "core/format/picture.h"

namespace celforge {

class Host;
class Workspace;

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

// How a multi-texture file lays out the mip levels after level 0, which decides where the
// next texture starts: the game reads level k as (width >> k) x (height >> k); earlier Celforge
// versions wrote max(2, side / 2) from the previous level; the quarter rule skips
// S_k = S_(k-1) / 4 bytes from S_0 = the size of level 0.
enum class MatLevelLayout { Game, HalvedMinimumTwo, QuarterSkip };

// Bytes of levels 1 .. mipCount - 1 of a texture whose level 0 is width x height (both > 0).
std::uint64_t mipTailBytes(MatLevelLayout layout, std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           int bytesPerPixel);

struct MatTextureLocation {
    std::uint64_t offset = 0;  // of the texture header; level 0 follows it
    MatTextureHeader header;
};

struct MatTextureMap {
    MatLevelLayout layout = MatLevelLayout::Game;
    std::vector<MatTextureLocation> textures;
};

// Finds every texture of the MAT open in the SharedFile: the layout whose total size is the
// file's length, else the game's. Raises an Error, without allocating any picture, when a
// texture header or a level 0 lies beyond the end of the file, when a side is 0 or negative,
// when a level 0 has more than MaxPixels pixels, or when the textures differ in size.
MatTextureMap locateTextures(const MatHeader& header, int bytesPerPixel);

// "565", "1555", "4444" for a 16-bit header's GreenBits; empty for any other value.
std::string pixelFormatLabel(std::int32_t greenBits);

// Pixels of a level of width x height. Raises an Error for a side of 0 or less and for more
// than MaxPixels pixels.
std::uint64_t levelPixels(std::int32_t width, std::int32_t height);

// Width and height of the picture being converted; one current instance.
struct TImageInfo {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
};
TImageInfo& ImageInfo();

// The one input file through which texture pixels are read. The operation that opens it
// closes it again (SharedFileSession does both).
InputFile& SharedFile();

class SharedFileSession {
public:
    explicit SharedFileSession(const std::string& path) { SharedFile().open(path); }
    ~SharedFileSession() { SharedFile().close(); }
    SharedFileSession(const SharedFileSession&) = delete;
    SharedFileSession& operator=(const SharedFileSession&) = delete;
};

// The colours of 8-bit textures as a BMP holds them, rebuilt from ActivePalette() by palettetodib.
Palette& DibPalette();
void palettetodib();

// Consumes height rows of width palette indices from the SharedFile's position, top row
// first, and gives an 8-bit picture coloured with the DibPalette. Raises an Error, before
// allocating anything, for a side of 0, a negative side, a side over 65535, more pixels than
// MaxPixels or more bytes than remain in the file.
Picture tex8tobitmap(int width, int height);
// Consumes height rows of 2 * width bytes: a 5-6-5 picture, or 5-5-5 (bit 15 kept, not shown)
// when is1555. The same checks as tex8tobitmap except the 65535 limit.
Picture tex16tobitmap(int width, int height, bool is1555);

inline constexpr const char* MatNotValid = "Not a valid MAT file!";
inline constexpr const char* MatFlatColour = "flat color texture NOT supported!";
inline constexpr const char* MatTooLarge = "Not enough memory to read this MAT file";

// Loads a MAT file into the workspace: one picture, or the cels of a multi-texture file. A
// reading failure abandons the file and keeps what changed before it; its reason is given back
// (the file error, MatNotValid for a wrong magic, MatFlatColour for a flat-colour material),
// empty when the file was read. Add Cell's two refusals show their own messages.
std::string loadmat(Workspace& workspace, Host& host, const std::string& FileName);
// loadmat, then a failure's reason in a message box.
void matopen(Workspace& workspace, Host& host, const std::string& FileName);

}  // namespace celforge
