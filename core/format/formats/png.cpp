// PNG through libspng. Before the library inflates anything the header is checked against the
// pixel cap and the compressed data present: deflate codes at most 258 bytes in two bits, so
// data that would have to inflate more than that is cut short, and data larger than any coding
// of the announced rows holds more than the picture.
#include "core/format/formats/png.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/format/formats/bmp.h"
#include "core/format/formats/file_bytes.h"
#include "core/format/formats/png_truecolour.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

constexpr std::uint64_t MaxInflateRatio = 1032;
// Room for the zlib header, block headers and the end code of a tiny stream.
constexpr std::uint64_t DeflateSlack = 4096;

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

[[noreturn]] void fail(int code) {
    if (code == SPNG_EOF || code == SPNG_IO_EOF) throw Error(msg::ReadBeyondEnd);
    if (code == SPNG_ECHUNK_LIMITS) throw Error(msg::PngChunkTooLarge);
    throw Error(std::string(msg::NotAPng) + " (" + spng_strerror(code) + ")");
}

void check(int code) {
    if (code != 0) fail(code);
}

Context newContext(int flags) {
    Context ctx(spng_ctx_new(flags), spng_ctx_free);
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Compressed bytes of the IDAT chunks, walking the chunk headers; a chunk cut by the end of the
// file counts the bytes present.
std::uint64_t imageDataBytes(std::span<const std::uint8_t> bytes) {
    std::uint64_t total = 0;
    for (std::uint64_t pos = 8; pos + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint64_t length = bigEndian32(chunk);
        const std::uint64_t present = std::min<std::uint64_t>(length, bytes.size() - (pos + 8));
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) total += present;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        pos += 12 + length;
    }
    return total;
}

// One stored row of `width` pixels: its filter byte and its samples.
std::uint64_t scanlineBytes(std::uint64_t width, const spng_ihdr& ihdr) {
    if (width == 0) return 0;
    return 1 + (width * static_cast<std::uint64_t>(pngChannels(ihdr.color_type)) * ihdr.bit_depth + 7) / 8;
}

std::uint64_t inflatedBytes(const spng_ihdr& ihdr) {
    const std::uint64_t w = ihdr.width, h = ihdr.height;
    if (ihdr.interlace_method == SPNG_INTERLACE_NONE) return h * scanlineBytes(w, ihdr);
    struct Pass { std::uint64_t x0, y0, dx, dy; };
    constexpr Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : adam7) {
        const std::uint64_t pw = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t ph = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
        total += ph * scanlineBytes(pw, ihdr);
    }
    return total;
}

Context openDecoder(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0)
        throw Error(msg::NotAPng);
    Context ctx = newContext(0);
    check(spng_set_chunk_limits(ctx.get(), MaxPngChunkBytes, MaxPngChunkCache));
    check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
    return ctx;
}

void checkSizes(const PngHeader& h) {
    if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) > MaxPixels ||
        h.inflatedBytes > MaxPngInflatedBytes)
        throw Error(msg::PictureTooLarge);
    if (h.inflatedBytes > h.imageDataBytes * MaxInflateRatio + DeflateSlack) throw Error(msg::PngDataShort);
    if (h.imageDataBytes > h.inflatedBytes + h.inflatedBytes / 8 + DeflateSlack) throw Error(msg::PngDataExcess);
}

PngHeader headerOf(spng_ctx* ctx, std::uint64_t imageData) {
    spng_ihdr ihdr{};
    check(spng_get_ihdr(ctx, &ihdr));
    if (ihdr.width > MaxPixels || ihdr.height > MaxPixels) throw Error(msg::PictureTooLarge);
    PngHeader h;
    h.width = static_cast<int>(ihdr.width);
    h.height = static_cast<int>(ihdr.height);
    h.bitDepth = ihdr.bit_depth;
    h.colourType = ihdr.color_type;
    h.interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    spng_trns trns{};
    const int transparency = spng_get_trns(ctx, &trns);
    if (transparency != 0 && transparency != SPNG_ECHUNKAVAIL) fail(transparency);
    h.transparentColour = transparency == 0;
    h.imageDataBytes = imageData;
    h.inflatedBytes = inflatedBytes(ihdr);
    checkSizes(h);
    return h;
}

// --- Decoding -----------------------------------------------------------------------------------

std::uint8_t reduce16(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

// The pixels first, first + step, ... of one row as libspng gives it (RGB8, RGBA8 or host-endian
// RGBA16; `in` at pixel `first`) into the picture's row; `in` may be that row itself.
void storeRow(const std::uint8_t* in, int format, Picture& picture, int y, int first, int step) {
    const int w = picture.width();
    const int outStep = picture.bytesPerPixel();
    std::uint8_t* out = picture.row(y) + static_cast<std::size_t>(first) * outStep;
    if (format == SPNG_FMT_RGBA16) {
        std::uint16_t s[4];
        for (int x = first; x < w; x += step, in += 8 * step, out += outStep * step) {
            std::memcpy(s, in, sizeof s);
            out[0] = reduce16(s[2]), out[1] = reduce16(s[1]), out[2] = reduce16(s[0]);
            if (outStep == 4) out[3] = reduce16(s[3]);
        }
        return;
    }
    const int inStep = format == SPNG_FMT_RGBA8 ? 4 : 3;
    for (int x = first; x < w; x += step, in += inStep * step, out += inStep * step) {
        const std::uint8_t red = in[0], green = in[1], blue = in[2];
        out[0] = blue, out[1] = green, out[2] = red;
        if (inStep == 4) out[3] = in[3];
    }
}

// The columns of each Adam7 pass: its first column and its step.
constexpr int Adam7FirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int Adam7ColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

int outputFormat(const PngHeader& h) {
    if (h.bitDepth == 16) return SPNG_FMT_RGBA16;
    return h.hasAlpha() ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
}

std::size_t rowBytesOf(int format, int width) {
    const std::size_t perPixel = format == SPNG_FMT_RGBA16 ? 8 : format == SPNG_FMT_RGBA8 ? 4 : 3;
    return perPixel * static_cast<std::size_t>(width);
}

// Row by row, so the library's output never exists whole beside the picture: 8-bit samples
// straight into the picture's own row (then put in its channel order), 16-bit ones through one
// row buffer. An interlaced file gives each row once per pass that has pixels in it, with those
// pixels at their places in the row, and only they are stored. The chunks after the rows are
// not read here: checkImageData has walked them as the fast path does.
void decodeRows(spng_ctx* ctx, int format, bool interlaced, Picture& picture) {
    check(spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    const bool wide = format == SPNG_FMT_RGBA16;
    std::vector<std::uint8_t> buffer(wide ? rowBytesOf(format, picture.width()) : 0);
    const std::size_t inStep = rowBytesOf(format, 1);
    for (;;) {
        spng_row_info info{};
        const int next = spng_get_row_info(ctx, &info);
        if (next == SPNG_EOI) return;  // an interlaced file whose last passes hold no pixel
        check(next);
        const int y = static_cast<int>(info.row_num);
        std::uint8_t* row = wide ? buffer.data() : picture.row(y);
        const int status = spng_decode_row(ctx, row, wide ? buffer.size() : picture.rowBytes());
        if (status != 0 && status != SPNG_EOI) fail(status);
        const int first = interlaced ? Adam7FirstColumn[info.pass] : 0;
        storeRow(row + inStep * static_cast<std::size_t>(first), format, picture, y, first,
                 interlaced ? Adam7ColumnStep[info.pass] : 1);
        if (status == SPNG_EOI) return;
    }
}

// --- Encoding -----------------------------------------------------------------------------------

void setHeader(spng_ctx* ctx, const Picture& picture) {
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(picture.width());
    ihdr.height = static_cast<std::uint32_t>(picture.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = picture.format() == PixelFormat::Pal8 ? SPNG_COLOR_TYPE_INDEXED
                      : picture.hasAlpha()                  ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                                            : SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_ihdr(ctx, &ihdr));
    if (picture.format() != PixelFormat::Pal8) return;
    spng_plte plte{};
    plte.n_entries = 256;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = picture.palette()[static_cast<std::size_t>(i)];
        plte.entries[i] = {e.red, e.green, e.blue, 0};
    }
    check(spng_set_plte(ctx, &plte));
}

// The picture's row y as the file stores it: indices, or red, green, blue (and alpha).
void fileRow(const Picture& picture, int y, std::uint8_t* wide, std::uint8_t* out) {
    if (picture.format() == PixelFormat::Pal8) {
        std::memcpy(out, picture.row(y), picture.rowBytes());
        return;
    }
    const bool alpha = picture.hasAlpha();
    const std::uint8_t* in = alpha ? picture.row(y) : wide;
    if (!alpha) rowToBgr24(picture, y, wide);
    const int step = alpha ? 4 : 3;
    for (int x = 0; x < picture.width(); ++x, in += step, out += step) {
        out[0] = in[2], out[1] = in[1], out[2] = in[0];
        if (alpha) out[3] = in[3];
    }
}

std::vector<std::uint8_t> takeBuffer(spng_ctx* ctx) {
    std::size_t length = 0;
    int status = 0;
    void* png = spng_get_png_buffer(ctx, &length, &status);
    if (png == nullptr) fail(status);
    const auto* begin = static_cast<const std::uint8_t*>(png);
    std::vector<std::uint8_t> bytes(begin, begin + length);
    std::free(png);
    return bytes;
}

}  // namespace

PngHeader readpngheader(std::span<const std::uint8_t> bytes) {
    Context ctx = openDecoder(bytes);
    return headerOf(ctx.get(), imageDataBytes(bytes));
}

namespace {

// The chunks before the image data that a file's header reader keeps, at most.
constexpr std::uint64_t MaxPngHeadBytes = std::uint64_t{32} << 20;

// A chunk type of four letters: the walks of a file's chunks stop at anything else.
bool namedChunk(const std::uint8_t* type) {
    return std::all_of(type, type + 4, [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

}  // namespace

PngHeader readpngfileheader(const std::string& path) {
    InputFile file(path);
    const std::uint64_t size = file.size();
    // The signature and the chunks up to the first IDAT's own 8-byte header: all the header
    // queries read. The image data's chunks are only counted, walked by their headers as
    // pngBytesNeeded walks them, up to IEND or a chunk header no file holds.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, 8)));
    file.read(head.data(), head.size());
    std::uint64_t imageData = 0;
    bool inImageData = false;
    std::uint8_t chunk[8];
    for (std::uint64_t pos = 8; pos + 8 <= size; pos += 12 + std::uint64_t{bigEndian32(chunk)}) {
        file.seek(pos);
        file.read(chunk, sizeof chunk);
        const std::uint64_t length = bigEndian32(chunk);
        if (!namedChunk(chunk + 4) || length > 0x7FFFFFFFu) break;
        const bool idat = std::memcmp(chunk + 4, "IDAT", 4) == 0;
        if (idat) imageData += std::min<std::uint64_t>(length, size - (pos + 8));
        if (!inImageData && (idat || head.size() + 12 + length > MaxPngHeadBytes)) {
            head.insert(head.end(), chunk, chunk + 8);  // the reader stops here
            inImageData = true;
        } else if (!inImageData) {
            const std::size_t start = head.size();
            const std::uint64_t present = std::min<std::uint64_t>(length + 4, size - (pos + 8));
            head.resize(start + 8 + static_cast<std::size_t>(present));
            std::memcpy(head.data() + start, chunk, 8);
            file.read(head.data() + start + 8, static_cast<std::size_t>(present));
        }
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    }
    if (!inImageData && head.size() < size) {
        // The walk stopped at a chunk it could not name before the image data: the decoders
        // read such a chunk like any other, so the header reader is given the file's start as
        // it stands, within the bound of a head.
        head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, MaxPngHeadBytes)));
        file.seek(0);
        file.read(head.data(), head.size());
        imageData = imageDataBytes(head);
    }
    Context ctx = openDecoder(head);
    return headerOf(ctx.get(), imageData);
}

namespace {

Picture decodeThroughRows(spng_ctx* ctx, const PngHeader& h, std::span<const std::uint8_t> bytes) {
    detail::checkImageData(bytes, h.inflatedBytes);  // the fast path's rules, before the picture is allocated
    Picture picture(h.width, h.height, h.hasAlpha() ? PixelFormat::Bgra32 : PixelFormat::Bgr24);
    decodeRows(ctx, outputFormat(h), h.interlaced, picture);
    return picture;
}

}  // namespace

Picture detail::decodepngRows(std::span<const std::uint8_t> bytes) {
    Context ctx = openDecoder(bytes);
    return decodeThroughRows(ctx.get(), headerOf(ctx.get(), imageDataBytes(bytes)), bytes);
}

Picture decodepng(std::span<const std::uint8_t> bytes) {
    Context ctx = openDecoder(bytes);
    const PngHeader h = headerOf(ctx.get(), imageDataBytes(bytes));
    if (detail::isPlainTrueColour(h)) return detail::decodeTrueColour(bytes, h);
    return decodeThroughRows(ctx.get(), h, bytes);
}

std::uint64_t pngBytesNeeded(std::span<const std::uint8_t> start) {
    std::uint64_t pos = 8;
    for (; pos + 8 <= start.size(); pos += 12 + std::uint64_t{bigEndian32(start.data() + pos)}) {
        const std::uint8_t* type = start.data() + pos + 4;
        // The walk stops at a chunk it cannot name: what is at hand is decoded as it stands.
        if (!namedChunk(type) || bigEndian32(start.data() + pos) > 0x7FFFFFFFu) return start.size();
        if (std::memcmp(type, "IEND", 4) == 0) return pos + 12;
    }
    // Twice as far at least, so that a file of many small chunks takes few rounds.
    return std::max(pos + 8, 2 * start.size());
}

Picture loadpng(const std::string& path) { return decodepng(readFileAsNeeded(path, pngBytesNeeded)); }

std::vector<std::uint8_t> encodepng(const Picture& picture) {
    if (picture.empty()) throw Error(msg::EmptyPicture);
    Context ctx = newContext(SPNG_CTX_ENCODER);
    check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
    setHeader(ctx.get(), picture);
    check(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
    const std::size_t perPixel = picture.format() == PixelFormat::Pal8 ? 1 : picture.hasAlpha() ? 4 : 3;
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(picture.width()) * 3);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * perPixel);
    for (int y = 0; y < picture.height(); ++y) {
        fileRow(picture, y, wide.data(), row.data());
        const int status = spng_encode_row(ctx.get(), row.data(), row.size());
        if (status != 0 && !(status == SPNG_EOI && y == picture.height() - 1)) fail(status);
    }
    return takeBuffer(ctx.get());
}

void savepng(const Picture& picture, const std::string& path, DeferredFlush* run) {
    writeFileAtomic(path, encodepng(picture), run);
}

}  // namespace celforge
