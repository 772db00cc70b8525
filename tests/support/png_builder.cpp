/*
 * Writes PNG files chunk by chunk: signature, IHDR with optional PLTE and tRNS, the image data cut
 * into IDAT chunks, any extra chunks, and IEND. buildPng filters each row itself, lets the layout
 * damage the filtered rows and the deflated stream through its hooks, then deflates with zlib.
 * buildPngOfZeros skips rows and deflates a count of zeros in 1 MiB blocks, so a huge inflated
 * size costs little memory. appendPngChunk gives every chunk its length and CRC, so hook damage
 * stays inside well-formed chunks.
 */
#include "png_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace celforge::test {

namespace {

void bigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::vector<std::uint8_t> signatureAndHeader(const PngLayout& layout) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    bigEndian32(ihdr, layout.width);
    bigEndian32(ihdr, layout.height);
    // IHDR's last five bytes: bit depth, colour type, compression 0, filter method 0, interlace
    // method.
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(layout.bitDepth), static_cast<std::uint8_t>(layout.colourType), 0, 0,
                             static_cast<std::uint8_t>(layout.interlaced ? 1 : 0)});
    appendPngChunk(png, "IHDR", ihdr);
    if (!layout.palette.empty()) appendPngChunk(png, "PLTE", layout.palette);
    if (!layout.transparency.empty()) appendPngChunk(png, "tRNS", layout.transparency);
    return png;
}

// Deflates `count` bytes produced by `next(chunk)` into one zlib stream.
template <class Produce>
std::vector<std::uint8_t> deflateStream(std::uint64_t count, Produce produce, int level = 9) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) throw std::runtime_error("deflateInit");
    std::vector<std::uint8_t> out, input(std::size_t{1} << 20), buffer(std::size_t{1} << 16);
    int flush = Z_NO_FLUSH;
    do {
        // Input is refilled only when all of it was consumed and the stream is not finishing.
        // Z_FINISH is set with the last block; a count of 0 finishes at once, giving a stream of
        // no data.
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, input.size()));
            produce(input.data(), n);
            count -= n;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(n);
            if (count == 0) flush = Z_FINISH;
        }
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, flush);
        out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (!(flush == Z_FINISH && z.avail_out != 0));
    deflateEnd(&z);
    return out;
}

std::vector<std::uint8_t> finish(std::vector<std::uint8_t> png, const std::vector<std::uint8_t>& idat,
                                 const PngLayout& layout = {}) {
    // Without a chunk size the whole stream is one step, at least 1: a 10-byte stream split by 4
    // gives IDATs of 4, 4 and 2.
    const std::size_t step = layout.imageDataChunk ? layout.imageDataChunk : std::max<std::size_t>(idat.size(), 1);
    // `at == 0` makes an empty stream still yield one empty IDAT.
    for (std::size_t at = 0; at < idat.size() || at == 0; at += step) {
        const auto from = idat.begin() + static_cast<std::ptrdiff_t>(at);
        appendPngChunk(png, "IDAT", {from, from + static_cast<std::ptrdiff_t>(std::min(step, idat.size() - at))});
    }
    for (const auto& [type, data] : layout.afterImageData) appendPngChunk(png, type, data);
    appendPngChunk(png, "IEND", {});
    return png;
}

int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    // Since p = a + b - c, pa, pb and pc are p's distances from a, b and c; ties prefer a, then b.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row as stored under filter `type`: each byte less its prediction from the byte a pixel
// before (a), the byte above (b) and the byte above that one (c).
void appendFilteredRow(std::vector<std::uint8_t>& out, std::uint8_t type, const std::uint8_t* row,
                       const std::uint8_t* above, std::size_t n, std::size_t bpp) {
    out.push_back(type);
    for (std::size_t i = 0; i < n; ++i) {
        // a and c are 0 within the first bpp bytes, and b and c are 0 on the first row.
        const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0;
        const int c = above && i >= bpp ? above[i - bpp] : 0;
        // Filter bytes other than 1 to 4 predict 0, storing the row unchanged under that byte.
        const int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paethPredictor(a, b, c) : 0;
        // The difference wraps to 8 bits: a sample of 3 predicted as 10 is stored as 249.
        out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
    }
}

}  // namespace

void appendPngChunk(std::vector<std::uint8_t>& png, const std::string& type, const std::vector<std::uint8_t>& data) {
    bigEndian32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length.
    const uLong crc = crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
    bigEndian32(png, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> buildPng(const PngLayout& layout) {
    // Row length comes from rows and height, not from width, so rows of any length can be given;
    // height 0 gives 0.
    const std::size_t rowBytes = layout.height == 0 ? 0 : layout.rows.size() / layout.height;
    const int channels = layout.colourType == 2 ? 3 : layout.colourType == 4 ? 2 : layout.colourType == 6 ? 4 : 1;
    // Bytes per pixel, at least 1 for depths under 8: 8-bit RGBA gives 4, 16-bit RGB 6, 1-bit grey
    // 1.
    const std::size_t bpp = std::max(1, channels * layout.bitDepth / 8);
    std::vector<std::uint8_t> filtered;
    for (std::size_t y = 0; y < layout.height; ++y) {
        // Filters cycle by row: {1, 4} gives 1, 4, 1, 4.
        const std::uint8_t type = layout.filters.empty() ? 0 : layout.filters[y % layout.filters.size()];
        const std::uint8_t* row = layout.rows.data() + y * rowBytes;
        // Predictions use the previous unfiltered row.
        appendFilteredRow(filtered, type, row, y ? row - rowBytes : nullptr, rowBytes, bpp);
    }
    if (layout.editRows) layout.editRows(filtered);
    std::size_t at = 0;
    // Hands deflateStream successive slices of the filtered rows.
    auto idat = deflateStream(filtered.size(), [&](std::uint8_t* out, std::size_t n) {
        std::copy_n(filtered.begin() + static_cast<std::ptrdiff_t>(at), n, out);
        at += n;
    });
    if (layout.editStream) layout.editStream(idat);
    return finish(signatureAndHeader(layout), idat, layout);
}

std::vector<std::uint8_t> deflatedZeros(std::uint64_t count) {
    // Zeros compress just as well at the fastest level.
    return deflateStream(count, [](std::uint8_t* out, std::size_t n) { std::fill_n(out, n, 0); }, Z_BEST_SPEED);
}

std::vector<std::uint8_t> buildPngOfZeros(const PngLayout& header, std::uint64_t inflated) {
    auto stream = deflatedZeros(inflated);
    if (header.editStream) header.editStream(stream);
    // The default layout means one IDAT and no extra chunks, whatever imageDataChunk or
    // afterImageData the header holds.
    return finish(signatureAndHeader(header), stream);
}

std::vector<std::uint8_t> withChunkAfterHeader(std::vector<std::uint8_t> png, const std::string& type,
                                               const std::vector<std::uint8_t>& data) {
    // Signature 8, chunk length, type and CRC 12, IHDR data 13, assuming IHDR is the first chunk.
    constexpr std::size_t afterHeader = 8 + 12 + 13;
    std::vector<std::uint8_t> chunk;
    appendPngChunk(chunk, type, data);
    png.insert(png.begin() + afterHeader, chunk.begin(), chunk.end());
    return png;
}

}  // namespace celforge::test
