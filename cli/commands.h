#pragma once
// Each subcommand lives in a file of its own and registers itself here at start-up.
#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace celforge::cli {

// Exit statuses: 0 success, 1 a file failed, 2 usage error.
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// A subcommand's setup: adds its options to `command` and returns the function that runs it.
using Setup = std::function<std::function<int()>(CLI::App& command)>;

struct Registration {
    std::string name;
    std::string description;
    Setup setup;
};

std::vector<Registration>& registry();

struct Registrar {
    Registrar(std::string name, std::string description, Setup setup) {
        registry().push_back({std::move(name), std::move(description), std::move(setup)});
    }
};

// Prints "FILE: message" on standard error, as every per-file failure is reported, after what
// standard output holds so far. Control characters in either are printed escaped.
void reportFailure(const std::string& file, const std::string& message);

// The text with its control characters (a newline in a container's entry name...) written as
// \xNN, so that one printed name stays on one line and cannot move the terminal's cursor.
std::string printable(const std::string& text);

// Option values checked when the command line is parsed, so a malformed value is a usage error
// (status 2) whether or not the run would use it: a strict decimal integer, one from 0 to 255
// (a key channel, a tolerance), a filter's name.
const CLI::Validator& IntegerText();
const CLI::Validator& ChannelText();
const CLI::Validator& FilterName();

}  // namespace celforge::cli
