/*
 * Joins equally sized cels side by side into one strip and cuts a strip back into equal cels,
 * copying whole rows with memcpy because rows have no padding. Cel k's row y fills bytes k*celRow
 * to (k+1)*celRow of the strip's row y, so cutting a joined strip by the number of cels gives back
 * the same pixels. squareFrameCount gives a count for cutStrip when frames are square.
 */
#include "core/format/pixels/cel_strip.h"

#include <cstring>


namespace celforge {

Picture joinStrip(const std::vector<Picture>& cels) {
    if (cels.empty()) throw Error("No cels to put in a strip");
    const Picture& first = cels[0];
    for (const Picture& cel : cels)
        if (cel.width() != first.width() || cel.height() != first.height() || cel.format() != first.format())
            throw Error("The cels of a strip must share one size and format");
    // The width is multiplied in 64 bits so that many wide cels cannot overflow int before the
    // MaxPixels check; 4 cels of 64x64 make a 256x64 strip.
    const std::uint64_t width = static_cast<std::uint64_t>(first.width()) * cels.size();
    if (width * static_cast<std::uint64_t>(first.height()) > MaxPixels) throw Error(msg::PictureTooLarge);
    Picture strip(static_cast<int>(width), first.height(), first.format());
    strip.palette() = first.palette();
    const std::size_t celRow = first.rowBytes();
    for (int y = 0; y < strip.height(); ++y)
        for (std::size_t k = 0; k < cels.size(); ++k) std::memcpy(strip.row(y) + k * celRow, cels[k].row(y), celRow);
    return strip;
}

std::vector<Picture> cutStrip(const Picture& strip, int count) {
    // A count below 1 is refused first, so the modulo never divides by zero.
    if (count < 1 || strip.width() % count != 0) throw StripCutError(msg::stripDoesNotDivide(strip.width(), count));
    const int width = strip.width() / count;
    std::vector<Picture> cels;
    cels.reserve(static_cast<std::size_t>(count));
    const std::size_t celRow = static_cast<std::size_t>(width) * strip.bytesPerPixel();
    for (int k = 0; k < count; ++k) {
        Picture cel(width, strip.height(), strip.format());
        cel.palette() = strip.palette();
        for (int y = 0; y < strip.height(); ++y) std::memcpy(cel.row(y), strip.row(y) + k * celRow, celRow);
        cels.push_back(std::move(cel));
    }
    return cels;
}

int squareFrameCount(const Picture& strip) {
    // A zero height is refused before the modulo; a 256x64 strip gives 4 frames.
    if (strip.height() < 1 || strip.width() % strip.height() != 0)
        throw StripCutError(msg::stripNotSquareFrames(strip.width(), strip.height()));
    return strip.width() / strip.height();
}

}  // namespace celforge
