/*
 * Encodes test GIFs with giflib into a byte vector. An output callback appends giflib's bytes to
 * the vector passed as user data. The screen descriptor carries the global colour table. Each
 * frame adds an optional graphics control extension, its image descriptor with any local table,
 * and its rows in stored order. After giflib closes the file, frames with an announcedHeight get
 * their descriptor's height field overwritten in place, using descriptor offsets recorded while
 * encoding.
 */
#include "gif_builder.h"

#include <gif_lib.h>

#include <stdexcept>

namespace celforge::test {

namespace {

// This is giflib's write callback. Returning the full length tells the encoder that every byte was
// written.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Turns giflib's GIF_ERROR results into exceptions that name the failed step.
void check(int result, const char* what) {
    if (result == GIF_ERROR) throw std::runtime_error(std::string("GIF builder: ") + what);
}

// A colour table for giflib, owned by the caller (freed with GifFreeMapObject).
ColorMapObject* colourTable(const std::vector<Rgb>& colours) {
    // An empty list yields no table, and giflib then writes the descriptor without one.
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> entries;
    for (const Rgb& c : colours) entries.push_back({c.r, c.g, c.b});
    return GifMakeMapObject(static_cast<int>(colours.size()), entries.data());
}

// Interlaced rows go in the four GIF passes: every 8th from 0, every 8th from 4, every 4th from 2,
// then every 2nd from 1. With height 5 the order is 0, 4, 2, 1, 3.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

void putFrame(GifFileType* gif, const GifFrameSpec& f, std::vector<std::uint8_t>& out, std::vector<std::size_t>& at) {
    // The extension is written only when a disposal or a transparent index is set; its delay is 0
    // and its user-input flag is off.
    if (f.disposal != 0 || f.transparent >= 0) {
        GraphicsControlBlock control{f.disposal, false, 0, f.transparent};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "extension");
    }
    ColorMapObject* local = colourTable(f.localColours);
    // The offset is recorded before the descriptor is written, so it points at the descriptor's
    // separator byte. The height field then sits at bytes 7 and 8 from there, low byte first.
    at.push_back(out.size());
    const int result = EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    // giflib keeps its own copy of the table it was given, so this one can be freed at once.
    GifFreeMapObject(local);
    check(result, "image descriptor");
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    for (int y : storedRowOrder(f.height, f.interlaced)) {
        // The use of at makes an indices vector that is too short throw instead of being read past
        // its end.
        for (int x = 0; x < f.width; ++x) row[static_cast<std::size_t>(x)] = f.indices.at(static_cast<std::size_t>(y * f.width + x));
        check(EGifPutLine(gif, row.data(), f.width), "line");
    }
    // giflib keeps its copy of a local table until the next frame brings one; a frame without
    // one would leave it unfreed.
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
}

}  // namespace

GifBuilder& GifBuilder::frame(GifFrameSpec frame) {
    frames_.push_back(std::move(frame));
    return *this;
}

std::vector<std::uint8_t> GifBuilder::bytes() const {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif) throw std::runtime_error("GIF builder: open");
    // Asks for the 89a version, to which the graphics control extension belongs.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = colourTable(colours_);
    // The arguments are 8 bits of colour resolution and background index 0.
    const int screen = EGifPutScreenDesc(gif, width_, height_, 8, 0, global);
    GifFreeMapObject(global);
    check(screen, "screen");
    std::vector<std::size_t> descriptors;
    for (const GifFrameSpec& f : frames_) putFrame(gif, f, out, descriptors);
    // The patches come after the close, once giflib has written its trailer and no longer writes
    // to out.
    check(EGifCloseFile(gif, &error), "close");
    // The value is cast to unsigned and written low byte first, so only its low 16 bits reach the
    // file.
    for (std::size_t k = 0; k < frames_.size(); ++k)
        if (frames_[k].announcedHeight) {
            const auto h = static_cast<unsigned>(*frames_[k].announcedHeight);
            out.at(descriptors[k] + 7) = static_cast<std::uint8_t>(h & 0xFF);
            out.at(descriptors[k] + 8) = static_cast<std::uint8_t>(h >> 8);
        }
    return out;
}

// Entry 0 is (11, 255, 3) and entry 1 is (48, 250, 94); the values wrap at 8 bits.
std::vector<Rgb> distinctColours(int count) {
    std::vector<Rgb> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({static_cast<std::uint8_t>(i * 37 + 11), static_cast<std::uint8_t>(255 - i * 5),
                           static_cast<std::uint8_t>(i * 91 + 3)});
    return colours;
}

}  // namespace celforge::test
