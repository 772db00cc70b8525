// celforge-cli palette: a colour map (the built-in one, a CMP file, or a CMP entry of a
// container) saved as a JASC-PAL or ACT palette, chosen by the output's extension.
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "core/colormap.h"
#include "core/container.h"
#include "core/errors.h"
#include "core/paths.h"

namespace celforge::cli {

namespace {

struct PaletteArgs {
    std::optional<std::string> cmp;
    std::optional<std::string> gob;
    std::optional<std::string> name;
    std::string output;
};

// Reads the chosen colour map into the ActivePalette; the file that failed and why, otherwise.
std::optional<std::pair<std::string, std::string>> loadColourMap(const PaletteArgs& args) {
    try {
        if (args.cmp) readcmp(*args.cmp);
        if (args.gob && !readgobcmp(*args.gob, *args.name))
            return std::pair{*args.gob, "no entry named " + *args.name};
    } catch (const Error& e) {
        return std::pair{args.cmp ? *args.cmp : *args.gob, std::string(e.what())};
    }
    return std::nullopt;
}

int run(const PaletteArgs& args) {
    const std::string kind = upperExtension(args.output);
    if (kind != ".PAL" && kind != ".ACT") {
        std::cerr << "The output must end in .pal or .act: " << args.output << "\n";
        return ExitUsage;
    }
    if (auto failure = loadColourMap(args)) {
        reportFailure(failure->first, failure->second);
        return ExitFailure;
    }
    try {
        if (kind == ".PAL") writepal(args.output);
        else writeact(args.output);
    } catch (const Error& e) {
        reportFailure(args.output, e.what());
        return ExitFailure;
    }
    return 0;
}

const Registrar paletteCommand{
    "palette", "Save a colour map as a Paint Shop Pro .pal or Photoshop .act palette", [](CLI::App& command) {
        auto args = std::make_shared<PaletteArgs>();
        auto* cmp = command.add_option("--cmp", args->cmp, "A CMP file (or a bare 768-byte palette)");
        auto* gob = command.add_option("--gob", args->gob, "A GOB or GOO container holding the colour map");
        auto* name = command.add_option("--name", args->name, "The colour map's file name inside the container");
        cmp->excludes(gob);
        gob->needs(name);
        name->needs(gob);
        command.add_option("-o,--output", args->output, "OUT.pal or OUT.act")->required();
        return std::function<int()>([args] { return run(*args); });
    }};

}  // namespace

}  // namespace celforge::cli
