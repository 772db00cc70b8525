// celforge-cli palette [--cmp FILE | --gob CONTAINER --name NAME] -o OUT.pal|OUT.act: a colour
// map (the built-in one, a CMP file or bare palette, or a CMP entry of a container) saved as a
// JASC-PAL or ACT palette, chosen by the output's extension.
#include <iostream>

#include "cli/colour_map_options.h"
#include "cli/commands.h"
#include "core/format/formats/colour_map.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::cli {

namespace {

struct PaletteArgs {
    ColourMapFlags colourMap;
    std::string output;
};

int run(const PaletteArgs& args) {
    const std::string kind = upperExtension(args.output);
    if (kind != ".PAL" && kind != ".ACT") {
        std::cerr << "The output must end in .pal or .act: " << args.output << "\n";
        return ExitUsage;
    }
    Palette768 palette = DefaultPalette();
    if (auto failure = loadColourMap(args.colourMap, palette)) {
        reportFailure(failure->first, failure->second);
        return ExitFailure;
    }
    return stepOn(args.output, [&] {
        if (kind == ".PAL") writepal(args.output, palette);
        else writeact(args.output, palette);
    });
}

}  // namespace

Run paletteCommand(CLI::App& command) {
    auto args = std::make_shared<PaletteArgs>();
    addColourMapOptions(command, args->colourMap);
    command.add_option("-o,--output", args->output, "OUT.pal or OUT.act")->required();
    return [args] { return run(*args); };
}

}  // namespace celforge::cli
