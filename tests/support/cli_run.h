#pragma once
// Running the built celforge-cli from a test, its output captured in files of a folder.
#include <string>
#include <vector>

#include "testsupport.h"

namespace celforge::test {

struct CliResult {
    int status = -1;
    std::string out, err;
};

// Runs celforge-cli (from $CELFORGE_BUILD_DIR, else build/) with the arguments, each quoted.
CliResult runcli(const TempDir& dir, const std::vector<std::string>& args);

}  // namespace celforge::test
