#pragma once
// Where a picture lies in the picture area, as an image editor places it: a scale and the area
// point at which the picture's top-left corner shows. Zooming keeps the texture point under an
// anchor (the pointer) where it is; dragging moves the picture by the distance dragged; a new
// picture starts at the largest whole factor at which it fits, so every texture pixel is a
// square of equal size.
namespace celforge {

struct ViewPoint {
    double x = 0, y = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// The largest whole factor, 1 to 16, at which a picture of w x h fits in an area of aw x ah;
// a picture larger than the area at 1:1 is shrunk to fit it (min(aw / w, ah / h)). 1 for an
// empty picture or area.
double wholeFactorFit(int w, int h, int aw, int ah);

class ZoomPan {
public:
    // The largest scale the area shows (16 area pixels per texture pixel).
    static constexpr double MaxScale = 16;

    double scale() const { return scale_; }
    // The area point where the picture's top-left corner shows.
    ViewPoint origin() const { return origin_; }

    // The texture point (in texture pixels, fractional) shown at an area point, and back.
    ViewPoint textureAt(ViewPoint area) const;
    ViewPoint areaAt(ViewPoint texture) const;

    // The picture at its own size and the area's size, both in pixels.
    void setPicture(int width, int height);
    void setArea(int width, int height);
    int areaWidth() const { return areaW_; }
    int areaHeight() const { return areaH_; }
    // The picture's size in area pixels at the scale in force.
    double shownWidth() const { return pictureW_ * scale_; }
    double shownHeight() const { return pictureH_ * scale_; }

    // The scale changes and the texture point under `anchor` stays under it.
    void zoomAround(double scale, ViewPoint anchor);
    // The picture moves by an area distance, as far as some of it stays in the area (see keepInView).
    void panBy(double dx, double dy);
    // The scale, with the picture centred in the area.
    void centreAt(double scale);
    // Puts the corner at an area point as it is (a scroll bar, a linked view).
    void setOrigin(ViewPoint origin) { origin_ = origin; }

    // The range of the corner's x (or y) within which the picture still meets the area by at
    // least the smaller of its own size and a quarter of the area, so a drag never loses it.
    void allowedRange(bool horizontal, double& low, double& high) const;

private:
    double keptInView(double now, double wanted, bool horizontal) const;

    double scale_ = 1;
    ViewPoint origin_;
    int pictureW_ = 0, pictureH_ = 0;
    int areaW_ = 0, areaH_ = 0;
};

}  // namespace celforge
