/*
 * Builds one shell command that runs celforge-cli from $CELFORGE_BUILD_DIR, quotes every argument,
 * and sends standard output and errors to files in a TempDir. It then reads both files back along
 * with the exit status.
 */
#include "clirun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testsupport.h"

namespace celforge::test {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    // Each single quote inside becomes '\'' (close, escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

CliResult runCli(const std::vector<std::string>& arguments, const std::string& winePrefix) {
    const char* build = std::getenv("CELFORGE_BUILD_DIR");
    if (build == nullptr) throw std::runtime_error("CELFORGE_BUILD_DIR is not set");
    TempDir dir;
    std::string command = "WINEPREFIX=" + quoted(winePrefix.empty() ? dir.path().string() : winePrefix) + " " +
                          quoted(std::string(build) + "/celforge-cli");
    for (const std::string& a : arguments) command += " " + quoted(a);
    command += " >" + quoted(dir.file("out")) + " 2>" + quoted(dir.file("err"));
    const int raw = std::system(command.c_str());
    CliResult result;
    // A run not ended by exit, such as one killed by a signal, gives -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = contentOf(dir.path() / "out");
    result.err = contentOf(dir.path() / "err");
    return result;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a newline is kept, and a trailing newline adds no empty line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace celforge::test
