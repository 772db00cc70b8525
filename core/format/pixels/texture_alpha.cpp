/*
 * Decodes 16-bit texture words that carry alpha into Bgra32 pictures. pictureFrom4444 reads
 * ARGB4444 words straight from bytes. withAlphaFromBit15 takes the colour from Picture::converted
 * and then overwrites each alpha byte from bit 15 of the stored word.
 */
#include "core/format/pixels/texture_alpha.h"

#include "core/system/errors.h"

namespace celforge {

Picture pictureFrom4444(std::span<const std::uint8_t> words, int width, int height) {
    // The product is taken in 64 bits so that it cannot overflow: a 3 x 2 picture needs 12 bytes.
    // A zero or negative size skips the check.
    if (width > 0 && height > 0 && std::uint64_t{2} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > words.size())
        throw Error(msg::ReadBeyondEnd);  // before the picture is allocated
    Picture picture(width, height, PixelFormat::Bgra32);
    const std::size_t pixels = picture.byteSize() / 4;
    std::uint8_t* out = picture.data();
    for (std::size_t i = 0; i < pixels; ++i, out += 4) {
        const unsigned w = loadWord(words.data() + 2 * i);
        // Times 17 copies a 4-bit value into both halves of a byte: 15 becomes 255 and 8 becomes
        // 136.
        out[0] = static_cast<std::uint8_t>((w & 15) * 17);
        out[1] = static_cast<std::uint8_t>(((w >> 4) & 15) * 17);
        out[2] = static_cast<std::uint8_t>(((w >> 8) & 15) * 17);
        out[3] = static_cast<std::uint8_t>((w >> 12) * 17);
    }
    return picture;
}

Picture withAlphaFromBit15(const Picture& argb1555) {
    if (argb1555.format() != PixelFormat::Rgb555) return argb1555;
    Picture picture = argb1555.converted(PixelFormat::Bgra32);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = argb1555.row(y);
        std::uint8_t* out = picture.row(y);
        // Bit 15 of a little-endian word is the top bit of its second byte.
        for (int x = 0; x < picture.width(); ++x) out[4 * x + 3] = (in[2 * x + 1] & 0x80) != 0 ? 255 : 0;
    }
    return picture;
}

}  // namespace celforge
