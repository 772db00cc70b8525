// celforge-cli: the core's conversions for scripts and batch work.
#include <iostream>
#include <map>

#include "cli/commands.h"

namespace celforge::cli {

std::vector<Registration>& registry() {
    static std::vector<Registration> all;
    return all;
}

void reportFailure(const std::string& file, const std::string& message) {
    std::cout.flush();  // the lines printed before it come first
    std::cerr << file << ": " << message << "\n";
}

}  // namespace celforge::cli

int main(int argc, char** argv) {
    using namespace celforge::cli;
    CLI::App app{"Celforge: textures of Jedi Knight and Mysteries of the Sith (MAT, BMP, JPEG, CMP, GOB/GOO)",
                 "celforge-cli"};
    app.require_subcommand(1);
    std::map<CLI::App*, std::function<int()>> runners;
    for (auto& reg : registry()) {
        CLI::App* sub = app.add_subcommand(reg.name, reg.description);
        runners[sub] = reg.setup(*sub);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return ExitUsage;
    }
    for (auto& [sub, run] : runners)
        if (sub->parsed()) return run();
    return ExitUsage;
}
