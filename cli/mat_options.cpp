/*
 * Maps command-line flags onto the options window's fields of Options. Boolean flags set or clear
 * check boxes, numbers go to track bars, and the key texts go to the edit boxes as given. CLI11
 * runs each callback while it parses, so the Options must outlive the parse. The text fields are
 * not checked here; checkKeyOptions is the later step that makes bad ones fail before any file is
 * written.
 */
#include "cli/mat_options.h"

#include "core/paths.h"

namespace celforge::cli {

const FilterEntry* filterNamed(const std::string& name) {
    // Both sides are compared in upper case, so "B-Spline" and "b-spline" find the same entry; the
    // first match in table order wins.
    for (const FilterEntry& f : filtertable)
        if (upperAscii(f.name) == upperAscii(name)) return &f;
    return nullptr;
}

void addKeyOptions(CLI::App& command, Options& options) {
    command.add_option("--tolerance", options.Edit4, "Added to each channel of the transparent colour (default 0)");
    command
        .add_option_function<std::vector<std::string>>(
            "--key",
            [&options](const std::vector<std::string>& rgb) {
                // CLI11 calls this only after exactly three comma-separated values, so rgb[0] to
                // rgb[2] exist; the texts are stored unchecked.
                options.Edit1 = rgb[0];
                options.Edit2 = rgb[1];
                options.Edit3 = rgb[2];
            },
            "Transparent colour R,G,B (default 0,0,0)")
        ->delimiter(',')
        ->expected(3);
}

// The colour key is built only for the error it raises; the result is discarded.
void checkKeyOptions(const Options& options) { options.colourKey(); }

void addMatOptions(CLI::App& command, Options& options) {
    command.add_flag_callback("--trans", [&options] { options.CheckBox3 = true; },
                              "Write ARGB1555 with the transparent colour keyed out (default RGB565)");
    command.add_option("--mips", options.TrackBar1, "Levels per texture, level 0 included (default 2)")
        ->check(CLI::Range(1, 4));
    command.add_flag_callback("--no-mips", [&options] { options.CheckBox1 = false; }, "Write level 0 only");
    command.add_flag_callback("--no-resize", [&options] { options.CheckBox2 = false; },
                              "Keep sides that are not powers of two as they are");
    command
        .add_option_function<std::string>(
            "--filter",
            [&options](const std::string& name) {
                const FilterEntry* filter = filterNamed(name);
                if (!filter) throw CLI::ValidationError("--filter", "unknown filter " + name);
                // The stored value is the entry's position in filtertable; for example, the fourth
                // entry gives 3.
                options.TrackBar2 = static_cast<int>(filter - filtertable.data());
            },
            "Filter of the power-of-two fit: box, triangle, hermite, bell, b-spline, lanczos3, mitchell (default)");
    addKeyOptions(command, options);
    command.add_flag_callback("--debug", [&options] { options.debugbox = true; },
                              "Also save each mip level as Celforge_debug_miptest<k>.bmp in the current folder");
}

}  // namespace celforge::cli
