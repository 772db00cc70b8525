/*
 * Builds each tool bar icon by painting onto a 24-pixel square transparent pixmap with an
 * antialiased painter, then wrapping the pixmap in a QIcon. toolIcon chooses the drawing by the
 * enum value. The About icon reuses the logo painter from the about box instead of a local helper.
 */
#include "ui/toolbar_icons.h"

#include <QPainter>
#include <QPixmap>
#include <iterator>

#include "ui/about_box.h"

namespace celforge::ui {
namespace {

constexpr int Side = 24;
const QColor Ink(40, 40, 40);

void folder(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(225, 180, 60));
    // Half-pixel offsets put each one-pixel antialiased outline on pixel centres, so edges stay
    // sharp rather than smeared over two pixels.
    p.drawRect(QRectF(2.5, 6.5, 18, 14));
    p.drawRect(QRectF(2.5, 4.5, 7, 2));
    const QPointF flap[] = {{5.5, 10.5}, {22.5, 10.5}, {19.5, 20.5}, {2.5, 20.5}};
    p.setBrush(QColor(250, 210, 90));
    p.drawPolygon(flap, static_cast<int>(std::size(flap)));
}

void floppy(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(60, 90, 170));
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(6.5, 3.5, 11, 6));
    p.setBrush(QColor(180, 180, 190));
    p.drawRect(QRectF(6.5, 13.5, 11, 7));
    p.fillRect(QRectF(14, 4.5, 2, 4), Ink);
}

// Uses whatever pen the caller set, so each page gets the same outline.
void page(QPainter& p, qreal x, qreal y, QColor fill) {
    p.setBrush(fill);
    p.drawRect(QRectF(x + 0.5, y + 0.5, 11, 14));
}

void batch(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    page(p, 1, 1, QColor(255, 255, 255));
    page(p, 4, 4, QColor(255, 255, 255));
    page(p, 7, 7, QColor(200, 225, 255));
    p.setPen(QPen(QColor(30, 140, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 19), QPointF(22, 19));
    p.drawLine(QPointF(19, 16), QPointF(22, 19));
    p.drawLine(QPointF(19, 22), QPointF(22, 19));
}

}  // namespace

QIcon toolIcon(ToolPicture which) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case ToolPicture::Open: folder(painter); break;
    case ToolPicture::Save: floppy(painter); break;
    case ToolPicture::Batch: batch(painter); break;
    // The logo is squeezed into 24 x 22, starting one pixel down, to leave a pixel of room above
    // and below it.
    case ToolPicture::About: paintLogo(painter, QRectF(0, 1, Side, Side - 2)); break;
    }
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace celforge::ui
