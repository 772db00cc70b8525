#pragma once
// PNG files through libspng: every colour type and bit depth read into a Picture (Bgra32 when the
// file has alpha or a transparent colour, else Bgr24), and any Picture written. Sizes are checked
// against the file and the caps below before anything is allocated or inflated.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/system/fileio.h"

namespace celforge {

namespace msg {
inline constexpr const char* NotAPng = "Not a valid PNG file";
// The picture needs more data than the compressed bytes present can possibly inflate to.
inline constexpr const char* PngDataShort = "PNG image data ends before the picture does";
// The compressed data is larger than any coding of the picture it announces: it would inflate
// past the picture (an inflate bomb, or a header that understates the picture).
inline constexpr const char* PngDataExcess = "PNG image data inflates past the picture's size";
// A chunk beyond MaxPngChunkBytes, or text and profiles that inflate past MaxPngChunkCache.
inline constexpr const char* PngChunkTooLarge = "PNG metadata chunk too large";
}  // namespace msg

// No chunk other than image data may be larger than this; text and profile chunks together
// (compressed ones inflated) may hold this much memory.
inline constexpr std::size_t MaxPngChunkBytes = std::size_t{4} << 20;
inline constexpr std::size_t MaxPngChunkCache = std::size_t{16} << 20;
// The inflated image data (filter bytes included) of the largest picture allowed at 8 bits per
// channel with alpha; a 16-bit file of as many pixels is refused.
inline constexpr std::uint64_t MaxPngInflatedBytes = (MaxPixels + (std::uint64_t{1} << 16)) * 4;

// Samples per pixel of a colour type.
inline int pngChannels(int colourType) {
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// What the file's header says, with the sizes the checks compare.
struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 0;     // 1, 2, 4, 8 or 16
    int colourType = 0;   // 0 grey, 2 colour, 3 palette, 4 grey and alpha, 6 colour and alpha
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk
    std::uint64_t imageDataBytes = 0;  // compressed bytes of every IDAT chunk present
    std::uint64_t inflatedBytes = 0;   // what the header says the image data inflates to

    bool hasAlpha() const { return colourType == 4 || colourType == 6 || transparentColour; }
    int bitsPerPixel() const { return pngChannels(colourType) * bitDepth; }
};

// Parses and checks the headers. Raises "Not a valid PNG file" (with libspng's reason), "Picture
// too large", or the two data-size errors above.
PngHeader readpngheader(std::span<const std::uint8_t> bytes);
// The same of a file, its image data counted by the chunks' headers and never read: memory
// stays that of the chunks before the image data, whatever the file's length.
PngHeader readpngfileheader(const std::string& path);

// Bgra32 when the header has alpha, else Bgr24. 16-bit samples are reduced to 8 bits, rounded
// to the nearest value; gamma, chromaticity and colour-profile chunks are not applied.
Picture decodepng(std::span<const std::uint8_t> bytes);
namespace detail {
// libspng's row decoder for every file, those decodepng reads by the fast path included, under
// the same checks; decodepng takes it for the files the fast path does not read. Tests and the
// fuzzer run both paths over the same bytes.
Picture decodepngRows(std::span<const std::uint8_t> bytes);
}  // namespace detail

// How far a PNG file is read: its chunks up to the end of IEND, walked by their headers (the
// whole file when a chunk header is damaged or IEND is missing).
std::uint64_t pngBytesNeeded(std::span<const std::uint8_t> start);
// The file read as far as pngBytesNeeded says: the file errors, then those of decodepng.
Picture loadpng(const std::string& path);

// A Pal8 picture as a palette PNG of its 256 colours; Bgra32 as colour with alpha; every other
// format as 8-bit colour.
std::vector<std::uint8_t> encodepng(const Picture& picture);
// encodepng, written whole through writeFileAtomic.
void savepng(const Picture& picture, const std::string& path, DeferredFlush* run = nullptr);

}  // namespace celforge
