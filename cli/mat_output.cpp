/*
 * Turns convert's MAT flags into writer settings and runs the write. matOutput resolves the filter
 * and copies the flags, loadCels reads, cuts and fits every input, settingsFor reads the colour
 * key only when a cel needs it, and writeMat gets its debug callback from debugLevels. Each stage
 * reports its own failure and gives an exit status, so writeMatOutput stops at the first non-zero
 * one.
 */
#include "cli/mat_output.h"

#include <iostream>

#include "cli/commands.h"
#include "cli/picture_io.h"
#include "core/format/pixels/cel_strip.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge::cli {

ColourKey ColourKeyFlags::key() const {
    // Each channel is parsed and then narrowed to 8 bits; parseInteger raises for text that is not
    // an integer, checked in the order red, green, blue, tolerance.
    auto channel = [](const std::string& text) { return static_cast<std::uint8_t>(parseInteger(text)); };
    return colourKeyOf({channel(red), channel(green), channel(blue)}, parseInteger(tolerance));
}

void addColourKeyOptions(CLI::App& command, ColourKeyFlags& flags) {
    command.add_option("--tolerance", flags.tolerance,
                       "How far each channel may lie from the transparent colour's, 0 to 255 (default 0)")
        ->check(ChannelText());
    command.add_option_function<std::vector<std::string>>(
               "--key", [&flags](const std::vector<std::string>& rgb) {
                   // expected(3) guarantees three values; the texts are kept as given and are
                   // parsed only by key().
                   flags.red = rgb[0], flags.green = rgb[1], flags.blue = rgb[2];
               },
               "Transparent colour R,G,B, each 0 to 255 (default 0,0,0)")
        ->delimiter(',')
        ->expected(3)
        ->check(ChannelText());
    command.add_option_function<std::string>(
               "--alpha",
               [&flags](const std::string& rule) {
                   // Any value but "key" means the picture's own alpha; IsMember lets only "alpha"
                   // and "key" reach this callback.
                   flags.alphaUse = rule == "key" ? AlphaUse::ColourKey : AlphaUse::OwnAlpha;
               },
               "What makes a pixel of a picture with alpha transparent: its alpha (below 128, the default) or the colour key")
        ->check(CLI::IsMember({"alpha", "key"}));
}

void addMatOptions(CLI::App& command, MatOutputFlags& flags) {
    command.add_flag("--trans", flags.transparent, "MAT transparency: ARGB1555 instead of RGB565");
    command.add_option("--mips", flags.mips, "Levels per texture, level 0 included (1 to 4, default 2)")
        ->check(CLI::Range(1, 4));
    command.add_flag("--no-mips", flags.noMips, "No mip levels");
    command.add_flag("--no-resize", flags.noResize, "Keep the pictures' sizes instead of fitting powers of two");
    command.add_option("--filter", flags.filter, "Kernel of the power-of-two fit (default mitchell)")
        ->check(FilterName());
    addColourKeyOptions(command, flags.key);
    command.add_flag("--debug", flags.debug, "Save each mip level as a BMP and report the count");
}

std::optional<MatOutput> matOutput(const MatOutputFlags& flags) {
    // The name is checked even with --no-resize, so an unknown filter fails then too.
    const std::optional<Filter> filter = filterNamed(flags.filter);
    if (!filter) {
        std::cerr << unknownFilter(flags.filter) << '\n';
        return std::nullopt;
    }
    MatOutput output;
    output.settings.transparent = flags.transparent;
    output.settings.alphaUse = flags.key.alphaUse;
    output.settings.mipmaps = !flags.noMips;
    output.settings.mipLevels = flags.mips;
    // Without a fit, loadCels keeps every cel at its loaded size.
    if (!flags.noResize) output.fit = *filter;
    output.debug = flags.debug;
    output.key = flags.key;
    output.strip = flags.strip;
    return output;
}

MipLevelsMade debugLevels(const MatOutput& output, bool report) {
    if (!output.debug) return {};
    // The lambda holds report by value, so it stays valid after this call returns; with debug off
    // the empty callback is passed instead.
    return [report](const std::vector<Picture>& levels) {
        saveDebugLevels(levels);
        if (report) std::cout << debugLevelsText(levels.size()) << "\n";
    };
}

namespace {

// The settings with the colour key read, when writing any of the pictures takes it.
MatWriteSettings settingsFor(const std::vector<Picture>& pictures, const MatOutput& output) {
    MatWriteSettings settings = output.settings;
    // The key stays out of the copied settings otherwise, so key texts that do not parse fail only
    // when some cel uses the key. That failure then raises inside writeMatOutput's try and gives
    // ExitFailure.
    if (celsUseKey(pictures, settings)) settings.key = output.key.key();
    return settings;
}

}  // namespace

namespace {

// A picture's cels as the strip flag asks: itself, or its equal parts.
std::vector<Picture> cutAsAsked(Picture picture, const std::string& strip) {
    std::vector<Picture> cels;
    if (strip.empty()) {
        cels.push_back(std::move(picture));
        return cels;
    }
    // "auto" lets squareFrameCount pick the count; any other text is parsed as the number of
    // parts, so "4" gives cutStrip(picture, 4).
    const int count = strip == "auto" ? squareFrameCount(picture) : static_cast<int>(parseInteger(strip));
    return cutStrip(picture, count);
}

}  // namespace

LoadedCels loadCels(const std::vector<std::string>& inputs, const MatOutput& output) {
    LoadedCels loaded;
    for (const std::string& input : inputs) {
        try {
            // For each input, the frames are taken first, then their strip parts, then the
            // power-of-two fit, and each cel is appended in that order.
            for (Picture& frame : loadInputFrames(input))
                for (Picture& cel : cutAsAsked(std::move(frame), output.strip))
                    loaded.cels.push_back(output.fit ? fitToPowerOfTwo(std::move(cel), *output.fit) : std::move(cel));
        } catch (const StripCutError& e) {
            reportFailure(input, e.what());
            return {{}, ExitUsage};
        } catch (const Error& e) {
            reportFailure(input, e.what());
            return {{}, ExitFailure};
        }
        // Only the last cel each input added is compared with the very first cel, after fitting; a
        // 64x64 first input and a 128x64 second are refused.
        const Picture& last = loaded.cels.back();
        if (last.width() != loaded.cels[0].width() || last.height() != loaded.cels[0].height()) {
            reportFailure(input, msg::CelSizeRefusal);
            return {{}, ExitFailure};
        }
    }
    return loaded;
}

int writeMatOutput(const std::vector<std::string>& inputs, const std::string& output, const MatOutputFlags& flags) {
    const std::optional<MatOutput> resolved = matOutput(flags);
    if (!resolved) return ExitUsage;
    LoadedCels loaded = loadCels(inputs, *resolved);
    if (loaded.status) return loaded.status;
    try {
        // The key is read here, inside the try, so its parse error is reported against the output
        // path.
        const MatWriteSettings settings = settingsFor(loaded.cels, *resolved);
        writeMat(output, std::move(loaded.cels), settings, debugLevels(*resolved, true));
    } catch (const Error& e) {
        reportFailure(output, e.what());
        return ExitFailure;
    }
    return 0;
}

}  // namespace celforge::cli
