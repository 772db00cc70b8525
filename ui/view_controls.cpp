/*
 * CelControls drives a cel slider it does not own: timer timeouts advance the slider, the spin box
 * sets the rate through CelPlayback, and refresh re-reads the slider to set the counter, the
 * button and its own visibility. After any change to the playing state, showPlaying must run so
 * the button and the timer match it. LightControls pairs a light-level slider with a number label
 * and passes each change to onChanged.
 */
#include "ui/view_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "core/format/pixels/light_levels.h"

namespace celforge::ui {

namespace {

// A new QSettings is made for each use; every use names the same organisation and application, so
// the rate read at start and the rate written on change share one store.
QSettings userSettings() { return QSettings(QStringLiteral("Brindlecast"), QStringLiteral("Celforge")); }

}  // namespace

CelControls::CelControls(QSlider* celSlider, QWidget* parent) : QWidget(parent), slider_(celSlider) {
    setObjectName("CelControls");
    CelCounter = new QLabel(this);
    CelCounter->setObjectName("CelCounter");
    // Reserves room for a three-digit count, so the row does not shift as the numbers grow.
    CelCounter->setMinimumWidth(CelCounter->fontMetrics().horizontalAdvance("Cel 888 / 888"));
    PlayButton = new QToolButton(this);
    PlayButton->setObjectName("PlayButton");
    PlayButton->setAutoRaise(true);
    FpsBox = new QSpinBox(this);
    FpsBox->setObjectName("FpsBox");
    FpsBox->setRange(CelPlayback::MinFps, CelPlayback::MaxFps);
    FpsBox->setSuffix(" fps");
    FpsBox->setToolTip("Frames per second while playing");
    PlayTimer = new QTimer(this);
    PlayTimer->setObjectName("PlayTimer");

    playback_.setFpsText(userSettings().value(CelPlayback::FpsSetting).toString().toStdString());
    // The box is set before the connection below exists, so this first value is not written back
    // to the settings.
    FpsBox->setValue(playback_.fps());
    connect(FpsBox, &QSpinBox::valueChanged, this, [this](int fps) {
        playback_.setFps(fps);
        // Changing the interval keeps a running timer in step with the new rate.
        PlayTimer->setInterval(playback_.intervalMs());
        userSettings().setValue(CelPlayback::FpsSetting, QString::number(playback_.fps()));
    });
    connect(PlayButton, &QToolButton::clicked, this, [this] { togglePlay(); });
    connect(PlayTimer, &QTimer::timeout, this, [this] { nextFrame(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(CelCounter);
    row->addWidget(PlayButton);
    row->addWidget(FpsBox);
    showPlaying();
    refresh();
}

void CelControls::refresh() {
    // isVisibleTo is checked against the slider's parent, so this works before the window is
    // shown; a maximum of at least 1 means there are at least two cels.
    const bool cels = slider_->isVisibleTo(slider_->parentWidget()) && slider_->maximum() >= 1;
    CelCounter->setText(QString::fromStdString(CelPlayback::counterText(slider_->value(), slider_->maximum())));
    if (!cels && playback_.playing()) {
        playback_.pause();
        showPlaying();
    }
    PlayButton->setEnabled(cels);
    // The whole row hides with the slider, even when the button is merely disabled.
    setVisible(slider_->isVisibleTo(slider_->parentWidget()));
}

void CelControls::togglePlay() {
    // With the button disabled, playback is given a maximum of 0, so there is nothing to play.
    playback_.toggle(PlayButton->isEnabled() ? slider_->maximum() : 0);
    showPlaying();
}

void CelControls::step(int direction) {
    if (!PlayButton->isEnabled()) return;
    playback_.pause();
    showPlaying();
    slider_->setValue(CelPlayback::stepped(slider_->value(), slider_->maximum(), direction));
    refresh();
}

void CelControls::nextFrame() {
    slider_->setValue(CelPlayback::stepped(slider_->value(), slider_->maximum(), 1));
    refresh();
}

void CelControls::showPlaying() {
    const bool playing = playback_.playing();
    PlayButton->setText(playing ? "Pause" : "Play");
    PlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    PlayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PlayButton->setToolTip(playing ? "Pause (Space)" : "Play the cels (Space); comma and period step");
    if (playing) {
        // Restarts the timer at the current rate.
        PlayTimer->start(playback_.intervalMs());
    } else {
        PlayTimer->stop();
    }
}

LightControls::LightControls(QWidget* parent) : QWidget(parent) {
    setObjectName("LightControls");
    auto* caption = new QLabel("Light", this);
    caption->setObjectName("LightCaption");
    LightSlider = new QSlider(Qt::Horizontal, this);
    LightSlider->setObjectName("LightSlider");
    // The slider opens at the brightest level, so a newly shown 8-bit picture is fully lit.
    LightSlider->setRange(0, LightLevelCount - 1);
    LightSlider->setValue(BrightestLightLevel);
    LightSlider->setPageStep(8);
    LightSlider->setMinimumWidth(96);
    LightValue = new QLabel(QString::number(BrightestLightLevel), this);
    LightValue->setObjectName("LightValue");
    LightValue->setMinimumWidth(LightValue->fontMetrics().horizontalAdvance("00") + 2);
    connect(LightSlider, &QSlider::valueChanged, this, [this](int level) {
        LightValue->setText(QString::number(level));
        // onChanged may be unset; the label still follows the slider.
        if (onChanged) onChanged(level);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(LightSlider, 1);
    row->addWidget(LightValue);
}

void LightControls::setUnavailable(const QString& reason) {
    const bool enabled = reason.isEmpty();
    LightSlider->setEnabled(enabled);
    const QString tip = enabled ? QStringLiteral("The light level the game would draw this 8-bit texture at (63: full light)") : reason;
    setToolTip(tip);
    LightSlider->setToolTip(tip);
}

int LightControls::level() const { return LightSlider->value(); }

}  // namespace celforge::ui
