/*
 * Turns the options window's values into 8-bit MAT writer settings and quantises a picture against
 * a colour map with them; an empty picture gives an empty preview.
 */
#include "core/forms/colour_map_preview.h"

#include "core/forms/option_settings.h"


namespace celforge {

IndexedMatSettings indexedMatSettings(const Options& options) {
    return indexedMatSettings(matWriteSettings(options, options.CheckBox3), options.DitherBox, options.SelfLitBox);
}

Picture previewInColourMap(const Picture& picture, const ColourMap& map, const Options& options) {
    if (picture.empty()) return {};
    return quantise(picture, map.palette, map.lightTables(), indexedMatSettings(options).quantise);
}

}  // namespace celforge
