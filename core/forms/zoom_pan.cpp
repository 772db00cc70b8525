#include "core/forms/zoom_pan.h"

#include <algorithm>
#include <cmath>

namespace celforge {

double wholeFactorFit(int w, int h, int aw, int ah) {
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0) return 1;
    const int factor = std::min(aw / w, ah / h);
    if (factor >= 1) return std::min(factor, static_cast<int>(ZoomPan::MaxScale));
    return std::min(double(aw) / w, double(ah) / h);
}

ViewPoint ZoomPan::textureAt(ViewPoint area) const {
    return {(area.x - origin_.x) / scale_, (area.y - origin_.y) / scale_};
}

ViewPoint ZoomPan::areaAt(ViewPoint texture) const {
    return {origin_.x + texture.x * scale_, origin_.y + texture.y * scale_};
}

void ZoomPan::setPicture(int width, int height) {
    pictureW_ = std::max(0, width);
    pictureH_ = std::max(0, height);
}

void ZoomPan::setArea(int width, int height) {
    areaW_ = std::max(0, width);
    areaH_ = std::max(0, height);
}

void ZoomPan::zoomAround(double scale, ViewPoint anchor) {
    if (!(scale > 0)) return;
    const ViewPoint kept = textureAt(anchor);
    scale_ = scale;
    origin_ = {anchor.x - kept.x * scale_, anchor.y - kept.y * scale_};
}

void ZoomPan::centreAt(double scale) {
    if (scale > 0) scale_ = scale;
    origin_ = {std::round((areaW_ - shownWidth()) / 2), std::round((areaH_ - shownHeight()) / 2)};
}

void ZoomPan::allowedRange(bool horizontal, double& low, double& high) const {
    const double shown = horizontal ? shownWidth() : shownHeight();
    const double area = horizontal ? areaW_ : areaH_;
    const double margin = std::min(shown, area / 4);
    low = margin - shown;
    high = area - margin;
}

// A drag that would take the picture further out of the area stops at the edge of the allowed
// range; a picture already beyond it (after a zoom around a point near an edge) is not pulled back.
double ZoomPan::keptInView(double now, double wanted, bool horizontal) const {
    double low = 0, high = 0;
    allowedRange(horizontal, low, high);
    return std::clamp(wanted, std::min(low, now), std::max(high, now));
}

void ZoomPan::panBy(double dx, double dy) {
    origin_ = {keptInView(origin_.x, origin_.x + dx, true), keptInView(origin_.y, origin_.y + dy, false)};
}

}  // namespace celforge
