/*
 * Builds containers from lists of GobSource. The lists come from a folder walk or an existing
 * container's directory, and addGobEntries and removeGobEntries edit them. orderedGobEntries
 * checks every name and the total size, then sorts the entries. writegob streams the header and
 * directory through writeFileAtomic, then copies each source's bytes in 1 MiB pieces in that same
 * order, so the offsets written in the directory match where the data lands.
 */
#include "core/format/formats/gob_write.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>

#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace fs = std::filesystem;

std::string gobNameTooLong(const std::string& name) {
    return "Entry name longer than " + std::to_string(GobNameSize) + " characters: " + name;
}
std::string gobNameNotPrintable(const std::string& name) {
    return "Entry name is not printable ASCII: " + name;
}
std::string gobNamesDifferInCase(const std::string& first, const std::string& second) {
    return "Entry names differ only in letter case: " + first + " and " + second;
}
std::string gobNameGivenTwice(const std::string& name) { return "Two files would be stored as " + name; }
std::string gobTooLarge(std::uint64_t bytes) {
    return "The container would be " + std::to_string(bytes) + " bytes, over the 2 GiB a container can hold";
}

bool sameGobName(const std::string& a, const std::string& b) { return upperAscii(a) == upperAscii(b); }

// For example, entries of 100 and 50 bytes make 16 + 2 × 136 + 150 = 438 bytes.
std::uint64_t gobFileSize(const std::vector<GobSource>& entries) {
    std::uint64_t total = GobHeaderSize + GobEntrySize * static_cast<std::uint64_t>(entries.size());
    for (const GobSource& entry : entries) total += entry.size;
    return total;
}

namespace {

// Length is counted in bytes. A name of exactly 128 fills the field with no zero byte, which the
// reader still takes whole.
void checkName(const std::string& name) {
    if (name.empty()) throw Error("An entry name is empty");
    if (name.size() > GobNameSize) throw Error(gobNameTooLong(name));
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (!printable) throw Error(gobNameNotPrintable(name));
}

// Names equal but for case are refused; ordering them by their bytes first keeps that refusal's
// words the same whatever order the entries came in.
bool caseBlindBefore(const GobSource& a, const GobSource& b) {
    const std::string ua = upperAscii(a.name), ub = upperAscii(b.name);
    // For example, "Wall.mat" and "WALL.MAT" are equal once upper-cased. Byte order then puts
    // "WALL.MAT" first ('A' is below 'a'), so the refusal names them in that order.
    return ua != ub ? ua < ub : a.name < b.name;
}

void putU32(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // Low byte first, four bytes; bits above 32 are dropped. The size check in orderedGobEntries
    // keeps every offset and size under 2^31.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The header, then the directory, with each entry's data following the one before it; written
// in pieces, so a directory of many entries is never held whole.
void writeHeaderAndDirectory(const std::vector<GobSource>& entries, const ChunkWriter& write) {
    std::vector<std::uint8_t> out{'G', 'O', 'B', ' '};
    // The version and directory-offset words the games' own containers carry.
    putU32(out, 0x14);
    putU32(out, 0x0C);
    // At byte 12, where readgobdir takes the entry count.
    putU32(out, entries.size());
    constexpr std::size_t PieceBytes = 64 * 1024;
    // The first entry's data starts right after the directory; each later one starts where the one
    // before it ends.
    std::uint64_t offset = GobHeaderSize + GobEntrySize * static_cast<std::uint64_t>(entries.size());
    for (const GobSource& entry : entries) {
        putU32(out, offset);
        putU32(out, entry.size);
        const std::size_t nameAt = out.size();
        // Zero padding ends the name. checkName has already kept it within the field.
        out.resize(nameAt + GobNameSize, 0);
        std::copy(entry.name.begin(), entry.name.end(), out.begin() + static_cast<std::ptrdiff_t>(nameAt));
        offset += entry.size;
        // The buffer is flushed once it reaches 64 KiB. The final write sends the rest, which is
        // just the 16-byte header when there are no entries.
        if (out.size() < PieceBytes) continue;
        write(out);
        out.clear();
    }
    write(out);
}

// Copies one entry's bytes from where they lie, a piece at a time.
void copyData(const GobSource& entry, std::vector<std::uint8_t>& buffer, const ChunkWriter& write) {
    // Each source is opened on its own, so entries taken from one container reopen that file once
    // per entry.
    InputFile file(entry.file);
    file.seek(entry.offset);
    for (std::uint64_t left = entry.size; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        file.read(buffer.data(), piece);
        write(std::span(buffer.data(), piece));
        left -= piece;
    }
}

}  // namespace

std::vector<GobSource> orderedGobEntries(std::vector<GobSource> entries) {
    for (const GobSource& entry : entries) checkName(entry.name);
    // Sorting puts names equal but for case next to each other, so the one pass below finds every
    // such pair.
    std::sort(entries.begin(), entries.end(), caseBlindBefore);
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (sameGobName(entries[i - 1].name, entries[i].name))
            throw Error(gobNamesDifferInCase(entries[i - 1].name, entries[i].name));
    const std::uint64_t bytes = gobFileSize(entries);
    if (bytes > MaxContainerBytes) throw Error(gobTooLarge(bytes));
    return entries;
}

void writegob(const std::string& path, std::vector<GobSource> entries) {
    // Ordering here, rather than trusting the caller, keeps directory order and data order the
    // same.
    entries = orderedGobEntries(std::move(entries));
    constexpr std::size_t PieceBytes = 1 << 20;
    writeFileAtomic(path, [&](const ChunkWriter& write) {
        writeHeaderAndDirectory(entries, write);
        std::vector<std::uint8_t> buffer(PieceBytes);
        for (const GobSource& entry : entries) copyData(entry, buffer, write);
    });
}

namespace {

std::string storedNameOf(const fs::path& relative) {
    std::string name;
    for (const fs::path& part : relative) {
        // Path parts are joined with a backslash whatever the platform's own separator.
        if (!name.empty()) name += '\\';
        name += part.string();
    }
    return name;
}

bool isLeftOut(const fs::path& file, const fs::path& leaveOut) {
    std::error_code error;
    // With the error_code overload, a comparison that fails, such as for a leaveOut that does not
    // exist, gives false instead of throwing.
    return !leaveOut.empty() && fs::equivalent(file, leaveOut, error);
}

}  // namespace

std::vector<GobSource> gobSourcesInFolder(const std::string& folder, const std::string& leaveOut) {
    if (!folderExists(folder)) throw Error(msg::FileNotFound);
    std::vector<GobSource> sources;
    try {
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
            if (item.is_directory()) continue;
            const fs::path& file = item.path();
            if (!item.is_regular_file()) throw Error(msg::notARegularFile(file.string()));
            if (isLeftOut(file, leaveOut)) continue;
            // A whole file: offset 0, with the size the directory entry reports at the time of the
            // walk.
            sources.push_back({storedNameOf(file.lexically_relative(folder)), file.string(), 0, item.file_size()});
        }
    } catch (const fs::filesystem_error& e) {
        // A filesystem failure during the walk is reported as access denied to the path it names.
        throw Error(msg::accessDeniedTo(e.path1().string()));
    }
    return sources;
}

std::vector<GobSource> gobSourcesInContainer(const std::string& container) {
    InputFile file(container);
    std::vector<GobSource> sources;
    readgobdir(file, GobMagicError, [&](const GobEntry& entry) {
        // Summed in 64 bits: offset 0x7FFFFFF0 plus size 0x20 would overflow 32 bits.
        const std::int64_t end = std::int64_t{entry.dataOffset} + entry.dataSize;
        if (entry.dataOffset < 0 || entry.dataSize < 0 || static_cast<std::uint64_t>(end) > file.size())
            throw Error(msg::ReadBeyondEnd);
        sources.push_back({entry.name, container, static_cast<std::uint64_t>(entry.dataOffset),
                           static_cast<std::uint64_t>(entry.dataSize)});
        return Visit::Continue;
    });
    return sources;
}

std::vector<GobChange> addGobEntries(std::vector<GobSource>& entries, const std::vector<GobSource>& added) {
    std::map<std::string, std::size_t> byName;
    // When existing entries already share a case-blind name, emplace keeps the first one's index.
    for (std::size_t i = 0; i < entries.size(); ++i) byName.emplace(upperAscii(entries[i].name), i);
    std::map<std::string, std::string> given;
    // All new names are checked before any change, so a refusal leaves the entries as they were.
    for (const GobSource& source : added) {
        const auto [earlier, fresh] = given.emplace(upperAscii(source.name), source.name);
        if (fresh) continue;
        if (earlier->second == source.name) throw Error(gobNameGivenTwice(source.name));
        throw Error(gobNamesDifferInCase(earlier->second, source.name));
    }
    std::vector<GobChange> changes;
    for (const GobSource& source : added) {
        // A new name is given index entries.size(), the slot push_back is about to fill. A known
        // name keeps the replaced entry's slot.
        const auto [same, fresh] = byName.emplace(upperAscii(source.name), entries.size());
        if (fresh) {
            entries.push_back(source);
            changes.push_back({GobChange::Kind::Added, source.name, {}});
            continue;
        }
        // `previous` keeps the old spelling; the stored name takes the new one.
        changes.push_back({GobChange::Kind::Replaced, source.name, entries[same->second].name});
        entries[same->second] = source;
    }
    return changes;
}

std::vector<GobChange> removeGobEntries(std::vector<GobSource>& entries, const std::vector<std::string>& names) {
    // Working on a copy leaves the entries unchanged when a later name is missing. Each name
    // removes only its first case-blind match, so a name given twice needs a second match or
    // raises.
    std::vector<GobSource> kept = entries;
    std::vector<GobChange> changes;
    for (const std::string& name : names) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const GobSource& e) { return sameGobName(e.name, name); });
        if (same == kept.end()) throw Error("No entry stored as " + name);
        changes.push_back({GobChange::Kind::Removed, same->name, {}});
        kept.erase(same);
    }
    entries = std::move(kept);
    return changes;
}

}  // namespace celforge
