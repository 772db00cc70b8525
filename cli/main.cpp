// celforge-cli: the core's conversions for scripts and batch work.
#include <iostream>
#include <map>
#include <new>

#include "cli/commands.h"
#include "cli/interrupts.h"
#include "core/format/resample/resample.h"
#include "core/system/errors.h"
#include "core/system/save_moments.h"

namespace celforge::cli {

std::vector<Registration>& registry() {
    static std::vector<Registration> all;
    return all;
}

void reportFailure(const std::string& file, const std::string& message) {
    std::cout.flush();  // the lines printed before it come first
    std::cerr << printable(file) << ": " << printable(message) << "\n";
}

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        static const char hex[] = "0123456789ABCDEF";
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

const CLI::Validator& IntegerText() {
    static const CLI::Validator check(
        [](std::string& text) -> std::string {
            try {
                parseInteger(text);
            } catch (const Error& e) {
                return e.what();
            }
            return {};
        },
        "INT");
    return check;
}

const CLI::Validator& ChannelText() {
    static const CLI::Validator check(
        [](std::string& text) -> std::string {
            try {
                const std::int64_t value = parseInteger(text);
                if (value >= 0 && value <= 255) return {};
            } catch (const Error& e) {
                return e.what();
            }
            return "'" + text + "' is not a value from 0 to 255";
        },
        "0-255");
    return check;
}

const CLI::Validator& FilterName() {
    static const CLI::Validator check(
        [](std::string& text) -> std::string {
            if (filterindex(text) >= 0) return {};
            return "Unknown filter " + text + " (box, triangle, hermite, bell, b-spline, lanczos3, mitchell)";
        },
        "FILTER");
    return check;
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
    celforge::reachSaveMoment(celforge::moment::Started);
    removeTemporaryFilesOnInterrupt();
    celforge::reachSaveMoment(celforge::moment::HandlersInstalled);
    // Memory that runs out where no reader turned it into a file's error still ends the run
    // with a message and status 1, never an abort.
    try {
        for (auto& [sub, run] : runners)
            if (sub->parsed()) return run();
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "Not enough memory\n";
        return ExitFailure;
    }
    return ExitUsage;
}
