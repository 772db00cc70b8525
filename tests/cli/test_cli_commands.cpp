// celforge-cli --help: the commands it lists, in their order, and that every command file's
// command is among them (a command reaches the program only through main.cpp's table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "clirun.h"

using namespace celforge::test;

namespace {

// The first word of each line under "Subcommands:" in the help text.
std::vector<std::string> listedCommands(const std::string& help) {
    std::vector<std::string> commands;
    bool inList = false;
    for (const std::string& line : linesOf(help)) {
        if (std::regex_match(line, std::regex("subcommands:", std::regex::icase))) {
            inList = true;
        } else if (inList) {
            std::smatch word;
            if (!std::regex_match(line, word, std::regex("  ([a-z]+)  .*"))) break;
            commands.push_back(word[1]);
        }
    }
    return commands;
}

}  // namespace

TEST(CliCommands, HelpListsTheCommandsInTheirOrder) {
    const CliResult r = runCli({"--help"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Looking at a file first, then writing pictures and MATs, then colour maps, containers and
    // the desktop's thumbnails.
    EXPECT_EQ(listedCommands(r.out), (std::vector<std::string>{"info", "convert", "batch", "resample", "alpha", "colour",
                                                               "palette", "gob", "thumbnail"}))
        << r.out;
}

// Each cli/cmd_*.cpp opens with "// celforge-cli COMMAND ...": that command must be one --help
// lists, so a command file whose entry function the table leaves out fails here.
TEST(CliCommands, EveryCommandFileIsACommandOfTheTable) {
    const std::filesystem::path cli = "cli";
    ASSERT_TRUE(std::filesystem::is_directory(cli)) << "run from the source folder";
    const CliResult r = runCli({"--help"});
    const std::vector<std::string> listed = listedCommands(r.out);
    const std::set<std::string> commands(listed.begin(), listed.end());
    std::set<std::string> named;
    for (const auto& entry : std::filesystem::directory_iterator(cli)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with("cmd_") || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string first;
        std::getline(in, first);
        std::smatch command;
        ASSERT_TRUE(std::regex_search(first, command, std::regex("^// celforge-cli ([a-z]+)")))
            << file << " does not open by saying which command it holds: " << first;
        EXPECT_TRUE(commands.contains(command[1])) << file << ": " << command[1] << " is not in --help";
        named.insert(command[1]);
    }
    EXPECT_EQ(named, commands) << "a command listed without a file of its own";
}
