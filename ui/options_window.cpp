/*
 * Builds the options window's controls in four groups and wires each one to the OptionsForm logic.
 * Most controls pass their change through forward(), which calls the logic's setter and then
 * refresh(), so every control shows the logic's state again, including Label2 and whether the mip
 * slider is enabled. debugbox, the resize slider and the depth buttons write their Options field
 * directly, with no refresh. refresh() blocks the controls' signals while it sets them, so showing
 * a value is never taken as a new change.
 */
#include "ui/options_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/format/resample/resample.h"
#include "ui/window_util.h"

namespace celforge::ui {
namespace {

// Every position from low to high, inclusive, is one arrow step, one page step and one tick.
QSlider* slider(const QString& name, int low, int high, QWidget* parent) {
    auto* result = new QSlider(Qt::Horizontal, parent);
    result->setObjectName(name);
    result->setRange(low, high);
    result->setSingleStep(1);
    result->setPageStep(1);
    result->setTickPosition(QSlider::TicksBelow);
    result->setTickInterval(1);
    return result;
}

// Whole numbers from 0 to 255, and an empty box while typing; typing anything else is not taken.
class ByteValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Judges the whole text after each keystroke, and the line edit refuses an Invalid result:
    // "255" and "007" are taken, while "256" and "0255" are not. An empty box counts as
    // Intermediate, so the last digit can still be deleted.
    State validate(QString& text, int&) const override {
        if (text.isEmpty()) return Intermediate;
        for (const QChar c : text)
            if (!c.isDigit()) return Invalid;
        return text.size() <= 3 && text.toInt() <= 255 ? Acceptable : Invalid;
    }
};

// A key channel or the tolerance.
QLineEdit* edit(const QString& name, QWidget* parent) {
    auto* result = new QLineEdit(parent);
    result->setObjectName(name);
    result->setValidator(new ByteValidator(result));
    // The box is wide enough for five digits plus 14 pixels; the validator lets in at most three.
    result->setMaximumWidth(result->fontMetrics().horizontalAdvance("00000") + 14);
    return result;
}

}  // namespace

OptionsWindow::OptionsWindow(OptionsForm& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
    setObjectName("OptionsForm");
    setWindowTitle("Options");
    // A tool window that stays above the others, with its hints limited to a title bar and a close
    // button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);

    debugbox = checkBox("debugbox", "debug mode", this);
    OKBUT = new QPushButton("OK", this);
    OKBUT->setObjectName("OKBUT");
    OKBUT->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBUT);
    buttons->addWidget(CancelButton);
    // debugbox sits on the left and the buttons in the middle column. Columns 0 and 2 stretch
    // alike, and column 2 is at least as wide as debugbox, so the check box does not push the
    // buttons off centre.
    auto* bottom = new QGridLayout;
    bottom->addWidget(debugbox, 0, 0, Qt::AlignLeft);
    bottom->addLayout(buttons, 0, 1, Qt::AlignHCenter);
    bottom->setColumnStretch(0, 1);
    bottom->setColumnStretch(2, 1);
    bottom->setColumnMinimumWidth(2, debugbox->sizeHint().width());

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildBmpInput());
    left->addWidget(buildBmpOutput());
    left->addWidget(buildIndexedMat());
    left->addStretch(1);
    top->addLayout(left);
    top->addWidget(buildMatOutput(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // refresh blocks the controls' signals, so filling them here sends nothing back to the logic.
    bindControls();
    refresh();
    fixAtLeast(this, QSize(438, 359));
}

QGroupBox* OptionsWindow::buildBmpInput() {
    auto* group = new QGroupBox("BMP Input", this);
    group->setObjectName("GroupBox1");
    CheckBox2 = checkBox("CheckBox2", "Auto Resize to nearest power of 2", group);
    TrackBar2 = slider("TrackBar2", 0, 6, group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(CheckBox2, 0, 0, 1, 2);
    grid->addWidget(new QLabel("Resize Quality:", group), 1, 0, 1, 2);
    // The filter the position stands for, named beside the slider.
    FilterName = new QLabel(group);
    FilterName->setObjectName("FilterName");
    // FilterName takes the width of the longest filter name, so the slider keeps its length as the
    // text changes.
    int widest = 0;
    for (const FilterEntry& filter : filtertable)
        widest = std::max(widest, FilterName->fontMetrics().horizontalAdvance(QString::fromLatin1(filter.name)));
    FilterName->setMinimumWidth(widest + 4);
    auto* quality = new QHBoxLayout;
    quality->addWidget(TrackBar2, 1);
    quality->addWidget(FilterName);
    grid->addLayout(quality, 2, 0, 1, 2);
    grid->addWidget(new QLabel("Bad(fast)", group), 3, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel("Best(slower)", group), 3, 1, Qt::AlignRight);
    return group;
}

QGroupBox* OptionsWindow::buildBmpOutput() {
    RadioGroup3 = new QGroupBox("Pixel Depth", this);
    RadioGroup3->setObjectName("RadioGroup3");
    depthButtons_ = new QButtonGroup(RadioGroup3);
    auto* column = new QVBoxLayout(RadioGroup3);
    const char* items[] = {"24-bit", "16-bit", "15-bit"};
    // The button ids 0, 1 and 2 follow the list order and are the values stored in the model's
    // RadioGroup3; for example, 15-bit is 2.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(items[i], RadioGroup3);
        depthButtons_->addButton(button, i);
        column->addWidget(button);
    }
    auto* group = new QGroupBox("BMP Output", this);
    group->setObjectName("GroupBox2");
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(RadioGroup3);
    return group;
}

QGroupBox* OptionsWindow::buildMatOutput() {
    auto* group = new QGroupBox("Mat Output", this);
    group->setObjectName("GroupBox3");
    CheckBox1 = checkBox("CheckBox1", "Auto Generate Mip Maps", group);
    TrackBar1 = slider("TrackBar1", 1, 4, group);
    Label2 = new QLabel(group);
    Label2->setObjectName("Label2");
    Label2->setMinimumWidth(Label2->fontMetrics().horizontalAdvance("00"));
    CheckBox3 = checkBox("CheckBox3", "Mat Transparency  (ARGB 1555)", group);
    auto* mips = new QHBoxLayout;
    mips->addWidget(new QLabel("Number of Mip-Maps:", group));
    mips->addWidget(Label2);
    mips->addStretch(1);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(CheckBox1);
    layout->addLayout(mips);
    layout->addWidget(TrackBar1);
    layout->addSpacing(8);
    layout->addWidget(CheckBox3);
    layout->addWidget(buildColourKey(group));
    layout->addStretch(1);
    return group;
}

QGroupBox* OptionsWindow::buildIndexedMat() {
    auto* group = new QGroupBox("8-bit MAT", this);
    group->setObjectName("GroupBox4");
    DitherBox = checkBox("DitherBox", "Dithering", group);
    SelfLitBox = checkBox("SelfLitBox", "Exclude self-lit colours", group);
    BatchIndexedBox = checkBox("BatchIndexedBox", "Batch writes 8-bit MATs", group);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(DitherBox);
    layout->addWidget(SelfLitBox);
    layout->addWidget(BatchIndexedBox);
    return group;
}

QWidget* OptionsWindow::buildColourKey(QWidget* parent) {
    auto* box = new QWidget(parent);
    Edit1 = edit("Edit1", box);
    Edit2 = edit("Edit2", box);
    Edit3 = edit("Edit3", box);
    Edit4 = edit("Edit4", box);
    PickButton = new QPushButton("Pick from picture", box);
    PickButton->setObjectName("PickButton");
    PickButton->setToolTip("Closes this window; the next click on the picture takes its colour as the key");
    // The grid has six columns: each channel's label sits at an even column and its box at the
    // next odd one. The tolerance spans columns 0–2 for its label and 3–5 for its box, and the
    // stretch on column 6 keeps the fields packed to the left.
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel("Transparent Color:", box), 0, 0, 1, 6);
    const char* names[] = {"R:", "G:", "B:"};
    QLineEdit* fields[] = {Edit1, Edit2, Edit3};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(names[i], box), 1, 2 * i, Qt::AlignRight);
        grid->addWidget(fields[i], 1, 2 * i + 1);
    }
    grid->addWidget(new QLabel("tolerance:", box), 2, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(Edit4, 2, 3, 1, 3);
    grid->addWidget(PickButton, 3, 0, 1, 6, Qt::AlignLeft);
    grid->setColumnStretch(6, 1);
    return box;
}

template <typename Change>
void OptionsWindow::forward(Change change) {
    // The change may throw; the error goes to onError if one is set. refresh runs either way, so
    // after a failure the controls show what the logic still holds.
    try {
        change(logic_);
    } catch (const std::exception& error) {
        if (onError) onError(error.what());
    }
    refresh();
}

void OptionsWindow::bindControls() {
    // The lambdas that capture model write their field straight into the logic's Options, skipping
    // forward() and refresh().
    Options& model = logic_.options();
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { forward([on](OptionsForm& l) { l.setCheckBox1(on); }); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { forward([on](OptionsForm& l) { l.setCheckBox2(on); }); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) { forward([on](OptionsForm& l) { l.setCheckBox3(on); }); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) { forward([v](OptionsForm& l) { l.setTrackBar1(v); }); });
    connect(debugbox, &QCheckBox::toggled, this, [&model](bool on) { model.debugbox = on; });
    connect(DitherBox, &QCheckBox::toggled, this, [this](bool on) { forward([on](OptionsForm& l) { l.setDitherBox(on); }); });
    connect(SelfLitBox, &QCheckBox::toggled, this, [this](bool on) { forward([on](OptionsForm& l) { l.setSelfLitBox(on); }); });
    connect(BatchIndexedBox, &QCheckBox::toggled, this,
            [this](bool on) { forward([on](OptionsForm& l) { l.setBatchIndexedBox(on); }); });
    // No refresh follows this change, so the label names its filter here. The clamp keeps the
    // index within 0..6, the same range refresh uses.
    connect(TrackBar2, &QSlider::valueChanged, this, [this, &model](int v) {
        model.TrackBar2 = v;
        FilterName->setText(QString::fromLatin1(filtertable[static_cast<std::size_t>(std::clamp(v, 0, 6))].name));
    });
    // idToggled fires for the button turned off as well as the one turned on; only the one turned
    // on is stored.
    connect(depthButtons_, &QButtonGroup::idToggled, this, [&model](int id, bool on) {
        if (on) model.RadioGroup3 = id;
    });
    QLineEdit* fields[] = {Edit1, Edit2, Edit3, Edit4};
    // Index i picks the key box in the order R, G, B, tolerance. The capture holds its own
    // std::string copy of the text.
    for (int i = 0; i < 4; ++i) {
        connect(fields[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
            forward([i, text = t.toStdString()](OptionsForm& l) { l.setKeyBox(i, text); });
        });
    }
    connect(PickButton, &QPushButton::clicked, this, [this] { forward([](OptionsForm& l) { l.PickButtonClick(); }); });
    connect(OKBUT, &QPushButton::clicked, this, [this] { forward([](OptionsForm& l) { l.OKBUTClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { forward([](OptionsForm& l) { l.CancelButtonClick(); }); });
}

// The logic already holds every value shown here, so the controls' own signals are held back.
void OptionsWindow::refresh() {
    const Options& model = logic_.options();
    QObject* controls[] = {CheckBox1, CheckBox2, CheckBox3, debugbox, TrackBar1, TrackBar2, depthButtons_,
                           Edit1,     Edit2,     Edit3,     Edit4,   DitherBox, SelfLitBox, BatchIndexedBox};
    // Each blocker is held through a unique_ptr, and all of them stop blocking when quiet is
    // destroyed as refresh returns.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QObject* control : controls) quiet.push_back(std::make_unique<QSignalBlocker>(control));
    CheckBox1->setChecked(model.CheckBox1);
    CheckBox2->setChecked(model.CheckBox2);
    CheckBox3->setChecked(model.CheckBox3);
    debugbox->setChecked(model.debugbox);
    DitherBox->setChecked(model.DitherBox);
    SelfLitBox->setChecked(model.SelfLitBox);
    BatchIndexedBox->setChecked(model.BatchIndexedBox);
    TrackBar1->setValue(model.TrackBar1);
    // The enabled state and Label2 come from the logic, not from a field of the model.
    TrackBar1->setEnabled(logic_.trackBar1Enabled());
    Label2->setText(QString::fromStdString(logic_.label2()));
    TrackBar2->setValue(model.TrackBar2);
    // A stored value outside 0..6 names the nearest end entry; for example, 9 names entry 6.
    FilterName->setText(QString::fromLatin1(filtertable[static_cast<std::size_t>(std::clamp(model.TrackBar2, 0, 6))].name));
    // A stored depth outside 0..2 has no button, so the radio buttons stay as they were.
    if (QAbstractButton* item = depthButtons_->button(model.RadioGroup3)) item->setChecked(true);
    const std::string texts[] = {model.Edit1, model.Edit2, model.Edit3, model.Edit4};
    QLineEdit* fields[] = {Edit1, Edit2, Edit3, Edit4};
    // Only a box whose text differs is set. setText moves the cursor to the end and clears undo,
    // and every keystroke passes through here by way of forward().
    for (int i = 0; i < 4; ++i)
        if (fields[i]->text().toStdString() != texts[i]) fields[i]->setText(QString::fromStdString(texts[i]));
}

void OptionsWindow::toggleTransparency() {
    // The new state is the negation of the model's CheckBox3. It goes through the logic as a click
    // would, and forward's refresh then shows it.
    forward([](OptionsForm& l) { l.setCheckBox3(!l.options().CheckBox3); });
}

void OptionsWindow::showEvent(QShowEvent* event) {
    // FormShow and the refresh run before the base class shows the window, so it opens on the
    // logic's current state.
    forward([](OptionsForm& l) { l.FormShow(); });
    QDialog::showEvent(event);
}

}  // namespace celforge::ui
