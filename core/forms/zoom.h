#pragma once
// The scale of the main window's picture area: fitted to the area, or one of the whole steps
// from 1:1 to 16x, drawn with nearest-neighbour pixels so every texture pixel stays a square.
#include <array>

namespace celforge {

class PictureZoom {
public:
    static constexpr std::array<int, 8> Steps = {1, 2, 3, 4, 6, 8, 12, 16};

    bool fitted() const { return fit_; }
    // The scale in force: the fitted scale while fitted, else the step.
    double scale() const { return fit_ ? fitScale_ : factor_; }
    // The scale at which the whole picture fills the area (at most 16x); the view keeps it
    // up to date, so zooming from the fitted view goes on from what the user sees.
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
