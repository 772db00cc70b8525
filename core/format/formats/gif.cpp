#include "core/format/formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "core/system/errors.h"
#include "core/format/formats/file_bytes.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

// Pixels one byte of LZW data can give at most (a code of at least 2 bits stands for at most
// 4096 pixels, and strings that long need thousands of codes before them): a safe upper bound.
constexpr std::uint64_t PixelsPerDataByte = 4096;

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ranOut = false;
};

int readSource(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t want = wanted < 0 ? 0 : static_cast<std::size_t>(wanted);
    const std::size_t n = std::min(want, source->bytes.size() - source->at);
    if (n < want) source->ranOut = true;
    if (n > 0) std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// One pass over a file: giflib's decoder over the bytes, its failures raised with the user's text.
class GifReader {
public:
    explicit GifReader(std::span<const std::uint8_t> bytes) : source_{bytes} {
        if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) throw Error(GifNotValid);
        int error = 0;
        gif_.reset(DGifOpen(&source_, readSource, &error));
        if (!gif_) fail(error);
    }
    GifFileType* get() const { return gif_.get(); }
    void check(int result) const {
        if (result == GIF_ERROR) fail(gif_->Error);
    }
    [[noreturn]] void fail(int error) const {
        if (source_.ranOut) throw Error(msg::ReadBeyondEnd);
        if (error == D_GIF_ERR_NOT_GIF_FILE) throw Error(GifNotValid);
        const char* reason = GifErrorString(error);
        throw Error(std::string("Damaged GIF file (") + (reason ? reason : "unknown error") + ")");
    }

private:
    Source source_;
    std::unique_ptr<GifFileType, GifCloser> gif_;
};

GraphicsControlBlock noControl() {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

// An extension's sub-blocks, taking the frame control that a graphic control extension holds.
void readExtension(const GifReader& reader, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* block = nullptr;
    reader.check(DGifGetExtension(reader.get(), &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) DGifExtensionToGCB(4, block + 1, &control);
    while (block) reader.check(DGifGetExtensionNext(reader.get(), &block));
}

// Walks the records to the trailer, calling onFrame after each image descriptor with the frame
// control that came before it; onFrame must consume the frame's data.
void walkFrames(const GifReader& reader, const std::function<void(const GraphicsControlBlock&)>& onFrame) {
    GraphicsControlBlock control = noControl();
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        reader.check(DGifGetRecordType(reader.get(), &type));
        if (type == TERMINATE_RECORD_TYPE) return;
        if (type == EXTENSION_RECORD_TYPE) {
            readExtension(reader, control);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            reader.check(DGifGetImageDesc(reader.get()));
            onFrame(control);
            control = noControl();
        } else {
            reader.fail(D_GIF_ERR_WRONG_RECORD);
        }
    }
}

// Skips a frame's data; gives its bytes.
std::uint64_t skipFrameData(const GifReader& reader) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    std::uint64_t bytes = 0;
    reader.check(DGifGetCode(reader.get(), &codeSize, &block));
    while (block) {
        bytes += block[0];
        reader.check(DGifGetCodeNext(reader.get(), &block));
    }
    return bytes;
}

std::uint64_t framePixels(const GifImageDesc& frame) {
    return static_cast<std::uint64_t>(std::max(0, frame.Width)) * static_cast<std::uint64_t>(std::max(0, frame.Height));
}

}  // namespace

GifInfo readGifInfo(std::span<const std::uint8_t> bytes) {
    GifReader reader(bytes);
    GifInfo info{reader.get()->SWidth, reader.get()->SHeight, 0};
    if (info.width <= 0 || info.height <= 0) throw Error("Invalid picture size");
    const std::uint64_t screen = static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height);
    if (screen > MaxPixels) throw Error(msg::PictureTooLarge);
    walkFrames(reader, [&](const GraphicsControlBlock&) {
        const std::uint64_t pixels = framePixels(reader.get()->Image);
        if (pixels > PixelsPerDataByte * (skipFrameData(reader) + 1)) throw Error(GifTooLargeForData);
        ++info.frames;
        if (screen * static_cast<std::uint64_t>(info.frames) > MaxPixels) throw Error(msg::PictureTooLarge);
    });
    if (info.frames == 0) throw Error(GifNoFrames);
    if (screen * static_cast<std::uint64_t>(info.frames) > PixelsPerDataByte * bytes.size())
        throw Error(GifTooLargeForData);
    return info;
}

namespace {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The part of a frame that lies on the screen.
Rect onScreen(const GifImageDesc& frame, const Picture& canvas) {
    Rect r;
    r.left = std::clamp(frame.Left, 0, canvas.width());
    r.top = std::clamp(frame.Top, 0, canvas.height());
    r.right = std::clamp(frame.Left + std::max(0, frame.Width), r.left, canvas.width());
    r.bottom = std::clamp(frame.Top + std::max(0, frame.Height), r.top, canvas.height());
    return r;
}

std::vector<std::uint8_t> copyRect(const Picture& canvas, const Rect& r) {
    if (r.width() == 0 || r.height() == 0) return {};
    std::vector<std::uint8_t> saved(static_cast<std::size_t>(r.width()) * 4 * static_cast<std::size_t>(r.height()));
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(saved.data() + static_cast<std::size_t>(y - r.top) * r.width() * 4, canvas.row(y) + r.left * 4,
                    static_cast<std::size_t>(r.width()) * 4);
    return saved;
}

void pasteRect(Picture& canvas, const Rect& r, const std::vector<std::uint8_t>& saved) {
    if (r.width() == 0 || r.height() == 0) return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(canvas.row(y) + r.left * 4, saved.data() + static_cast<std::size_t>(y - r.top) * r.width() * 4,
                    static_cast<std::size_t>(r.width()) * 4);
}

void clearRect(Picture& canvas, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(canvas.row(y) + r.left * 4, 0, static_cast<std::size_t>(r.width()) * 4);
}

// Row k of the stored order: the interlaced order is rows 0, 8, 16..., then 4, 12..., then
// 2, 6..., then 1, 3...
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

// Decodes the current frame's rows over the canvas; transparent indices leave what lies below.
void drawFrame(const GifReader& reader, Picture& canvas, int transparent) {
    const GifImageDesc& frame = reader.get()->Image;
    if (framePixels(frame) == 0) {
        skipFrameData(reader);
        return;
    }
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : reader.get()->SColorMap;
    if (!map) throw Error("Damaged GIF file (a frame has no colour table)");
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        reader.check(DGifGetLine(reader.get(), line.data(), frame.Width));
        const int cy = frame.Top + y;
        if (cy < 0 || cy >= canvas.height()) continue;
        std::uint8_t* row = canvas.row(cy);
        for (int x = 0; x < frame.Width; ++x) {
            const int cx = frame.Left + x;
            if (line[static_cast<std::size_t>(x)] == transparent || cx < 0 || cx >= canvas.width()) continue;
            const int index = line[static_cast<std::size_t>(x)];
            const GifColorType colour = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            std::uint8_t* p = row + static_cast<std::size_t>(cx) * 4;
            p[0] = colour.Blue, p[1] = colour.Green, p[2] = colour.Red, p[3] = 255;
        }
    }
}

bool allOpaque(const std::vector<Picture>& frames) {
    for (const Picture& frame : frames)
        for (std::size_t i = 3; i < frame.byteSize(); i += 4)
            if (frame.data()[i] != 255) return false;
    return true;
}

}  // namespace

std::vector<Picture> decodeGif(std::span<const std::uint8_t> bytes) {
    const GifInfo info = readGifInfo(bytes);
    GifReader reader(bytes);
    Picture canvas(info.width, info.height, PixelFormat::Bgra32);
    std::vector<Picture> frames;
    frames.reserve(static_cast<std::size_t>(info.frames));
    walkFrames(reader, [&](const GraphicsControlBlock& control) {
        const Rect area = onScreen(reader.get()->Image, canvas);
        std::vector<std::uint8_t> before;
        if (control.DisposalMode == DISPOSE_PREVIOUS) before = copyRect(canvas, area);
        drawFrame(reader, canvas, control.TransparentColor);
        frames.push_back(canvas);
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            clearRect(canvas, area);
        else if (control.DisposalMode == DISPOSE_PREVIOUS)
            pasteRect(canvas, area, before);
    });
    if (allOpaque(frames))
        for (Picture& frame : frames) frame.convertTo(PixelFormat::Bgr24);
    return frames;
}

namespace {

// Where the walk of a GIF's blocks gets to: the end of its trailer, a byte that starts no block
// (the reader refuses the file there), or the end of the bytes held.
struct GifWalk {
    std::span<const std::uint8_t> bytes;
    std::uint64_t at = 0;

    bool has(std::uint64_t n) const { return at + n <= bytes.size(); }
    // Skips sub-blocks up to their terminator; false when the bytes end first.
    bool skipSubBlocks() {
        for (;;) {
            if (!has(1)) return false;
            const std::uint8_t length = bytes[at++];
            if (length == 0) return true;
            at += length;
        }
    }
    std::uint64_t colourTable(std::uint8_t flags) const { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; }
};

}  // namespace

std::uint64_t gifBytesNeeded(std::span<const std::uint8_t> start) {
    GifWalk walk{start, 13};
    if (!walk.has(0)) return 13;
    // Twice as far at least, so that a file of many small blocks takes few rounds.
    auto further = [&] { return std::max<std::uint64_t>(2 * start.size(), walk.at + 1); };
    walk.at += walk.colourTable(start[10]);
    while (walk.has(1)) {
        const std::uint8_t introducer = start[walk.at++];
        if (introducer == 0x3B) return walk.at;
        if (introducer == 0x21) {
            if (!walk.has(1)) return further();
            ++walk.at;
        } else if (introducer == 0x2C) {
            if (!walk.has(10)) return further();
            walk.at += 9 + walk.colourTable(start[walk.at + 8]) + 1;  // descriptor, table, code size
        } else {
            return start.size();  // decodeGif refuses the file here
        }
        if (!walk.skipSubBlocks()) return further();
    }
    return further();
}

std::vector<Picture> loadGifFrames(const std::string& path) { return decodeGif(readFileAsNeeded(path, gifBytesNeeded)); }

Picture loadgif(const std::string& path) { return std::move(loadGifFrames(path).front()); }

}  // namespace celforge
