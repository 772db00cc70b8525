#include "ui/main_window.h"

#include <algorithm>

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QSignalBlocker>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/forms/zoom_pan.h"
#include "ui/picture_area.h"
#include "ui/picture_image.h"
#include "ui/picture_view.h"
#include "ui/view_controls.h"
#include "ui/window_util.h"

namespace celforge::ui {

// Every key-down meant for the main window or one of its controls passes the window's key
// handler first. A key it takes is taken at the shortcut stage already, so no menu mnemonic
// (Alt+T) or shortcut fires, and its key press is consumed, so no edit field types it.
class ShortcutFilter : public QObject {
public:
    explicit ShortcutFilter(MainWindow* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != form_) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (type == QEvent::ShortcutOverride) {
            // The key press that follows an accepted override is the same key: not asked twice.
            taken_ = form_->keyDown(key) ? key : 0;
            if (taken_) event->accept();
            return taken_ != 0;
        }
        if (taken_ == key) {
            taken_ = 0;
            return true;
        }
        return form_->keyDown(key);
    }

private:
    MainWindow* form_;
    int taken_ = 0;
};

namespace {

// "400%", "34%": the zoom as the status bar shows it.
QString zoomText(double scale) { return QString::number(qRound(scale * 100)) + "%"; }

QLabel* readoutLabel(const QString& name, QColor colour, QWidget* parent) {
    QLabel* label = namedLabel(name, "000", parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("0000"));
    return label;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    setWindowTitle("Celforge Ver. 0.9");
    setAcceptDrops(true);

    // The picture column takes every pixel the window grows by; the info column keeps the width
    // its texts need, so a wide label pushes the window wider instead of over the picture.
    auto* central = new QWidget(this);
    auto* left = new QVBoxLayout;
    left->addWidget(buildPictureArea(), 1);
    auto* cels = new QHBoxLayout;
    cels->addWidget(TrackBar1, 1);
    cels->addWidget(CelBar);
    left->addLayout(cels);
    left->addWidget(buildReadout());
    auto* right = new QVBoxLayout;
    right->addWidget(buildImageInfo());
    right->addWidget(buildColourMapViewer());
    right->addStretch(1);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(6, 4, 6, 2);
    columns->addLayout(left, 1);
    columns->addLayout(right, 0);
    setCentralWidget(central);

    buildStatusBar();
    buildMenus();
    buildPopupMenus();
    buildToolBar();
    bindCommands();

    shortcutFilter_ = new ShortcutFilter(this);
    qApp->installEventFilter(shortcutFilter_);
    resize(QSize(430, 375).expandedTo(sizeHint()));
    centreOnScreen(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(shortcutFilter_); }

QWidget* MainWindow::buildPictureArea() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    Panel1->setMinimumSize(257, 257);
    Panel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Image1 = new PictureView;
    Image1->setObjectName("Image1");
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image1->onMouseMove = [this](int x, int y) {
        if (events_.pointerMoved) run([&] { events_.pointerMoved(x, y); });
    };
    Image1->onClick = [this](int x, int y) {
        if (events_.pictureClicked) run([&] { events_.pictureClicked(x, y); });
    };
    ScrollBox1 = new PictureArea(Image1, Panel1);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The compare view's output beside the picture, hidden until asked for.
    OutputImage = new PictureView;
    OutputImage->setObjectName("OutputImage");
    OutputArea = new PictureArea(OutputImage, Panel1);
    OutputArea->setObjectName("OutputArea");
    OutputArea->setFrameShape(QFrame::NoFrame);
    OutputArea->viewport()->setAutoFillBackground(false);
    OutputArea->hide();
    auto* halves = new QHBoxLayout;
    halves->setSpacing(4);
    halves->addWidget(ScrollBox1, 1);
    halves->addWidget(OutputArea, 1);
    auto* fill = new QVBoxLayout(Panel1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(buildCompareBar(Panel1));
    fill->addLayout(halves, 1);
    ScrollBox1->installEventFilter(this);
    ScrollBox1->viewport()->setAutoFillBackground(false);
    // Ctrl + wheel over the picture runs the zoom items, as their keys do, around the pointer.
    auto zoomWheel = [this](int step) {
        if (QAction* item = findChild<QAction*>(step > 0 ? "ZoomIn1" : "ZoomOut1")) item->trigger();
    };
    ScrollBox1->onZoomWheel = zoomWheel;
    OutputArea->onZoomWheel = zoomWheel;
    setBackgroundColour(background_);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 5);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setEnabled(false);
    TrackBar1->setVisible(false);
    // Keeps its room while hidden, so the controls below do not jump when a picture loads.
    QSizePolicy keep = TrackBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    TrackBar1->setSizePolicy(keep);
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
        if (events_.sliderMoved) run([&] { events_.sliderMoved(position); });
        CelBar->refresh();
    });
    // The counter and Play/Pause beside the slider; Space on the picture plays and pauses, comma
    // and period step.
    CelBar = new CelControls(TrackBar1, this);
    QSizePolicy keepBar = CelBar->sizePolicy();
    keepBar.setRetainSizeWhenHidden(true);
    CelBar->setSizePolicy(keepBar);
    ScrollBox1->onSpaceTap = [this] { CelBar->togglePlay(); };
    ScrollBox1->onStep = [this](int direction) { CelBar->step(direction); };
    return Panel1;
}

QWidget* MainWindow::buildCompareBar(QWidget* parent) {
    CompareBar = new QWidget(parent);
    CompareBar->setObjectName("CompareBar");
    CompareBar->setAutoFillBackground(true);
    auto* picture = new QLabel("Picture", CompareBar);
    picture->setObjectName("PictureCaption");
    OutputCaption = new QLabel(CompareBar);
    OutputCaption->setObjectName("OutputCaption");
    OutputCaption->setMinimumWidth(40);
    OutputDepthBox = new QComboBox(CompareBar);
    OutputDepthBox->setObjectName("OutputDepthBox");
    OutputDepthBox->addItems({"16-bit MAT", "8-bit MAT"});
    OutputDepthBox->setToolTip("The MAT compared: 16-bit (RGB565, or ARGB1555 with transparency) or 8-bit through the colour map");
    connect(OutputDepthBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (events_.outputDepthChosen) run([&] { events_.outputDepthChosen(index == 1); });
    });
    auto* row = new QHBoxLayout(CompareBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(picture, 1);
    row->addWidget(OutputDepthBox);
    row->addWidget(OutputCaption, 1);
    CompareBar->hide();
    return CompareBar;
}

void MainWindow::showOutput(const Picture* output, const QString& caption, bool indexed) {
    const bool shown = output != nullptr;
    if (shown) {
        OutputImage->setImage(output->hasAlpha() ? toQImageKeyed(*output, ColourKey{}) : toQImage(*output));
        OutputImage->setCheckerboard(output->hasAlpha(), QColor(204, 204, 204), QColor(255, 255, 255));
        OutputCaption->setText(caption);
        OutputCaption->setToolTip(caption);
        const QSignalBlocker quiet(OutputDepthBox);
        OutputDepthBox->setCurrentIndex(indexed ? 1 : 0);
    }
    if (shown != OutputArea->isVisible()) {
        OutputArea->setVisible(shown);
        CompareBar->setVisible(shown);
        ScrollBox1->linkWith(shown ? OutputArea : nullptr);
    }
}

QWidget* MainWindow::buildImageInfo() {
    auto* group = new QGroupBox("Image Info", this);
    group->setObjectName("GroupBox2");
    Label6 = namedLabel("Label6", "n/a", group);
    Label5 = namedLabel("Label5", "n/a", group);
    Label8 = namedLabel("Label8", "n/a", group);
    Label18 = namedLabel("Label18", "", group);
    Label3 = namedLabel("Label3", "0", group);
    Label17 = namedLabel("Label17", "0", group);
    const struct {
        const char* name;
        const char* caption;
        QLabel* value;
    } rows[] = {{"Label1", "Width:", Label6},         {"Label4", "Height:", Label5},
                {"Label7", "Bits/Pixel:", Label8},    {"Label2", "Num of Textures:", Label3},
                {"Label16", "Num of Mip Maps:", Label17}};
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(namedLabel(rows[i].name, rows[i].caption, group), i, 0);
        grid->addWidget(rows[i].value, i, 1);
    }
    grid->addWidget(Label18, 2, 2);
    grid->setColumnStretch(2, 1);
    return group;
}

QWidget* MainWindow::buildColourMapViewer() {
    auto* group = new QGroupBox("8-bit MAT CMP Viewer", this);
    group->setObjectName("GroupBox1");
    group->setToolTip("Color Maps are used for 8-bit mats only.");
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText("None");
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    // Choosing an entry changes the edit text too, so this one signal covers typing and choosing.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { run(events_.colourMapChosen); });
    gridPalette = new PaletteGrid(group);
    gridPalette->setObjectName("gridPalette");
    gridPalette->setToolTip("CMP Viewer");
    gridPalette->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(ComboBox1);
    layout->addWidget(gridPalette, 0, Qt::AlignHCenter);
    return group;
}

QWidget* MainWindow::buildReadout() {
    auto* row = new QWidget(this);
    row->setObjectName("ReadoutPanel");
    Shape1 = new Swatch(row);
    Shape1->setObjectName("Shape1");
    Label12 = readoutLabel("Label12", Qt::red, row);
    Label13 = readoutLabel("Label13", QColor(0, 128, 0), row);
    Label14 = readoutLabel("Label14", Qt::blue, row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Shape1);
    for (QLabel* label : {Label12, Label13, Label14}) layout->addWidget(label);
    layout->addStretch(1);
    LightBar = new LightControls(row);
    layout->addWidget(LightBar, 2);
    return row;
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    const int widths[3] = {60, StatusReportWidth, 50};
    const char* widest[3] = {"(0000, 0000)", "", "Trans. OFF"};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const int needed = panel->fontMetrics().horizontalAdvance(widest[i]) + 8;
        // The file operation's panel takes the width the window gains, so a long report shows whole.
        if (i == 1)
            panel->setMinimumWidth(std::max(widths[i], needed));
        else
            panel->setFixedWidth(std::max(widths[i], needed));
        statusPanels[i] = panel;
        bar->addWidget(panel, i == 1 ? 1 : 0);
    }
    ZoomPanel = new QLabel(zoomText(1), bar);
    ZoomPanel->setObjectName("ZoomPanel");
    ZoomPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ZoomPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZoomPanel->setToolTip("Zoom (Ctrl+wheel, Ctrl+plus and minus; Ctrl+0 for 1:1, Ctrl+9 to fit)");
    ZoomPanel->setFixedWidth(ZoomPanel->fontMetrics().horizontalAdvance("1600%") + 10);
    bar->addPermanentWidget(ZoomPanel);
}

void MainWindow::setDisplayedPicture(const Picture* picture) {
    picture_ = picture;
    refreshPicture();
}

void MainWindow::showPicture(const Picture* picture, bool transparent) {
    picture_ = picture;
    transparent_ = transparent;
    refreshPicture();
}

void MainWindow::setTransparentDisplay(bool on) {
    transparent_ = on;
    refreshPicture();
}

const Picture& MainWindow::displayedPicture() const {
    static const Picture none;
    return picture_ ? *picture_ : none;
}

void MainWindow::refreshPicture() {
    const Picture& picture = displayedPicture();
    Image1->setImage(transparent_ ? toQImageKeyed(picture, transparentKey()) : toQImage(picture));
    showCheckerboard();
}

// Behind a picture's own alpha the usual grey and white board; behind pixels of the key colour
// a board of the background colour and a lighter tone, so the background still shows.
void MainWindow::showCheckerboard() {
    if (displayedPicture().hasAlpha())
        Image1->setCheckerboard(transparent_, QColor(204, 204, 204), QColor(255, 255, 255));
    else
        Image1->setCheckerboard(transparent_, background_,
                                background_.lightness() > 200 ? background_.darker(125) : background_.lighter(160));
}

void MainWindow::setPicking(bool picking) {
    if (picking)
        Image1->setCursor(Qt::CrossCursor);
    else
        Image1->unsetCursor();
}

void MainWindow::setZoom(double scale, bool fitted) {
    // The half of the compare view under the pointer keeps its pixel there.
    PictureArea* area = OutputArea->isVisible() && OutputArea->pointerInside() ? OutputArea : ScrollBox1;
    area->showScale(scale, fitted);
    ZoomPanel->setText(zoomText(scale));
}

double MainWindow::fitScale() const {
    const Picture& picture = displayedPicture();
    const QSize area = ScrollBox1->maximumViewportSize();
    return wholeFactorFit(picture.width(), picture.height(), area.width(), area.height());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1 && event->type() == QEvent::Resize && onAreaResized) onAreaResized();
    return QMainWindow::eventFilter(watched, event);
}

namespace {

std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
    return paths;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = localFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    if (events_.filesDropped) run([&] { events_.filesDropped(paths); });
}

// Unsaved changes are asked about first; an error while saving them keeps the window open.
void MainWindow::closeEvent(QCloseEvent* event) {
    bool mayClose = !events_.closing;
    if (events_.closing) run([&] { mayClose = events_.closing(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void MainWindow::setBackgroundColour(QColor colour) {
    background_ = colour;
    showCheckerboard();
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, colour);
    Panel1->setPalette(palette);
    ScrollBox1->viewport()->setPalette(palette);
    Panel1->update();
}

QString MainWindow::selectedColourMap() const {
    const int index = ComboBox1->currentIndex();
    if (index < 0 || ComboBox1->itemText(index) != ComboBox1->currentText()) return {};
    return ComboBox1->itemText(index);
}

void MainWindow::setStatusText(int panel, const QString& text) {
    statusPanels[panel]->setText(text);
    statusFitAsked_ = 0;
    // Once the layout has taken the new text in, a report longer than its panel widens the window.
    if (panel == 1) QMetaObject::invokeMethod(this, [this] { fitStatusReport(); }, Qt::QueuedConnection);
}

// The file operation's panel takes the width the window gains; a report longer than the panel
// ("png loaded in 2mS, fitted 300x200 to 256x256") widens the window so it shows whole, never
// past the screen.
void MainWindow::fitStatusReport() {
    const QLabel* label = statusPanels[1];
    const int missing = label->sizeHint().width() - label->width();
    if (!isVisible() || isMaximized() || isFullScreen() || missing <= 0) return;
    const QScreen* shown = screen();
    const int most = shown ? shown->availableGeometry().width() - (frameGeometry().width() - width()) : width() + missing;
    const int wanted = std::min(width() + missing, std::max(most, width()));
    // A window manager that keeps the window's size is not asked again for the same width.
    if (wanted <= width() || wanted == statusFitAsked_) return;
    statusFitAsked_ = wanted;
    resize(wanted, height());
    // The panel's share of the new width is known once the layout has run again.
    QMetaObject::invokeMethod(this, [this] { fitStatusReport(); }, Qt::QueuedConnection);
}

QString MainWindow::statusText(int panel) const { return statusPanels[panel]->text(); }

// Letters and digits have the same codes as the platform's virtual keys; no other key is one
// the key handler takes.
bool MainWindow::keyDown(int qtKey) {
    const bool mapped = (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z);
    if (!mapped || !events_.keyDown) return false;
    bool taken = false;
    run([&] { taken = events_.keyDown(qtKey); });
    return taken;
}

void MainWindow::runCommand(const MainCommand& command) {
    if (events_.command) run([&] { events_.command(command); });
}

void MainWindow::run(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error.what());
    }
}

void MainWindow::reportError(const std::string& text) {
    if (onError) return onError(text);
    QMessageBox::critical(this, QApplication::applicationDisplayName(), QString::fromStdString(text));
}

}  // namespace celforge::ui
