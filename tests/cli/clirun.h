#pragma once
// Runs the built celforge-cli with arguments and collects what it printed and its exit status.
#include <string>
#include <vector>

namespace celforge::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The program runs with $WINEPREFIX at `winePrefix`, an empty folder unless a test names one, so
// that no game installed on the machine changes what it does.
CliResult runCli(const std::vector<std::string>& arguments, const std::string& winePrefix = "");

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace celforge::test
