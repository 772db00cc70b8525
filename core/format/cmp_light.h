#pragma once
// What an 8-bit writer needs of a CMP file beyond its palette: the light tables that follow it
// (64 levels of 256 entries), from which the self-lit colours are known.
#include <optional>
#include <span>
#include <string>

#include "core/format/colormap.h"
#include "core/format/quantise.h"

namespace celforge {

// A colour map's palette and, when its bytes hold them, its light tables.
struct LitColourMap {
    Palette768 colours{};
    std::optional<LightTables> light;
};

// The palette as readcmp takes it (at offset 64 after a "CMP " header, else the first 768
// bytes; "Read beyond end of file" when the bytes end before it), and the light tables at
// offset 832 when there is a header and the bytes hold all 16384 of them.
LitColourMap parseLitColourMap(std::span<const std::uint8_t> bytes);

// The colour map stored in a GOB or GOO container under a bare file name (the first such entry in
// directory order), nothing when there is none. Raises the container's errors, and "Not a valid
// CMP file!" for an entry without the "CMP " header.
std::optional<LitColourMap> readGobLitColourMap(const std::string& containerPath, const std::string& cmpName);

}  // namespace celforge
