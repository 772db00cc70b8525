#include "ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/forms/active_palette.h"

namespace celforge::ui {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFixedSize(0, 0);
}

void PictureView::setImage(const QImage& image) {
    image_ = image;
    setFixedSize(image_.size());
    update();
}

void PictureView::setCheckerboard(bool on) {
    if (on == checkerboard_) return;
    checkerboard_ = on;
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    if (checkerboard_) {
        constexpr int Square = 8;
        for (int y = 0; y < image_.height(); y += Square)
            for (int x = 0; x < image_.width(); x += Square)
                painter.fillRect(QRect(x, y, Square, Square).intersected(image_.rect()),
                                 ((x + y) / Square) % 2 == 0 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    }
    painter.drawImage(0, 0, image_);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (onMouseMove && rect().contains(at)) onMouseMove(at.x(), at.y());
    QWidget::mouseMoveEvent(event);
}

Swatch::Swatch(QWidget* parent) : QWidget(parent) { setFixedSize(17, 17); }

void Swatch::setColour(QColor colour) {
    colour_ = colour;
    update();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), colour_);
}

PaletteGrid::PaletteGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(16 * CellSize, 16 * CellSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaletteGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            gridPaletteDrawCell(painter, column, row, QRect(column * CellSize, row * CellSize, CellSize, CellSize));
}

void PaletteGrid::gridPaletteDrawCell(QPainter& painter, int column, int row, const QRect& cell) {
    const Palette768& palette = ActivePalette();
    const std::size_t entry = 3 * static_cast<std::size_t>(16 * row + column);
    painter.fillRect(cell, QColor(palette[entry], palette[entry + 1], palette[entry + 2]));
}

}  // namespace celforge::ui
