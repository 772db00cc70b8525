#pragma once
// The "Container View" window: the MAT entries of a GOB or GOO container, the facts and preview
// of the one selected, "Load", "Add Files...", "Remove" and "Convert All to Bitmap". The logic
// is GobView's; this window shows its fields and forwards its events. It opens at its designed
// size and grows; long names give way in the middle and show whole as tool tips.
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/forms/gobview.h"

class QLabel;
class QLayout;
class QListWidget;
class QPushButton;
class QComboBox;
class QCheckBox;
class QLineEdit;
class QGroupBox;
class QFrame;

namespace celforge::ui {

class ElidedLabel;

// The preview: the picture centred at the largest whole factor that fits the panel, or shrunk
// to fit (nearest-neighbour, keeping its aspect) when it is larger.
class ContainerPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setImage(QImage image);
    const QImage& image() const { return image_; }
    // Where the picture is drawn, in the preview's coordinates; empty without a picture.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

class ContainerView : public QWidget {
    Q_OBJECT
public:
    ContainerView(GobView& logic, QWidget* parent = nullptr);

    // Shows GobView's texts, list and preview.
    void refresh();

    // Where a handler's error goes (the program's error report); a message box when unset.
    std::function<void(const std::string&)> onError;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLayout* buildList();
    QWidget* buildInfo();
    QWidget* buildPreview();
    QWidget* buildFormatChoice();
    void reportErrors(const std::function<void()>& handler);

    GobView& logic_;
    ElidedLabel* Label1 = nullptr;
    QLineEdit* FilterBox = nullptr;  // narrows the list by name as the user types
    QListWidget* ListBox1 = nullptr;
    QCheckBox* CloseAfterLoad = nullptr;  // kept in the settings
    QGroupBox* GroupBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    ContainerPreview* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* AddFiles = nullptr;
    QPushButton* RemoveEntry = nullptr;
    // "as BMP" or "as PNG": what Convert All writes, kept in the settings between runs.
    QComboBox* ConvertAllFormat = nullptr;
    std::vector<std::pair<QLabel*, std::string GobView::*>> bound_;
    bool refreshing_ = false;
};

}  // namespace celforge::ui
