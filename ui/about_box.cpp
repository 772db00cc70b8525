/*
 * Builds a modal About dialog: a sunken panel holds the logo, the name and version, and
 * word-wrapped rich help text, with an OK button under it that accepts the dialog. paintLogo draws
 * the logo in a fixed 73 x 65 design space and scales it into any rectangle it is given. The Logo
 * widget is exactly that size, so in the dialog the logo is drawn 1:1.
 */
#include "ui/about_box.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "ui/window_util.h"

namespace celforge::ui {
namespace {

// Rich text, which the dialog shows word-wrapped in the panel's bottom row across both columns.
const char* const AboutHelpText =
    "<p><b>Opens</b> MAT textures (8-bit through a colour map, 16-bit), BMP, JPEG, PNG and GIF "
    "pictures, CMP colour maps, and GOB and GOO containers.</p>"
    "<p><b>Saves</b> 16-bit MATs (RGB565, or ARGB1555 with transparency), 8-bit MATs through "
    "the colour map, BMP and PNG pictures, and palettes.</p>"
    "<p><b>Keys</b>: Ctrl+O open, Ctrl+S save, Ctrl+plus and minus or Ctrl+wheel zoom, Ctrl+0 "
    "1:1, Ctrl+9 fit, middle drag or Space+drag pan, Space play or pause the cels, comma and "
    "period step them, T transparency on or off, F1 this box, Escape closes it.</p>";

class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent) {
        setObjectName("ProgramIcon");
        // Fixed at the logo's design size, so paintLogo's scale is 1 in both directions.
        setFixedSize(73, 65);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintLogo(painter, QRectF(rect()));
    }
};

}  // namespace

// A tilted texture tile in four colours under an anvil-like bar: a texture being forged.
void paintLogo(QPainter& painter, const QRectF& area) {
    // save and restore keep the caller's transform, pen, brush and hints unchanged after the logo
    // is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    // Maps the 73 x 65 design units onto the area. For example, a 146 x 130 area doubles every
    // coordinate.
    painter.scale(area.width() / 73.0, area.height() / 65.0);
    const QColor tiles[4] = {QColor(200, 60, 40), QColor(230, 170, 40), QColor(60, 120, 200), QColor(70, 160, 90)};
    for (int i = 0; i < 4; ++i) {
        // A 2 x 2 grid of 22-unit cells starting at (14, 4). For example, i = 3 gives the cell at
        // (36, 26).
        const QRectF cell(14 + (i % 2) * 22, 4 + (i / 2) * 22, 22, 22);
        painter.fillRect(cell, tiles[i]);
    }
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Outlines the whole 44 x 44 block of four cells.
    painter.drawRect(QRectF(14, 4, 44, 44));
    // An eight-point outline below the tile, from y = 52 to 63.
    const QPointF anvil[] = {{6, 52}, {67, 52}, {60, 58}, {48, 58}, {52, 63}, {21, 63}, {25, 58}, {13, 58}};
    painter.setBrush(QColor(70, 70, 80));
    painter.drawPolygon(anvil, static_cast<int>(std::size(anvil)));
    painter.restore();
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    // CustomizeWindowHint limits the frame to the hints listed: a title and a close button, and no
    // minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QGridLayout(panel);
    // The logo spans rows 0 and 1 of column 0, beside the name and version.
    panelLayout->addWidget(new Logo(panel), 0, 0, 2, 1, Qt::AlignTop | Qt::AlignLeft);
    QLabel* product = namedLabel("ProductName", "Celforge", panel);
    QFont big = product->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    product->setFont(big);
    panelLayout->addWidget(product, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    panelLayout->addWidget(namedLabel("Version", "Version 0.9", panel), 1, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* help = namedLabel("HelpText", AboutHelpText, panel);
    help->setWordWrap(true);
    help->setTextFormat(Qt::RichText);
    panelLayout->addWidget(help, 2, 0, 1, 2);
    // The stretch in empty row 3 holds the content at the top, and column 1 takes the spare width.
    panelLayout->setRowStretch(3, 1);
    panelLayout->setColumnStretch(1, 1);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    // OK accepts the dialog, which closes it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Wide enough for the help text; Escape closes it as OK does.
    setFixedSize(QSize(233, 254).expandedTo(QSize(380, sizeHint().height())));
}

}  // namespace celforge::ui
