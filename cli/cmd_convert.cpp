// celforge-cli convert IN... -o OUT: one file into another, the kinds chosen by the names.
//  - Pictures (BMP, JPEG, PNG, GIF) to a BMP (--depth 24, 16 or 15; 8 quantises to the target
//    colour map) or a PNG, or to a MAT with the options window's settings as flags, 16-bit or
//    with --depth 8 against a colour map: several pictures, a GIF's frames or a strip cut with
//    --strip become its cels.
//  - A MAT file's cel (--cel N, or every cel side by side with --cels strip), or a container's
//    texture named CONTAINER>ENTRY in its level colour map, to a BMP or a PNG.
//  - A MAT file to an 8-bit MAT against another colour map (--depth 8): every cel and level
//    remapped.
// A picture is read as what its bytes are (through the format library's table of picture
// formats); the output's extension chooses what is written. Names no writer takes are usage
// errors found before any file is touched.
#include <iostream>
#include <memory>

#include "cli/colour_map_options.h"
#include "cli/commands.h"
#include "cli/indexed_output.h"
#include "cli/mat_input.h"
#include "cli/mat_output.h"
#include "cli/picture_io.h"
#include "core/format/formats/bmp.h"
#include "core/format/pixels/cel_strip.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/format/formats/picture_file.h"
#include "core/format/formats/png.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/system/fileio.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::cli {

namespace {

struct ConvertRequest {
    std::vector<std::string> inputs;
    std::string output;
    // Of the BMP written: 24 when not given, except for a MAT cel (its own); 8: quantised to a
    // colour map.
    std::optional<int> depth;
    MatOutputFlags mat;
    IndexedFlags indexed;  // the colour map and choices of 8-bit output
    int cel = 0;  // which cel of a MAT input
    ColourMapFlags colourMap;  // colours for 8-bit textures
    std::string size;  // WxH of a colour MAT's swatch; empty: 64x64
    bool strip = false;  // --cels strip: every cel (or GIF frame) side by side in one picture
};

// "WxH" with both sides from 1 to 65535; nothing for any other text.
std::optional<SwatchSize> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    try {
        const std::int64_t w = parseInteger(text.substr(0, x)), h = parseInteger(text.substr(x + 1));
        if (w < 1 || h < 1 || w > 65535 || h > 65535) return std::nullopt;
        return SwatchSize{static_cast<int>(w), static_cast<int>(h)};
    } catch (const Error&) {
        return std::nullopt;
    }
}

const CLI::Validator& SizeText() {
    static const CLI::Validator check(
        [](std::string& text) -> std::string {
            return parseSize(text) ? std::string() : "'" + text + "' is not a size WxH (sides 1 to 65535)";
        },
        "WxH");
    return check;
}

// "CONTAINER>ENTRY": a MAT entry of a GOB or GOO, named by its stored name. The part before
// the first ">" must be an existing file, so ordinary names holding ">" stay ordinary.
std::optional<std::pair<std::string, std::string>> containerInput(const std::string& input) {
    const std::size_t gt = input.find('>');
    if (gt == std::string::npos || !fileExists(input.substr(0, gt))) return std::nullopt;
    return std::pair{input.substr(0, gt), input.substr(gt + 1)};
}

bool isTextureInput(const std::string& input) { return isMatPath(input) || containerInput(input).has_value(); }

enum class OutputKind { Bmp, Png, Mat, Unsupported };

// The extension chooses what is written: a picture format the table writes, or a MAT.
OutputKind outputKind(const std::string& path) {
    if (upperExtension(path) == ".MAT") return OutputKind::Mat;
    const PictureFormat* format = pictureFormatNamed(path);
    if (format == &pictureFormat("PNG")) return OutputKind::Png;
    return format == &pictureFormat("BMP") ? OutputKind::Bmp : OutputKind::Unsupported;
}

PixelFormat formatForDepth(int depth) {
    switch (depth) {
    case 16: return PixelFormat::Rgb565;
    case 15: return PixelFormat::Rgb555;
    default: return PixelFormat::Bgr24;
    }
}

// As the save command does: an 8-bit picture keeps its palette whatever the depth asks. Depth 8
// quantises any other picture to the target colour map.
void writeBmpOutput(Picture& picture, const ConvertRequest& request) {
    if (request.depth == 8 && picture.format() != PixelFormat::Pal8) {
        picture = quantiseForBmp(picture, loadTargetColourMap(request.indexed), request.indexed);
    } else if (picture.format() != PixelFormat::Pal8) {
        picture.convertTo(formatForDepth(request.depth.value_or(24)));
    }
    savebmp(picture, request.output);
}

// A cel, of a MAT file or of a container's entry, keeps the format its texture was stored in
// unless a depth is asked for; then it is written at that depth, an 8-bit texture too.
void writeCel(Picture cel, const ConvertRequest& request) {
    if (request.depth == 8 && cel.format() != PixelFormat::Pal8)
        cel = quantiseForBmp(cel, loadTargetColourMap(request.indexed), request.indexed);
    else if (request.depth && request.depth != 8)
        cel.convertTo(formatForDepth(*request.depth));
    // A PNG keeps what the texture holds: ARGB1555's bit 15 becomes alpha.
    if (outputKind(request.output) == OutputKind::Png)
        savepng(withAlphaFromBit15(cel), request.output);
    else
        savebmp(cel, request.output);
}

int convertMatCel(const ConvertRequest& request, const Palette768& palette) {
    const std::string& input = request.inputs[0];
    const SwatchSize swatch = request.size.empty() ? SwatchSize{} : *parseSize(request.size);
    Picture cel;
    try {
        cel = request.strip ? joinStrip(readMatCels(input, palette, swatch)) : readMatCel(input, request.cel, palette, swatch);
    } catch (const Error& e) {
        reportFailure(input, e.what());
        return ExitFailure;
    }
    try {
        writeCel(std::move(cel), request);
    } catch (const Error& e) {
        reportFailure(request.output, e.what());
        return ExitFailure;
    }
    return 0;
}

// As the container browser shows an entry: in its level colour map (unless the user named a
// colour map), then the first texture as a MAT file's cel is written.
int convertContainerEntry(const std::string& input, const ConvertRequest& request, Palette768 palette) {
    const auto [container, entry] = *containerInput(input);
    try {
        if (!request.colourMap.given()) {
            GameColourMaps game(detectedGameColourMaps(container));
            palette = levelColourMap(container, entry, game).map.palette;
        }
        Picture picture = readgobmat(container, entry, palette);
        if (picture.empty()) throw Error("no entry named " + entry);
        try {
            writeCel(std::move(picture), request);
        } catch (const Error& e) {
            reportFailure(request.output, std::string(e.what()) + " (entry " + entry + ")");
            return ExitFailure;
        }
    } catch (const Error& e) {
        reportFailure(input, e.what());
        return ExitFailure;
    }
    return 0;
}


void writeOutput(Picture& picture, const ConvertRequest& request) {
    switch (outputKind(request.output)) {
    case OutputKind::Bmp: writeBmpOutput(picture, request); return;
    case OutputKind::Png: savepng(picture, request.output); return;  // as it is, alpha included
    case OutputKind::Mat:
    case OutputKind::Unsupported: break;
    }
}

// A MAT file written again as an 8-bit MAT, every cel and level, against the target colour map.
bool isRemap(const ConvertRequest& request) {
    return request.inputs.size() == 1 && isMatPath(request.inputs[0]) && !containerInput(request.inputs[0]) &&
           outputKind(request.output) == OutputKind::Mat && request.depth == 8;
}

// Flags that apply to some inputs or outputs only.
bool checkFlagsApply(const ConvertRequest& request) {
    const bool matFile = request.inputs.size() == 1 && isMatPath(request.inputs[0]) && !containerInput(request.inputs[0]);
    if (!request.size.empty() && !matFile) {
        reportFailure(request.inputs[0], "--size sets the swatch of a colour MAT: give one MAT file");
        return false;
    }
    if (!request.mat.strip.empty() && outputKind(request.output) != OutputKind::Mat) {
        reportFailure(request.output, "--strip cuts pictures into the cels of a MAT (expected .mat)");
        return false;
    }
    if (request.strip && (request.inputs.size() != 1 || containerInput(request.inputs[0]) ||
                          (outputKind(request.output) != OutputKind::Bmp && outputKind(request.output) != OutputKind::Png))) {
        reportFailure(request.output, "--cels strip writes the cels of one MAT or GIF as one BMP or PNG");
        return false;
    }
    return true;
}

// Names that no reader or writer takes are usage errors, found before any file is touched.
bool checkNames(const ConvertRequest& request) {
    if (!checkFlagsApply(request)) return false;
    if (request.inputs.size() == 1 && isTextureInput(request.inputs[0])) {
        if (outputKind(request.output) == OutputKind::Bmp || outputKind(request.output) == OutputKind::Png) return true;
        if (isRemap(request)) return true;
        reportFailure(request.output,
                      "a MAT texture is converted to a BMP or a PNG, or with --depth 8 to an 8-bit MAT (expected .bmp or .png)");
        return false;
    }
    if (outputKind(request.output) == OutputKind::Unsupported) {
        reportFailure(request.output, "unsupported output type (expected .bmp, .png or .mat)");
        return false;
    }
    if (outputKind(request.output) != OutputKind::Mat && request.inputs.size() != 1) {
        reportFailure(request.output, "a BMP or PNG holds one picture: give one input");
        return false;
    }
    return true;
}

int runConvert(const ConvertRequest& request) {
    if (!checkNames(request)) return ExitUsage;
    Palette768 palette = DefaultPalette();
    if (auto failure = loadColourMap(request.colourMap, palette)) {
        reportFailure(failure->first, failure->second);
        return ExitFailure;
    }
    if (containerInput(request.inputs[0])) return convertContainerEntry(request.inputs[0], request, palette);
    if (isRemap(request)) return remapMatOutput(request.inputs[0], request.output, palette, request.mat, request.indexed);
    if (isMatPath(request.inputs[0])) return convertMatCel(request, palette);
    if (outputKind(request.output) == OutputKind::Mat)
        return request.depth == 8 ? writeIndexedMatOutput(request.inputs, request.output, request.mat, request.indexed)
                                  : writeMatOutput(request.inputs, request.output, request.mat);
    Picture picture;
    try {
        picture = request.strip ? joinStrip(loadInputFrames(request.inputs[0])) : loadInputPicture(request.inputs[0]);
    } catch (const std::exception& e) {
        reportFailure(request.inputs[0], e.what());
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

}  // namespace

Run convertCommand(CLI::App& command) {
    auto request = std::make_shared<ConvertRequest>();
    command.add_option("IN", request->inputs, "BMP, JPEG, PNG or GIF files to read (several, or a GIF's frames: the cels of a MAT), or one MAT, or CONTAINER>ENTRY")->required();
    command.add_option("-o,--output", request->output, "BMP or MAT file to write")->required();
    command.add_option("--depth", request->depth,
                       "bits per pixel of the BMP written: 24 (the default), 16 or 15, 8-bit pictures staying "
                       "8-bit, except a MAT cel, written in its texture's own format by default and at any depth "
                       "asked; 8: an 8-bit BMP or MAT quantised to the colour map of --to-cmp or --to-gob "
                       "(default: the built-in one)")
        ->check(CLI::IsMember({24, 16, 15, 8}));
    addMatOptions(command, request->mat);
    auto* cel = command.add_option("--cel", request->cel, "cel of a MAT input to write (from 0)")->default_val(0);
    command.add_option("--size", request->size, "sides of the swatch that shows a colour MAT's cel (default 64x64)")
        ->check(SizeText());
    command.add_option_function<std::string>(
               "--cels", [request](const std::string&) { request->strip = true; },
               "strip: every cel of a MAT (or frame of a GIF) side by side in one BMP or PNG, in order")
        ->check(CLI::IsMember({"strip"}))
        ->excludes(cel);
    command.add_option("--strip", request->mat.strip,
                       "cut each picture into N cels of equal width, left to right; auto: a strip of square "
                       "frames into width / height cels")
        ->check(CLI::IsMember({"auto"}) | (IntegerText() & CLI::PositiveNumber));
    addColourMapOptions(command, request->colourMap);
    addIndexedOptions(command, request->indexed);
    return [request] { return runConvert(*request); };
}

}  // namespace celforge::cli
