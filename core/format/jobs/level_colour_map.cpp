/*
 * Picks the palette a texture is decoded with: the container's own map of the name choosecmp
 * gives, else the game resource container's map of that name (read at most once per name through
 * GameColourMaps), else the built-in palette, each paired with the label the log shows.
 */
#include "core/format/jobs/level_colour_map.h"

#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/system/machine_registry.h"
#include "core/system/paths.h"

namespace celforge {

std::string gameColourMapSource(const std::string& container, const std::string& jkInstall,
                                const std::string& motsInstall) {
    if (upperExtension(container) == ".GOO") return motsInstall.empty() ? std::string() : motsResourceContainer(motsInstall);
    return jkInstall.empty() ? std::string() : jkResourceContainer(jkInstall);
}

// A failed read, or an empty container path, is cached as nullopt too, so a damaged game container
// is tried only once per map name.
const std::optional<ColourMap>& GameColourMaps::find(const std::string& cmpName) {
    auto it = read_.find(cmpName);
    if (it != read_.end()) return it->second;
    std::optional<ColourMap> map;
    if (!container_.empty()) {
        try {
            map = readgobcmp(container_, cmpName);
        } catch (const Error&) {
            map.reset();
        }
    }
    return read_.emplace(cmpName, std::move(map)).first->second;
}

LevelColourMap chooseLevelColourMap(const std::string& cmpName, std::optional<ColourMap> own, GameColourMaps& game) {
    // The container's own map wins even when the game's container holds one of the same name; the
    // game's is looked up only when own is empty.
    if (own) return {std::move(*own), cmpName};
    if (const std::optional<ColourMap>& installed = game.find(cmpName))
        return {*installed, cmpName + " (game's " + fileNamePart(game.container()) + ")"};
    return {ColourMap{DefaultPalette()}, "dflt.cmp (built-in)"};
}

LevelColourMap levelColourMap(const std::string& container, const std::string& storedName, GameColourMaps& game) {
    const std::string cmp = choosecmp(storedName, container);
    return chooseLevelColourMap(cmp, readgobcmp(container, cmp), game);
}

}  // namespace celforge
