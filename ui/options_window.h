#pragma once
// The options window: every setting of the tool, one control each, bound to the options logic.
// A control passes its change to the logic the moment it happens (which runs the control's
// handler); refresh() shows the logic's state again.
#include <QDialog>
#include <functional>

#include "core/forms/options.h"

class QCheckBox;
class QSlider;
class QLabel;
class QLineEdit;
class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace celforge::ui {

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    OptionsWindow(OptionsForm& logic, QWidget* parent = nullptr);

    // Shows the logic's settings and view state (Label2, the mip slider's enabled state).
    void refresh();
    // The T key of the main window: ticks a clear transparency box, clears a ticked one, with
    // the box's own click handling; nothing is stored.
    void toggleTransparency();

    // Reports an error raised while the window is shown (reading the stored flags).
    std::function<void(const std::string&)> onError;

    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* debugbox = nullptr;
    QCheckBox* DitherBox = nullptr;   // "8-bit MAT" group
    QCheckBox* SelfLitBox = nullptr;
    QCheckBox* BatchIndexedBox = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QLabel* FilterName = nullptr;  // "Mitchell": the filter TrackBar2 stands at
    QLabel* Label2 = nullptr;
    QGroupBox* RadioGroup3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* OKBUT = nullptr;
    QPushButton* CancelButton = nullptr;  // puts back the values the window opened with
    QPushButton* PickButton = nullptr;  // "Pick from picture"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildBmpInput();
    QGroupBox* buildBmpOutput();
    QGroupBox* buildMatOutput();
    QGroupBox* buildIndexedMat();
    QWidget* buildColourKey(QWidget* parent);
    void bindControls();

    // Passes a control's change to the logic, then shows the logic's state again.
    template <typename Change>
    void forward(Change change);

    OptionsForm& logic_;
    QButtonGroup* depthButtons_ = nullptr;
};

}  // namespace celforge::ui
