#pragma once
// The tiled view: repeats the main window's displayed picture edge to edge, to judge how a
// texture tiles. It reads the picture at every paint and is not told when it changes. It opens
// at 640 x 480 and can be resized; the tiles always fill it. Escape closes it.
#include <QWidget>

#include "core/format/pixels/colour_key.h"
#include "core/format/pixels/picture.h"

namespace celforge::ui {

// What the tiled view draws: the main window's displayed picture, as the main window draws it.
class TiledSource {
public:
    virtual ~TiledSource() = default;
    virtual const Picture& displayedPicture() const = 0;
    virtual bool transparentDisplay() const = 0;
    // The colour key whose pixels the transparent display leaves out.
    virtual ColourKey transparentKey() const = 0;
    // The colour behind the picture, seen where the transparent display leaves pixels out.
    virtual QColor backgroundColour() const = 0;
};

class TiledView : public QWidget {
    Q_OBJECT
public:
    explicit TiledView(QWidget* parent = nullptr);
    void setSource(const TiledSource* source) { source_ = source; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormPaint();
    const TiledSource* source_ = nullptr;
};

}  // namespace celforge::ui
