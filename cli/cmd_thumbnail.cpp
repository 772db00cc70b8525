// celforge-cli thumbnail IN OUT.png --size N: the picture a file manager shows for a MAT file,
// as the desktop's thumbnailer entry runs it. Any failure is status 1 with its reason.
#include "cli/colour_map_options.h"
#include "cli/commands.h"
#include "core/format/formats/colour_map.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/format/formats/png.h"
#include "core/format/jobs/thumbnail.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::cli {

namespace {

// An 8-bit texture lying loose is coloured as an entry of the first game's resource container
// would be: its level colour map from the installed game when the machine knows the game, else
// the built-in palette. A 16-bit texture needs no colour map, and none is looked for.
Palette768 thumbnailPalette(const MatFile& mat, const std::string& path) {
    if (mat.sixteenBit()) return DefaultPalette();
    GameColourMaps game(detectedGameColourMaps(".gob"));
    return chooseLevelColourMap(choosecmp(fileNamePart(path), path), std::nullopt, game).map.palette;
}

int thumbnail(const std::string& input, const std::string& output, int size) {
    Picture picture;
    try {
        const MatFile mat = readThumbnailMat(input);
        picture = matThumbnail(mat, thumbnailPalette(mat, input), size);
    } catch (const Error& e) {
        reportFailure(input, e.what());
        return ExitFailure;
    }
    try {
        savepng(picture, output);
    } catch (const Error& e) {
        reportFailure(output, e.what());
        return ExitFailure;
    }
    return 0;
}

struct ThumbnailArgs {
    std::string input;
    std::string output;
    int size = 128;
};

}  // namespace

Run thumbnailCommand(CLI::App& command) {
    auto args = std::make_shared<ThumbnailArgs>();
    command.add_option("IN", args->input, "The MAT file")->required();
    command.add_option("OUT", args->output, "The PNG file to write")->required();
    command.add_option("-s,--size", args->size, "The square the picture is fitted into, in pixels (default 128)")
        ->check(CLI::Range(1, 4096));
    return [args] { return thumbnail(args->input, args->output, args->size); };
}

}  // namespace celforge::cli
