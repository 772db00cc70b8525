#pragma once
// What the picture area shows of an 8-bit texture at a light level (see light_levels.h): the
// displayed 8-bit picture, or an 8-bit preview of a save, with its indices through the level's
// row of the colour map's light tables. The cels of a multi-texture 8-bit MAT are kept at 24
// bits, so for them the cel on display is decoded again, with its indices, from the document's
// parsed MAT.
#include <string>

#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge {

class Workspace;

// Why the "Light" slider cannot be used, empty when it can.
std::string lightUnavailableReason(const Workspace& ws, const Picture& shown, const ColourMap& map);

class LitDisplay {
public:
    // The picture to show in place of `shown` (the displayed picture, or an 8-bit preview of it)
    // at the level; null when `shown` is to be drawn as it is (no light tables, not 8-bit, or a
    // row that leaves every entry as it is).
    const Picture* lit(const Workspace& ws, const Picture& shown, const ColourMap& map, int level);

private:
    // The cel on display of the document's 8-bit MAT, with its indices; null when it cannot be
    // decoded.
    const Picture* indexedCel(const Workspace& ws);

    Picture lit_;
};

}  // namespace celforge
