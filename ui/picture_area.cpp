/*
 * Keeps a ZoomPan model in step with a PictureView placed inside a scroll area's viewport. Zoom
 * and pan requests change the model first; place() then moves the view to the model's origin, sets
 * the scroll bars and makes a linked area follow. Resizes of the view or viewport reach
 * takeSizes() through the event filter, where mouse events also become pointer tracking and pan
 * drags. The syncing_ and changing_ flags keep the resize and scroll bar events this work raises
 * from feeding back into the model.
 */
#include "ui/picture_area.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/picture_view.h"

namespace celforge::ui {

namespace {

// A plain wheel notch moves the picture by this many screen pixels.
constexpr double WheelStep = 48;

ViewPoint point(QPointF p) { return {p.x(), p.y()}; }

}  // namespace

PictureArea::PictureArea(PictureView* view, QWidget* parent) : QAbstractScrollArea(parent), view_(view) {
    // A click on the view hands focus to the area, so Space, comma and period reach this area's
    // key handlers. Mouse tracking keeps pointer_ current even when no button is held.
    setFocusPolicy(Qt::StrongFocus);
    view_->setParent(viewport());
    view_->setFocusPolicy(Qt::ClickFocus);
    view_->setFocusProxy(this);
    view_->installEventFilter(this);
    viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->show();
    takeSizes();
}

void PictureArea::showScale(double scale, bool fitted) {
    // While this guard lives, resizes caused here count as this area's own, even when it follows
    // another area.
    const Changing changing(changing_);
    // The picture is centred only on entering the fitted state or at a new scale. A second Fit at
    // the same 0.5 keeps the origin, and an unfitted call at the current scale moves nothing.
    const bool centre = fitted && (!fitted_ || scale != model_.scale());
    fitted_ = fitted;
    model_.setPicture(view_->image().width(), view_->image().height());
    model_.setArea(viewport()->width(), viewport()->height());
    if (centre)
        model_.centreAt(scale);
    else if (scale != model_.scale())
        model_.zoomAround(scale, point(zoomAnchor()));
    view_->setScale(model_.scale());
    place();
}

void PictureArea::zoomTo(double scale, QPointF anchor) {
    const Changing changing(changing_);
    // An explicit zoom ends the fitted state, so later resizes no longer recentre the picture.
    fitted_ = false;
    model_.zoomAround(scale, point(anchor));
    view_->setScale(model_.scale());
    place();
}

void PictureArea::panBy(QPointF distance) {
    const Changing changing(changing_);
    model_.panBy(distance.x(), distance.y());
    place();
}

QPointF PictureArea::textureAt(QPointF viewportPoint) const {
    const ViewPoint t = model_.textureAt(point(viewportPoint));
    return {t.x, t.y};
}

QPointF PictureArea::zoomAnchor() const {
    if (pointerInside()) return pointer_;
    return QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
}

// This area leads: the other takes its scale and place at once and whenever its picture changes.
void PictureArea::linkWith(PictureArea* other) {
    // Relinking the same partner does nothing, and an old partner is released and leads again. A
    // partner that is linked to a third area is unlinked from it first, then takes this area's
    // scale and place.
    if (linked_ == other) return;
    if (linked_) {
        linked_->linked_ = nullptr;
        linked_->leads_ = true;
    }
    linked_ = other;
    leads_ = true;
    if (!other) return;
    if (other->linked_ && other->linked_ != this) other->linkWith(nullptr);
    other->linked_ = this;
    other->leads_ = false;
    other->follow(*this);
}

bool PictureArea::pointerInside() const { return hasPointer_ && QRectF(viewport()->rect()).contains(pointer_); }

void PictureArea::follow(const PictureArea& other) {
    fitted_ = other.fitted_;
    model_.setPicture(view_->image().width(), view_->image().height());
    model_.setArea(viewport()->width(), viewport()->height());
    // Zooming around the corner and then copying the origin gives exactly the leader's place,
    // whatever anchor the zoom used.
    model_.zoomAround(other.model_.scale(), {0, 0});
    model_.setOrigin(other.model_.origin());
    // While syncing_ is set, the resize that setScale causes returns from takeSizes without
    // acting.
    syncing_ = true;
    view_->setScale(model_.scale());
    syncing_ = false;
    // This stops place() from making the leader follow back, which would recurse without end.
    PictureArea* keep = linked_;
    linked_ = nullptr;  // no echo back
    place();
    linked_ = keep;
}

void PictureArea::takeSizes() {
    if (syncing_) return;
    // A follower copies its leader unless the size change comes from its own zoom or pan.
    if (linked_ && !leads_ && !changing_) return follow(*linked_);
    const QSize shown = view_->size();
    const QSize area = viewport()->size();
    model_.setPicture(view_->image().width(), view_->image().height());
    model_.setArea(area.width(), area.height());
    // A fitted picture stays centred when it or the area changes size.
    if (fitted_ && (shown != shownSize_ || area != areaSize_)) model_.centreAt(model_.scale());
    shownSize_ = shown;
    areaSize_ = area;
    place();
}

void PictureArea::place() {
    const ViewPoint origin = model_.origin();
    view_->move(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)));
    // This keeps the bar changes below from coming back through scrollContentsBy.
    syncing_ = true;
    const struct {
        QScrollBar* bar;
        double shown, area, corner;
    } axes[] = {{horizontalScrollBar(), model_.shownWidth(), double(model_.areaWidth()), origin.x},
                {verticalScrollBar(), model_.shownHeight(), double(model_.areaHeight()), origin.y}};
    for (const auto& axis : axes) {
        // room is the scroll range. A picture 1000 wide in a 640-wide area gives 0..360 with a
        // page step of 640, and origin.x of -120 puts the bar at 120. A picture no wider than the
        // area gives a range of 0.
        const int room = axis.shown > axis.area ? static_cast<int>(std::ceil(axis.shown - axis.area)) : 0;
        axis.bar->setRange(0, room);
        axis.bar->setPageStep(std::max(1, static_cast<int>(axis.area)));
        axis.bar->setSingleStep(static_cast<int>(WheelStep / 3));
        axis.bar->setValue(std::clamp(static_cast<int>(std::lround(-axis.corner)), 0, room));
    }
    syncing_ = false;
    viewport()->update();
    if (linked_) linked_->follow(*this);
}

void PictureArea::scrollContentsBy(int, int) {
    if (syncing_) return;
    ViewPoint origin = model_.origin();
    // Only an axis with a range takes the bar's value, so a picture smaller than the area keeps
    // its origin on that axis.
    if (horizontalScrollBar()->maximum() > 0) origin.x = -horizontalScrollBar()->value();
    if (verticalScrollBar()->maximum() > 0) origin.y = -verticalScrollBar()->value();
    model_.setOrigin(origin);
    place();
}

void PictureArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    takeSizes();
}

bool PictureArea::eventFilter(QObject* watched, QEvent* event) {
    // Resizes of either widget update the model. Only events of the view or viewport go on to
    // mouse handling, and a handled one is consumed.
    if (watched == view_ && event->type() == QEvent::Resize) takeSizes();
    if (watched == viewport() && event->type() == QEvent::Resize) takeSizes();
    if (watched != view_ && watched != viewport()) return QAbstractScrollArea::eventFilter(watched, event);
    if (mouseEvent(watched, event)) return true;
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Pointer tracking for the zoom anchor, and the two drags that pan.
bool PictureArea::mouseEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Events on the view arrive in its own coordinates; adding its position turns them into
    // viewport coordinates.
    const QPointF offset = watched == view_ ? QPointF(view_->pos()) : QPointF();
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pointer_ = mouse->position() + offset;
        hasPointer_ = true;
        const bool spaceDrag = mouse->button() == Qt::LeftButton && spaceHeld_;
        // Any other press is left unhandled, so it goes on to the view.
        if (mouse->button() != Qt::MiddleButton && !spaceDrag) return false;
        if (spaceDrag) spaceDragged_ = true;
        panning_ = true;
        panFrom_ = mouse->globalPosition();
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pointer_ = mouse->position() + offset;
        hasPointer_ = true;
        if (!panning_) return false;
        // Global positions are used because the view moves under the pointer as it pans, and a
        // local position would shift by the pan itself.
        const QPointF now = mouse->globalPosition();
        const QPointF distance = now - panFrom_;
        panFrom_ = now;
        panBy(distance);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!panning_) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Panning goes on until neither the middle nor the left button is held.
        if (mouse->buttons() & (Qt::MiddleButton | Qt::LeftButton)) return true;
        panning_ = false;
        QApplication::restoreOverrideCursor();
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        pointer_ = wheel->position() + offset;
        hasPointer_ = true;
        wheelEvent(wheel);
        return true;
    }
    default:
        return false;
    }
}

void PictureArea::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the wheel's direction counts for zooming.
        if (delta.y() != 0 && onZoomWheel) onZoomWheel(delta.y() > 0 ? 1 : -1);
    } else {
        // One notch is 120 units: a delta of 240 gives 2 notches, a pan of 96 pixels. Shift or a
        // sideways-only wheel pans horizontally, using whichever delta is set.
        const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
        const bool sideways = delta.y() == 0 || (event->modifiers() & Qt::ShiftModifier);
        panBy(sideways ? QPointF(notches * WheelStep, 0) : QPointF(0, notches * WheelStep));
    }
    event->accept();
}

void PictureArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        // An auto-repeat press keeps spaceDragged_, so a drag made during the hold is remembered
        // until release.
        if (!event->isAutoRepeat()) {
            spaceHeld_ = true;
            spaceDragged_ = false;
        }
        return event->accept();
    case Qt::Key_Comma:
    case Qt::Key_Period:
        if (onStep) onStep(event->key() == Qt::Key_Comma ? -1 : 1);
        return event->accept();
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
}

void PictureArea::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return QAbstractScrollArea::keyReleaseEvent(event);
    event->accept();
    // A tap is reported only on the real release, and only if no drag used the held Space.
    if (event->isAutoRepeat() || !spaceHeld_) return;
    spaceHeld_ = false;
    if (!spaceDragged_ && onSpaceTap) onSpaceTap();
}

void PictureArea::leaveEvent(QEvent* event) {
    hasPointer_ = false;
    QAbstractScrollArea::leaveEvent(event);
}

void PictureArea::focusOutEvent(QFocusEvent* event) {
    // Space's release may go to another widget, so the hold ends here and no tap follows.
    spaceHeld_ = false;
    QAbstractScrollArea::focusOutEvent(event);
}

}  // namespace celforge::ui
