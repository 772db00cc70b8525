#pragma once
// MAT output of `celforge-cli convert`: the options window's settings as flags with the same
// defaults, and the writing of one texture or one texture per input as cels.
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/forms/options.h"

namespace celforge::cli {

// --tolerance N and --key R,G,B into the transparent-colour and tolerance boxes, each value a
// strict decimal integer (a usage error otherwise, whether or not transparency is on).
void addColourKeyOptions(CLI::App& command, Options& options);

struct MatOutputFlags {
    Options options;
    bool noMips = false, noResize = false;
    std::string filter = "mitchell";
};
// --trans, --mips N, --no-mips, --no-resize, --filter NAME, --tolerance, --key, --debug.
void addMatOptions(CLI::App& command, MatOutputFlags& flags);

// The options the flags stand for: the filter's index, mipmaps and resizing as the "no" flags
// leave them. An unknown filter name is reported on standard error and gives nothing.
std::optional<Options> matOptions(const MatOutputFlags& flags);

// Loads every input, fits each to powers of two while resizing is on, and writes one texture
// (one input) or one cel per input. Inputs that then differ in size are refused.
int writeMatOutput(const std::vector<std::string>& inputs, const std::string& output, MatOutputFlags flags);

}  // namespace celforge::cli
