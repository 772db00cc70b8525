/*
 * Runs the built command-line program through the shell with each argument single-quoted, sends
 * stdout and stderr into files in the test folder, and reads both back along with the exit status.
 */
#include "cli_run.h"

#include <cstdlib>
#include <sys/wait.h>

namespace celforge::test {

namespace {

std::string quoted(const std::string& arg) {
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so each ' closes the quote, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string text(const std::string& path) {
    const std::vector<std::uint8_t> b = readBytes(path);
    return {b.begin(), b.end()};
}

}  // namespace

CliResult runcli(const TempDir& dir, const std::vector<std::string>& args) {
    const char* build = std::getenv("CELFORGE_BUILD_DIR");
    std::string command = quoted(std::string(build ? build : "build") + "/celforge-cli");
    for (const auto& a : args) command += " " + quoted(a);
    command += " >" + quoted(dir.file("stdout")) + " 2>" + quoted(dir.file("stderr"));
    CliResult run;
    const int raw = std::system(command.c_str());
    // A run that did not exit normally, such as one ended by a signal, gives status -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = text(dir.file("stdout"));
    run.err = text(dir.file("stderr"));
    return run;
}

}  // namespace celforge::test
