#include "core/format/alpha.h"

#include <cstring>

#include "core/forms/options.h"

namespace celforge {

namespace {

// White where the alpha makes a pixel opaque in an ARGB1555 texture (128 or more), black elsewhere.
Picture maskOfAlpha(const Picture& picture) {
    Picture mask(picture.width(), picture.height(), PixelFormat::Bgr24);
    const std::size_t pixels = mask.byteSize() / 3;
    const std::uint8_t* in = picture.data();
    std::uint8_t* out = mask.data();
    for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 3)
        if (in[3] >= 128) std::memset(out, 0xFF, 3);
    return mask;
}

}  // namespace

Picture alphamask(Picture& picture, const Options& options) {
    if (picture.hasAlpha() && !options.keyOverAlpha) return maskOfAlpha(picture);
    picture.convertTo(PixelFormat::Bgr24);
    Picture mask(picture.width(), picture.height(), PixelFormat::Bgr24);
    const std::size_t pixels = mask.byteSize() / 3;
    if (pixels == 0) return mask;  // the boxes are read per pixel, so an empty picture never reads them
    const ColourKey key = options.colourKey();
    const std::uint8_t* in = picture.data();
    std::uint8_t* out = mask.data();
    // Strictly below on every channel, unlike the ARGB1555 conversion's "at or below".
    for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        const bool below = in[2] < key.red && in[1] < key.green && in[0] < key.blue;
        if (!below) std::memset(out, 0xFF, 3);
    }
    return mask;
}

}  // namespace celforge
