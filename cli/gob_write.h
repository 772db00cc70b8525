#pragma once
// celforge-cli gob pack|add|remove: writing GOB and GOO containers, beside the gob command's
// readers.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>

namespace celforge::cli {

// Adds the writing subcommands to the gob command; the function returned runs the one that was
// given, or gives nothing when another subcommand was.
std::function<std::optional<int>()> addGobWriteCommands(CLI::App& gob);

}  // namespace celforge::cli
