// celforge-cli colour -o OUT.mat (--index N | --rgb R,G,B)...: a colour MAT, one cel per colour
// in the order given. An RGB colour takes the nearest entry of the target colour map.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/indexed_output.h"
#include "core/format/formats/colour_mat.h"
#include "core/system/errors.h"

namespace celforge::cli {

namespace {

// indexOption and rgbOption are kept so that celIndices can recognise these options in the parse
// order.
struct ColourRequest {
    std::string output;
    std::vector<int> indices;
    std::vector<int> rgb;  // three values per --rgb
    IndexedFlags target;   // only the colour map flags are offered
    CLI::Option* indexOption = nullptr;
    CLI::Option* rgbOption = nullptr;
};

// The cels' indices in the order their flags stand on the command line.
std::vector<std::int32_t> celIndices(const CLI::App& command, const ColourRequest& request, const Palette768& palette) {
    std::vector<std::int32_t> cels;
    // parse_order lists an option once per use. Each --index takes the next index and each --rgb
    // the next three values, so "--rgb 1,2,3 --index 7" gives the entry nearest (1,2,3) and then
    // 7.
    std::size_t nextIndex = 0, nextRgb = 0;
    for (const CLI::Option* option : command.parse_order()) {
        if (option == request.indexOption) {
            cels.push_back(request.indices.at(nextIndex++));
        } else if (option == request.rgbOption) {
            const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(request.rgb.at(nextRgb + k)); };
            // The search runs over the whole palette, self-lit entries included, as the --rgb help
            // text says.
            cels.push_back(nearestColourMapEntry(palette, {at(0), at(1), at(2)}));
            nextRgb += 3;
        }
    }
    return cels;
}

int runColour(const CLI::App& command, const ColourRequest& request) {
    if (request.indices.empty() && request.rgb.empty()) {
        std::cerr << "At least one --index or --rgb is required: one cel each\n";
        return ExitUsage;
    }
    // Each --rgb expects three values, but the total is checked here too before celIndices reads
    // them in threes.
    if (request.rgb.size() % 3 != 0) {
        std::cerr << "--rgb takes three values, R,G,B\n";
        return ExitUsage;
    }
    // The colour map is loaded even when only --index is given.
    const std::optional<ColourMap> map = loadTargetColourMapOrReport(request.target);
    if (!map) return ExitFailure;
    const std::vector<std::int32_t> cels = celIndices(command, request, map->palette);
    try {
        writeColourMat(request.output, cels);
    } catch (const Error& e) {
        // A write failure is reported against the output path and gives the failure status.
        reportFailure(request.output, e.what());
        return ExitFailure;
    }
    // The summary line looks like, for example, "out.mat: MAT colour, cels 2, indices 40 7".
    std::cout << request.output << ": MAT colour, cels " << cels.size() << ", indices";
    for (std::int32_t index : cels) std::cout << " " << index;
    std::cout << "\n";
    return 0;
}

}  // namespace

Run colourCommand(CLI::App& command) {
    auto request = std::make_shared<ColourRequest>();
    command.add_option("-o,--output", request->output, "MAT file to write")->required();
    request->indexOption = command.add_option("--index", request->indices, "a cel of this colour map entry (0 to 255)")
                               ->check(CLI::Range(0, 255));
    // The delimiter splits R,G,B, and TakeAll keeps the values of every use in one vector in
    // command-line order.
    request->rgbOption = command.add_option("--rgb", request->rgb,
                                            "a cel of the target colour map's entry nearest to R,G,B (self-lit entries included)")
                             ->delimiter(',')
                             ->expected(3)
                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                             ->check(CLI::Range(0, 255));
    auto* cmp = command.add_option("--to-cmp", request->target.toCmp, "the colour map --rgb is matched against (a CMP file)");
    auto* gob = command.add_option("--to-gob", request->target.toGob, "a GOB or GOO holding that colour map");
    auto* name = command.add_option("--to-name", request->target.toName, "with --to-gob: the colour map's file name inside it");
    // A CMP and a GOB cannot both be given, and a GOB and an inner file name each require the
    // other.
    cmp->excludes(gob);
    gob->needs(name);
    name->needs(gob);
    // The command is read again through this pointer when the returned run is called, so it must
    // outlive that call.
    const CLI::App* self = &command;
    return [request, self] { return runColour(*self, *request); };
}

}  // namespace celforge::cli
