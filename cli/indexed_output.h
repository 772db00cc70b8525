#pragma once
// 8-bit output of `celforge-cli convert` and `batch`: the colour map the texture is written
// against (--to-cmp FILE.cmp, or --to-gob CONTAINER --to-name NAME.cmp, else the built-in one),
// and the quantiser's choices (--dither, --allow-self-lit).
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/mat_output.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat_write8.h"

namespace celforge::cli {

struct IndexedFlags {
    std::optional<std::string> toCmp, toGob, toName;
    bool dither = false;
    bool allowSelfLit = false;
};
void addIndexedOptions(CLI::App& command, IndexedFlags& flags);

// The target colour map with its light tables when its file holds them. Raises the file's Error,
// "no entry named NAME" for a container without it, "Not a valid CMP file!" for an entry
// without the CMP header.
ColourMap loadTargetColourMap(const IndexedFlags& flags);
// The file or container the target colour map comes from, for messages.
std::string targetColourMapSource(const IndexedFlags& flags);
// loadTargetColourMap, or nothing after reporting its failure under the map's source.
std::optional<ColourMap> loadTargetColourMapOrReport(const IndexedFlags& flags);

// Whether opaque pixels keep an entry of the colour map under these settings; when none is left
// "No colour of the colour map may be used" is reported under the colour map's source.
bool colourMapUsableOrReport(const ColourMap& map, const QuantiseSettings& settings, const IndexedFlags& flags);

// The writer's settings from the MAT flags (levels, transparency and its key) and these.
IndexedMatSettings indexedSettings(const MatOutput& output, const IndexedFlags& flags);

// Loads every input (fitted to powers of two while resizing is on) and writes one 8-bit texture,
// or one per input as cels. Inputs that then differ in size are refused.
int writeIndexedMatOutput(const std::vector<std::string>& inputs, const std::string& output,
                          const MatOutputFlags& flags, const IndexedFlags& indexed);

// A MAT read with `from` colouring its 8-bit textures (16-bit ones as they are) written as an
// 8-bit MAT against the target colour map: every cel and every level the file holds in the
// game's sizes, each quantised on its own, so an 8-bit texture is remapped from one colour map
// to another. The level flags do not apply; transparency, dithering and self-lit colours do. A
// texture keyed on entry 0 stays keyed (--trans adds the colour key), and a file cut inside a
// level it declares is refused.
int remapMatOutput(const std::string& input, const std::string& output, const Palette768& from,
                   const MatOutputFlags& flags, const IndexedFlags& indexed);

// One picture quantised to the target colour map, for an 8-bit BMP.
Picture quantiseForBmp(const Picture& picture, const ColourMap& map, const IndexedFlags& flags);

}  // namespace celforge::cli
