/*
 * Encodes colour MAT files and turns colour-map indices into colours and back; checkIndex checks
 * every index against 0-255 before it is used. encodeColourMat writes the fixed header from
 * colourMatHeader, followed by one record per index, and writeColourMat hands the result to the
 * atomic writer.
 */
#include "core/format/formats/colour_mat.h"

#include "core/format/formats/bytes.h"
#include "core/format/formats/mat.h"
#include "core/format/quantise/quantise.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

void checkIndex(std::int64_t index) {
    if (index < 0 || index > 255) throw Error(msg::colourIndexOutside(index));
}

// The header the real colour MATs carry: no texture, 8 bits per pixel, no channel fields.
MatHeader colourMatHeader(std::size_t cels) {
    // Each field the layout fixes is set here, so the header bytes do not depend on MatHeader's
    // initial values.
    MatHeader header;
    header.MatType = 0;
    header.RecordCount = static_cast<std::int32_t>(cels);
    header.TextureCount = 0;
    header.Word20 = 0;
    header.BitsPerPixel = 8;
    header.RedBits = header.GreenBits = header.BlueBits = 0;
    header.RedShift = header.GreenShift = header.BlueShift = 0;
    header.RedLoss = header.GreenLoss = header.BlueLoss = 0;
    return header;
}

}  // namespace

std::vector<std::uint8_t> encodeColourMat(const std::vector<std::int32_t>& indices) {
    if (indices.empty()) throw Error("A colour MAT needs at least one colour");
    // All indices are checked before any byte is written, so a bad one produces no partial file.
    for (std::int32_t index : indices) checkIndex(index);
    ByteWriter out;
    out.reserve(MatHeader::Size + ColourRecordSize * indices.size());
    appendMatHeader(out, colourMatHeader(indices.size()));
    // Each record is 4 + 4 + 4x4 = 24 bytes, matching ColourRecordSize; three indices give the
    // header plus 72 bytes.
    for (std::int32_t index : indices) {
        out.i32(0);
        out.i32(index);
        for (int k = 0; k < 4; ++k) out.f32(1.0f);
    }
    return std::move(out.bytes());
}

void writeColourMat(const std::string& path, const std::vector<std::int32_t>& indices) {
    writeFileAtomic(path, encodeColourMat(indices));
}

Rgb colourMapEntry(const Palette768& palette, std::int32_t index) {
    checkIndex(index);
    // Index 10 reads bytes 30, 31 and 32.
    const std::size_t at = static_cast<std::size_t>(index) * 3;
    return {palette[at], palette[at + 1], palette[at + 2]};
}

Picture colourSwatch(const Palette768& palette, std::int32_t index, int width, int height) {
    const Rgb colour = colourMapEntry(palette, index);
    Picture swatch(width, height, PixelFormat::Bgr24);
    swatch.fill(colour);
    return swatch;
}

int nearestColourMapEntry(const Palette768& palette, Rgb colour) {
    NearestEntry search(palette, allEntries());
    return search.find(colour);
}

}  // namespace celforge
