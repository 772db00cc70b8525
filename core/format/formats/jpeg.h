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

// Full size, Bgr24. Grey files give grey pixels; CMYK and YCCK files (Adobe's inverted
// convention) are converted to colour. A damaged, truncated or unsupported file (12-bit,
// lossless), more than MaxJpegScans scans or more than MaxPixels pixels raise Error.
Picture decodejpeg(std::span<const std::uint8_t> bytes);
Picture loadjpeg(const std::string& path);

}  // namespace celforge
