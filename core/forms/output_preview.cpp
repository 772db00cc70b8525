/*
 * Shows what a MAT save would produce by running the real writer on the picture and decoding level
 * 0 back from the bytes it made. previewOutput picks the 16-bit or the 8-bit path. Each path
 * records how the output marks transparency: bit 15 of the word, or one key entry of the palette.
 * shownWithTransparency then turns that mark into alpha 0 on a Bgra32 copy for drawing.
 */
#include "core/forms/output_preview.h"

#include "core/format/formats/mat.h"
#include "core/format/formats/mat_write.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/quantise/quantise.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/forms/colour_map_preview.h"
#include "core/forms/option_settings.h"

namespace celforge {

namespace {

// Only level 0 is looked at, and the writers make it the same whatever the levels after it.
OutputPreview sixteenBit(const Picture& picture, const Options& options) {
    // The settings are built twice: a first set built with false goes to writingUsesKey, and its
    // answer for this picture gives the settings actually written.
    MatWriteSettings settings = matWriteSettings(options, writingUsesKey(picture, matWriteSettings(options, false)));
    settings.mipmaps = false;
    // The encoder works on a copy, so the caller's picture is never handed to it.
    Picture work = picture;
    const MatFile file(encodeMat(work, settings));
    OutputPreview preview;
    preview.picture = file.decode(0, 0, Palette{});
    preview.transparentBit15 = settings.transparent;
    return preview;
}

OutputPreview eightBit(const Picture& picture, const Options& options, const ColourMap& map) {
    IndexedMatSettings settings = indexedMatSettings(options);
    settings.levels = 1;
    const MatFile file(encodeIndexedMat({picture}, indexedTarget(map), settings));
    OutputPreview preview;
    // Indices are coloured through the map's palette, so the preview shows the colours the map
    // assigns.
    preview.picture = file.decode(0, 0, pictureColours(map.palette));
    // Keyed only when quantising uses transparency; the key is then always TransparentIndex.
    preview.keyedOnEntry = settings.quantise.transparency.has_value();
    preview.keyEntry = TransparentIndex;
    return preview;
}

}  // namespace

OutputPreview previewOutput(const Picture& picture, const Options& options, const ColourMap& map, OutputDepth depth) {
    if (picture.empty()) return {};
    // Every depth other than SixteenBit takes the 8-bit path against the map.
    return depth == OutputDepth::SixteenBit ? sixteenBit(picture, options) : eightBit(picture, options, map);
}

Picture shownWithTransparency(const OutputPreview& preview, const Picture& coloured) {
    // Bit-15 transparency is checked first and wins over any key entry.
    if (preview.transparentBit15) return withAlphaFromBit15(coloured);
    // Only Pal8 indices can match a key entry, so any other format is returned unchanged.
    if (!preview.keyedOnEntry || coloured.format() != PixelFormat::Pal8) return coloured;
    Picture shown = coloured.converted(PixelFormat::Bgra32);
    for (int y = 0; y < coloured.height(); ++y) {
        const std::uint8_t* index = coloured.row(y);
        std::uint8_t* out = shown.row(y);
        // The indices are read from the Pal8 rows of coloured, and byte 3 of each 4-byte pixel in
        // the converted copy is cleared; for x = 2 that is byte 11.
        for (int x = 0; x < coloured.width(); ++x)
            if (index[x] == preview.keyEntry) out[4 * x + 3] = 0;
    }
    return shown;
}

}  // namespace celforge
