/*
 * Widgets of the picture area. PictureView holds a QImage and a zoom scale: setImage and setScale
 * resize it through fitToImage, paintEvent draws only the exposed picture pixels, and mouse events
 * map widget points to picture pixels through pictureAt before calling onMouseMove or onClick.
 * Swatch paints one colour inside a one-pixel black frame. PaletteGrid paints 256 cells from the
 * palette pointer it was given, or from the default palette.
 */
#include "ui/picture_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

#include "core/format/formats/colour_map.h"

namespace celforge::ui {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Tracking sends move events without a button held, so the readout follows the pointer. The
    // widget stays at zero size until an image is set.
    setMouseTracking(true);
    setFixedSize(0, 0);
}

void PictureView::setImage(const QImage& image) {
    image_ = image;
    fitToImage();
}

void PictureView::setScale(double scale) {
    // An unchanged scale returns early, skipping both the resize and the repaint.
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
        // The 1e-9 stops a product that should be whole but lands a hair above it from gaining a
        // pixel. Real fractions still round up: 11 pixels at scale 2.5 make 27.5, so the widget is
        // 28 wide. max(1, …) keeps any non-null image at least one pixel.
        setFixedSize(std::max(1, static_cast<int>(std::ceil(image_.width() * scale_ - 1e-9))),
                     std::max(1, static_cast<int>(std::ceil(image_.height() * scale_ - 1e-9))));
    }
    update();
}

bool PictureView::pictureAt(QPoint at, QPoint& pixel) const {
    if (image_.isNull() || !rect().contains(at)) return false;
    // The coordinate is divided by the scale and floored, so at scale 4 the point x 13 gives pixel
    // 3. The min clamps a floor that lands on the width to the last column or row.
    const int x = std::min(image_.width() - 1, static_cast<int>(std::floor(at.x() / scale_)));
    const int y = std::min(image_.height() - 1, static_cast<int>(std::floor(at.y() / scale_)));
    pixel = QPoint(x, y);
    return true;
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) return;
    QPainter painter(this);
    const QRect exposed = event->rect().intersected(rect());
    if (checkerboard_) {
        constexpr int Square = 8;
        // Squares align to an 8-pixel grid anchored at the widget's origin, so a partial repaint
        // draws the same pattern as a full one. Each square is cut to the exposed area, and the
        // parity of (x + y) / 8 alternates the colours.
        const int left = exposed.left() / Square * Square, top = exposed.top() / Square * Square;
        for (int y = top; y <= exposed.bottom(); y += Square)
            for (int x = left; x <= exposed.right(); x += Square)
                painter.fillRect(QRect(x, y, Square, Square).intersected(exposed), ((x + y) / Square) % 2 ? light_ : dark_);
    }
    // The texture pixels the exposed part touches, drawn at their place.
    const int x0 = std::max(0, static_cast<int>(std::floor(exposed.left() / scale_)));
    const int y0 = std::max(0, static_cast<int>(std::floor(exposed.top() / scale_)));
    // Taking the exposed edge plus one and rounding up includes a partly exposed pixel: at scale
    // 4, an exposed span 0..9 gives x1 = ceil(10 / 4) = 3, so pixels 0 to 2 are drawn.
    const int x1 = std::min(image_.width(), static_cast<int>(std::ceil((exposed.right() + 1) / scale_)));
    const int y1 = std::min(image_.height(), static_cast<int>(std::ceil((exposed.bottom() + 1) / scale_)));
    // An exposed part lying past the picture's last pixel gives an empty span.
    if (x1 <= x0 || y1 <= y0) return;
    // Smoothing is off so each picture pixel stays a sharp block. The target starts at x0 *
    // scale_, so partial draws line up with a full one.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(x0 * scale_, y0 * scale_, (x1 - x0) * scale_, (y1 - y0) * scale_), image_,
                      QRectF(x0, y0, x1 - x0, y1 - y0));
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pixel;
    if (onMouseMove && pictureAt(event->position().toPoint(), pixel)) onMouseMove(pixel.x(), pixel.y());
    // The base handler ignores the event, so the event still reaches the parent.
    QWidget::mouseMoveEvent(event);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    QPoint pixel;
    if (event->button() == Qt::LeftButton && onClick && pictureAt(event->position().toPoint(), pixel))
        onClick(pixel.x(), pixel.y());
    QWidget::mousePressEvent(event);
}

// 17 by 17 leaves a 15 by 15 colour square inside the one-pixel black border that paintEvent
// draws.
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
    // The cells cover all 112 by 112 pixels, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaletteGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            gridPaletteDrawCell(painter, column, row, QRect(column * CellSize, row * CellSize, CellSize, CellSize));
}

void PaletteGrid::gridPaletteDrawCell(QPainter& painter, int column, int row, const QRect& cell) {
    // The pointer is read at each paint, so edits to the palette it points to show at the next
    // repaint.
    const Palette768& palette = palette_ ? *palette_ : DefaultPalette();
    // Three bytes per entry, in red, green, blue order: column 3, row 2 is entry 35, which is
    // bytes 105 to 107.
    const std::size_t entry = 3 * static_cast<std::size_t>(16 * row + column);
    painter.fillRect(cell, QColor(palette[entry], palette[entry + 1], palette[entry + 2]));
}

}  // namespace celforge::ui
