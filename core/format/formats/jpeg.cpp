// libjpeg reports fatal errors through a callback that must not return. It jumps back (longjmp)
// to the plain function that called into the library; those functions own no C++ objects, so
// the jump skips no destructor. The C++ callers turn the recorded message into an Error.
#include "core/format/formats/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "core/format/formats/jpeg_markers.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_source_mgr source{};
    JpegInput* input = nullptr;
    bool eoiServed = false;
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool prematureEnd = false;
    bool created = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

Decoder& decoderOf(j_common_ptr common) { return *static_cast<Decoder*>(common->client_data); }

[[noreturn]] void giveUp(Decoder& d, const char* text) {
    std::snprintf(d.message, sizeof d.message, "%s", text);
    std::longjmp(d.jump, 1);
}

void onFatal(j_common_ptr common) {
    Decoder& d = decoderOf(common);
    // Whatever went wrong once the bytes ran out comes from their end, not from their content.
    if (d.eoiServed) giveUp(d, msg::JpegPrematureEnd);
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    giveUp(d, text);
}

// Warnings are silent, except that data ending early is remembered: the library fills the rest
// with grey, which is a damaged picture, not a decoded one.
void onMessage(j_common_ptr common, int level) {
    int code = common->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) decoderOf(common).prematureEnd = true;
}

// The input's pieces one after another. A decoder that asks for more than the file holds wanted
// data that is not there: it gets an end-of-image marker, and the read counts as ending
// prematurely.
void sourceStart(j_decompress_ptr) {}
void sourceEnd(j_decompress_ptr) {}

// The next piece, or an empty one with the error's text in the decoder's message.
std::span<const std::uint8_t> nextPiece(Decoder& d) noexcept {
    try {
        return d.input->next();
    } catch (const std::exception& e) {
        std::snprintf(d.message, sizeof d.message, "%s", e.what());
        return {};
    }
}

boolean sourceRefill(j_decompress_ptr info) {
    static const JOCTET eoi[2] = {0xFF, JPEG_EOI};
    Decoder& d = decoderOf(reinterpret_cast<j_common_ptr>(info));
    const std::span<const std::uint8_t> piece = d.eoiServed ? std::span<const std::uint8_t>() : nextPiece(d);
    if (!piece.empty()) {
        d.source.next_input_byte = piece.data();
        d.source.bytes_in_buffer = piece.size();
        return TRUE;
    }
    if (d.message[0] != 0) std::longjmp(d.jump, 1);  // the file could not be read
    WARNMS(info, JWRN_JPEG_EOF);
    d.eoiServed = true;
    d.source.next_input_byte = eoi;
    d.source.bytes_in_buffer = sizeof eoi;
    return TRUE;
}

void sourceSkip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        sourceRefill(info);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void attachSource(Decoder& d) {
    d.source.init_source = sourceStart;
    d.source.fill_input_buffer = sourceRefill;
    d.source.skip_input_data = sourceSkip;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = sourceEnd;
    d.source.next_input_byte = nullptr;
    d.source.bytes_in_buffer = 0;
    d.info.src = &d.source;
    const std::span<const std::uint8_t> first = nextPiece(d);
    if (first.empty() && d.message[0] != 0) std::longjmp(d.jump, 1);
    if (first.empty()) ERREXIT(&d.info, JERR_INPUT_EMPTY);
    d.source.next_input_byte = first.data();
    d.source.bytes_in_buffer = first.size();
}

void onOutput(j_common_ptr) {}

// Called before each piece of input is absorbed, so a file of endless scans stops early.
void onProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > MaxJpegScans) giveUp(decoderOf(common), msg::JpegTooManyScans);
}

J_COLOR_SPACE outputSpace(J_COLOR_SPACE stored) {
    switch (stored) {
    case JCS_GRAYSCALE: return JCS_GRAYSCALE;
    case JCS_CMYK:
    case JCS_YCCK: return JCS_CMYK;
    default: return JCS_EXT_BGR;
    }
}

void prepare(Decoder& d) {
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = onFatal;
    d.errors.emit_message = onMessage;
    d.errors.output_message = onOutput;
    d.progress.progress_monitor = onProgress;
    d.info.client_data = &d;
}

// Plain functions between setjmp and the library: false when libjpeg gave up.
bool openHeader(Decoder& d) {
    if (setjmp(d.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.progress = &d.progress;
    attachSource(d);
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = outputSpace(d.info.jpeg_color_space);
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

bool startDecoding(Decoder& d) {
    if (setjmp(d.jump)) return false;
    jpeg_start_decompress(&d.info);
    return true;
}

bool readRow(Decoder& d, std::uint8_t* row) {
    if (setjmp(d.jump)) return false;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&d.info, rows, 1);
    return true;
}

void check(Decoder& d, bool ok) {
    if (!ok) throw Error(d.message);
    if (d.prematureEnd) throw Error(msg::JpegPrematureEnd);
}

// The library's own messages for headers it cannot parse come first; then the walk of the
// markers, over an input of its own, refuses a file that ends before its end-of-image marker.
JpegStructure openChecked(Decoder& d, JpegInput& library, JpegInput& walk) {
    prepare(d);
    d.input = &library;
    check(d, openHeader(d));
    return walkJpegMarkers(walk);
}

// What decoding this frame may take: the coefficients of every component (a progressive or
// multi-scan file keeps them all), with a margin for the edge blocks of interleaved scans and
// the library's row buffers. Beyond it the library gives up instead of allocating.
long workingMemory(const JpegStructure& s) {
    constexpr std::uint64_t BlockBytes = 64 * sizeof(JCOEF);
    constexpr std::uint64_t RowBuffers = std::uint64_t{16} << 20;
    std::uint64_t total = RowBuffers;
    for (const JpegFrameComponent& c : s.components) {
        const std::uint64_t blocks = jpegComponentBlocks(s, c);
        const std::uint64_t edges = static_cast<std::uint64_t>(s.width + s.height) / 8 * 16 + 256;
        total += (blocks + edges) * BlockBytes;
    }
    return static_cast<long>(std::min<std::uint64_t>(total, std::uint64_t{1} << 40));
}

// Adobe writes CMYK inverted (0 is full ink), and libjpeg hands it over as stored.
void cmykToBgr(const std::uint8_t* in, int width, bool inverted, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

void greyToBgr(const std::uint8_t* in, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
}

}  // namespace

namespace {

JpegHeader headerFrom(JpegInput& library, JpegInput& walk) {
    Decoder d;
    openChecked(d, library, walk);
    return {static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height), d.info.num_components,
            d.info.progressive_mode != 0};
}

Picture decodeFrom(JpegInput& library, JpegInput& walk) {
    Decoder d;
    const JpegStructure structure = openChecked(d, library, walk);
    const std::uint64_t width = d.info.output_width, height = d.info.output_height;
    if (width * height > MaxPixels) throw Error(msg::PictureTooLarge);
    checkJpegCodedData(structure);
    d.info.mem->max_memory_to_use = workingMemory(structure);
    Picture picture(static_cast<int>(width), static_cast<int>(height), PixelFormat::Bgr24);
    check(d, startDecoding(d));
    const J_COLOR_SPACE space = d.info.out_color_space;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* target = space == JCS_EXT_BGR ? picture.row(y) : samples.data();
        check(d, readRow(d, target));
        if (space == JCS_GRAYSCALE) greyToBgr(samples.data(), picture.width(), picture.row(y));
        if (space == JCS_CMYK) cmykToBgr(samples.data(), picture.width(), d.info.saw_Adobe_marker, picture.row(y));
    }
    return picture;
}

}  // namespace

JpegHeader readjpegheader(std::span<const std::uint8_t> bytes) {
    JpegInput library(bytes), walk(bytes);
    return headerFrom(library, walk);
}

JpegHeader readjpegfileheader(const std::string& path) {
    JpegInput library(path), walk(path);
    return headerFrom(library, walk);
}

Picture decodejpeg(std::span<const std::uint8_t> bytes) {
    JpegInput library(bytes), walk(bytes);
    return decodeFrom(library, walk);
}

Picture detail::decodejpegInPieces(std::span<const std::uint8_t> bytes, std::size_t pieceBytes) {
    JpegInput library(bytes, pieceBytes), walk(bytes, pieceBytes);
    return decodeFrom(library, walk);
}

Picture loadjpeg(const std::string& path) {
    JpegInput library(path), walk(path);
    return decodeFrom(library, walk);
}

}  // namespace celforge
