#pragma once
// JPEG decoding at full size through libjpeg into a 24-bit Picture.
#include <cstdint>
#include <span>
#include <string>

#include "core/format/pixels/picture.h"

namespace celforge {

namespace msg {
inline constexpr const char* JpegTooManyScans = "JPEG file has too many scans";
// libjpeg's own text for data that ends before the picture does.
inline constexpr const char* JpegPrematureEnd = "Premature end of JPEG file";
inline constexpr const char* JpegTwoFrames = "Invalid JPEG file structure: two SOF markers";
// A scan's data runs on far beyond what any coding of its blocks takes.
inline constexpr const char* JpegScanTooLong = "Corrupt JPEG data: scan data longer than its blocks can take";
}  // namespace msg

// A progressive file may hold this many scans; more are refused before they cost decoding time.
inline constexpr int MaxJpegScans = 500;

// What a JPEG's frame header says.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour, 4 CMYK or YCCK
    bool progressive = false;
};

// Reads the headers only. Raises libjpeg's message for a file it cannot parse.
JpegHeader readjpegheader(std::span<const std::uint8_t> bytes);
// The same of a file, read a piece at a time: the file errors, then those of readjpegheader.
JpegHeader readjpegfileheader(const std::string& path);

// Full size, Bgr24. Grey files give grey pixels; CMYK and YCCK files (Adobe's inverted
// convention) are converted to colour. A damaged, truncated or unsupported file (12-bit,
// lossless), more than MaxJpegScans scans or more than MaxPixels pixels raise Error.
Picture decodejpeg(std::span<const std::uint8_t> bytes);
namespace detail {
// decodejpeg with the bytes handed to the walk and to libjpeg in pieces of `pieceBytes`, as a
// file is read: tests and the fuzzer compare it with the bytes given whole.
Picture decodejpegInPieces(std::span<const std::uint8_t> bytes, std::size_t pieceBytes);
}  // namespace detail

// decodejpeg of a file, read a piece at a time, so that its memory follows the picture and not
// the file's length: the file errors, then those of decodejpeg.
Picture loadjpeg(const std::string& path);

}  // namespace celforge
