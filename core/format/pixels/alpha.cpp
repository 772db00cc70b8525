#include "core/format/pixels/alpha.h"

#include <cstring>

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

// Black exactly where the ARGB1555 writer clears the opaque bit.
void maskOfKey(const Picture& picture, ColourKey key, Picture& mask) {
    const std::size_t pixels = mask.byteSize() / 3;
    const std::uint8_t* in = picture.data();
    std::uint8_t* out = mask.data();
    for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 3)
        if (!key.covers({in[2], in[1], in[0]})) std::memset(out, 0xFF, 3);
}

}  // namespace

Picture alphaMask(const Picture& picture, ColourKey key, AlphaUse use) {
    if (!maskUsesKey(picture, use)) return maskOfAlpha(picture);
    Picture mask(picture.width(), picture.height(), PixelFormat::Bgr24);
    if (picture.format() == PixelFormat::Bgr24)
        maskOfKey(picture, key, mask);
    else
        maskOfKey(picture.converted(PixelFormat::Bgr24), key, mask);
    return mask;
}

Picture alphaMask(const Picture& picture, Rgb key, int tolerance, AlphaUse use) {
    return alphaMask(picture, colourKeyOf(key, tolerance), use);
}

}  // namespace celforge
