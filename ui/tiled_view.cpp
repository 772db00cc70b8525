#include "ui/tiled_view.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/picture_image.h"

namespace celforge::ui {

TiledView::TiledView(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("ViewTiled");
    setWindowTitle("Celforge - View Tiled");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint);
    // The paint handler covers the whole window; the system never erases it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(640, 480);
    setMinimumSize(64, 64);
}

void TiledView::paintEvent(QPaintEvent*) { FormPaint(); }

void TiledView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TiledView::FormPaint() {
    QPainter painter(this);
    painter.fillRect(rect(), source_ ? source_->backgroundColour() : palette().color(QPalette::Window));
    if (!source_) return;
    const Picture& picture = source_->displayedPicture();
    if (picture.empty()) return;
    const QImage image = source_->transparentDisplay() ? toQImageKeyed(picture, source_->transparentKey()) : toQImage(picture);
    // The full outer size, frame and title bar included: tiles beyond the client area are cut off.
    const int outerWidth = frameGeometry().width();
    const int outerHeight = frameGeometry().height();
    for (int y = 0; y < outerHeight; y += image.height())
        for (int x = 0; x < outerWidth; x += image.width()) painter.drawImage(x, y, image);
}

}  // namespace celforge::ui
