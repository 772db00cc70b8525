#pragma once
// GOB and GOO containers of the games, read only. Both kinds share one layout: a 16-byte
// header starting "GOB ", then the directory of 136-byte entries from offset 16, then the data.
// Every reader walks the directory from its first entry; nothing is cached between operations.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/system/fileio.h"
#include "core/format/pixels/picture.h"

namespace celforge {

inline constexpr std::size_t GobHeaderSize = 16;
inline constexpr std::size_t GobEntrySize = 136;
inline constexpr std::size_t GobNameSize = 128;

struct GobHeader {
    std::int32_t entryCount = 0;  // zero or negative: no entries
};

struct GobEntry {
    std::int32_t dataOffset = 0;  // absolute offset of the entry's first byte
    std::int32_t dataSize = 0;
    std::string name;  // the stored name, up to its first zero byte (junk may follow it on disk)
};

// The wrong-magic errors: the start-up listing and readgobcmp give the first, the container
// browser and readgobmat the second.
inline constexpr const char* GobMagicError = "not a GOB 2.0 file";
inline std::string gobMagicErrorFor(const std::string& path) { return path + " is not a GOB 2.0 file"; }
inline constexpr const char* GobCmpEntryError = "Not a valid CMP file!";
inline constexpr const char* GobMatEntryError = "Not a valid MAT file!";

enum class Visit { Continue, Stop };
using GobEntryVisitor = std::function<Visit(const GobEntry&)>;
using GobHeaderVisitor = std::function<void(const GobHeader&)>;

// Walks the directory of an open container in directory order, visiting each entry as it is
// read; the visitor may stop the walk. A header without "GOB " raises magicError. A directory
// that announces more entries than the file holds raises "Read beyond end of file" when the
// walk reaches the end of the file, after the entries that are there were visited.
GobHeader readgobdir(InputFile& file, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader = {});
// The same over a container opened by path (and closed on every way out).
GobHeader readgobdir(const std::string& path, const std::string& magicError, const GobEntryVisitor& visitEntry,
                     const GobHeaderVisitor& visitHeader = {});

// The three ways an entry is matched. Names compare exactly and case-sensitively; extensions
// compare after upper-casing the letters a-z (the wanted extension is given in upper case).
bool matchesStoredName(const GobEntry& entry, const std::string& storedName);
bool matchesBareName(const GobEntry& entry, const std::string& bareName);
bool matchesExtension(const GobEntry& entry, const std::string& upperExtension);

// The first entry in directory order that matches; the walk stops there.
std::optional<GobEntry> findgobentry(InputFile& file, const std::string& magicError,
                                     const std::function<bool(const GobEntry&)>& matches);

struct GobListing {
    std::int32_t entryCount = 0;  // as the header announces it
    std::vector<GobEntry> entries;
};
// Every entry, in directory order, read in one pass (for work that must stay linear in the
// directory's size, such as exporting every texture).
GobListing listgobdir(const std::string& path, const std::string& magicError);
// The entries whose extension is upperExtension (".MAT", ".CMP"), in directory order.
GobListing listgobentries(const std::string& path, const std::string& magicError, const std::string& upperExtension);

// The colour map of the first entry whose bare file name is cmpName; nothing when no entry has
// that name.
std::optional<ColourMap> readgobcmp(const std::string& containerPath, const std::string& cmpName);

// A texture entry as the container browser shows it: where it lies, the facts of its MAT
// header and first texture header, and its picture.
struct GobMaterial {
    GobEntry entry;
    std::int32_t matType = 0;       // 0: a flat-colour material
    std::int32_t bitsPerPixel = 0;
    std::int32_t width = 0, height = 0;  // of the first texture; 0 for a flat-colour material
    std::int32_t mipCount = 0;           // the levels the first texture declares; 0 likewise
    Picture picture;
};
// The entry stored as storedName, read as readgobmat reads it; empty when no entry has that name.
std::optional<GobMaterial> readgobmaterial(const std::string& containerPath, const std::string& storedName,
                                           const Palette768& palette);

// The first texture of the entry stored as storedName: a 64 x 64 swatch of a palette entry for
// a flat-colour material (its colour index taken modulo 256), else level 0 of its first texture
// (16-bit words as 5-6-5, any other depth as 8-bit indices coloured by the palette). An empty
// picture when no entry has that name.
Picture readgobmat(const std::string& containerPath, const std::string& storedName, const Palette768& palette);

// The entries of a directory already walked, read from the open container: the colour map of a
// CMP entry ("Not a valid CMP file!" without its magic), and a MAT entry read as readgobmat
// reads it.
ColourMap readgobcmpentry(InputFile& file, const GobEntry& entry);
GobMaterial readgobmatentry(InputFile& file, const GobEntry& entry, const Palette768& palette);

}  // namespace celforge
