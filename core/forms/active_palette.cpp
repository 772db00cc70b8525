#include "core/forms/active_palette.h"

namespace celforge {

ColourMap& ActiveColourMap() {
    static ColourMap map{DefaultPalette()};
    return map;
}

}  // namespace celforge
