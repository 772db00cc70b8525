#pragma once
// Small helpers the windows share for sizing and building controls.
#include <QSize>
#include <QString>

class QWidget;
class QCheckBox;
class QLabel;

namespace celforge::ui {

// Fixes the window's size at the designed client size, or larger where the desktop's fonts
// need more room, so that no text is cut off.
void fixAtLeast(QWidget* window, QSize designed);

// Moves a top-level window to the middle of its screen's available area.
void centreOnScreen(QWidget* window);
// Moves a window so that its middle lies over the middle of another (on that one's screen).
void centreOn(QWidget* window, const QWidget* over);

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent);
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);

}  // namespace celforge::ui
