/*
 * Reads, checks and writes MAT texture files. parseMatHeader and the other record parsers read
 * fixed-size records field by field, and the append functions write the same fields back in the
 * same order. MatFile keeps a whole file. A flat-colour file yields only colour indices. A
 * textured file is walked under three level layouts, and the first whose last texture ends exactly
 * at the file's end is kept. LevelWalk steps through one texture's mip levels under that layout
 * for levelsPresent and levelPlace, and decode turns a located level into a paletted or 16-bit
 * picture. readMat reads only the bytes matBytesNeeded asks for.
 */
#include "core/format/formats/mat.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/format/formats/bmp.h"
#include "core/format/formats/file_bytes.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

std::int32_t nextI32(ByteReader& in) { return in.i32(); }

// The 32 bits are copied into the float unchanged, so the value keeps the file's bit pattern
// instead of being converted from an integer.
float nextF32(ByteReader& in) {
    std::uint32_t bits = in.u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The reader is limited to the record's own length, so a parser never runs into the next record;
// shorter input raises ReadBeyondEnd before any field is read.
ByteReader recordReader(std::span<const std::uint8_t> bytes, std::size_t size) {
    if (bytes.size() < size) throw Error(msg::ReadBeyondEnd);
    return ByteReader(bytes.first(size));
}

constexpr const char* InvalidSize = "Invalid picture size";

}  // namespace

MatHeader parseMatHeader(std::span<const std::uint8_t> bytes) {
    ByteReader in = recordReader(bytes, MatHeader::Size);
    MatHeader h;
    for (char& c : h.Magic) c = static_cast<char>(in.u8());
    // The fields are read in the order they lie in the file. appendMatHeader lists the same fields
    // in the same order, so the two lists must change together.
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
    // This word is read as a float; every other field of the record is an integer.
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

// Mirrors parseMatHeader exactly, so a header that is parsed and then appended gives back the same
// bytes.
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

// Names the 16-bit packing from the green channel's width alone: 6 bits is 565, 5 is 1555 and 4 is
// 4444. Any other width gives an empty label.
std::string pixelFormatLabel(std::int32_t greenBits) {
    switch (greenBits) {
    case 6: return "565";
    case 5: return "1555";
    case 4: return "4444";
    default: return {};
    }
}

// The product is taken in 64 bits, so even two sides near the int32 limit cannot overflow before
// the MaxPixels test. A zero or negative side raises InvalidSize.
std::uint64_t levelPixels(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) throw Error(InvalidSize);
    std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > MaxPixels) throw Error(msg::PictureTooLarge);
    return pixels;
}

namespace {

// Refuses, before anything is allocated, a level no picture may have or the bytes cannot hold.
std::size_t checkedLevelBytes(int width, int height, int bytesPerPixel, std::uint64_t available) {
    const std::uint64_t bytes = levelPixels(width, height) * static_cast<std::uint64_t>(bytesPerPixel);
    // The level's bytes are compared with what the source still holds before any picture is
    // allocated, so a short file fails without a large allocation.
    if (bytes > available) throw Error(msg::ReadBeyondEnd);
    return static_cast<std::size_t>(bytes);
}

// What a file still holds after its position.
std::uint64_t remainingBytes(const InputFile& file) {
    // A position past the end counts as nothing left, which keeps the unsigned subtraction from
    // wrapping.
    return file.position() > file.size() ? 0 : file.size() - file.position();
}

// An 8-bit level's sides were once 16-bit fields of the decoder's picture description.
void checkIndexedSides(int width, int height) {
    if (width > 0xFFFF || height > 0xFFFF) throw Error(InvalidSize);
}

Picture indexedPicture(const std::uint8_t* pixels, int width, int height, const Palette& colours) {
    Picture picture(width, height, PixelFormat::Pal8);
    picture.palette() = colours;
    // The copy takes byteSize bytes. The callers have already checked that the source holds width
    // × height bytes.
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

Picture decodeIndexedLevel(std::span<const std::uint8_t> pixels, int width, int height, const Palette& colours) {
    checkIndexedSides(width, height);
    // Sides are checked before bytes, so an over-wide level raises InvalidSize even when the data
    // would also be short.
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
    // The level is read straight into the picture's memory. Its length was checked against what
    // remains after the file's position.
    file.read(picture.data(), bytes);
    return picture;
}

Picture readWordLevel(InputFile& file, int width, int height, bool is1555) {
    const std::size_t bytes = checkedLevelBytes(width, height, 2, remainingBytes(file));
    Picture picture(width, height, is1555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
    file.read(picture.data(), bytes);
    return picture;
}

// Gives the bytes of levels 1 to mipCount-1 under a layout; level 0 is not included. A single
// level or a non-positive side gives 0.
std::uint64_t mipTailBytes(MatLevelLayout layout, std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           int bytesPerPixel) {
    if (mipCount <= 1 || width <= 0 || height <= 0) return 0;
    const std::uint64_t levels = static_cast<std::uint64_t>(mipCount) - 1;
    const std::uint64_t bpp = static_cast<std::uint64_t>(bytesPerPixel);
    std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    std::uint64_t sum = 0;
    switch (layout) {
    case MatLevelLayout::Game:
        // Once a side reaches 0 every later level is empty.
        for (std::uint64_t k = 1; k <= levels && (w >> k) > 0 && (h >> k) > 0; ++k) sum += (w >> k) * (h >> k) * bpp;
        return sum;
    case MatLevelLayout::HalvedMinimumTwo: {
        std::uint64_t k = 0;
        while (k < levels) {
            // Sides halve but never drop below 2. Example: 8×4 with mipCount 5 gives 4×2 (8
            // bytes), then 2×2 (4 bytes) and a break. The two remaining levels add 4 bytes each,
            // for 20 in all.
            w = std::max<std::uint64_t>(2, w / 2);
            h = std::max<std::uint64_t>(2, h / 2);
            sum += w * h * bpp;
            ++k;
            if (w == 2 && h == 2) break;
        }
        return sum + (levels - k) * 4 * bpp;  // the remaining levels all stay 2 x 2
    }
    case MatLevelLayout::QuarterSkip: {
        // Each level is a quarter of the previous one's bytes, with the remainder dropped, and is
        // not recomputed from the sides. Example: a 10×10 texture at 1 byte a pixel gives 100,
        // then 25, 6 and 1. So mipCount 5 adds 32.
        std::uint64_t size = w * h * bpp;
        for (std::uint64_t k = 1; k <= levels; ++k) {
            size /= 4;
            if (size == 0) break;
            sum += size;
        }
        return sum;
    }
    }
    // Reached only for a layout value the switch does not list, which then adds no bytes.
    return sum;
}

namespace {

// The bytes from an offset to the end; none when the offset lies at or past the end.
std::span<const std::uint8_t> bytesFrom(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    return offset >= bytes.size() ? std::span<const std::uint8_t>() : bytes.subspan(static_cast<std::size_t>(offset));
}

// The levels of one texture one after the other, by a layout: each level's place, sides and bytes.
class LevelWalk {
public:
    LevelWalk(MatLevelLayout layout, const MatTextureLocation& texture, int bytesPerPixel)
        : layout_(layout),
          bpp_(static_cast<std::uint64_t>(bytesPerPixel)),
          offset_(texture.offset + MatTextureHeader::Size),
          width_(texture.header.Width),
          height_(texture.header.Height),
          quarterBytes_(sideProduct() * bpp_) {}

    std::uint64_t offset() const { return offset_; }
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    // The level's bytes as the layout places the next level after it.
    std::uint64_t bytes() const { return layout_ == MatLevelLayout::QuarterSkip ? quarterBytes_ : sideProduct() * bpp_; }
    bool hasPixels() const { return width_ > 0 && height_ > 0 && bytes() > 0; }

    // The offset moves past the current level before the sides change, so it always points at the
    // level that the sides describe.
    void next() {
        offset_ += bytes();
        if (layout_ == MatLevelLayout::HalvedMinimumTwo) {
            width_ = std::max<std::int64_t>(2, width_ / 2);
            height_ = std::max<std::int64_t>(2, height_ / 2);
        } else {
            width_ >>= 1;
            height_ >>= 1;
            // Only QuarterSkip uses the quartered count. The halved-minimum-two branch leaves it
            // untouched because bytes() ignores it there.
            quarterBytes_ /= 4;
        }
    }

private:
    std::uint64_t sideProduct() const {
        return width_ > 0 && height_ > 0 ? static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) : 0;
    }

    MatLevelLayout layout_;
    std::uint64_t bpp_;
    std::uint64_t offset_;
    std::int64_t width_, height_;
    std::uint64_t quarterBytes_;
};

// A MipCount of zero or less still means that level 0 exists.
int declaredLevels(const MatTextureHeader& header) { return std::max(1, header.MipCount); }

// Walks the textures by one layout, checking each header and level 0 against the file.
// Gives the textures and the offset just after the last texture's levels.
std::pair<std::vector<MatTextureLocation>, std::uint64_t> walkTextures(std::span<const std::uint8_t> bytes,
                                                                       const MatHeader& header, int bytesPerPixel,
                                                                       MatLevelLayout layout) {
    const std::uint64_t fileSize = bytes.size();
    std::vector<MatTextureLocation> textures;
    // Textures are counted by RecordCount and start right after those records.
    std::uint64_t offset = firstTextureOffset(header.RecordCount);
    for (std::int32_t i = 0; i < header.RecordCount; ++i) {
        const MatTextureHeader t = parseMatTextureHeader(bytesFrom(bytes, offset));
        // levelPixels rejects a texture with impossible sides before its bytes are counted.
        const std::uint64_t level0 = levelPixels(t.Width, t.Height) * static_cast<std::uint64_t>(bytesPerPixel);
        if (!textures.empty() && (t.Width != textures[0].header.Width || t.Height != textures[0].header.Height))
            throw Error("The textures differ in size");
        // The parse just above succeeded, so offset plus the header size is at most the file size,
        // and this subtraction cannot wrap. Only level 0 is checked here; the mip tail is judged
        // by whether the walk's end matches the file's length.
        if (level0 > fileSize - offset - MatTextureHeader::Size) throw Error(msg::ReadBeyondEnd);
        textures.push_back({offset, t});
        offset += MatTextureHeader::Size + level0 + mipTailBytes(layout, t.Width, t.Height, t.MipCount, bytesPerPixel);
    }
    return {std::move(textures), offset};
}

}  // namespace

// Validates only what a caller needs before reading further. The first texture header has to be
// present, and parsing it raises ReadBeyondEnd otherwise.
MatHeader checkTextureMatHeader(std::span<const std::uint8_t> bytes) {
    const MatHeader header = parseMatHeader(bytes);
    if (!header.hasMagic() || header.RecordCount < 0) throw Error(MatNotValid);
    if (header.isColourMat()) throw Error(MatFlatColour);
    parseMatTextureHeader(bytesFrom(bytes, firstTextureOffset(header.RecordCount)));
    return header;
}

// header_ is parsed from bytes_, so bytes_ has to be initialised first.
MatFile::MatFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), header_(parseMatHeader(bytes_)) {
    if (!header_.hasMagic() || header_.RecordCount < 0) throw Error(MatNotValid);
    if (header_.isColourMat()) {
        // A flat colour's records are 24 bytes: a kind, the colour index and four floats.
        constexpr std::size_t ColourRecordSize = 24;
        for (std::int64_t i = 0; i < header_.RecordCount; ++i) {
            const std::uint64_t at = MatHeader::Size + ColourRecordSize * static_cast<std::uint64_t>(i);
            // A record cut off by the file's end ends the list quietly, so a short colour file
            // gives fewer indices than RecordCount.
            if (at + ColourRecordSize > bytes_.size()) break;
            colourIndices_.push_back(loadI32(bytes_.data() + at + 4));
        }
        return;
    }
    first_ = parseMatTextureHeader(bytesFrom(bytes_, firstTextureOffset(header_.RecordCount)));
    // Layouts are tried in this order, and the first whose walk raises nothing and ends exactly at
    // the file's length wins. A walk that throws only means that layout does not fit.
    for (MatLevelLayout layout : {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip}) {
        try {
            auto [textures, end] = walkTextures(bytes_, header_, bytesPerPixel(), layout);
            if (end == bytes_.size()) {
                layout_ = layout;
                textures_ = std::move(textures);
                return;
            }
        } catch (const Error&) {
            // Not this layout; the game's is tried again below and its error is the one raised.
        }
    }
    // No layout matched exactly. The game's walk is repeated outside the try, so its error reaches
    // the caller. If that walk succeeds anyway, its textures are kept and layout_ keeps its
    // initial value.
    textures_ = walkTextures(bytes_, header_, bytesPerPixel(), MatLevelLayout::Game).first;
}

std::string MatFile::pixelLayout() const { return sixteenBit() ? pixelFormatLabel(header_.GreenBits) : std::string(); }

// Gives the smallest number of leading levels that have pixels and fit in the file, across all
// textures. It is capped by the first texture's declared count, and is 0 when there are no
// textures.
int MatFile::levelsPresent() const {
    if (textures_.empty()) return 0;
    int fewest = declaredLevels(first_);
    for (const MatTextureLocation& texture : textures_) {
        LevelWalk walk(layout_, texture, bytesPerPixel());
        int present = 0;
        for (; present < declaredLevels(texture.header); ++present, walk.next())
            if (!walk.hasPixels() || walk.bytes() > bytes_.size() - std::min<std::uint64_t>(walk.offset(), bytes_.size()))
                break;
        fewest = std::min(fewest, present);
    }
    return fewest;
}

namespace {

std::string noLevel(int level) { return "No level " + std::to_string(level) + " in this texture"; }

}  // namespace

MatFile::LevelPlace MatFile::levelPlace(const MatTextureLocation& texture, int level) const {
    LevelWalk walk(layout_, texture, bytesPerPixel());
    // The walk stops early at an empty level, and the check after the loop then reports that level
    // as missing.
    for (int k = 0; k < level && walk.hasPixels(); ++k) {
        // Every level takes at least a byte, so a walk past the file's end can stop there.
        if (walk.offset() > bytes_.size()) throw Error(msg::ReadBeyondEnd);
        walk.next();
    }
    // The game's sides reach 0 after a few halvings: such a level holds nothing.
    if (!walk.hasPixels()) throw Error(noLevel(level));
    return {walk.offset(), static_cast<int>(walk.width()), static_cast<int>(walk.height())};
}

Picture MatFile::decode(int cel, int level, const Palette& colours, MatWords words) const {
    if (isColourMaterial()) throw Error(MatFlatColour);
    if (cel < 0 || static_cast<std::size_t>(cel) >= textures_.size())
        throw Error("No texture " + std::to_string(cel) + " in this MAT file");
    const MatTextureLocation& texture = textures_[static_cast<std::size_t>(cel)];
    if (level < 0 || level >= declaredLevels(texture.header))
        throw Error(noLevel(level));
    // levelPlace does not check that the level's bytes fit the file. The decode calls below do,
    // against the span that runs from the offset to the end.
    const LevelPlace place = levelPlace(texture, level);
    const std::span<const std::uint8_t> pixels = bytesFrom(bytes_, place.offset);
    // 8-bit files become paletted pictures. 16-bit files are read as 4444 or 1555 only when words
    // is AsDeclared and the green width says so. Any other case, including any other MatWords
    // value, reads 565.
    if (!sixteenBit()) return decodeIndexedLevel(pixels, place.width, place.height, colours);
    if (words == MatWords::AsDeclared && header_.GreenBits == 4) return pictureFrom4444(pixels, place.width, place.height);
    return decodeWordLevel(pixels, place.width, place.height, words == MatWords::AsDeclared && header_.GreenBits == 5);
}

// Tells how many leading bytes the file needs, given the bytes read so far. It asks for more only
// until the header and the first texture header are present.
std::uint64_t matBytesNeeded(std::span<const std::uint8_t> start) {
    if (start.size() < MatHeader::Size) return MatHeader::Size;
    const MatHeader header = parseMatHeader(start);
    // An invalid header asks for nothing beyond the length already given.
    if (!header.hasMagic() || header.RecordCount < 0) return start.size();
    const auto count = static_cast<std::uint64_t>(header.RecordCount);
    const std::uint64_t first = firstTextureOffset(header.RecordCount);
    // A flat-colour file needs only its header and records, which end where a first texture would
    // begin.
    if (header.isColourMat()) return first;
    if (start.size() < first + MatTextureHeader::Size) return first + MatTextureHeader::Size;
    const MatTextureHeader t = parseMatTextureHeader(start.subspan(first, MatTextureHeader::Size));
    if (t.Width <= 0 || t.Height <= 0 || std::uint64_t(t.Width) * std::uint64_t(t.Height) > MaxPixels) return start.size();
    // The bytes per pixel come from BitsPerPixel: 16 gives 2, and any other value gives 1.
    const int bpp = header.BitsPerPixel == 16 ? 2 : 1;
    std::uint64_t tail = 0;
    for (MatLevelLayout layout : {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip})
        tail = std::max(tail, mipTailBytes(layout, t.Width, t.Height, t.MipCount, bpp));
    const std::uint64_t texture = MatTextureHeader::Size + levelPixels(t.Width, t.Height) * std::uint64_t(bpp) + tail;
    // One byte more than the largest layout takes: a longer file is never cut to a length that
    // one of the layouts would match exactly.
    return first + count * texture + 1;
}

// The file is read only as far as matBytesNeeded asks, and the layout search then runs on those
// bytes.
MatFile readMat(const std::string& path) { return MatFile(readFileAsNeeded(path, matBytesNeeded)); }

}  // namespace celforge
