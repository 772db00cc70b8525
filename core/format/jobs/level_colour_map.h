#pragma once
// The level colour map of a texture inside a GOB or GOO container: the one its name calls for
// from the container itself, else the same map from the game's own resource container, else the
// built-in palette. Whatever showed or exported a texture before has no say in its colours.
#include <map>
#include <optional>
#include <string>

#include "core/format/formats/colour_map.h"

namespace celforge {

// The colours a texture is decoded with, and the words the log and the view show for them:
// "01narsh.cmp" from the container, "01narsh.cmp (game's res2.gob)" from the game's resource
// container, "dflt.cmp (built-in)" when neither holds the map.
struct LevelColourMap {
    ColourMap map;
    std::string label;
};

// The game's resource container that stands in for the colour maps a container lacks: the
// second game's (JKMRES.GOO) for a ".GOO" container, the first game's (res2.gob) for any other.
// Empty when that game's install folder is not known.
std::string gameColourMapSource(const std::string& container, const std::string& jkInstall,
                                const std::string& motsInstall);

// The colour maps of the game's resource container, each read once. A container that is missing
// or cannot be read holds none: a damaged install falls back on the built-in palette instead of
// stopping the work on another container.
class GameColourMaps {
public:
    explicit GameColourMaps(std::string resourceContainer = {}) : container_(std::move(resourceContainer)) {}
    const std::optional<ColourMap>& find(const std::string& cmpName);
    const std::string& container() const { return container_; }

private:
    std::string container_;
    std::map<std::string, std::optional<ColourMap>> read_;
};

// The colour map for a texture whose level colour map is named `cmpName`, given what its own
// container holds under that name.
LevelColourMap chooseLevelColourMap(const std::string& cmpName, std::optional<ColourMap> own, GameColourMaps& game);

// The same for one entry of a container, reading the container's own map.
LevelColourMap levelColourMap(const std::string& container, const std::string& storedName, GameColourMaps& game);

}  // namespace celforge
