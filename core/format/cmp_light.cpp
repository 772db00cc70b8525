/*
 * Reads a colour map with its optional light tables, either from bytes or from a GOB entry found
 * by its bare name.
 */
#include "core/format/cmp_light.h"

#include <algorithm>

#include "core/format/container.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

LitColourMap parseLitColourMap(std::span<const std::uint8_t> bytes) {
    // Without the magic, the bytes are taken as a bare palette: a 768-byte buffer gives colours
    // from byte 0 and no light tables.
    const bool headed = bytes.size() >= CmpHeaderSize && isCmpMagic(bytes);
    const std::size_t at = headed ? CmpHeaderSize : 0;
    if (bytes.size() < at + 768) throw Error(msg::ReadBeyondEnd);
    LitColourMap map;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 768, map.colours.begin());
    const std::size_t lightAt = at + 768;
    // Light tables are read only from a map with a header and enough bytes left; otherwise light
    // stays empty.
    if (headed && bytes.size() >= lightAt + LightTables().size()) {
        map.light.emplace();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lightAt), map.light->size(), map.light->begin());
    }
    return map;
}

std::optional<LitColourMap> readGobLitColourMap(const std::string& containerPath, const std::string& cmpName) {
    InputFile file(containerPath);
    const auto entry = findgobentry(file, GobMagicError, [&](const GobEntry& e) { return matchesBareName(e, cmpName); });
    if (!entry) return std::nullopt;
    if (entry->dataOffset < 0 || entry->dataSize < 0) throw Error(msg::ReadBeyondEnd);
    file.seek(static_cast<std::uint64_t>(entry->dataOffset));
    const std::vector<std::uint8_t> bytes = file.read(static_cast<std::size_t>(entry->dataSize));
    // The header is required here, so parseLitColourMap always takes its path for a map with a
    // header.
    if (bytes.size() < CmpHeaderSize || !isCmpMagic(bytes)) throw Error(GobCmpEntryError);
    return parseLitColourMap(bytes);
}

}  // namespace celforge
