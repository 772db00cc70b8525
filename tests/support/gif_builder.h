#pragma once
// GifBuilder: GIF files written by giflib's encoder from known frames (indices, place, colour
// tables, disposal, transparent index), so a test says what each frame holds and composes the
// expected pictures itself.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge::test {

struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width * height, rows top to bottom
    int disposal = 0;                   // 0 unspecified, 1 leave, 2 background, 3 previous
    int transparent = -1;               // the transparent index, -1 none
    bool interlaced = false;
    std::vector<Rgb> localColours;      // a local colour table when not empty (2, 4 ... 256 entries)
    std::optional<int> announcedHeight; // the descriptor's height patched after encoding
};

// A frame at (left, top) of width x height holding those indices.
inline GifFrameSpec gifFrame(int left, int top, int width, int height, std::vector<std::uint8_t> indices,
                             int disposal = 0, int transparent = -1) {
    GifFrameSpec f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    f.indices = std::move(indices);
    f.disposal = disposal, f.transparent = transparent;
    return f;
}

class GifBuilder {
public:
    GifBuilder(int width, int height, std::vector<Rgb> colours) : width_(width), height_(height), colours_(std::move(colours)) {}
    GifBuilder& frame(GifFrameSpec frame);
    std::vector<std::uint8_t> bytes() const;

private:
    int width_, height_;
    std::vector<Rgb> colours_;  // the global colour table (2, 4 ... 256 entries); empty: none
    std::vector<GifFrameSpec> frames_;
};

// A colour table of `count` distinct colours (count a power of two from 2 to 256).
std::vector<Rgb> distinctColours(int count);

}  // namespace celforge::test
