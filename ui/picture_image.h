#pragma once
// Conversion between the core's Picture and Qt's QImage, for display and the clipboard only.
// This is the one place of the windows that touches pixels, and it only changes their format.
#include <QImage>

#include "core/format/pixels/colour_key.h"
#include "core/format/pixels/picture.h"

namespace celforge::ui {

// The picture as Qt draws it: 8-bit through a colour table of its palette, 24-bit as is,
// 15- and 16-bit widened by bit replication (bit 15 of a 5-5-5 word is not shown). An empty
// picture gives a null image.
QImage toQImage(const Picture& picture);

// As above, with every pixel that the colour key makes transparent (every channel at or below
// its limit, as the ARGB1555 writer keys) left out, as the transparent display draws it; a
// picture with alpha is drawn with its own alpha instead.
QImage toQImageKeyed(const Picture& picture, ColourKey key);

// Any QImage as a 24-bit blue-green-red picture, or as a picture with alpha when the image's
// alpha leaves any pixel less than opaque. Raises Error when the image has more than MaxPixels
// pixels. A null image gives an empty picture.
Picture fromQImage(const QImage& image);

}  // namespace celforge::ui
