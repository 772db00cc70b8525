#pragma once
// GIF pictures through giflib: a still GIF is one picture, an animated one a picture per frame,
// each frame composed as a viewer shows it. The canvas (the logical screen) starts transparent;
// each frame is drawn over what the frames before it left, its transparent index leaving the
// pixels below it; after the frame is shown its disposal method applies: none or "leave" keeps
// it, "background" clears its rectangle to transparent, "previous" restores the rectangle to
// what it held before the frame. Parts of a frame beyond the screen are cut off.
//
// Sizes are checked before any picture is allocated: a file is first walked without decoding,
// and refused when its frames x screen pixels exceed MaxPixels, or exceed what its bytes can
// fill (LZW gives at most 4096 pixels per byte of data), or when one frame announces more pixels
// than its own data can give.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge {

// What the walk learns: the logical screen's sides and the frames.
struct GifInfo {
    int width = 0;
    int height = 0;
    int frames = 0;
};

// The walk alone, every frame's data skipped but checked to be whole. Raises GifNotValid without
// the signature, "Read beyond end of file" for a cut file, "Invalid picture size" for a screen
// side of 0, msg::PictureTooLarge beyond MaxPixels, GifTooLargeForData, GifNoFrames, and
// "Damaged GIF file (REASON)" for anything else giflib refuses.
GifInfo readGifInfo(std::span<const std::uint8_t> bytes);

// Every frame composed, screen-sized: 32-bit with alpha when any pixel of any frame is
// transparent, else 24-bit. Raises the errors of readGifInfo, and those of the decoding.
std::vector<Picture> decodeGif(std::span<const std::uint8_t> bytes);

// How far a GIF file is read: its blocks up to the end of its trailer, walked by their lengths
// (up to a byte that starts no block, where decodeGif refuses the file).
std::uint64_t gifBytesNeeded(std::span<const std::uint8_t> start);
// The file's frames, read as far as gifBytesNeeded says; the file errors ("File not found",
// "File access denied") first.
std::vector<Picture> loadGifFrames(const std::string& path);
// The first frame: a still GIF's picture.
Picture loadgif(const std::string& path);

inline constexpr const char* GifNotValid = "Not a valid GIF file";
inline constexpr const char* GifNoFrames = "The GIF file holds no frame";
inline constexpr const char* GifTooLargeForData = "The GIF file announces more pixels than its data can hold";

}  // namespace celforge
