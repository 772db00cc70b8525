// celforge-cli convert IN -o OUT.bmp [--depth 24|16|15]: one picture file into another. The
// input is loaded by one function and the output written by another, each choosing by the
// file's extension, so new kinds of input and output (and their options) slot in beside these.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/picture_io.h"
#include "core/bmp.h"
#include "core/errors.h"
#include "core/paths.h"

namespace celforge::cli {

namespace {

struct ConvertRequest {
    std::string input;
    std::string output;
    int depth = 24;  // for BMP output of a picture that is not 8-bit
};

enum class OutputKind { Bmp, Unsupported };

OutputKind outputKind(const std::string& path) {
    return upperExtension(path) == ".BMP" ? OutputKind::Bmp : OutputKind::Unsupported;
}

PixelFormat formatForDepth(int depth) {
    switch (depth) {
    case 16: return PixelFormat::Rgb565;
    case 15: return PixelFormat::Rgb555;
    default: return PixelFormat::Bgr24;
    }
}

// As the save command does: an 8-bit picture keeps its palette whatever the depth asks.
void writeBmpOutput(Picture& picture, const ConvertRequest& request) {
    if (picture.format() != PixelFormat::Pal8) picture.convertTo(formatForDepth(request.depth));
    savebmp(picture, request.output);
}

void writeOutput(Picture& picture, const ConvertRequest& request) {
    switch (outputKind(request.output)) {
    case OutputKind::Bmp: writeBmpOutput(picture, request); return;
    case OutputKind::Unsupported: break;
    }
}

// Names that no reader or writer takes are usage errors, found before any file is touched.
bool checkNames(const ConvertRequest& request) {
    if (inputKind(request.input) == InputKind::Unsupported) {
        reportFailure(request.input, UnsupportedInput);
        return false;
    }
    if (outputKind(request.output) == OutputKind::Unsupported) {
        reportFailure(request.output, "unsupported output type (expected .bmp)");
        return false;
    }
    return true;
}

int runConvert(const ConvertRequest& request) {
    if (!checkNames(request)) return ExitUsage;
    Picture picture;
    try {
        picture = loadInputPicture(request.input);
    } catch (const std::exception& e) {
        reportFailure(request.input, e.what());
        return ExitFailure;
    }
    try {
        writeOutput(picture, request);
    } catch (const std::exception& e) {
        reportFailure(request.output, e.what());
        return ExitFailure;
    }
    return 0;
}

const Registrar convert("convert", "Reads a BMP or JPEG and writes it as a BMP", [](CLI::App& command) {
    auto request = std::make_shared<ConvertRequest>();
    command.add_option("IN", request->input, "BMP or JPEG file to read")->required();
    command.add_option("-o,--output", request->output, "BMP file to write")->required();
    command.add_option("--depth", request->depth, "bits per pixel of the BMP written (8-bit pictures stay 8-bit)")
        ->check(CLI::IsMember({24, 16, 15}))
        ->default_val(24);
    return std::function<int()>([request] { return runConvert(*request); });
});

}  // namespace

}  // namespace celforge::cli
