#pragma once
// MAT output of `celforge-cli convert`: the options window's settings as flags with the same
// defaults, and the writing of one texture or one texture per input as cels.
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/format/pixels/colour_key.h"
#include "core/format/formats/mat_write.h"
#include "core/format/resample/resample.h"

namespace celforge::cli {

// --key R,G,B, --tolerance N and --alpha alpha|key, kept as given; each value must be a strict
// decimal integer from 0 to 255 (a usage error otherwise, whether or not the key is used).
struct ColourKeyFlags {
    std::string red = "0", green = "0", blue = "0", tolerance = "0";
    AlphaUse alphaUse = AlphaUse::OwnAlpha;
    // The key colour and its tolerance; a text that is no integer raises
    // "'%s' is not a valid integer value" (red, green, blue, tolerance, in that order).
    ColourKey key() const;
};
void addColourKeyOptions(CLI::App& command, ColourKeyFlags& flags);

struct MatOutputFlags {
    bool transparent = false;
    int mips = 2;
    bool noMips = false, noResize = false;
    std::string filter = "mitchell";
    ColourKeyFlags key;
    bool debug = false;
    std::string strip;  // --strip N or auto: each input picture cut into cels; empty: not cut
};
// --trans, --mips N, --no-mips, --no-resize, --filter NAME, --tolerance, --key, --alpha, --debug
// (the strip is convert's own flag).
void addMatOptions(CLI::App& command, MatOutputFlags& flags);

// What the flags stand for: the writer's settings (the key not yet read), the fit's filter
// unless --no-resize, and debug mode.
struct MatOutput {
    MatWriteSettings settings;
    std::optional<Filter> fit;
    bool debug = false;
    ColourKeyFlags key;
    std::string strip;
};
// An unknown filter name is reported on standard error and gives nothing.
std::optional<MatOutput> matOutput(const MatOutputFlags& flags);

// Debug mode's levels saved as "Celforge_debug_miptest<k-1>.bmp" in the current folder, and
// their count printed when `report`.
MipLevelsMade debugLevels(const MatOutput& output, bool report);

// The cels of every input in order: a picture one cel, an animated GIF one per frame, each cut
// into cels first when a strip is asked for, then fitted to powers of two when a filter is
// given. Each failure, or a cel whose size differs from the first's, is reported naming its
// file and gives status ExitFailure, a strip that does not cut evenly ExitUsage.
struct LoadedCels {
    std::vector<Picture> cels;
    int status = 0;
};
LoadedCels loadCels(const std::vector<std::string>& inputs, const MatOutput& output);

// Loads every input, fits each to powers of two while resizing is on, and writes one texture
// (one input) or one cel per input. Inputs that then differ in size are refused.
int writeMatOutput(const std::vector<std::string>& inputs, const std::string& output, const MatOutputFlags& flags);

}  // namespace celforge::cli
