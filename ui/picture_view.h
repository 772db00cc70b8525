#pragma once
// The picture controls of the main window: the 1:1 picture (Image1), the colour swatch of the
// pixel readout (Shape1) and the 16 x 16 colour-map grid (gridPalette).
#include <QColor>
#include <QImage>
#include <QWidget>

#include "core/format/formats/colour_map.h"
#include <functional>

namespace celforge::ui {

// Draws its image at the zoom scale from the top-left, nearest-neighbour, and takes the scaled
// image's size; only the part being repainted is drawn, so a large picture at 16x costs what
// the screen shows. It never fills its own background, so the panel's colour shows around it; with
// the checkerboard on, a board lies behind the picture, so left-out pixels stand out.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void setScale(double scale);
    double scale() const { return scale_; }
    // A board of two colours behind the picture, where the transparent display leaves pixels out.
    void setCheckerboard(bool on, QColor dark, QColor light);
    bool checkerboard() const { return checkerboard_; }
    // The picture pixel under a point of the widget; false off the picture.
    bool pictureAt(QPoint at, QPoint& pixel) const;

    // Pointer position in picture pixels, for every movement over the picture.
    std::function<void(int, int)> onMouseMove;
    // A left-button press on the picture, in picture pixels.
    std::function<void(int, int)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitToImage();

    QImage image_;
    double scale_ = 1.0;
    bool checkerboard_ = false;
    QColor dark_, light_;
};

// A square filled with one colour inside a black outline.
class Swatch : public QWidget {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr);
    void setColour(QColor colour);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_ = Qt::white;
};

// 16 columns by 16 rows of 7 x 7 cells, no lines between them; cell (c, r) shows the active
// palette's entry 16 * r + c as it stands at the moment of painting.
class PaletteGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellSize = 7;
    explicit PaletteGrid(QWidget* parent = nullptr);
    // The palette drawn: the document's colour map, read at each paint. None draws the built-in one.
    void setPalette(const Palette768* palette) {
        palette_ = palette;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void gridPaletteDrawCell(class QPainter& painter, int column, int row, const QRect& cell);
    const Palette768* palette_ = nullptr;
};

}  // namespace celforge::ui
