#pragma once
// Cel strips: the frames of an animation side by side in one picture, as artists draw them. A
// MAT's cels go out as one strip, and a strip comes in as cels, cut into equal widths from the
// left.
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/system/errors.h"

namespace celforge {

// A strip that does not cut as asked: the request, not the file, is at fault.
class StripCutError : public Error {
public:
    using Error::Error;
};

// Every cel in order in one row, in the first cel's format (an 8-bit strip keeps its palette).
// Raises an Error for no cels, cels of different sizes or formats, and a strip beyond MaxPixels.
Picture joinStrip(const std::vector<Picture>& cels);

// The strip cut into `count` cels of equal width, left to right. Raises StripCutError(stripDoesNotDivide) when
// the width is not a whole multiple of count (count of 1 or more).
std::vector<Picture> cutStrip(const Picture& strip, int count);

// The cels of a strip of square frames: width / height, when the width is a whole multiple of
// the height; else raises StripCutError(stripNotSquareFrames).
int squareFrameCount(const Picture& strip);

namespace msg {
inline std::string stripDoesNotDivide(int width, int count) {
    return "A strip " + std::to_string(width) + " pixels wide does not cut into " + std::to_string(count) +
           " equal cels";
}
inline std::string stripNotSquareFrames(int width, int height) {
    return "A strip " + std::to_string(width) + "x" + std::to_string(height) +
           " is no row of square frames (its width is not a whole multiple of its height)";
}
}  // namespace msg

}  // namespace celforge
