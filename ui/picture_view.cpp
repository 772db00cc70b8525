#include "ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/format/formats/colour_map.h"

namespace celforge::ui {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFixedSize(0, 0);
}

void PictureView::setImage(const QImage& image) {
    image_ = image;
    fitToImage();
}

void PictureView::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    fitToImage();
}

void PictureView::setCheckerboard(bool on, QColor dark, QColor light) {
    checkerboard_ = on;
    dark_ = dark;
    light_ = light;
    update();
}

// Rounded up, so a fitted picture that is not a whole number of pixels wide is not cut.
void PictureView::fitToImage() {
    if (image_.isNull()) {
        setFixedSize(0, 0);
    } else {
        setFixedSize(std::max(1, static_cast<int>(std::ceil(image_.width() * scale_ - 1e-9))),
                     std::max(1, static_cast<int>(std::ceil(image_.height() * scale_ - 1e-9))));
    }
    update();
}

bool PictureView::pictureAt(QPoint at, QPoint& pixel) const {
    if (image_.isNull() || !rect().contains(at)) return false;
    const int x = std::min(image_.width() - 1, static_cast<int>(std::floor(at.x() / scale_)));
    const int y = std::min(image_.height() - 1, static_cast<int>(std::floor(at.y() / scale_)));
    pixel = QPoint(x, y);
    return true;
}

void PictureView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    if (checkerboard_) {
        constexpr int Square = 8;
        for (int y = 0; y < height(); y += Square)
            for (int x = 0; x < width(); x += Square)
                painter.fillRect(QRect(x, y, Square, Square).intersected(rect()), ((x + y) / Square) % 2 ? light_ : dark_);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(0, 0, image_.width() * scale_, image_.height() * scale_), image_);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pixel;
    if (onMouseMove && pictureAt(event->position().toPoint(), pixel)) onMouseMove(pixel.x(), pixel.y());
    QWidget::mouseMoveEvent(event);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    QPoint pixel;
    if (event->button() == Qt::LeftButton && onClick && pictureAt(event->position().toPoint(), pixel))
        onClick(pixel.x(), pixel.y());
    QWidget::mousePressEvent(event);
}

void PictureView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0 || !onZoomWheel) return QWidget::wheelEvent(event);
    onZoomWheel(delta > 0 ? 1 : -1);
    event->accept();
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
    const Palette768& palette = palette_ ? *palette_ : DefaultPalette();
    const std::size_t entry = 3 * static_cast<std::size_t>(16 * row + column);
    painter.fillRect(cell, QColor(palette[entry], palette[entry + 1], palette[entry + 2]));
}

}  // namespace celforge::ui
