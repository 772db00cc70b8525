#pragma once
// The about box: the product's name, version and logo, closed with "OK".
#include <QDialog>

namespace celforge::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

// Paints the product logo into the rectangle; the about box and the tool bar share it.
void paintLogo(class QPainter& painter, const QRectF& area);

}  // namespace celforge::ui
