/*
 * Locates and decodes the textures of a MAT file. The constructor parses the header, collects
 * colour indices for a flat-colour material, and otherwise tries three mip layouts in turn,
 * keeping the first whose walk ends exactly at the file's end. levelsPresent, levelPlace and
 * decode then step through levels with LevelWalk under that layout. mipTailBytes gives each
 * layout's bytes after level 0, and matBytesNeeded takes the largest of them to tell readMat how
 * much of a file to read.
 */
#include "core/format/mat_file.h"

#include "core/format/file_bytes.h"
#include "core/format/texture_alpha.h"

#include <algorithm>
#include <utility>

#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

std::uint64_t mipTailBytes(MatLevelLayout layout, std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           int bytesPerPixel) {
    // A single level or a non-positive side has no tail; levels counts the mips after level 0.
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
            // HalvedMinimumTwo: sides halve but never below 2; 8 x 8 with 5 mips at 1 byte gives
            // 16 + 4, breaks at k = 2, then adds 2 levels of 4 bytes: 28.
            w = std::max<std::uint64_t>(2, w / 2);
            h = std::max<std::uint64_t>(2, h / 2);
            sum += w * h * bpp;
            ++k;
            if (w == 2 && h == 2) break;
        }
        return sum + (levels - k) * 4 * bpp;  // the remaining levels all stay 2 x 2
    }
    case MatLevelLayout::QuarterSkip: {
        // QuarterSkip: each level is a quarter of the previous byte count, rounded down, up to the
        // first zero; 6 x 6 at 1 byte gives 9 + 2, then 0 stops.
        std::uint64_t size = w * h * bpp;
        for (std::uint64_t k = 1; k <= levels; ++k) {
            size /= 4;
            if (size == 0) break;
            sum += size;
        }
        return sum;
    }
    }
    // Reached only for a layout value outside the three cases, giving 0.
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
    // The walk starts just after the texture header; quarterBytes_ starts as level 0's bytes and
    // matters only for QuarterSkip.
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

    // Game and QuarterSkip shift the sides until they reach 0; HalvedMinimumTwo holds them at 2,
    // so its levels never run out of pixels.
    void next() {
        offset_ += bytes();
        if (layout_ == MatLevelLayout::HalvedMinimumTwo) {
            width_ = std::max<std::int64_t>(2, width_ / 2);
            height_ = std::max<std::int64_t>(2, height_ / 2);
        } else {
            width_ >>= 1;
            height_ >>= 1;
            quarterBytes_ /= 4;
        }
    }

private:
    std::uint64_t sideProduct() const {
        // Zero for a non-positive side, so a negative side in a header gives an empty level
        // instead of a huge unsigned product.
        return width_ > 0 && height_ > 0 ? static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) : 0;
    }

    MatLevelLayout layout_;
    std::uint64_t bpp_;
    std::uint64_t offset_;
    std::int64_t width_, height_;
    std::uint64_t quarterBytes_;
};

// A MipCount of 0 or below still counts as one level.
int declaredLevels(const MatTextureHeader& header) { return std::max(1, header.MipCount); }

// Walks the textures by one layout, checking each header and level 0 against the file.
// Gives the textures and the offset just after the last texture's levels.
std::pair<std::vector<MatTextureLocation>, std::uint64_t> walkTextures(std::span<const std::uint8_t> bytes,
                                                                       const MatHeader& header, int bytesPerPixel,
                                                                       MatLevelLayout layout) {
    const std::uint64_t fileSize = bytes.size();
    std::vector<MatTextureLocation> textures;
    std::uint64_t offset = firstTextureOffset(header.RecordCount);
    for (std::int32_t i = 0; i < header.RecordCount; ++i) {
        const MatTextureHeader t = parseMatTextureHeader(bytesFrom(bytes, offset));
        const std::uint64_t level0 = levelPixels(t.Width, t.Height) * static_cast<std::uint64_t>(bytesPerPixel);
        // Every texture must have the first one's sides.
        if (!textures.empty() && (t.Width != textures[0].header.Width || t.Height != textures[0].header.Height))
            throw Error("The textures differ in size");
        // Only level 0 is checked against the file here; the tail is added to the offset
        // unchecked, so a short or long tail shows as an end that does not match the file size.
        if (level0 > fileSize - offset - MatTextureHeader::Size) throw Error(msg::ReadBeyondEnd);
        textures.push_back({offset, t});
        offset += MatTextureHeader::Size + level0 + mipTailBytes(layout, t.Width, t.Height, t.MipCount, bytesPerPixel);
    }
    return {std::move(textures), offset};
}

}  // namespace

MatHeader checkTextureMatHeader(std::span<const std::uint8_t> bytes) {
    const MatHeader header = parseMatHeader(bytes);
    if (!header.hasMagic() || header.RecordCount < 0) throw Error(MatNotValid);
    if (header.isColourMat()) throw Error(MatFlatColour);
    // Parsed only so the first texture header's errors are raised here; the result is not kept.
    parseMatTextureHeader(bytesFrom(bytes, firstTextureOffset(header.RecordCount)));
    return header;
}

MatFile::MatFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), header_(parseMatHeader(bytes_)) {
    if (!header_.hasMagic() || header_.RecordCount < 0) throw Error(MatNotValid);
    if (header_.isColourMat()) {
        // A flat colour's records are 24 bytes: a kind, the colour index and four floats.
        constexpr std::size_t ColourRecordSize = 24;
        for (std::int64_t i = 0; i < header_.RecordCount; ++i) {
            const std::uint64_t at = MatHeader::Size + ColourRecordSize * static_cast<std::uint64_t>(i);
            // A record cut short by the file's end ends the list; the complete records before it
            // are kept.
            if (at + ColourRecordSize > bytes_.size()) break;
            // The colour index is the 32-bit value 4 bytes into each record, after the kind.
            colourIndices_.push_back(loadI32(bytes_.data() + at + 4));
        }
        return;
    }
    first_ = parseMatTextureHeader(bytesFrom(bytes_, firstTextureOffset(header_.RecordCount)));
    // The order decides ties: Game is taken first whenever its walk also ends at the file size.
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
    // When no layout ends exactly at the file size, the Game walk runs again: its error
    // propagates, or its textures are kept although the file's length does not match them.
    textures_ = walkTextures(bytes_, header_, bytesPerPixel(), MatLevelLayout::Game).first;
}

// Empty for 8-bit textures.
std::string MatFile::pixelLayout() const { return sixteenBit() ? pixelFormatLabel(header_.GreenBits) : std::string(); }

int MatFile::levelsPresent() const {
    if (textures_.empty()) return 0;
    // fewest starts at the first texture's declared count, so the result never exceeds it.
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
    // The walk stops at the first empty level, and the check below then reports the requested
    // level as missing.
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
    const LevelPlace place = levelPlace(texture, level);
    const std::span<const std::uint8_t> pixels = bytesFrom(bytes_, place.offset);
    // 8-bit indices are coloured by the palette; 16-bit words declared with 4 green bits go to the
    // 4444 decoder, all others to decodeWordLevel.
    if (!sixteenBit()) return decodeIndexedLevel(pixels, place.width, place.height, colours);
    if (words == MatWords::AsDeclared && header_.GreenBits == 4) return pictureFrom4444(pixels, place.width, place.height);
    return decodeWordLevel(pixels, place.width, place.height, words == MatWords::AsDeclared && header_.GreenBits == 5);
}

std::uint64_t matBytesNeeded(std::span<const std::uint8_t> start) {
    // Too short to parse: the header's size is asked for first.
    if (start.size() < MatHeader::Size) return MatHeader::Size;
    const MatHeader header = parseMatHeader(start);
    // Not a MAT: no more than the bytes at hand are asked for, so parsing fails on them.
    if (!header.hasMagic() || header.RecordCount < 0) return start.size();
    const auto count = static_cast<std::uint64_t>(header.RecordCount);
    const std::uint64_t first = firstTextureOffset(header.RecordCount);
    // A flat-colour material needs only the bytes up to where textures would start.
    if (header.isColourMat()) return first;
    if (start.size() < first + MatTextureHeader::Size) return first + MatTextureHeader::Size;
    const MatTextureHeader t = parseMatTextureHeader(start.subspan(first, MatTextureHeader::Size));
    // Non-positive sides, or more than MaxPixels, ask for nothing further.
    if (t.Width <= 0 || t.Height <= 0 || std::uint64_t(t.Width) * std::uint64_t(t.Height) > MaxPixels) return start.size();
    const int bpp = header.BitsPerPixel == 16 ? 2 : 1;
    std::uint64_t tail = 0;
    // The largest tail of the three layouts, so the bytes cover whichever layout the file uses.
    for (MatLevelLayout layout : {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip})
        tail = std::max(tail, mipTailBytes(layout, t.Width, t.Height, t.MipCount, bpp));
    const std::uint64_t texture = MatTextureHeader::Size + levelPixels(t.Width, t.Height) * std::uint64_t(bpp) + tail;
    // One byte more than the largest layout takes: a longer file is never cut to a length that
    // one of the layouts would match exactly.
    return first + count * texture + 1;
}

// Only as many bytes as matBytesNeeded asks for are read into the MatFile.
MatFile readMat(const std::string& path) { return MatFile(readFileAsNeeded(path, matBytesNeeded)); }

}  // namespace celforge
