/*
 * Free helpers for window geometry and for creating controls with object names, so that code
 * elsewhere can find the controls by name.
 */
#include "ui/window_util.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace celforge::ui {

void fixAtLeast(QWidget* window, QSize designed) {
    // expandedTo takes the larger size in each dimension: for example, 400 x 300 designed with a
    // 420 x 280 hint gives 420 x 300.
    window->setFixedSize(designed.expandedTo(window->sizeHint()));
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    // A window without a screen stays where it is.
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void centreOn(QWidget* window, const QWidget* over) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(over->frameGeometry().center());
    window->move(frame.topLeft());
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* result = new QCheckBox(caption, parent);
    result->setObjectName(name);
    return result;
}

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}

}  // namespace celforge::ui
