// Reading one entry of a directory already walked.
#include <array>

#include "core/bytes.h"
#include "core/container.h"
#include "core/errors.h"
#include "core/mat_read.h"

namespace celforge {

namespace {

void seekToEntry(InputFile& file, const GobEntry& entry) {
    // A negative offset raises before the seek; the cast would otherwise turn it into a huge
    // position.
    if (entry.dataOffset < 0) throw Error(msg::ReadBeyondEnd);
    file.seek(static_cast<std::uint64_t>(entry.dataOffset));
}

Picture swatch(InputFile& file) {
    std::array<std::uint8_t, 20> record;
    file.read(record.data(), record.size());
    // Only the low byte of the 32-bit value at record byte 4 is used, so 0x1F5 picks entry 0xF5,
    // whose colour lies at palette bytes 735 to 737.
    const std::size_t index = static_cast<std::uint32_t>(loadI32(record.data() + 4)) & 0xFFu;
    const Palette768& palette = ActivePalette();
    Picture picture(64, 64, PixelFormat::Bgr24);
    picture.fill(Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    return picture;
}

}  // namespace

// Unlike readgobcmp, this returns the palette and leaves the active palette unchanged.
Palette768 readgobcmpentry(InputFile& file, const GobEntry& entry) {
    seekToEntry(file, entry);
    std::array<std::uint8_t, CmpHeaderSize> header;
    file.read(header.data(), header.size());
    if (!isCmpMagic(header)) throw Error(GobCmpEntryError);
    Palette768 palette;
    file.read(palette.data(), palette.size());
    return palette;
}

GobMaterial readgobmatentry(InputFile& file, const GobEntry& entry) {
    GobMaterial material;
    material.entry = entry;
    seekToEntry(file, entry);
    const MatHeader header = parseMatHeader(file.read(MatHeader::Size));
    if (!header.hasMagic()) throw Error(GobMatEntryError);
    material.matType = header.MatType;
    material.bitsPerPixel = header.BitsPerPixel;
    // A colour MAT leaves width and height unset and gets a 64x64 swatch from the active palette.
    if (header.isColourMat()) {
        material.picture = swatch(file);
        return material;
    }
    // The texture header's place is measured from the entry's own start, past the records the MAT
    // header counts.
    file.seek(static_cast<std::uint64_t>(entry.dataOffset) + firstTextureOffset(header.RecordCount));
    const MatTextureHeader texture = parseMatTextureHeader(file.read(MatTextureHeader::Size));
    material.width = texture.Width;
    material.height = texture.Height;
    // Only 16 bits per pixel take the 16-bit path; any other value is handled as 8-bit.
    if (header.BitsPerPixel == 16) {
        material.picture = tex16tobitmap(texture.Width, texture.Height, false);
    } else {
        palettetodib();
        material.picture = tex8tobitmap(texture.Width, texture.Height);
    }
    return material;
}

}  // namespace celforge
