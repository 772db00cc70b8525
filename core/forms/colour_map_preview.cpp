#include "core/forms/colour_map_preview.h"


namespace celforge {

IndexedMatSettings indexedMatSettings(const Options& options) {
    IndexedMatSettings settings;
    settings.levels = options.CheckBox1 ? options.TrackBar1 : 1;
    settings.quantise.dither = options.DitherBox;
    settings.quantise.excludeSelfLit = options.SelfLitBox;
    if (options.CheckBox3) {
        settings.quantise.transparency = options.colourKey();
        settings.quantise.keyOverAlpha = options.keyOverAlpha;
    }
    return settings;
}

Picture previewInColourMap(const Picture& picture, const ColourMap& map, const Options& options) {
    if (picture.empty()) return {};
    return quantise(picture, map.palette, map.lightTables(), indexedMatSettings(options).quantise);
}

}  // namespace celforge
