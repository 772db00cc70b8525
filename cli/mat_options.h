#pragma once
// The options of the MAT writer on the command line, one flag per control of the options
// window, shared by every subcommand that writes MAT files. Unset flags keep the options
// window's defaults: mipmaps on (two levels), auto-resize on, RGB565, Mitchell, key 0,0,0.
#include <CLI/CLI.hpp>

#include "core/options.h"
#include "core/resample.h"

namespace celforge::cli {

// --trans, --mips N, --no-mips, --no-resize, --filter NAME, --debug and the key options.
void addMatOptions(CLI::App& command, Options& options);
// --key R,G,B into the three transparent-colour boxes and --tolerance N into the fourth.
void addKeyOptions(CLI::App& command, Options& options);
// Raises the integer error of a transparent-colour or tolerance text that is not a number,
// so a run can refuse it before it writes any file.
void checkKeyOptions(const Options& options);
// "mitchell", "B-Spline": the filter table's names in any letter case; null when none matches.
const FilterEntry* filterNamed(const std::string& name);

}  // namespace celforge::cli
