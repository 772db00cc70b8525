#include "ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace celforge::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Geometry checks and tests treat it as a label that elides rather than cuts.
    setProperty("elides", true);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Room for a few characters around the ellipsis; the rest of the text may give way.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    return QSize(std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("MMMM…MMMM"))), full.height());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refreshToolTip();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refreshToolTip();
}

void ElidedLabel::refreshToolTip() { setToolTip(shownText() == text() ? QString() : text()); }

}  // namespace celforge::ui
