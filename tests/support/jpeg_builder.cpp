/*
 * Encodes a gradient picture with libjpeg into memory, and reshapes encoded files by walking their
 * marker segments. buildJpeg drives the compressor from a JpegLayout. setJpegSides and
 * repeatFirstScan find segments with findMarker, which starts past the SOI marker and steps from
 * segment to segment by their big-endian length fields. repeatFirstScan also finds where the first
 * scan's coded data ends, then splices copies of that scan into a new vector.
 */
#include "jpeg_builder.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace celforge::test {

namespace {

constexpr std::uint8_t Sos = 0xDA;

std::size_t segmentLength(const std::vector<std::uint8_t>& jpeg, std::size_t at) {
    // The two bytes after the marker code hold the length, big-endian, counting themselves but not
    // the FF and code bytes: 00 11 gives 17. `at` throws on a truncated file.
    return static_cast<std::size_t>(jpeg.at(at + 2) << 8 | jpeg.at(at + 3));
}

// Offset of the first marker with the code, walking the segments from the start of the file.
std::size_t findMarker(const std::vector<std::uint8_t>& jpeg, bool (*wanted)(std::uint8_t)) {
    // Starts at 2 to skip SOI, which has no length. Each step moves past the 2 marker bytes plus
    // the segment's length.
    for (std::size_t at = 2; at + 4 <= jpeg.size(); at += 2 + segmentLength(jpeg, at)) {
        // A non-FF byte where a marker should be means the walk has left the segment structure, so
        // it stops and throws.
        if (jpeg[at] != 0xFF) break;
        if (wanted(jpeg[at + 1])) return at;
    }
    throw std::runtime_error("marker not found");
}

// C4 (DHT), C8 (JPG) and CC (DAC) share the C0 to CF range but are not frame headers.
bool isFrame(std::uint8_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }
bool isScan(std::uint8_t code) { return code == Sos; }

// End of a scan's coded data: the next marker that is neither stuffing (FF 00) nor a restart.
std::size_t scanEnd(const std::vector<std::uint8_t>& jpeg, std::size_t sos) {
    // Coded data begins right after the SOS header segment.
    for (std::size_t at = sos + 2 + segmentLength(jpeg, sos); at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF) continue;
        std::uint8_t code = jpeg[at + 1];
        // FF 00 is a stuffed data byte and FF D0 to FF D7 are restarts inside the data. Any other
        // code starts what follows the scan, such as the next SOS of a progressive file or EOI.
        if (code != 0 && (code < 0xD0 || code > 0xD7)) return at;
    }
    throw std::runtime_error("scan does not end");
}

}  // namespace

std::vector<std::uint8_t> buildJpeg(const JpegLayout& layout) {
    // libjpeg's standard error manager ends the process on a fatal error, so a bad layout stops
    // the run instead of throwing.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(layout.width);
    c.image_height = static_cast<JDIMENSION>(layout.height);
    c.input_components = layout.components;
    c.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, layout.quality, TRUE);
    if (layout.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(layout.width * layout.components));
    for (int y = 0; y < layout.height; ++y) {
        // Byte i of row y is (i * 5 + y * 9) mod 256: in row 1, byte 2 is 19.
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 5 + static_cast<std::size_t>(y) * 9);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> bytes(out, out + outSize);
    // jpeg_mem_dest allocated the buffer with malloc, so it is released with free once copied.
    std::free(out);
    return bytes;
}

void setJpegSides(std::vector<std::uint8_t>& jpeg, std::uint16_t width, std::uint16_t height) {
    const std::size_t sof = findMarker(jpeg, isFrame);
    // In SOF, precision sits at +4 after FF, code and length; height is at +5 and width at +7,
    // each big-endian.
    jpeg.at(sof + 5) = static_cast<std::uint8_t>(height >> 8);
    jpeg.at(sof + 6) = static_cast<std::uint8_t>(height);
    jpeg.at(sof + 7) = static_cast<std::uint8_t>(width >> 8);
    jpeg.at(sof + 8) = static_cast<std::uint8_t>(width);
}

std::vector<std::uint8_t> repeatFirstScan(const std::vector<std::uint8_t>& jpeg, int extra) {
    const std::size_t sos = findMarker(jpeg, isScan);
    const std::size_t end = scanEnd(jpeg, sos);
    // The copy ends where the first scan's data ends. The extra scans are inserted there, then the
    // rest follows: with extra 2, the first scan appears three times in a row.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < extra; ++i) out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(sos), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(end), jpeg.end());
    return out;
}

}  // namespace celforge::test
