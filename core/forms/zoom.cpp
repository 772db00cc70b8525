#include "core/forms/zoom.h"

#include <algorithm>

namespace celforge {

namespace {

// Steps and the fitted scale are compared with a little slack, so a fitted scale that is a
// step within rounding counts as that step.
constexpr double Slack = 1e-6;

}  // namespace

void PictureZoom::setFitScale(double scale) { fitScale_ = std::clamp(scale, 1e-3, double(Steps.back())); }

void PictureZoom::zoomIn() {
    const double now = scale();
    int next = Steps.back();
    for (int step : Steps)
        if (step > now + Slack) {
            next = step;
            break;
        }
    factor_ = next;
    fit_ = false;
}

void PictureZoom::zoomOut() {
    const double now = scale();
    int next = 0;
    for (int step : Steps)
        if (step < now - Slack) next = step;
    if (next > 0) {
        factor_ = next;
        fit_ = false;
    } else if (fitScale_ < now - Slack) {
        fit_ = true;
    }
}

void PictureZoom::actualSize() {
    factor_ = 1;
    fit_ = false;
}

void PictureZoom::fitToArea() { fit_ = true; }

}  // namespace celforge
