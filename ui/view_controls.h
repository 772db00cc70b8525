#pragma once
// The controls under the main window's picture: the cel counter with playback ("Cel 3 / 10",
// Play/Pause, the rate in frames per second) beside the cel slider, and the "Light" slider.
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/forms/cel_playback.h"

class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace celforge::ui {

// Steps the cel slider it is given: on a timer while playing (the first cel again after the
// last), or one cel at a time. The rate is kept in the user's settings.
class CelControls : public QWidget {
    Q_OBJECT
public:
    CelControls(QSlider* celSlider, QWidget* parent = nullptr);

    // The counter and the button follow the slider; playing stops when there is nothing to play.
    void refresh();
    void togglePlay();
    // One cel forward (+1) or back (-1), round in a loop; playing stops.
    void step(int direction);
    bool playing() const { return playback_.playing(); }
    const CelPlayback& playback() const { return playback_; }

    QLabel* CelCounter = nullptr;
    QToolButton* PlayButton = nullptr;
    QSpinBox* FpsBox = nullptr;
    QTimer* PlayTimer = nullptr;

private:
    void showPlaying();
    void nextFrame();

    QSlider* slider_;
    CelPlayback playback_;
};

// "Light" and a slider over the 64 rows of the light tables (63, the brightest, at the right),
// with the row's number; disabled with a tool tip saying why when it cannot apply.
class LightControls : public QWidget {
    Q_OBJECT
public:
    explicit LightControls(QWidget* parent = nullptr);
    // Empty reason: enabled. Otherwise disabled, the reason as the tool tip.
    void setUnavailable(const QString& reason);
    int level() const;

    std::function<void(int)> onChanged;
    QSlider* LightSlider = nullptr;
    QLabel* LightValue = nullptr;
};

}  // namespace celforge::ui
