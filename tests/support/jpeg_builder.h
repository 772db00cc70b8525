#pragma once
// Builds JPEG files with libjpeg's own encoder, and bends them the ways tests need: other sides
// in the frame header, a first scan repeated many times.
#include <cstdint>
#include <vector>

namespace celforge::test {

struct JpegLayout {
    int width = 8;
    int height = 8;
    int components = 3;  // 1 grey, 3 colour
    bool progressive = false;
    int quality = 75;
};

// A picture of a smooth gradient, encoded.
std::vector<std::uint8_t> buildJpeg(const JpegLayout& layout);

// Rewrites the sides announced by the frame header (SOFn); the coded data stays as it was.
void setJpegSides(std::vector<std::uint8_t>& jpeg, std::uint16_t width, std::uint16_t height);

// Inserts `extra` copies of the first scan (its SOS segment and coded data) after it: a file of
// 1 + extra + the original scans.
std::vector<std::uint8_t> repeatFirstScan(const std::vector<std::uint8_t>& jpeg, int extra);

}  // namespace celforge::test
