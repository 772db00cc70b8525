// The image data of a plain colour PNG taken whole: libspng's row decoder inflates through zlib a
// few kilobytes at a time, and inflating was most of the time of reading a large texture.
#include "core/format/formats/png_truecolour.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/system/errors.h"

namespace celforge::detail {

namespace {

[[noreturn]] void refuse(const char* reason) { throw Error(std::string(msg::NotAPng) + " (" + reason + ")"); }

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct Chunk {
    const std::uint8_t* type = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;

    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    bool critical() const { return (type[0] & 0x20) == 0; }
    bool checksumHolds() const {
        return libdeflate_crc32(0, type, std::size_t{4} + length) == bigEndian32(data + length);
    }
};

// The chunks of a file one after another, each whole within the file.
class ChunkWalk {
public:
    explicit ChunkWalk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Chunk next() {
        if (bytes_.size() - pos_ < 8) throw Error(msg::ReadBeyondEnd);
        const std::uint8_t* at = bytes_.data() + pos_;
        const std::uint32_t length = bigEndian32(at);
        if (length > 0x7FFFFFFFu) refuse("chunk length");
        if (bytes_.size() - pos_ - 8 < std::uint64_t{length} + 4) throw Error(msg::ReadBeyondEnd);
        pos_ += 12 + std::size_t{length};
        return {at + 4, at + 8, length};
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 8;
};

// The compressed image data, gathered from its chunks (a single chunk is used where it lies),
// after every chunk up to the end one has been checked: the image data and end chunks by their
// checksums, no critical chunk after the image data, ancillary chunks within the size limits
// (one with a broken checksum is ignored, as libspng ignores those before the image data).
class ImageData {
public:
    explicit ImageData(std::span<const std::uint8_t> bytes) {
        ChunkWalk walk(bytes);
        // Ancillary chunks are held to MaxPngChunkBytes each and MaxPngChunkCache together by
        // their stored bytes, before the image data (whose chunks libspng has checked already,
        // inflating compressed text) and after it (where none is inflated or kept).
        std::uint64_t ancillary = 0;
        auto count = [&](const Chunk& chunk) {
            ancillary += chunk.length;
            if (chunk.length > MaxPngChunkBytes || ancillary > MaxPngChunkCache) throw Error(msg::PngChunkTooLarge);
        };
        Chunk chunk = walk.next();
        for (; !chunk.is("IDAT"); chunk = walk.next())
            if (!chunk.critical()) count(chunk);
        for (; chunk.is("IDAT"); chunk = walk.next()) {
            if (!chunk.checksumHolds()) refuse("image data checksum");
            parts_.emplace_back(chunk.data, chunk.length);
        }
        for (; !chunk.is("IEND"); chunk = walk.next()) {
            if (chunk.critical()) refuse(chunk.is("IDAT") ? "image data chunks apart" : "critical chunk after the image data");
            count(chunk);
        }
        if (chunk.length != 0 || !chunk.checksumHolds()) refuse("end chunk");
    }

    const std::vector<std::span<const std::uint8_t>>& parts() const { return parts_; }

    std::span<const std::uint8_t> stream() {
        if (parts_.size() == 1) return parts_[0];
        std::size_t total = 0;
        for (const auto& part : parts_) total += part.size();
        joined_.reserve(total);
        for (const auto& part : parts_) joined_.insert(joined_.end(), part.begin(), part.end());
        return joined_;
    }

private:
    std::vector<std::span<const std::uint8_t>> parts_;
    std::vector<std::uint8_t> joined_;
};

using Decompressor = std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>;

// The zlib stream inflated into exactly `out`, its Adler-32 checksum verified.
void inflateExactly(std::span<const std::uint8_t> stream, PixelBytes& out) {
    Decompressor d(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    std::size_t produced = 0;
    switch (libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), out.data(), out.size(), &produced)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_INSUFFICIENT_SPACE: throw Error(msg::PngDataExcess);
    default: refuse("corrupt image data");
    }
    if (produced != out.size()) throw Error(msg::PngDataShort);
}

// The zlib stream inflated a piece at a time into nothing, by the rules of inflateExactly: the
// same refusals for the same damage, without the memory of the rows.
class StreamCheck {
public:
    explicit StreamCheck(std::uint64_t expected) : expected_(expected) {
        if (inflateInit(&z_) != Z_OK) throw std::bad_alloc();
    }
    ~StreamCheck() { inflateEnd(&z_); }
    StreamCheck(const StreamCheck&) = delete;
    StreamCheck& operator=(const StreamCheck&) = delete;

    void run(const std::vector<std::span<const std::uint8_t>>& parts) {
        int status = Z_OK;
        for (auto part = parts.begin(); part != parts.end() && status != Z_STREAM_END; ++part)
            status = feed(*part);
        if (status != Z_STREAM_END) refuse("corrupt image data");  // cut short, or no checksum
        if (produced_ != expected_) throw Error(msg::PngDataShort);
    }

private:
    int feed(std::span<const std::uint8_t> part) {
        // zlib counts its input in 32 bits; a chunk holds at most 2^31 - 1 bytes.
        z_.next_in = const_cast<Bytef*>(part.data());
        z_.avail_in = static_cast<uInt>(part.size());
        for (;;) {
            z_.next_out = sink_;
            z_.avail_out = sizeof sink_;
            const int status = inflate(&z_, Z_NO_FLUSH);
            produced_ += sizeof sink_ - z_.avail_out;
            if (produced_ > expected_) throw Error(msg::PngDataExcess);
            if (status == Z_MEM_ERROR) throw std::bad_alloc();
            if (status == Z_STREAM_END) return status;
            if (status != Z_OK && status != Z_BUF_ERROR) refuse("corrupt image data");
            if (z_.avail_in == 0 && z_.avail_out != 0) return status;
        }
    }

    z_stream z_{};
    std::uint64_t expected_;
    std::uint64_t produced_ = 0;
    Bytef sink_[64 * 1024];
};

// --- Unfiltering ---------------------------------------------------------------------------------

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

std::uint32_t loadPixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The filters work on a row in place: `out` lies at or before `in` in the same memory, so each
// byte is read before anything is written over it. `prev` is the row above, already unfiltered,
// or null for the first row, whose row above counts as zeros.

// Sub: each byte adds the byte one pixel before it.
template <int Bpp>
void unfilterSub(const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < Bpp; ++i) out[i] = in[i];
    std::size_t i = Bpp;
#if defined(__SSE2__)
    if constexpr (Bpp == 4) {
        // Four pixels at a time: a prefix sum over 32-bit lanes of bytes, plus the pixel before.
        // Each 16 bytes are loaded before the store, which reaches no byte not yet loaded.
        __m128i carry = _mm_cvtsi32_si128(static_cast<int>(loadPixel(out)));
        carry = _mm_shuffle_epi32(carry, 0);
        for (; i + 16 <= n; i += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
            x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
            x = _mm_add_epi8(x, carry);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
            carry = _mm_shuffle_epi32(x, 0xFF);
        }
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + out[i - Bpp]);
}

template <int Bpp>
void unfilterRow(int filter, const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out, std::size_t n) {
    if (prev == nullptr && filter == 2) filter = 0;  // above zeros, Up adds nothing
    if (prev == nullptr && filter == 4) filter = 1;  // and Paeth predicts the byte to the left
    switch (filter) {
    case 0: std::memmove(out, in, n); return;
    case 1: unfilterSub<Bpp>(in, out, n); return;
    case 2:
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
        return;
    case 3:
        if (prev == nullptr) {
            for (std::size_t i = 0; i < Bpp; ++i) out[i] = in[i];
            for (std::size_t i = Bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (out[i - Bpp] >> 1));
            return;
        }
        for (std::size_t i = 0; i < Bpp; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (prev[i] >> 1));
        for (std::size_t i = Bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - Bpp] + prev[i]) >> 1));
        return;
    case 4:
        for (std::size_t i = 0; i < Bpp; ++i) out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
        for (std::size_t i = Bpp; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + paeth(out[i - Bpp], prev[i], prev[i - Bpp]));
        return;
    default: refuse("unknown row filter");
    }
}

// Red, green, blue (and alpha) as the file stores them become blue, green, red (and alpha), in
// place.
template <int Bpp>
void swapRedAndBlue(std::uint8_t* pixels, std::size_t count) {
    if constexpr (Bpp == 4) {
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint32_t v = loadPixel(pixels + 4 * x);
            const std::uint32_t swapped = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
            std::memcpy(pixels + 4 * x, &swapped, sizeof swapped);
        }
    } else {
        for (std::size_t x = 0; x < count; ++x) std::swap(pixels[3 * x], pixels[3 * x + 2]);
    }
}

// The inflated rows, each a filter byte and its samples, become the picture's rows in the same
// memory and without a row buffer (a picture one row high may be a gigabyte wide): row y is
// unfiltered to y * rowBytes, which lies before its stored samples and after the row above.
template <int Bpp>
void unfilterInPlace(PixelBytes& data, std::size_t width, std::size_t height) {
    const std::size_t rowBytes = width * Bpp;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* stored = data.data() + y * (rowBytes + 1);
        std::uint8_t* out = data.data() + y * rowBytes;
        unfilterRow<Bpp>(stored[0], stored + 1, y == 0 ? nullptr : out - rowBytes, out, rowBytes);
    }
    data.resize(rowBytes * height);
    swapRedAndBlue<Bpp>(data.data(), width * height);
}

}  // namespace

void checkImageData(std::span<const std::uint8_t> bytes, std::uint64_t inflatedBytes) {
    const ImageData imageData(bytes);
    StreamCheck(inflatedBytes).run(imageData.parts());
}

bool isPlainTrueColour(const PngHeader& header) {
    return header.bitDepth == 8 && !header.interlaced &&
           (header.colourType == 6 || (header.colourType == 2 && !header.transparentColour));
}

Picture decodeTrueColour(std::span<const std::uint8_t> bytes, const PngHeader& header) {
    ImageData imageData(bytes);
    // The header's sizes were checked against the pixel cap and the compressed data present. The
    // memory comes unwritten, so data that fails early costs what it inflated, not the picture.
    PixelBytes data(static_cast<std::size_t>(header.inflatedBytes));
    inflateExactly(imageData.stream(), data);
    const auto width = static_cast<std::size_t>(header.width), height = static_cast<std::size_t>(header.height);
    if (header.colourType == 6) {
        unfilterInPlace<4>(data, width, height);
        return Picture(header.width, header.height, PixelFormat::Bgra32, std::move(data));
    }
    unfilterInPlace<3>(data, width, height);
    return Picture(header.width, header.height, PixelFormat::Bgr24, std::move(data));
}

}  // namespace celforge::detail
