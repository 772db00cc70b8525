#pragma once
// The options window: every setting of the tool, one control each, bound to the Options model.
// A control writes its model field the moment it changes; refresh() shows the model again
// after something else (reading the stored flags) changed it.
#include <QDialog>
#include <functional>

#include "core/options.h"

class QCheckBox;
class QSlider;
class QLabel;
class QLineEdit;
class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace celforge::ui {

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    TOptionsForm(Options& model, QWidget* parent = nullptr);

    // Shows the model's values in the controls; a changed check box runs its click handling.
    void refresh();
    // The T key of the main window: ticks a clear transparency box, clears a ticked one.
    void toggleTransparency();

    // Runs when the window is about to be shown, before the controls are refreshed.
    std::function<void()> onShow;
    // Runs whenever "Mat Transparency  (ARGB 1555)" changes, by the user or by code.
    std::function<void(bool)> onTransparencyChanged;

    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* debugbox = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* RadioGroup3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* OKBUT = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildBmpInput();
    QGroupBox* buildBmpOutput();
    QGroupBox* buildMatOutput();
    QWidget* buildColourKey(QWidget* parent);
    void bindControls();

    void FormShow();
    void CheckBox1Click();
    void CheckBox3Click();
    void TrackBar1Change();
    void OKBUTClick();

    Options& model_;
    QButtonGroup* depthButtons_ = nullptr;
};

}  // namespace celforge::ui
