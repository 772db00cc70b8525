/*
 * Builds the built-in palette, decodes CMP colour maps, picks a level's colour map name for a
 * container's texture, and writes palettes out as text or raw bytes. parseCmp is the one decoder;
 * readCmp only fetches enough of a file for it. The default palette is built once from the ramp
 * table and cached behind DefaultPalette.
 */
#include "core/format/formats/colour_map.h"

#include "core/format/formats/file_bytes.h"

#include <algorithm>
#include <cstring>

#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// Entries 0-191 as 0xRRGGBB.
constexpr std::uint32_t Ramps[192] = {
    0x000000, 0x00FF00, 0x00CB00, 0x009B00,
    0x006B00, 0x003B00, 0xFF0000, 0xCB0000,
    0x9B0000, 0x6B0000, 0x3B0000, 0xF7FF00,
    0xD7A300, 0xAF5700, 0x871F00, 0x5F0000,
    0xFFFFFF, 0xDFE7FF, 0xC3D7FF, 0xA3C3FF,
    0x87AFFF, 0xFFAB00, 0xFF9F00, 0xFF9300,
    0xFF8300, 0xFF6F00, 0xFF5B00, 0xFF4700,
    0xFF3300, 0xFF2300, 0xFF0F00, 0x0000FF,
    0xFDFDFD, 0xF7F7F7, 0xEFEFEF, 0xE3E3E3,
    0xDBDBDB, 0xD3D3D3, 0xCBCBCB, 0xC3C3C3,
    0xBBBBBB, 0xB3B3B3, 0xABABAB, 0xA3A3A3,
    0x9B9B9B, 0x939393, 0x8B8B8B, 0x838383,
    0x7B7B7B, 0x737373, 0x6B6B6B, 0x636363,
    0x575757, 0x4F4F4F, 0x474747, 0x3F3F3F,
    0x373737, 0x2F2F2F, 0x272727, 0x1F1F1F,
    0x171717, 0x0F0F0F, 0x070707, 0x000000,
    0xBFC7DF, 0xB7BFD7, 0xB3B7CF, 0xABB3CB,
    0xA3ABC3, 0x9FA3BB, 0x979FB7, 0x9397AF,
    0x8B8FA7, 0x878BA3, 0x7F839B, 0x777B93,
    0x73778B, 0x6B6F87, 0x676B7F, 0x5F6377,
    0x5B5F73, 0x57576B, 0x4F5363, 0x4B4B5F,
    0x434757, 0x3F3F4F, 0x373B4B, 0x333343,
    0x2F2F3B, 0x272B37, 0x23232F, 0x1F1F27,
    0x171B23, 0x13131B, 0x0F0F13, 0x0B0B0F,
    0xFFCFB3, 0xE7AF8F, 0xCF8F6F, 0xB77757,
    0x9F5B3F, 0x87472B, 0x6F331B, 0x57230F,
    0xFFFF00, 0xE3C300, 0xC78F00, 0xAB6300,
    0x933F00, 0x771F00, 0x5B0B00, 0x430000,
    0xDFFFA7, 0xCFEF87, 0xBFDF67, 0xB3CF4B,
    0xA7BF33, 0x9FAF1F, 0x979F0B, 0x8F9300,
    0xC7631F, 0xB75717, 0xAB4B13, 0x9B3F0B,
    0x8F3707, 0x7F2F07, 0x732700, 0x671F00,
    0xFB0000, 0xE30000, 0xC70000, 0xAB0000,
    0x8F0000, 0x730000, 0x570000, 0x390000,
    0x7FA3C7, 0x5F7FAB, 0x435F93, 0x2B437B,
    0x17275F, 0x0B1347, 0x00072F, 0x000017,
    0xC37347, 0xB76B3F, 0xAF633B, 0xA35B33,
    0x9B572F, 0x934F2B, 0x874723, 0x7F431F,
    0x733B1B, 0x6B3717, 0x632F13, 0x572B0F,
    0x4F270F, 0x431F0B, 0x3B1B07, 0x331707,
    0xFFE7B3, 0xEFD39B, 0xDFC387, 0xD3B377,
    0xC3A363, 0xB79353, 0xA78747, 0x977737,
    0x8B672B, 0x7B5B1F, 0x6F4F17, 0x5F430F,
    0x4F370B, 0x432B07, 0x331F00, 0x271700,
    0x83E767, 0x73CF53, 0x63B743, 0x539F37,
    0x478B2B, 0x3B731F, 0x2F5B17, 0x23470F,
    0xFFA7FF, 0xDF7FE7, 0xC35FCF, 0xA343B7,
    0x872B9F, 0x6B1787, 0x4F076F, 0x37005B,
};

// Each packed 0xRRGGBB value is split into three bytes at 3*i, so 0x123456 would store 0x12, 0x34,
// 0x56; entries past the table take two fixed values.
Palette768 buildDefault() {
    Palette768 p{};
    for (int i = 0; i < 256; ++i) {
        std::uint32_t c = i < 192 ? Ramps[i] : i < 255 ? 0xFF00FFu : 0xFFFFFFu;
        p[3 * i] = static_cast<std::uint8_t>(c >> 16);
        p[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        p[3 * i + 2] = static_cast<std::uint8_t>(c);
    }
    return p;
}

}  // namespace

const Palette768& DefaultPalette() {
    // A function-local static: built on the first call, initialised once even with concurrent
    // first calls, and the same reference is returned thereafter.
    static const Palette768 palette = buildDefault();
    return palette;
}

bool isCmpMagic(std::span<const std::uint8_t> header) {
    return header.size() >= 4 && std::memcmp(header.data(), "CMP ", 4) == 0;
}

ColourMap parseCmp(std::span<const std::uint8_t> bytes) {
    // This also guarantees that the subtractions below cannot wrap, since at is never more than
    // 64.
    if (bytes.size() < CmpHeaderSize) throw Error(msg::ReadBeyondEnd);
    // Without the magic, the data is taken as a bare palette starting at byte 0.
    const std::size_t at = isCmpMagic(bytes) ? CmpHeaderSize : 0;
    ColourMap map;
    if (bytes.size() - at < map.palette.size()) throw Error(msg::ReadBeyondEnd);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), map.palette.size(), map.palette.begin());
    const std::size_t lightAt = at + map.palette.size();
    // Light tables are taken only after a header and only when all 16384 bytes are present, so a
    // file of 17216 bytes or more gets them; a shorter one leaves light empty rather than failing.
    if (at == CmpHeaderSize && bytes.size() - lightAt >= LightTables().size()) {
        map.light.emplace();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lightAt), map.light->size(), map.light->begin());
    }
    return map;
}

ColourMap readCmp(const std::string& path) {
    // The header, the palette and the light tables are all parseCmp looks at.
    const std::uint64_t whole = CmpHeaderSize + Palette768().size() + LightTables().size();
    return parseCmp(readFileAsNeeded(path, [whole](std::span<const std::uint8_t>) { return whole; }));
}

Palette pictureColours(const Palette768& palette) {
    // Each triple is stored reversed with a zero fourth byte, so palette bytes 10, 20, 30 give
    // {30, 20, 10, 0}.
    Palette colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0};
    return colours;
}

namespace {

// A row of the prefix table: the colour map a texture whose name starts with `prefix` calls
// for, in a GOB and in a GOO.
struct PrefixColourMapNames {
    const char* prefix;
    const char* gob;
    const char* goo;
};

constexpr PrefixColourMapNames ColourMapNamesByPrefix[] = {
    {"01", "01narsh.cmp", "01narsh.cmp"},     {"03", "03house.cmp", "03house.cmp"},
    {"04", "04farm.cmp", "04farm.cmp"},       {"05", "dflt.cmp", "41escort.cmp"},
    {"06", "06baron.cmp", "06baron.cmp"},     {"07", "01narsh.cmp", "01narsh.cmp"},
    {"08", "06baron.cmp", "06baron.cmp"},     {"09", "09fuel.cmp", "09fuel.cmp"},
    {"10", "10cargo.cmp", "10cargo.cmp"},     {"12", "12escape.cmp", "12escape.cmp"},
    {"13", "12escape.cmp", "41escort.cmp"},   {"14", "15maw.cmp", "54sith.cmp"},
    {"15", "15maw.cmp", "06baron.cmp"},       {"16", "16fall.cmp", "41escort.cmp"},
    {"18", "15maw.cmp", "15maw.cmp"},         {"19", "19descent.cmp", "19descent.cmp"},
    {"20", "20val.cmp", "41escort.cmp"},      {"21", "20val.cmp", "06baron.cmp"},
    {"22", "06baron.cmp", "06baron.cmp"},     {"24", "dflt.cmp", "06baron.cmp"},
    {"41", "41escort.cmp", "01narsh.cmp"},    {"42", "10cargo.cmp", "10cargo.cmp"},
    {"43", "09fuel.cmp", "09fuel.cmp"},       {"52", "01narsh.cmp", "01narsh.cmp"},
    {"53", "54sith.cmp", "54sith.cmp"},       {"54", "54sith.cmp", "54sith.cmp"},
    {"61", "dflt.cmp", "m4escape.cmp"},       {"m4", "m4escape.cmp", "m4escape.cmp"},
    {"md", "dflt.cmp", "01narsh.cmp"},
};

}  // namespace

std::string choosecmp(const std::string& entryName, const std::string& containerPath) {
    // The comparison below is exact, so a name shorter than two characters gives a shorter prefix
    // that matches no row.
    const std::string prefix = fileNamePart(entryName).substr(0, 2);
    const std::string kind = upperExtension(containerPath);
    // Any other container kind gets "dflt.cmp" without the prefix being looked at.
    if (kind != ".GOB" && kind != ".GOO") return "dflt.cmp";
    for (const auto& row : ColourMapNamesByPrefix)
        if (prefix == row.prefix) return kind == ".GOB" ? row.gob : row.goo;
    return "dflt.cmp";
}

void writepal(const std::string& path, const Palette768& palette) {
    std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
    // Steps one entry at a time (i = 0, 3, ..., 765), writing each triple as decimal text such as
    // "255 0 128", to match the 256 the header states.
    for (std::size_t i = 0; i < palette.size(); i += 3)
        text += std::to_string(palette[i]) + ' ' + std::to_string(palette[i + 1]) + ' ' +
                std::to_string(palette[i + 2]) + "\r\n";
    writeFileAtomic(path, text);
}

// The 768 palette bytes are passed as they stand, red, green, blue per entry.
void writeact(const std::string& path, const Palette768& palette) { writeFileAtomic(path, palette); }

}  // namespace celforge
