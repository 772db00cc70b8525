#pragma once
// What the commands share: their entry functions, exit statuses, failure reports and the
// checks of option values.
#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace celforge::cli {

// Exit statuses: 0 success, 1 a file failed, 2 usage error.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// What a command's entry function gives once it has added the command's options: the function
// that runs the command after the command line is parsed, returning the exit status.
using Run = std::function<int()>;

// The entry functions, one per command, each in its cmd_<command>.cpp. The command table in
// main.cpp is the one place that makes them commands: it gives each its name and summary, in
// the order --help lists them.
Run infoCommand(CLI::App& command);
Run convertCommand(CLI::App& command);
Run batchCommand(CLI::App& command);
Run resampleCommand(CLI::App& command);
Run alphaCommand(CLI::App& command);
Run colourCommand(CLI::App& command);
Run paletteCommand(CLI::App& command);
Run gobCommand(CLI::App& command);
Run thumbnailCommand(CLI::App& command);

// Prints "FILE: message" on standard error, as every per-file failure is reported, after what
// standard output holds so far. Control characters in either are printed escaped.
void reportFailure(const std::string& file, const std::string& message);
// Runs one step of a command on a file: 0 when it succeeds; when it raises an Error, the failure
// is reported against the file and the status is ExitFailure.
int stepOn(const std::string& file, const std::function<void()>& step);

// The text with its control characters (a newline in a container's entry name...) written as
// \xNN, so that one printed name stays on one line and cannot move the terminal's cursor.
std::string printable(const std::string& text);

// Option values checked when the command line is parsed, so a malformed value is a usage error
// (status 2) whether or not the run would use it: a strict decimal integer, one from 0 to 255
// (a key channel, a tolerance), a filter's name.
const CLI::Validator& IntegerText();
const CLI::Validator& ChannelText();
const CLI::Validator& FilterName();
// "Unknown filter NAME (box, triangle, ...)": the filters' names listed.
std::string unknownFilter(const std::string& name);

}  // namespace celforge::cli
