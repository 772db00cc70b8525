// celforge-cli alpha IN -o OUT [--key R,G,B] [--tolerance N] [--alpha alpha|key]: the
// transparency mask of a BMP, JPEG, PNG or GIF picture (a GIF's first frame), white where the
// MAT writer keeps a pixel and black where it makes it transparent, written as a 24-bit BMP, or
// as a PNG, chosen by the output's extension.
#include <memory>

#include "cli/commands.h"
#include "cli/mat_output.h"
#include "cli/picture_io.h"
#include "core/format/formats/picture_file.h"
#include "core/format/pixels/alpha.h"
#include "core/system/errors.h"

namespace celforge::cli {

namespace {

struct AlphaArgs {
    std::string input, output;
    ColourKeyFlags key;
};

int runAlpha(const AlphaArgs& args) {
    Picture mask;
    if (const int status = stepOn(args.input, [&] {
            Picture picture = loadInputPicture(args.input);
            // The key is read only for a mask it makes, and for a picture with pixels.
            const bool usesKey = maskUsesKey(picture, args.key.alphaUse) && !picture.empty();
            mask = alphaMask(picture, usesKey ? args.key.key() : ColourKey{}, args.key.alphaUse);
        }))
        return status;
    return stepOn(args.output, [&] { savePictureFile(mask, args.output); });
}

}  // namespace

Run alphaCommand(CLI::App& command) {
    auto args = std::make_shared<AlphaArgs>();
    command.add_option("input", args->input, "a BMP, JPEG, PNG or GIF picture (read as what its bytes are)")->required();
    command.add_option("-o,--output", args->output, "OUT.bmp or OUT.png")->required();
    addColourKeyOptions(command, args->key);
    return [args] { return runAlpha(*args); };
}

}  // namespace celforge::cli
