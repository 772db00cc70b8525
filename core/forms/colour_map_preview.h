#pragma once
// How a picture looks once saved as an 8-bit MAT: the options window's "8-bit MAT" settings as
// the writer's, and the picture quantised with them against the document's colour map, which
// View > "Preview in Colour Map" shows in place of the picture itself.
#include "core/format/formats/mat_write8.h"
#include "core/format/pixels/picture.h"
#include "core/forms/options.h"

namespace celforge {

// Levels (CheckBox1, TrackBar1), dithering, self-lit colours and, with CheckBox3, transparency on
// entry 0 by the colour key (the boxes' integer error when they hold no integer).
IndexedMatSettings indexedMatSettings(const Options& options);

// Level 0 of the 8-bit MAT that Save Image As writes from this picture: quantised against the
// colour map (with its light tables) and coloured by it.
Picture previewInColourMap(const Picture& picture, const ColourMap& map, const Options& options);

}  // namespace celforge
