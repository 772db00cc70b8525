#pragma once
// The picture controls of the main window: the 1:1 picture (Image1), the colour swatch of the
// pixel readout (Shape1) and the 16 x 16 colour-map grid (gridPalette).
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

namespace celforge::ui {

// Draws its image at 1:1 from the top-left and takes the image's size. It never fills its own
// background, so the panel's colour shows through pixels the transparent display leaves out.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // A grey checkerboard under the image, where its own alpha lets it show, instead of the panel.
    void setCheckerboard(bool on);
    bool checkerboard() const { return checkerboard_; }
    // Pointer position in picture pixels, for every movement over the picture.
    std::function<void(int, int)> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage image_;
    bool checkerboard_ = false;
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void gridPaletteDrawCell(class QPainter& painter, int column, int row, const QRect& cell);
};

}  // namespace celforge::ui
