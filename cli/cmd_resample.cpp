// celforge-cli resample IN -o OUT --size WxH [--filter NAME] [--threads N]: a BMP, JPEG, PNG or
// GIF picture (a GIF's first frame) resampled to the size with one of the seven filters and
// written as a 24-bit BMP, or as a PNG, chosen by the output's extension.
#include <iostream>

#include "cli/commands.h"
#include "cli/mat_output.h"
#include "core/format/formats/bmp.h"
#include "core/system/errors.h"
#include "core/format/formats/picture_file.h"
#include "cli/picture_io.h"
#include "core/format/resample/resample.h"

namespace celforge::cli {

namespace {

struct ResampleArgs {
    std::string input, output, size, filter = "mitchell";
    int threads = 0;
};

// "WxH" with both sides at least 1.
bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        width = parseInteger(text.substr(0, x));
        height = parseInteger(text.substr(x + 1));
    } catch (const Error&) {
        return false;
    }
    return width >= 1 && height >= 1;
}

const CLI::Validator& SizeText() {
    static const CLI::Validator check(
        [](std::string& text) -> std::string {
            int width = 0, height = 0;
            return parseSize(text, width, height) ? std::string() : "--size wants WIDTHxHEIGHT, both at least 1: " + text;
        },
        "WxH");
    return check;
}

int runResample(const ResampleArgs& args) {
    int width = 0, height = 0;
    if (!parseSize(args.size, width, height)) {
        std::cerr << "--size wants WIDTHxHEIGHT, both at least 1: " << args.size << "\n";
        return ExitUsage;
    }
    const std::optional<Filter> filter = filterNamed(args.filter);
    if (!filter) {
        std::cerr << unknownFilter(args.filter) << '\n';
        return ExitUsage;
    }
    Picture source;
    if (const int status = stepOn(args.input, [&] { source = loadInputPicture(args.input); })) return status;
    // From here on, what fails is the picture to write.
    return stepOn(args.output, [&] {
        Picture result(width, height, PixelFormat::Bgr24);
        const FilterEntry& entry = filterEntry(*filter);
        resamplebitmap(source, result, entry.kernel, entry.support, args.threads);
        savePictureFile(result, args.output);
    });
}

}  // namespace

Run resampleCommand(CLI::App& command) {
    auto args = std::make_shared<ResampleArgs>();
    command.add_option("input", args->input, "a BMP, JPEG, PNG or GIF picture (read as what its bytes are)")->required();
    command.add_option("-o,--output", args->output, "OUT.bmp or OUT.png")->required();
    command.add_option("--size", args->size, "WIDTHxHEIGHT")->required()->check(SizeText());
    command.add_option("--filter", args->filter, "box, triangle, hermite, bell, b-spline, lanczos3 or mitchell (default)")
        ->check(FilterName());
    command.add_option("--threads", args->threads, "Threads for large pictures (default: every core)")
        ->check(CLI::Range(0, 8));
    return [args] { return runResample(*args); };
}

}  // namespace celforge::cli
