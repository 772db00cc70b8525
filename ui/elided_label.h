#pragma once
// A label that never cuts its text: when the text is wider than the label, the middle gives way
// to an ellipsis and the whole text becomes the tool tip. text() stays the whole text.
#include <QLabel>

namespace celforge::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // The text as drawn: whole when it fits, else shortened in the middle.
    QString shownText() const;
    QSize minimumSizeHint() const override;
    // The whole text as tool tip while it is shortened; call after setText.
    void refreshToolTip();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace celforge::ui
