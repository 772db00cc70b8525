#include "core/forms/colour_map_preview.h"

#include "core/forms/active_palette.h"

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

Picture previewInColourMap(const Picture& picture, const Options& options) {
    if (picture.empty()) return {};
    const ColourMap& map = ActiveColourMap();
    return quantise(picture, map.palette, map.lightTables(), indexedMatSettings(options).quantise);
}

}  // namespace celforge
