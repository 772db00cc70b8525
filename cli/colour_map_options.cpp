/*
 * Registers the shared colour-map flags, turns the chosen flags into a palette, and finds the
 * installed game's colour-map container through the Wine registry. The flag rules set in
 * addColourMapOptions are what let loadColourMap read the container's entry name whenever a
 * container is given.
 */
#include "cli/colour_map_options.h"

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/system/machine_registry.h"
#include "core/system/errors.h"

namespace celforge::cli {

void addColourMapOptions(CLI::App& command, ColourMapFlags& flags) {
    // CLI11 turns --cmp together with --gob, or either of --gob and --name alone, into a usage
    // error while parsing.
    auto* cmp = command.add_option("--cmp", flags.cmp, "A CMP file (or a bare 768-byte palette)");
    auto* gob = command.add_option("--gob", flags.gob, "A GOB or GOO container holding the colour map");
    auto* name = command.add_option("--name", flags.name, "The colour map's file name inside the container");
    cmp->excludes(gob);
    gob->needs(name);
    name->needs(gob);
}

std::optional<std::pair<std::string, std::string>> loadColourMap(const ColourMapFlags& flags, Palette768& palette) {
    try {
        if (flags.cmp) palette = readCmp(*flags.cmp).palette;
        if (flags.gob) {
            const std::optional<ColourMap> map = readgobcmp(*flags.gob, *flags.name);
            if (!map) return std::pair{*flags.gob, "no entry named " + *flags.name};
            palette = map->palette;
        }
    } catch (const Error& e) {
        // The two flags exclude each other, so the failing file is whichever one was given.
        return std::pair{flags.cmp ? *flags.cmp : *flags.gob, std::string(e.what())};
    }
    return std::nullopt;
}

std::string detectedGameColourMaps(const std::string& container) {
    // Both install folders are read from the default Wine prefix's registry and passed on to
    // gameColourMapSource.
    const WineRegistry registry(WineRegistry::defaultPrefix());
    return gameColourMapSource(container, registryInstallPath(registry, JkRegistryKey),
                               registryInstallPath(registry, MotsRegistryKey));
}

}  // namespace celforge::cli
