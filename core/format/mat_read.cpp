/*
 * Turns the fixed MAT records into structs and back, and checks and copies one mip level into a
 * picture. Each parse cuts its input to exactly the record's size through recordReader, then reads
 * the fields in file order; each append writes the same fields in the same order. The level
 * readers check sides, pixel count and available bytes before any picture is allocated, then copy
 * the bytes unchanged.
 */
#include "core/format/mat_read.h"

#include <cstring>

#include "core/format/bmp.h"
#include "core/system/errors.h"

namespace celforge {

namespace {

std::int32_t nextI32(ByteReader& in) { return in.i32(); }

// The four bytes are read as an unsigned word and their bit pattern copied into a float, so the
// value is reinterpreted, not converted numerically.
float nextF32(ByteReader& in) {
    std::uint32_t bits = in.u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Refuses a span shorter than the record and gives the parser only its first `size` bytes, so
// trailing data is never read.
ByteReader recordReader(std::span<const std::uint8_t> bytes, std::size_t size) {
    if (bytes.size() < size) throw Error(msg::ReadBeyondEnd);
    return ByteReader(bytes.first(size));
}

constexpr const char* InvalidSize = "Invalid picture size";

}  // namespace

// Magic takes 4 bytes, the 15 named fields and 3 tail words 4 bytes each: 4 + 60 + 12 = 76,
// MatHeader::Size.
MatHeader parseMatHeader(std::span<const std::uint8_t> bytes) {
    ByteReader in = recordReader(bytes, MatHeader::Size);
    MatHeader h;
    for (char& c : h.Magic) c = static_cast<char>(in.u8());
    for (std::int32_t* field : {&h.Version, &h.MatType, &h.RecordCount, &h.TextureCount, &h.Word20,
                                &h.BitsPerPixel, &h.RedBits, &h.GreenBits, &h.BlueBits, &h.RedShift,
                                &h.GreenShift, &h.BlueShift, &h.RedLoss, &h.GreenLoss, &h.BlueLoss})
        *field = nextI32(in);
    for (auto& word : h.Tail) word = nextI32(in);
    return h;
}

// Two words, three words, one float and four words: ten 4-byte fields, 40 bytes.
MatMaterialRecord parseMatMaterialRecord(std::span<const std::uint8_t> bytes) {
    ByteReader in = recordReader(bytes, MatMaterialRecord::Size);
    MatMaterialRecord r;
    r.Kind = nextI32(in);
    r.ColorIndex = nextI32(in);
    for (auto& word : r.Words8) word = nextI32(in);
    r.Float20 = nextF32(in);
    r.Word24 = nextI32(in);
    r.Word28 = nextI32(in);
    r.Word32 = nextI32(in);
    r.TextureIndex = nextI32(in);
    return r;
}

MatTextureHeader parseMatTextureHeader(std::span<const std::uint8_t> bytes) {
    ByteReader in = recordReader(bytes, MatTextureHeader::Size);
    MatTextureHeader t;
    for (std::int32_t* field : {&t.Width, &t.Height, &t.Transparent, &t.Word12, &t.Word16, &t.MipCount})
        *field = nextI32(in);
    return t;
}

// The parser raises "Read beyond end of file" when the span read holds fewer than 76 bytes.
MatHeader readMatHeader(InputFile& file) {
    file.seek(0);
    return parseMatHeader(file.read(MatHeader::Size));
}

MatTextureHeader readMatTextureHeader(InputFile& file, std::uint64_t offset) {
    file.seek(offset);
    return parseMatTextureHeader(file.read(MatTextureHeader::Size));
}

// Writes exactly the fields parseMatHeader reads, in the same order, so the 76-byte layout matches
// on both sides.
void appendMatHeader(ByteWriter& out, const MatHeader& h) {
    out.bytes(h.Magic.data(), h.Magic.size());
    for (std::int32_t field : {h.Version, h.MatType, h.RecordCount, h.TextureCount, h.Word20, h.BitsPerPixel,
                               h.RedBits, h.GreenBits, h.BlueBits, h.RedShift, h.GreenShift, h.BlueShift,
                               h.RedLoss, h.GreenLoss, h.BlueLoss})
        out.i32(field);
    for (std::int32_t word : h.Tail) out.i32(word);
}

void appendMatMaterialRecord(ByteWriter& out, const MatMaterialRecord& r) {
    out.i32(r.Kind);
    out.i32(r.ColorIndex);
    for (std::int32_t word : r.Words8) out.i32(word);
    out.f32(r.Float20);
    for (std::int32_t field : {r.Word24, r.Word28, r.Word32, r.TextureIndex}) out.i32(field);
}

void appendMatTextureHeader(ByteWriter& out, const MatTextureHeader& t) {
    for (std::int32_t field : {t.Width, t.Height, t.Transparent, t.Word12, t.Word16, t.MipCount}) out.i32(field);
}

// GreenBits alone picks the label: 6 gives "565", 5 "1555", 4 "4444", any other count an empty
// string.
std::string pixelFormatLabel(std::int32_t greenBits) {
    switch (greenBits) {
    case 6: return "565";
    case 5: return "1555";
    case 4: return "4444";
    default: return {};
    }
}

std::uint64_t levelPixels(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) throw Error(InvalidSize);
    // Both sides are widened before multiplying: 65535 x 65535 = 4294836225 would overflow a
    // 32-bit int but fits in 64 bits.
    std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > MaxPixels) throw Error(msg::PictureTooLarge);
    return pixels;
}

namespace {

// Refuses, before anything is allocated, a level no picture may have or the bytes cannot hold.
std::size_t checkedLevelBytes(int width, int height, int bytesPerPixel, std::uint64_t available) {
    // levelPixels raises first on a bad side or count; e.g. a 64 x 32 level of 16-bit words then
    // needs 4096 bytes, and 4000 available raises "Read beyond end of file".
    const std::uint64_t bytes = levelPixels(width, height) * static_cast<std::uint64_t>(bytesPerPixel);
    if (bytes > available) throw Error(msg::ReadBeyondEnd);
    return static_cast<std::size_t>(bytes);
}

// What a file still holds after its position.
std::uint64_t remainingBytes(const InputFile& file) {
    // A position past the end gives 0 instead of letting the unsigned subtraction wrap to a huge
    // count.
    return file.position() > file.size() ? 0 : file.size() - file.position();
}

// An 8-bit level's sides were once 16-bit fields of the decoder's picture description.
void checkIndexedSides(int width, int height) {
    if (width > 0xFFFF || height > 0xFFFF) throw Error(InvalidSize);
}

// Copies byteSize bytes from pixels with no length check of its own; decodeIndexedLevel calls it
// only after checkedLevelBytes has confirmed the span holds that many.
Picture indexedPicture(const std::uint8_t* pixels, int width, int height, const Palette& colours) {
    Picture picture(width, height, PixelFormat::Pal8);
    picture.palette() = colours;
    std::memcpy(picture.data(), pixels, picture.byteSize());
    return picture;
}

// Rows are stored without filler both in the file and in the picture: one copy fills them all.
Picture wordPicture(const std::uint8_t* pixels, int width, int height, bool is1555) {
    Picture picture(width, height, is1555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
    std::memcpy(picture.data(), pixels, picture.byteSize());
    return picture;
}

}  // namespace

// All checks run before indexedPicture allocates; the byte count checkedLevelBytes returns is not
// needed here, only its refusal.
Picture decodeIndexedLevel(std::span<const std::uint8_t> pixels, int width, int height, const Palette& colours) {
    checkIndexedSides(width, height);
    checkedLevelBytes(width, height, 1, pixels.size());
    return indexedPicture(pixels.data(), width, height, colours);
}

Picture decodeWordLevel(std::span<const std::uint8_t> pixels, int width, int height, bool is1555) {
    checkedLevelBytes(width, height, 2, pixels.size());
    return wordPicture(pixels.data(), width, height, is1555);
}

Picture readIndexedLevel(InputFile& file, int width, int height, const Palette& colours) {
    checkIndexedSides(width, height);
    const std::size_t bytes = checkedLevelBytes(width, height, 1, remainingBytes(file));
    Picture picture(width, height, PixelFormat::Pal8);
    picture.palette() = colours;
    file.read(picture.data(), bytes);
    return picture;
}

// As readIndexedLevel with two bytes per pixel and no 65535 side limit; is1555 only picks the
// picture's format.
Picture readWordLevel(InputFile& file, int width, int height, bool is1555) {
    const std::size_t bytes = checkedLevelBytes(width, height, 2, remainingBytes(file));
    Picture picture(width, height, is1555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
    file.read(picture.data(), bytes);
    return picture;
}

}  // namespace celforge
