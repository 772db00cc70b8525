#pragma once
// What Save As would write, seen before it is written: the MAT the writer makes from a picture
// with the settings of the moment, decoded back from the writer's own bytes. A 16-bit output
// shows RGB565's banding or ARGB1555's one-bit transparency; an 8-bit output shows the picture
// forced into the colour map with the dithering, self-lit and transparency options.
#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"
#include "core/forms/options.h"

namespace celforge {

enum class OutputDepth { SixteenBit, EightBit };

struct OutputPreview {
    // Level 0 as the file holds it: 16-bit words (Rgb565, or Rgb555 with bit 15 as written) or
    // 8-bit indices coloured by the map (Pal8).
    Picture picture;
    // ARGB1555 written: pixels whose bit 15 is clear are transparent.
    bool transparentBit15 = false;
    // An 8-bit texture keyed on an entry: pixels of that entry are transparent.
    bool keyedOnEntry = false;
    int keyEntry = 0;
};

// Level 0 of the single-texture MAT that Save As writes from the picture with these options: the
// 16-bit writer (RGB565, or ARGB1555 with "Mat Transparency") or the 8-bit writer against the
// map. Raises the writers' errors (the colour key boxes' integer error among them). An empty
// picture gives an empty preview.
OutputPreview previewOutput(const Picture& picture, const Options& options, const ColourMap& map, OutputDepth depth);

// The preview as it is drawn: transparent pixels at alpha 0 (Bgra32), else the picture as it is.
Picture shownWithTransparency(const OutputPreview& preview, const Picture& coloured);

}  // namespace celforge
