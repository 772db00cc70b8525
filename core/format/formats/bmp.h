#pragma once
// Windows BMP files: reading every standard layout into a Picture, writing the four formats a
// Picture holds. Readers check each header field against the bytes that really exist before
// they allocate anything.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/system/fileio.h"

namespace celforge {

namespace msg {
inline constexpr const char* NotABmp = "Not a valid BMP file";
inline constexpr const char* BmpCompression = "Unsupported BMP compression";
inline constexpr const char* BmpBitDepth = "Unsupported BMP bit depth";
inline constexpr const char* BmpMasks = "Invalid BMP colour masks";
inline constexpr const char* BmpRle = "Invalid BMP RLE data";
inline constexpr const char* EmptyPicture = "The picture is empty";
}  // namespace msg

// The compressions a BMP header may name.
enum BmpCompressionKind : std::uint32_t {
    BmpRgb = 0,
    BmpRle8 = 1,
    BmpRle4 = 2,
    BmpBitfields = 3,
    BmpJpeg = 4,
    BmpPng = 5,
    BmpAlphaBitfields = 6,
};

// What the file's headers say, already checked against the file's length.
struct BmpHeader {
    std::uint32_t headerSize = 0;   // 12 (OS/2 1.x), 16 or 64 (OS/2 2.x), 40, 52, 56, 108, 124
    int width = 0;
    int height = 0;                 // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;               // 1, 2, 4, 8, 16, 24 or 32
    std::uint32_t compression = BmpRgb;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue, for 16 and 32 bits
    std::uint32_t alphaMask = 0;          // 0: opaque; else a usable mask of a bit-fields file
    std::size_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 4;   // 3 in OS/2 1.x files
    std::size_t paletteCount = 0;        // entries present in the file (at most 256 are used)
    std::size_t pixelOffset = 0;
    std::size_t pixelBytes = 0;          // bytes of pixel data from pixelOffset on
};

// Parses and checks the headers. Raises the errors above, or "Read beyond end of file" for
// pixel data shorter than the header announces. The lengths the headers state (of the file, of
// the pixel data) are compared with `fileLength`, the length of the file the bytes begin; the
// bytes themselves need reach only to the end of the pixels.
BmpHeader readbmpheader(std::span<const std::uint8_t> bytes, std::uint64_t fileLength);
inline BmpHeader readbmpheader(std::span<const std::uint8_t> bytes) { return readbmpheader(bytes, bytes.size()); }
// The headers of a file, read from its first bytes alone and checked against its length (the
// pixel data must fit in the file); RLE runs are not walked. Memory stays that of the headers
// whatever the file's length.
BmpHeader readbmpfileheader(const std::string& path);

// Any standard Windows BMP held in memory. 1-, 2-, 4- and 8-bit and RLE files give Pal8;
// 16-bit 5-5-5 gives Rgb555; 16-bit with masks 0xF800, 0x07E0, 0x001F gives Rgb565; a
// bit-fields file whose header gives an alpha mask gives Bgra32; every other layout gives Bgr24.
Picture readbmp(std::span<const std::uint8_t> bytes, std::uint64_t fileLength);
inline Picture readbmp(std::span<const std::uint8_t> bytes) { return readbmp(bytes, bytes.size()); }
// How far a BMP file is read: to the end of the pixel data its info header describes (for RLE,
// a bound of four bytes a pixel), whatever lengths its headers state.
std::uint64_t bmpBytesNeeded(std::span<const std::uint8_t> start);
// The file read as far as bmpBytesNeeded says: the file errors, then those of readbmp.
Picture loadbmp(const std::string& path);

// A BMP in the picture's own format: 8 bits with its 256-colour table, 16 bits 5-5-5 (top bit
// 0), 16 bits with the 5-6-5 masks, or 24 bits (a picture with alpha loses it); bottom-up, rows
// padded to 4 bytes.
std::vector<std::uint8_t> encodebmp(const Picture& picture);
// encodebmp, written whole through writeFileAtomic.
void savebmp(const Picture& picture, const std::string& path, DeferredFlush* run = nullptr);

}  // namespace celforge
