#include "cli/mat_output.h"

#include <iostream>

#include "cli/commands.h"
#include "cli/picture_io.h"
#include "core/system/errors.h"
#include "core/forms/host.h"
#include "core/format/mat_write.h"
#include "core/format/resample.h"

namespace celforge::cli {

namespace {

// Debug mode's messages go to standard output.
class PrintingHost : public NullHost {
public:
    void showMessage(const std::string& text) override { std::cout << text << "\n"; }
};

}  // namespace

void addColourKeyOptions(CLI::App& command, Options& options) {
    command.add_option("--tolerance", options.Edit4, "Added to each channel of the transparent colour (default 0)");
    command.add_option_function<std::vector<std::string>>(
               "--key", [&options](const std::vector<std::string>& rgb) {
                   options.Edit1 = rgb[0], options.Edit2 = rgb[1], options.Edit3 = rgb[2];
               },
               "Transparent colour R,G,B (default 0,0,0)")
        ->delimiter(',')
        ->expected(3);
    command.add_option_function<std::string>(
               "--alpha", [&options](const std::string& rule) { options.keyOverAlpha = rule == "key"; },
               "What makes a pixel of a picture with alpha transparent: its alpha (below 128, the default) or the colour key")
        ->check(CLI::IsMember({"alpha", "key"}));
}

void addMatOptions(CLI::App& command, MatOutputFlags& flags) {
    command.add_flag("--trans", flags.options.CheckBox3, "MAT transparency: ARGB1555 instead of RGB565");
    command.add_option("--mips", flags.options.TrackBar1, "Levels per texture, level 0 included (1 to 4, default 2)")
        ->check(CLI::Range(1, 4));
    command.add_flag("--no-mips", flags.noMips, "No mip levels");
    command.add_flag("--no-resize", flags.noResize, "Keep the pictures' sizes instead of fitting powers of two");
    command.add_option("--filter", flags.filter, "Kernel of the power-of-two fit (default mitchell)");
    addColourKeyOptions(command, flags.options);
    command.add_flag("--debug", flags.options.debugbox, "Save each mip level as a BMP and report the count");
}

std::optional<Options> matOptions(const MatOutputFlags& flags) {
    const int filter = filterindex(flags.filter);
    if (filter < 0) {
        std::cerr << "Unknown filter " << flags.filter << " (box, triangle, hermite, bell, b-spline, lanczos3, mitchell)\n";
        return std::nullopt;
    }
    Options options = flags.options;
    options.TrackBar2 = filter;
    options.CheckBox1 = !flags.noMips;
    options.CheckBox2 = !flags.noResize;
    return options;
}

int writeMatOutput(const std::vector<std::string>& inputs, const std::string& output, MatOutputFlags flags) {
    const std::optional<Options> resolved = matOptions(flags);
    if (!resolved) return ExitUsage;
    flags.options = *resolved;
    std::vector<Picture> pictures;
    for (const std::string& input : inputs) {
        try {
            Picture picture = loadInputPicture(input);
            pictures.push_back(flags.options.CheckBox2 ? fitpow2(std::move(picture), flags.options) : std::move(picture));
        } catch (const Error& e) {
            reportFailure(input, e.what());
            return ExitFailure;
        }
        if (pictures.back().width() != pictures[0].width() || pictures.back().height() != pictures[0].height()) {
            reportFailure(input, msg::CelSizeRefusal);
            return ExitFailure;
        }
    }
    PrintingHost host;
    try {
        if (pictures.size() == 1) {
            writemat(pictures[0], output, flags.options, host);
        } else {
            Picture work;
            writematcels(work, pictures, output, flags.options, host);
        }
    } catch (const Error& e) {
        reportFailure(output, e.what());
        return ExitFailure;
    }
    return 0;
}

}  // namespace celforge::cli
