#pragma once
// The picture area of the main window: the picture (a PictureView) placed at a ZoomPan's
// position inside a frame that may be smaller or larger than it. Zooming keeps the texture pixel
// under the pointer where it is (under the middle of the area when the pointer is elsewhere);
// dragging with the middle button, or with the left button while Space is held, moves the
// picture; scroll bars show where a larger picture lies. Two areas can be linked so that they
// always show the same part at the same scale.
#include <QAbstractScrollArea>
#include <QPointF>
#include <functional>

#include "core/forms/zoom_pan.h"

namespace celforge::ui {

class PictureView;

class PictureArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Takes the view as the area's content.
    explicit PictureArea(PictureView* view, QWidget* parent = nullptr);

    PictureView* view() const { return view_; }
    const ZoomPan& zoomPan() const { return model_; }

    // The scale in force. `fitted`: the picture is centred, as a new picture or "Fit" shows it;
    // otherwise a new scale keeps the pixel under the pointer (or the middle) where it was.
    void showScale(double scale, bool fitted);
    // The scale, keeping the texture point at `anchor` (viewport coordinates) where it is.
    void zoomTo(double scale, QPointF anchor);
    // Moves the picture by a distance in screen pixels, as a drag does.
    void panBy(QPointF distance);
    // The texture point (fractional) shown at a viewport point.
    QPointF textureAt(QPointF viewportPoint) const;
    // The point zooms keep still: the pointer over the area, else the middle of the area.
    QPointF zoomAnchor() const;
    // The pointer is over the area.
    bool pointerInside() const;

    // Shows the same part of the picture at the same scale in another area whenever either
    // moves or zooms; this area leads (a new picture or scale is placed here and followed there).
    // Pass null to unlink.
    void linkWith(PictureArea* other);

    // Ctrl + wheel: +1 for a step in, -1 for a step out, with the pointer as the anchor.
    std::function<void(int)> onZoomWheel;
    // Space pressed and released without a drag, while the area has the focus.
    std::function<void()> onSpaceTap;
    // Comma (-1) and period (+1), while the area has the focus.
    std::function<void(int)> onStep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The picture's size and the area's size as the model's, after either changed.
    void takeSizes();
    // Places the view and sets the scroll bars from the model, and tells a linked area.
    void place();
    void follow(const PictureArea& other);
    bool mouseEvent(QObject* watched, QEvent* event);

    PictureView* view_;
    ZoomPan model_;
    QSize shownSize_;
    QSize areaSize_;
    bool fitted_ = false;
    bool hasPointer_ = false;
    QPointF pointer_;
    bool spaceHeld_ = false;
    bool spaceDragged_ = false;
    bool panning_ = false;
    QPointF panFrom_;
    bool syncing_ = false;
    // The area's own zoom or pan is under way: its new sizes are its own, not a leader's.
    bool changing_ = false;
    struct Changing {
        explicit Changing(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
        ~Changing() { flag_ = before_; }
        bool& flag_;
        bool before_;
    };
    PictureArea* linked_ = nullptr;
    bool leads_ = true;
};

}  // namespace celforge::ui
