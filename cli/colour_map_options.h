#pragma once
// The colour-map flags shared by the commands that colour 8-bit textures or save palettes:
// --cmp FILE.cmp, or --gob CONTAINER --name NAME.cmp.
#include <CLI/CLI.hpp>

#include <optional>

#include "core/format/formats/colour_map.h"
#include <string>
#include <utility>

namespace celforge::cli {

struct ColourMapFlags {
    std::optional<std::string> cmp;
    std::optional<std::string> gob;
    std::optional<std::string> name;
    bool given() const { return cmp.has_value() || gob.has_value(); }
};

void addColourMapOptions(CLI::App& command, ColourMapFlags& flags);

// Reads the chosen colour map's palette into `palette` (left as it was when no colour map is
// named). On failure: the file and the reason.
std::optional<std::pair<std::string, std::string>> loadColourMap(const ColourMapFlags& flags, Palette768& palette);

// The game's resource container whose colour maps stand in for those `container` lacks, from
// the install folders the machine's registry names (gameColourMapSource); empty when none.
std::string detectedGameColourMaps(const std::string& container);

}  // namespace celforge::cli
