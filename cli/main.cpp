// celforge-cli: the core's conversions for scripts and batch work.
#include <iostream>
#include <utility>
#include <vector>
#include <new>

#include "cli/commands.h"
#include "cli/interrupts.h"
#include "core/format/resample/resample.h"
#include "core/system/errors.h"
#include "core/system/save_moments.h"

namespace celforge::cli {

namespace {

// entry adds the command's options to its subcommand and gives back the function that runs it
// after parsing.
struct Command {
    const char* name;
    const char* summary;
    Run (*entry)(CLI::App& command);
};

// Every command, in the order --help lists them.
const Command commandTable[] = {
    {"info", "Kind, width, height and bits per pixel of each BMP, JPEG, PNG, GIF or MAT file", infoCommand},
    {"convert",
     "Reads BMP, JPEG, PNG or GIF pictures and writes a BMP, a PNG or a MAT, or a MAT cel (or all as a strip) as a BMP "
     "or a PNG",
     convertCommand},
    {"batch", "Writes each BMP, JPEG, PNG or GIF as a MAT beside it (NAME.png -> NAME.mat)", batchCommand},
    {"resample", "Resample a BMP, JPEG, PNG or GIF picture to a new size, written as a 24-bit BMP or a PNG", resampleCommand},
    {"alpha", "Save the transparency mask of a BMP, JPEG, PNG or GIF picture as a 24-bit BMP or a PNG", alphaCommand},
    {"colour",
     "Writes a colour MAT: one cel per --index or --rgb, each a colour map entry the game draws as a flat colour",
     colourCommand},
    {"palette", "Save a colour map as a Paint Shop Pro .pal or Photoshop .act palette", paletteCommand},
    {"gob", "List, extract, export, pack, add or remove the entries of a GOB or GOO container", gobCommand},
    {"thumbnail", "Write the thumbnail of a MAT file as a PNG picture, as file managers ask for it", thumbnailCommand},
};

}  // namespace

// Flushing standard output first keeps this line after the lines already printed when both streams
// share a terminal.
void reportFailure(const std::string& file, const std::string& message) {
    std::cout.flush();  // the lines printed before it come first
    std::cerr << printable(file) << ": " << printable(message) << "\n";
}

// Only Error is caught; any other exception passes through to the caller.
int stepOn(const std::string& file, const std::function<void()>& step) {
    try {
        step();
    } catch (const Error& e) {
        reportFailure(file, e.what());
        return ExitFailure;
    }
    return 0;
}

// Bytes below 0x20 and 0x7F become \xNN: a newline 0x0A is printed as \x0A. Bytes from 0x80 up
// pass unchanged, so UTF-8 names stay readable.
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
                // "256" and "-1" parse but fail the range test and fall through to the message
                // below; "abc" fails parseInteger and its own message is returned.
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
            // A negative index means filterindex knows no filter of that name.
            if (filterindex(text) >= 0) return {};
            return unknownFilter(text);
        },
        "FILTER");
    return check;
}

std::string unknownFilter(const std::string& name) {
    // The names listed here are fixed text, not read from the filter table.
    return "Unknown filter " + name + " (box, triangle, hermite, bell, b-spline, lanczos3, mitchell)";
}

}  // namespace celforge::cli

int main(int argc, char** argv) {
    using namespace celforge::cli;
    CLI::App app{"Celforge: textures of Jedi Knight and Mysteries of the Sith (MAT, CMP, GOB/GOO; BMP, JPEG, PNG, GIF)",
                 "celforge-cli"};
    // CLI11 turns a missing or second subcommand into a parse error, so at most one runner is
    // taken below.
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, Run>> runners;
    // Each entry function runs before parsing, so its options are registered and its closure holds
    // the storage the parser fills.
    for (const Command& command : commandTable) {
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        runners.emplace_back(sub, command.entry(*sub));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help requests print the help and return the status app.exit gives for them.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Every other parse error is printed by app.exit, but the status is always ExitUsage,
        // whatever CLI11 would return.
        app.exit(e);
        return ExitUsage;
    }
    celforge::reachSaveMoment(celforge::moment::Started);
    // The interrupt handler is installed only after parsing succeeds, before any command can start
    // a save.
    removeTemporaryFilesOnInterrupt();
    celforge::reachSaveMoment(celforge::moment::HandlersInstalled);
    // Memory that runs out where no reader turned it into a file's error still ends the run
    // with a message and status 1, never an abort.
    try {
        // Only the parsed subcommand runs, and its status is the process's status.
        for (auto& [sub, run] : runners)
            if (sub->parsed()) return run();
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "Not enough memory\n";
        return ExitFailure;
    }
    // Reached only when no subcommand was parsed.
    return ExitUsage;
}
