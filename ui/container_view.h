#pragma once
// The "Container View" window: the MAT entries of a GOB or GOO container, the facts and preview
// of the one selected, "Load" and "Convert All to Bitmap". The logic is GobView's; this window
// shows its fields and forwards its events.
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/forms/gobview.h"

class QLabel;
class QListWidget;
class QPushButton;
class QComboBox;
class QGroupBox;
class QFrame;

namespace celforge::ui {

// The preview: the picture at its own size from the top-left corner, clipped to the panel.
class ContainerPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setImage(QImage image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

class ContainerView : public QWidget {
    Q_OBJECT
public:
    ContainerView(GobView& logic, QWidget* parent = nullptr);
    static constexpr int ClientWidth = 470;  // wider and taller than designed so no text is cut
    static constexpr int ClientHeight = 400;

    // Shows GobView's texts, list and preview.
    void refresh();

    // Where a handler's error goes (the program's error report); a message box when unset.
    std::function<void(const std::string&)> onError;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void placeInfo();
    void placeFormatChoice();
    void reportErrors(const std::function<void()>& handler);

    GobView& logic_;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    ContainerPreview* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // "as BMP" or "as PNG": what Convert All writes, kept in the settings between runs.
    QComboBox* ConvertAllFormat = nullptr;
    std::vector<std::pair<QLabel*, std::string GobView::*>> bound_;
    bool refreshing_ = false;
};

}  // namespace celforge::ui
