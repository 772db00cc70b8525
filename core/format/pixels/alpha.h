#pragma once
// The transparency mask of a picture: black where the colour key covers the pixel (the pixels
// the ARGB1555 writer makes transparent), white everywhere else; or, for a picture with alpha,
// the mask of its own alpha.
#include "core/format/pixels/colour_key.h"
#include "core/format/pixels/picture.h"

namespace celforge {

// A new 24-bit mask of the picture's size. A picture with alpha gives the mask of its alpha
// (white where the alpha is 128 or more, opaque in an ARGB1555 texture, black elsewhere) unless
// `use` asks for the colour key; any other picture is compared as 24-bit with the key.
Picture alphaMask(const Picture& picture, ColourKey key, AlphaUse use = AlphaUse::OwnAlpha);
// The same with the key of a colour and a tolerance.
Picture alphaMask(const Picture& picture, Rgb key, int tolerance, AlphaUse use = AlphaUse::OwnAlpha);

// Whether the mask of this picture is made from the colour key (and not from its alpha).
inline bool maskUsesKey(const Picture& picture, AlphaUse use) { return !picture.hasAlpha() || use == AlphaUse::ColourKey; }

}  // namespace celforge
