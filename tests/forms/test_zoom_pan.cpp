// Where the picture lies in the picture area: whole-factor fits, zooming around a point, panning.
#include <gtest/gtest.h>

#include "core/forms/zoom_pan.h"

using namespace celforge;

namespace {

TEST(WholeFactorFit, IsTheLargestWholeFactorThatFitsOrAShrinkForLargerPictures) {
    struct Case {
        const char* what;
        int w, h, aw, ah;
        double fit;
    };
    const Case cases[] = {
        {"128 in 400 x 300 is 2x, not 2.34x", 128, 128, 400, 300, 2},
        {"the narrow side decides", 100, 20, 450, 500, 4},
        {"exactly filling is that factor", 64, 64, 448, 448, 7},
        {"a tiny texture stops at 16x", 4, 4, 1000, 1000, 16},
        {"the same size as the area is 1:1", 257, 257, 257, 257, 1},
        {"one pixel too large shrinks", 258, 100, 257, 257, 257.0 / 258},
        {"2048 in 512 x 400 shrinks to the height", 2048, 2048, 512, 400, 400.0 / 2048},
        {"an empty picture is 1:1", 0, 0, 400, 400, 1},
        {"an area of no size is 1:1", 64, 64, 0, 300, 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(wholeFactorFit(c.w, c.h, c.aw, c.ah), c.fit) << c.what;
}

// The texture point under the anchor before a zoom is under it after, whatever the scales and
// wherever the picture lay, the picture smaller or larger than the area.
TEST(ZoomPan, ZoomKeepsTheTexturePointUnderTheAnchor) {
    const double scales[] = {1, 2, 7, 16, 0.25, 3};
    const ViewPoint anchors[] = {{66, 93}, {0, 0}, {399.5, 12.25}, {200, 150}};
    for (const ViewPoint anchor : anchors) {
        ZoomPan view;
        view.setPicture(128, 128);
        view.setArea(400, 300);
        view.centreAt(2);
        for (const double scale : scales) {
            const ViewPoint before = view.textureAt(anchor);
            view.zoomAround(scale, anchor);
            EXPECT_DOUBLE_EQ(view.scale(), scale);
            const ViewPoint after = view.textureAt(anchor);
            EXPECT_NEAR(after.x, before.x, 1e-9) << anchor.x << "," << anchor.y << " at " << scale;
            EXPECT_NEAR(after.y, before.y, 1e-9) << anchor.x << "," << anchor.y << " at " << scale;
        }
    }
}

TEST(ZoomPan, ADragMovesThePictureByTheDistanceOverTheScale) {
    ZoomPan view;
    view.setPicture(1024, 1024);
    view.setArea(400, 300);
    view.centreAt(4);
    const ViewPoint before = view.textureAt({200, 150});
    view.panBy(40, 30);
    const ViewPoint after = view.textureAt({200, 150});
    EXPECT_DOUBLE_EQ(before.x - after.x, 10);
    EXPECT_DOUBLE_EQ(before.y - after.y, 7.5);
}

TEST(ZoomPan, CentringPutsThePictureInTheMiddleOfTheArea) {
    ZoomPan view;
    view.setPicture(100, 50);
    view.setArea(400, 300);
    view.centreAt(3);
    EXPECT_EQ(view.origin(), (ViewPoint{50, 75}));
    EXPECT_EQ(view.areaAt({50, 25}), (ViewPoint{200, 150}));
}

// A drag never takes the whole picture out of the area: at least a quarter of the area (or the
// whole picture, when smaller) stays in it, and a picture beyond that is not pulled back.
TEST(ZoomPan, PanningStopsBeforeThePictureLeavesTheArea) {
    ZoomPan view;
    view.setPicture(64, 64);
    view.setArea(400, 400);
    view.centreAt(1);
    view.panBy(10000, -10000);
    EXPECT_EQ(view.origin(), (ViewPoint{400 - 64, 0}));
    ZoomPan large;
    large.setPicture(1024, 1024);
    large.setArea(400, 400);
    large.centreAt(1);
    large.panBy(10000, -10000);
    EXPECT_EQ(large.origin(), (ViewPoint{300, 100 - 1024}));
    // A zoom around a point near the edge may leave it further out; a small drag back is taken.
    large.setOrigin({350, 0});
    large.panBy(5, 0);
    EXPECT_EQ(large.origin().x, 350);
    large.panBy(-20, 0);
    EXPECT_EQ(large.origin().x, 330);
}

}  // namespace
