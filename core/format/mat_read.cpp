#include "core/format/mat_read.h"

#include "core/format/bmp.h"
#include "core/format/colormap.h"
#include "core/system/errors.h"

namespace celforge {

namespace {

std::int32_t nextI32(ByteReader& in) { return in.i32(); }

float nextF32(ByteReader& in) {
    std::uint32_t bits = in.u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ByteReader recordReader(std::span<const std::uint8_t> bytes, std::size_t size) {
    if (bytes.size() < size) throw Error(msg::ReadBeyondEnd);
    return ByteReader(bytes.first(size));
}

constexpr std::uint32_t BmpHeaderBytes = 14 + 40 + 1024;
constexpr const char* InvalidSize = "Invalid picture size";

}  // namespace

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

MatHeader readMatHeader(InputFile& file) {
    file.seek(0);
    return parseMatHeader(file.read(MatHeader::Size));
}

MatTextureHeader readMatTextureHeader(InputFile& file, std::uint64_t offset) {
    file.seek(offset);
    return parseMatTextureHeader(file.read(MatTextureHeader::Size));
}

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

std::string pixelFormatLabel(std::int32_t greenBits) {
    switch (greenBits) {
    case 6: return "565";
    case 5: return "1555";
    case 4: return "4444";
    default: return {};
    }
}

TImageInfo& ImageInfo() {
    static TImageInfo info;
    return info;
}

InputFile& SharedFile() {
    static InputFile file;
    return file;
}

Palette& DibPalette() {
    static Palette palette{};
    return palette;
}

void palettetodib() {
    const Palette768 source = ActivePalette();
    Palette& dib = DibPalette();
    for (std::size_t i = 0; i < dib.size(); ++i)
        dib[i] = {source[3 * i + 2], source[3 * i + 1], source[3 * i], 0};
}

std::uint64_t levelPixels(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) throw Error(InvalidSize);
    std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > MaxPixels) throw Error(msg::PictureTooLarge);
    return pixels;
}

namespace {

// Refuses, before anything is allocated, a level the file cannot hold or no picture may have.
std::uint64_t checkedLevelBytes(int width, int height, int bytesPerPixel) {
    std::uint64_t bytes = levelPixels(width, height) * static_cast<std::uint64_t>(bytesPerPixel);
    const InputFile& file = SharedFile();
    if (file.position() > file.size() || bytes > file.size() - file.position()) throw Error(msg::ReadBeyondEnd);
    return bytes;
}

// A standard 8-bit BMP file header, info header and the DibPalette.
void writeBmpHeaders(ByteWriter& out, std::uint32_t stride) {
    const TImageInfo& info = ImageInfo();
    out.text("BM");
    out.u32(BmpHeaderBytes + stride * info.Height);
    out.u32(0);
    out.u32(BmpHeaderBytes);
    out.u32(40);
    out.i32(info.Width);
    out.i32(info.Height);
    out.u16(1);
    out.u16(8);
    for (int i = 0; i < 6; ++i) out.u32(0);
    for (const PaletteEntry& e : DibPalette()) {
        out.u8(e.blue);
        out.u8(e.green);
        out.u8(e.red);
        out.u8(e.reserved);
    }
}

}  // namespace

Picture tex8tobitmap(int width, int height) {
    if (width > 0xFFFF || height > 0xFFFF) throw Error(InvalidSize);
    checkedLevelBytes(width, height, 1);
    ImageInfo() = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
    ByteWriter stream;
    stream.reserve(BmpHeaderBytes + std::size_t{stride} * static_cast<std::uint32_t>(height));
    writeBmpHeaders(stream, stride);
    // Rows go in bottom-up, so the first row read from the file is the last one stored.
    std::uint8_t* pixels = stream.grow(std::size_t{stride} * static_cast<std::uint32_t>(height));
    for (int r = height - 1; r >= 0; --r)
        SharedFile().read(pixels + std::size_t{stride} * static_cast<std::uint32_t>(r), static_cast<std::size_t>(width));
    return readbmp(stream.bytes());
}

Picture tex16tobitmap(int width, int height, bool is1555) {
    std::uint64_t bytes = checkedLevelBytes(width, height, 2);
    Picture picture(width, height, is1555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
    // Rows are stored without filler both in the file and in the picture: one read fills them all.
    SharedFile().read(picture.data(), static_cast<std::size_t>(bytes));
    return picture;
}

}  // namespace celforge
