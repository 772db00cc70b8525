/*
 * Reads GOB and GOO containers. readgobdir reads the 16-byte header, checks its "GOB " magic,
 * takes the entry count at byte 12, then reads the 136-byte records one after another and hands
 * each to a visitor that may stop the walk. findgobentry keeps the first match and stops;
 * listWhere keeps every match. readgobcmp and readgobmaterial find an entry and then read its CMP
 * colour map or MAT material from the same open file, seeking to the entry's data offset.
 */
#include "core/format/formats/gob.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/colour_map.h"
#include "core/system/errors.h"
#include "core/format/formats/mat.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// A record holds the data offset at byte 0, the size at byte 4 and the 128-byte name field from
// byte 8 (8 + 128 = 136). A name with no zero byte takes all 128 characters.
GobEntry parseEntry(const std::uint8_t* raw) {
    GobEntry entry;
    entry.dataOffset = loadI32(raw);
    entry.dataSize = loadI32(raw + 4);
    const char* name = reinterpret_cast<const char*>(raw + 8);
    entry.name.assign(name, std::find(name, name + GobNameSize, '\0'));
    return entry;
}

}  // namespace

GobHeader readgobdir(InputFile& file, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader) {
    std::array<std::uint8_t, GobHeaderSize> raw;
    // The header is read from byte 0 whatever the current position, so an open file can be walked
    // again after earlier reads.
    file.seek(0);
    file.read(raw.data(), raw.size());
    // Only the four magic bytes are checked; bytes 4 to 11 of the header are not looked at.
    if (std::memcmp(raw.data(), "GOB ", 4) != 0) throw Error(magicError);
    const GobHeader header{loadI32(raw.data() + 12)};
    if (visitHeader) visitHeader(header);
    std::array<std::uint8_t, GobEntrySize> record;
    // Records are read straight after the header, so the directory is taken to start at byte 16. A
    // count of zero or less reads no record and visits nothing.
    for (std::int32_t i = 0; i < header.entryCount; ++i) {
        file.read(record.data(), record.size());
        // Stopping leaves the file just past the stopped record; the header is still returned.
        if (visitEntry(parseEntry(record.data())) == Visit::Stop) break;
    }
    return header;
}

GobHeader readgobdir(const std::string& path, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader) {
    InputFile file(path);
    return readgobdir(file, magicError, visitEntry, visitHeader);
}

bool matchesStoredName(const GobEntry& entry, const std::string& storedName) { return entry.name == storedName; }
bool matchesBareName(const GobEntry& entry, const std::string& bareName) { return fileNamePart(entry.name) == bareName; }
bool matchesExtension(const GobEntry& entry, const std::string& upperExt) {
    return upperExtension(entry.name) == upperExt;
}

std::optional<GobEntry> findgobentry(InputFile& file, const std::string& magicError,
                                     const std::function<bool(const GobEntry&)>& matches) {
    // Stays empty when every record was visited without a match.
    std::optional<GobEntry> found;
    readgobdir(file, magicError, [&](const GobEntry& entry) {
        if (!matches(entry)) return Visit::Continue;
        found = entry;
        return Visit::Stop;
    });
    return found;
}

namespace {

GobListing listWhere(const std::string& path, const std::string& magicError,
                     const std::function<bool(const GobEntry&)>& wanted) {
    GobListing listing;
    // The listing's count is the header's, which can differ from the number of entries kept when
    // `wanted` filters some out.
    listing.entryCount = readgobdir(path, magicError, [&](const GobEntry& entry) {
        if (wanted(entry)) listing.entries.push_back(entry);
        return Visit::Continue;
    }).entryCount;
    return listing;
}

// Moves to an entry's data; an offset before the start of the file can be no entry's data.
void seekToData(InputFile& file, std::int64_t offset) {
    if (offset < 0) throw Error(msg::ReadBeyondEnd);
    file.seek(static_cast<std::uint64_t>(offset));
}

}  // namespace

GobListing listgobdir(const std::string& path, const std::string& magicError) {
    return listWhere(path, magicError, [](const GobEntry&) { return true; });
}

GobListing listgobentries(const std::string& path, const std::string& magicError, const std::string& upperExt) {
    return listWhere(path, magicError, [&](const GobEntry& entry) { return matchesExtension(entry, upperExt); });
}

std::optional<ColourMap> readgobcmp(const std::string& containerPath, const std::string& cmpName) {
    InputFile file(containerPath);
    const auto entry =
        findgobentry(file, GobMagicError, [&](const GobEntry& e) { return matchesBareName(e, cmpName); });
    // No entry with that bare name gives nothing. A found entry whose data lacks the CMP magic
    // raises GobCmpEntryError instead.
    if (!entry) return std::nullopt;
    // The entry's data is read from the file already open, without reopening the container.
    return readgobcmpentry(file, *entry);
}

ColourMap readgobcmpentry(InputFile& file, const GobEntry& entry) {
    seekToData(file, entry.dataOffset);
    std::array<std::uint8_t, CmpHeaderSize> header;
    file.read(header.data(), header.size());
    if (!isCmpMagic(header)) throw Error(GobCmpEntryError);
    ColourMap map;
    file.read(map.palette.data(), map.palette.size());
    // The light tables count only when the entry and the file both hold them whole.
    const std::uint64_t tables = LightTables().size();
    // dataSize is checked to be non-negative before the cast, or a negative size would become a
    // huge unsigned value and pass. When either test fails, map.light stays empty and no error is
    // raised.
    if (entry.dataSize >= 0 && static_cast<std::uint64_t>(entry.dataSize) >= CmpHeaderSize + map.palette.size() + tables &&
        file.size() - file.position() >= tables) {
        map.light.emplace();
        file.read(map.light->data(), map.light->size());
    }
    return map;
}

namespace {

constexpr std::size_t FlatRecordBytes = 20;  // the part of the first record a flat colour needs
constexpr int SwatchSide = 64;

// The colour index of a flat-colour material, read after the MAT header, names one of the 256
// entries by its low byte, so no index reads outside the palette.
Picture flatColourSwatch(InputFile& file, const Palette768& palette) {
    std::array<std::uint8_t, FlatRecordBytes> record;
    file.read(record.data(), record.size());
    // For example, a stored index of 0x12C keeps 0x2C = 44 and reads palette bytes 132 to 134.
    const std::size_t index = static_cast<std::uint32_t>(loadI32(record.data() + 4)) & 0xFFu;
    Picture swatch(SwatchSide, SwatchSide, PixelFormat::Bgr24);
    swatch.fill(Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    return swatch;
}

// Width and height of the first texture, checked against what the container holds and against
// the pixel cap before anything is allocated; the file is left at the first pixel.
void readTextureSize(InputFile& file, std::uint64_t textureHeaderAt, GobMaterial& material) {
    // textureHeaderAt is an absolute offset in the container, not one relative to the entry.
    file.seek(textureHeaderAt);
    const MatTextureHeader header = parseMatTextureHeader(file.read(MatTextureHeader::Size));
    material.width = header.Width;
    material.height = header.Height;
    material.mipCount = header.MipCount;
    // Refusing sides of 0 or less before multiplying keeps the 64-bit product from wrapping: two
    // 31-bit sides give under 2^62.
    if (material.width <= 0 || material.height <= 0) throw Error(GobMatEntryError);
    const std::uint64_t pixels = static_cast<std::uint64_t>(material.width) * static_cast<std::uint64_t>(material.height);
    const std::uint64_t bytes = pixels * (material.bitsPerPixel == 16 ? 2 : 1);
    // Compared with the bytes left after the texture header. For example, a 256 x 256 texture at
    // 16 bits needs 131072 bytes, at 8 bits 65536.
    if (bytes > file.size() - file.position()) throw Error(msg::ReadBeyondEnd);
    // Because the data check comes first, a cut file reports "Read beyond end of file" even when
    // it is also over the cap.
    if (pixels > MaxPixels) throw Error(msg::PictureTooLarge);
}

// Level 0 of the first texture, read from the file's position: 16-bit words always as 5-6-5
// here, whatever layout the header announces.
Picture decodeFirstTexture(InputFile& file, const GobMaterial& material, const Palette768& palette) {
    if (material.bitsPerPixel == 16) return readWordLevel(file, material.width, material.height, false);
    return readIndexedLevel(file, material.width, material.height, pictureColours(palette));
}

}  // namespace

GobMaterial readgobmatentry(InputFile& file, const GobEntry& entry, const Palette768& palette) {
    GobMaterial material;
    material.entry = entry;
    // The entry is copied into the material first, so it is returned whichever path is taken.
    seekToData(file, material.entry.dataOffset);
    const MatHeader header = parseMatHeader(file.read(MatHeader::Size));
    if (!header.hasMagic()) throw Error(GobMatEntryError);
    material.matType = header.MatType;
    material.bitsPerPixel = header.BitsPerPixel;
    // A flat-colour material returns here with width, height and mipCount left at 0.
    if (header.isColourMat()) {
        material.picture = flatColourSwatch(file, palette);
        return material;
    }
    const auto dataOffset = static_cast<std::uint64_t>(material.entry.dataOffset);
    // The first texture header lies at an offset from the entry's start that depends on the MAT
    // header's record count.
    readTextureSize(file, dataOffset + firstTextureOffset(header.RecordCount), material);
    // Reads from where readTextureSize left the file, the first pixel of level 0.
    material.picture = decodeFirstTexture(file, material, palette);
    return material;
}

std::optional<GobMaterial> readgobmaterial(const std::string& containerPath, const std::string& storedName,
                                           const Palette768& palette) {
    InputFile file(containerPath);
    // Unlike readgobcmp, the wrong-magic error here names the container's path.
    const auto entry = findgobentry(file, gobMagicErrorFor(containerPath),
                                    [&](const GobEntry& e) { return matchesStoredName(e, storedName); });
    if (!entry) return std::nullopt;
    return readgobmatentry(file, *entry, palette);
}

Picture readgobmat(const std::string& containerPath, const std::string& storedName, const Palette768& palette) {
    auto material = readgobmaterial(containerPath, storedName, palette);
    // An absent entry gives an empty picture, but a found entry that fails to parse still raises.
    return material ? std::move(material->picture) : Picture();
}

}  // namespace celforge
