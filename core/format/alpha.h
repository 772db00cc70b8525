#pragma once
// The transparency mask of a picture: black where every channel lies strictly below the
// transparent colour plus tolerance, white everywhere else.
#include "core/format/picture.h"

namespace celforge {

struct Options;

// Brings the picture to 24-bit in place (its appearance does not change) and returns a new
// 24-bit mask of its size. Raises the boxes' integer error when the picture has any pixel.
// A picture with alpha keeps it and gets the mask of its own alpha instead: white where the
// alpha is 128 or more (opaque in an ARGB1555 texture), black elsewhere; the boxes are not read
// unless the options ask for the colour key over alpha.
Picture alphamask(Picture& picture, const Options& options);

}  // namespace celforge
