/*
 * Walks a GOB directory: a fixed header whose first four bytes must be "GOB " and whose entry
 * count sits at byte 12, followed directly by fixed-size entry records. readgobdir feeds each
 * parsed entry to a visitor that may stop the walk. findgobentry, listWhere and readgobcmp are
 * built on it with name or extension tests. readgobcmp also replaces the process's active palette
 * from a colour map entry.
 */
#include "core/container.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/bytes.h"
#include "core/colormap.h"
#include "core/errors.h"
#include "core/paths.h"

namespace celforge {

namespace {

GobEntry parseEntry(const std::uint8_t* raw) {
    GobEntry entry;
    entry.dataOffset = loadI32(raw);
    entry.dataSize = loadI32(raw + 4);
    const char* name = reinterpret_cast<const char*>(raw + 8);
    // The name is cut at its first NUL; when there is none, all GobNameSize bytes are kept.
    entry.name.assign(name, std::find(name, name + GobNameSize, '\0'));
    return entry;
}

}  // namespace

GobHeader readgobdir(InputFile& file, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader) {
    std::array<std::uint8_t, GobHeaderSize> raw;
    file.seek(0);
    file.read(raw.data(), raw.size());
    // The magic is checked before any entry is read, so a file that is not a GOB raises magicError
    // without a walk.
    if (std::memcmp(raw.data(), "GOB ", 4) != 0) throw Error(magicError);
    const GobHeader header{loadI32(raw.data() + 12)};
    if (visitHeader) visitHeader(header);
    std::array<std::uint8_t, GobEntrySize> record;
    // A zero or negative count reads no records. Records are read in sequence, so the file
    // position must stay in the directory between visits.
    for (std::int32_t i = 0; i < header.entryCount; ++i) {
        file.read(record.data(), record.size());
        if (visitEntry(parseEntry(record.data())) == Visit::Stop) break;
    }
    // The header is returned whether or not the visitor stopped early.
    return header;
}

GobHeader readgobdir(const std::string& path, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader) {
    InputFile file(path);
    return readgobdir(file, magicError, visitEntry, visitHeader);
}

bool matchesStoredName(const GobEntry& entry, const std::string& storedName) { return entry.name == storedName; }
// The bare name given is compared with == against what fileNamePart returns for the stored name.
bool matchesBareName(const GobEntry& entry, const std::string& bareName) { return fileNamePart(entry.name) == bareName; }
bool matchesExtension(const GobEntry& entry, const std::string& upperExt) {
    return upperExtension(entry.name) == upperExt;
}

std::optional<GobEntry> findgobentry(InputFile& file, const std::string& magicError,
                                     const std::function<bool(const GobEntry&)>& matches) {
    std::optional<GobEntry> found;
    readgobdir(file, magicError, [&](const GobEntry& entry) {
        // The first entry that matches wins; the entries after it are not read.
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

bool readgobcmp(const std::string& containerPath, const std::string& cmpName) {
    InputFile file(containerPath);
    const auto entry =
        findgobentry(file, GobMagicError, [&](const GobEntry& e) { return matchesBareName(e, cmpName); });
    if (!entry) return false;
    seekToData(file, entry->dataOffset);
    std::array<std::uint8_t, CmpHeaderSize> header;
    file.read(header.data(), header.size());
    // A matching entry that is not a colour map raises an error rather than returning false.
    if (!isCmpMagic(header)) throw Error(GobCmpEntryError);
    Palette768 palette;
    file.read(palette.data(), palette.size());
    // The palette is assigned only after both reads return, so a read that raises leaves the
    // active palette as it was.
    ActivePalette() = palette;
    return true;
}

}  // namespace celforge
