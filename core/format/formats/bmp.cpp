// BMP headers: every field is read with bounds-checked reads and compared with the bytes that
// really exist (in 64-bit arithmetic, so no product overflows) before anything is allocated.
#include "core/format/formats/bmp.h"

#include "core/format/formats/file_bytes.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/format/formats/bmp_pixels.h"
#include "core/format/formats/bytes.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

constexpr std::size_t FileHeaderBytes = 14;
constexpr std::uint32_t CoreHeaderBytes = 12;
constexpr std::uint32_t InfoHeaderBytes = 40;
constexpr std::uint32_t Os2HeaderBytes = 64;
// Real RLE files hold one or two pixels per byte; a run code of 2 bytes sets at most 255, and
// ends of line and deltas skip more. Pictures beyond this many pixels per byte are refused.
constexpr std::uint64_t RlePixelsPerByte = 4096;

[[noreturn]] void fail(const char* text) { throw Error(text); }

bool knownHeaderSize(std::uint32_t size) {
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
    }
}

// The fields of the info header that matter, with the file header's two useful ones.
struct RawHeader {
    std::uint32_t fileSize = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BmpRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
};

RawHeader readRawHeader(ByteReader& r) {
    RawHeader h;
    if (r.size() < 2 || r.u8() != 'B' || r.u8() != 'M') fail(msg::NotABmp);
    h.fileSize = r.u32();
    r.skip(4);
    h.pixelOffset = r.u32();
    h.headerSize = r.u32();
    if (!knownHeaderSize(h.headerSize)) fail(msg::NotABmp);
    if (h.headerSize == CoreHeaderBytes) {  // OS/2 1.x: unsigned 16-bit sides, always bottom-up
        h.width = r.u16();
        h.height = r.u16();
    } else {
        h.width = r.i32();
        h.height = r.i32();
    }
    h.planes = r.u16();
    h.bitCount = r.u16();
    if (h.headerSize >= InfoHeaderBytes) {
        h.compression = r.u32();
        h.imageSize = r.u32();
        r.skip(8);  // pixel densities play no part in the picture
        h.coloursUsed = r.u32();
    }
    return h;
}

void checkCompression(const RawHeader& h) {
    // In OS/2 2.x files, 3 and 4 name Huffman 1D and 24-bit RLE, not bit fields and JPEG.
    if (h.headerSize == Os2HeaderBytes && (h.compression == BmpBitfields || h.compression == BmpJpeg))
        fail(msg::BmpCompression);
    switch (h.compression) {
    case BmpRgb: break;
    case BmpRle8: if (h.bitCount != 8) fail(msg::NotABmp); break;
    case BmpRle4: if (h.bitCount != 4) fail(msg::NotABmp); break;
    case BmpBitfields:
    case BmpAlphaBitfields: if (h.bitCount != 16 && h.bitCount != 32) fail(msg::NotABmp); break;
    default: fail(msg::BmpCompression);
    }
}

void checkGeometry(const RawHeader& h) {
    checkCompression(h);
    switch (h.bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    case 64: fail(msg::BmpBitDepth);
    default: fail(msg::NotABmp);
    }
    if (h.planes != 1 || h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min())
        fail(msg::NotABmp);
    bool rle = h.compression == BmpRle8 || h.compression == BmpRle4;
    if (rle && h.height < 0) fail(msg::NotABmp);  // RLE pictures are bottom-up by definition
    auto height = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
    if (static_cast<std::uint64_t>(h.width) * height > MaxPixels) fail(msg::PictureTooLarge);
}

bool contiguous(std::uint32_t mask) {
    std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

void checkMasks(const BmpHeader& h) {
    std::uint32_t limit = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    std::uint32_t seen = 0;
    for (std::uint32_t m : h.masks) {
        if (m == 0 || m > limit || !contiguous(m) || (seen & m) != 0) fail(msg::BmpMasks);
        seen |= m;
    }
}

// An alpha mask sits after the three colour masks in headers of 56 bytes and more, and after a
// 40-byte header of alpha bit fields. One that is empty, overlaps a colour or lies beyond the
// pixel's bits is left unused: the picture is then opaque, as other readers show it.
std::uint32_t usableAlphaMask(std::uint32_t mask, const BmpHeader& h) {
    const std::uint32_t limit = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const std::uint32_t colours = h.masks[0] | h.masks[1] | h.masks[2];
    return mask != 0 && mask <= limit && contiguous(mask) && (mask & colours) == 0 ? mask : 0;
}

// Reads the masks (from the header or the bytes after a 40-byte one) and returns where the
// headers end.
std::size_t readMasks(ByteReader& r, const RawHeader& raw, BmpHeader& h) {
    std::size_t end = FileHeaderBytes + raw.headerSize;
    bool bitfields = raw.compression == BmpBitfields || raw.compression == BmpAlphaBitfields;
    if (bitfields) {
        r.seek(FileHeaderBytes + InfoHeaderBytes);
        for (std::uint32_t& m : h.masks) m = r.u32();
        if (raw.headerSize == InfoHeaderBytes) end += raw.compression == BmpAlphaBitfields ? 16 : 12;
        checkMasks(h);
        if (raw.headerSize >= 56 || raw.compression == BmpAlphaBitfields) h.alphaMask = usableAlphaMask(r.u32(), h);
    } else if (h.bitCount == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    return end;
}

// The palette lies between the headers and the pixels; a file may hold fewer entries than its
// bit count allows, and never more than it says it holds.
void locatePalette(const RawHeader& raw, std::uint64_t size, BmpHeader& h) {
    h.paletteEntryBytes = raw.headerSize == CoreHeaderBytes ? 3 : 4;
    if (h.bitCount > 8) return;
    std::uint64_t count = raw.coloursUsed != 0 ? raw.coloursUsed : std::uint64_t{1} << h.bitCount;
    if (raw.coloursUsed != 0 && count * h.paletteEntryBytes > size - h.paletteOffset) fail(msg::NotABmp);
    count = std::min<std::uint64_t>(count, (h.pixelOffset - h.paletteOffset) / h.paletteEntryBytes);
    h.paletteCount = static_cast<std::size_t>(count);
}

void locatePixels(const RawHeader& raw, std::span<const std::uint8_t> bytes, std::uint64_t fileLength, BmpHeader& h) {
    if (raw.imageSize > fileLength - h.pixelOffset) throw Error(msg::ReadBeyondEnd);
    std::size_t available = bytes.size() - h.pixelOffset;
    if (h.compression == BmpRle8 || h.compression == BmpRle4) {
        h.pixelBytes = available;  // the stream ends at its end-of-bitmap code
        // A short stream may leave most of the picture unset, so its size bounds the picture
        // only loosely; the bound still keeps a tiny file from costing MaxPixels of memory.
        if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) > available * RlePixelsPerByte)
            fail(msg::BmpRle);
        // Complete means reaching the end-of-bitmap code, or every row without overrunning.
        checkBmpRle(std::span(bytes.data() + h.pixelOffset, available), h);
        return;
    }
    std::uint64_t need = bmpRowBytes(h.width, h.bitCount) * static_cast<std::uint64_t>(h.height);
    if (need > available) throw Error(msg::ReadBeyondEnd);
    h.pixelBytes = static_cast<std::size_t>(need);
}

Palette readPalette(std::span<const std::uint8_t> bytes, const BmpHeader& h) {
    Palette palette{};
    std::size_t used = std::min<std::size_t>(h.paletteCount, palette.size());
    for (std::size_t i = 0; i < used; ++i) {
        const std::uint8_t* e = bytes.data() + h.paletteOffset + i * h.paletteEntryBytes;
        palette[i] = {e[0], e[1], e[2], 0};
    }
    return palette;
}

// The headers' fields checked against each other and against the file's length; the pixels
// are not looked at. `reachable` is how far the bytes at hand go: the pixels must begin within.
BmpHeader checkedHeader(ByteReader& r, RawHeader& raw, std::uint64_t fileLength, std::uint64_t reachable) {
    raw = readRawHeader(r);
    checkGeometry(raw);
    if (raw.fileSize > fileLength) throw Error(msg::ReadBeyondEnd);

    BmpHeader h;
    h.headerSize = raw.headerSize;
    h.width = static_cast<int>(raw.width);
    h.height = static_cast<int>(raw.height < 0 ? -raw.height : raw.height);
    h.topDown = raw.height < 0;
    h.bitCount = raw.bitCount;
    h.compression = raw.compression;
    std::size_t headersEnd = readMasks(r, raw, h);
    if (raw.pixelOffset < headersEnd) fail(msg::NotABmp);
    if (raw.pixelOffset > reachable) throw Error(msg::ReadBeyondEnd);
    h.pixelOffset = raw.pixelOffset;
    h.paletteOffset = headersEnd;
    locatePalette(raw, fileLength, h);
    return h;
}

}  // namespace

BmpHeader readbmpheader(std::span<const std::uint8_t> bytes, std::uint64_t fileLength) {
    ByteReader r(bytes);
    RawHeader raw;
    fileLength = std::max<std::uint64_t>(fileLength, bytes.size());
    BmpHeader h = checkedHeader(r, raw, fileLength, bytes.size());
    locatePixels(raw, bytes, fileLength, h);
    return h;
}

BmpHeader readbmpfileheader(const std::string& path) {
    // The headers lie in the first bytes read whatever the file's length; no more is read.
    const FileStart file = readFileStart(path, [](std::span<const std::uint8_t> start) { return start.size(); });
    ByteReader r(file.bytes);
    RawHeader raw;
    const std::uint64_t fileLength = std::max<std::uint64_t>(file.fileLength, file.bytes.size());
    BmpHeader h = checkedHeader(r, raw, fileLength, fileLength);
    const std::uint64_t available = fileLength - h.pixelOffset;
    if (raw.imageSize > available) throw Error(msg::ReadBeyondEnd);
    if (h.compression == BmpRle8 || h.compression == BmpRle4) {
        // The runs are not walked: the stream's length bounds the picture as readbmp bounds it.
        if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) > available * RlePixelsPerByte)
            fail(msg::BmpRle);
        h.pixelBytes = static_cast<std::size_t>(available);
        return h;
    }
    const std::uint64_t need = bmpRowBytes(h.width, h.bitCount) * static_cast<std::uint64_t>(h.height);
    if (need > available) throw Error(msg::ReadBeyondEnd);
    h.pixelBytes = static_cast<std::size_t>(need);
    return h;
}

Picture readbmp(std::span<const std::uint8_t> bytes, std::uint64_t fileLength) {
    BmpHeader h = readbmpheader(bytes, fileLength);
    Picture picture(h.width, h.height, bmpPictureFormat(h));
    if (picture.format() == PixelFormat::Pal8) picture.palette() = readPalette(bytes, h);
    auto pixels = bytes.subspan(h.pixelOffset, h.pixelBytes);
    if (h.compression == BmpRle8 || h.compression == BmpRle4)
        decodeBmpRle(pixels, h, picture);
    else
        decodeBmpRows(pixels, h, picture);
    return picture;
}

std::uint64_t bmpBytesNeeded(std::span<const std::uint8_t> start) {
    try {
        ByteReader r(start);
        const RawHeader raw = readRawHeader(r);
        checkGeometry(raw);
        const auto width = static_cast<std::uint64_t>(raw.width);
        const auto height = static_cast<std::uint64_t>(raw.height < 0 ? -raw.height : raw.height);
        const bool rle = raw.compression == BmpRle8 || raw.compression == BmpRle4;
        // An RLE stream takes at most two bytes a pixel, two more a row and its end code; the
        // generous bound leaves room for deltas and padding.
        const std::uint64_t pixels = rle ? 4 * width * height + 4 * height + 16 : bmpRowBytes(raw.width, raw.bitCount) * height;
        return std::uint64_t{raw.pixelOffset} + pixels;
    } catch (const Error&) {
        return start.size();  // readbmp raises the header's error over these bytes
    }
}

Picture loadbmp(const std::string& path) {
    const FileStart file = readFileStart(path, bmpBytesNeeded);
    return readbmp(file.bytes, file.fileLength);
}

}  // namespace celforge
