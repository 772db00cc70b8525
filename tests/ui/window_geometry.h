#pragma once
// Geometry checks shared by the window layout tests: what a person sees of each named control,
// so that no control is drawn over another and no text is cut.
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace celforge::test {

// The part of the widget that shows, in the window's coordinates: its rectangle clipped by
// every ancestor (a 2048-pixel picture shows only through its scroll area).
inline QRect shownRect(const QWidget* widget) {
    const QWidget* window = widget->window();
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return shown;
}

// Every visible control the window names (the design's names), Qt's own inner parts left out.
inline QList<QWidget*> namedControls(QWidget* window) {
    QList<QWidget*> result;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || !child->isVisibleTo(window)) continue;
        if (shownRect(child).isEmpty()) continue;
        result << child;
    }
    return result;
}

// Pairs of controls, neither inside the other, whose shown rectangles meet; "a / b" each.
inline QStringList overlappingControls(QWidget* window) {
    const QList<QWidget*> controls = namedControls(window);
    QStringList overlaps;
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (shownRect(a).intersects(shownRect(b))) overlaps << a->objectName() + " / " + b->objectName();
        }
    return overlaps;
}

// Labels whose text needs more room than they have (a label that elides never cuts).
inline QStringList cutLabels(QWidget* window) {
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty()) continue;
        if (label->property("elides").toBool()) continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            cut << label->objectName() + " \"" + label->text() + "\"";
    }
    return cut;
}

}  // namespace celforge::test
