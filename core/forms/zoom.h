#pragma once
// The scale of the main window's picture area: fitted to the area (the largest whole factor at
// which the picture fits, or smaller than 1:1 for a picture larger than the area), or one of the
// whole steps from 1:1 to 16x, drawn with nearest-neighbour pixels so every texture pixel stays a
// square of one size.
#include <array>

namespace celforge {

class PictureZoom {
public:
    static constexpr std::array<int, 8> Steps = {1, 2, 3, 4, 6, 8, 12, 16};

    bool fitted() const { return fit_; }
    // The scale in force: the fitted scale while fitted, else the step.
    double scale() const { return fit_ ? fitScale_ : factor_; }
    // The scale of the fitted view (wholeFactorFit of the picture in the area); the view keeps
    // it up to date, so zooming from the fitted view goes on from what the user sees.
    void setFitScale(double scale);

    // The next step above the scale in force (16x at most).
    void zoomIn();
    // The next step below; below 1:1 only the fitted view is smaller, when it is.
    void zoomOut();
    void actualSize();
    void fitToArea();

private:
    bool fit_ = false;
    int factor_ = 1;
    double fitScale_ = 1.0;
};

}  // namespace celforge
