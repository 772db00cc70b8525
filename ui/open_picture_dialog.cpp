// The picture-open dialog: Qt's file dialog with the preview pane bound to a PicturePreview.
#include "ui/open_picture_dialog.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/file_dialog.h"
#include "ui/picture_image.h"

namespace celforge::ui {

namespace {

// The largest rectangle of the image's aspect that fits `area`, centred in it; never enlarged
// beyond the image's own size when `shrinkOnly`.
QRect fitted(const QSize& image, const QRect& area, bool shrinkOnly) {
    // Without shrinkOnly the image always scales to fit. A 400x200 image in a 100x100 area becomes
    // 100x50 at y 25 to 75. With shrinkOnly a 50x40 image in that area stays 50x40, centred.
    QSize size = image;
    if (!shrinkOnly || size.width() > area.width() || size.height() > area.height())
        size = image.scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    return target;
}

// Draws a magnifying glass on a transparent 16x16 pixmap: a filled circle, then a round-capped
// handle toward the lower right.
QIcon previewGlyph() {
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(glyph);
}

}  // namespace

// Holds a reference to the dialog's preview, which must outlive the box.
PaintBox::PaintBox(PicturePreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {
    setObjectName(QStringLiteral("PaintBox"));
}

// The picture is converted once per change and cached, so repaints do not convert again. A null
// result from a non-empty picture is reported through drawingFailed.
void PaintBox::pictureChanged() {
    image_ = toQImage(preview_.picture());
    if (image_.isNull() && !preview_.picture().empty()) preview_.drawingFailed();
    update();
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QString text = QString::fromStdString(preview_.areaText());
    // Text from the preview takes precedence over the image. With neither text nor image the box
    // stays blank.
    if (!text.isEmpty() || image_.isNull()) {
        p.drawText(rect(), Qt::AlignCenter, text);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // shrinkOnly is false, so small pictures are enlarged to fill the box.
    p.drawImage(fitted(image_.size(), rect(), false), image_);
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent*) {
    if (!image_.isNull()) emit doubleClicked();
}

PreviewWindow::PreviewWindow(const QImage& image, QWidget* parent) : QDialog(parent), image_(image) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A 2000x1500 image on a 1920x1080 screen is capped to 1440x810. An image of zero width keeps
    // the default size.
    if (image_.width() > 0) {
        const QSize wanted = image_.size() + QSize(2 * Border + 10, 2 * Border + 10);
        resize(qMin(wanted.width(), available.width() * 3 / 4), qMin(wanted.height(), available.height() * 3 / 4));
    }
    // The window is centred on the screen's available area, not on the parent.
    move(available.center() - rect().center());
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With shrinkOnly set, a picture that fits is shown at its own size and is never enlarged.
    p.drawImage(fitted(image_.size(), rect().adjusted(Border, Border, -Border, -Border), true), image_);
}

OpenPictureDialog::OpenPictureDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenPictureDialog1"));
    // The preview pane is added to the dialog's own grid layout, which exists only in Qt's
    // non-native dialog. When the layout is not a grid, no pane is added.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(makePane(), 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::selectionChanged);
    // This needs makePane to have run, since opening uses paintBox_.
    opening();
}

QWidget* OpenPictureDialog::makePane() {
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("PicturePanel"));
    pane->setMinimumWidth(200);
    pictureLabel_ = new QLabel(pane);
    pictureLabel_->setObjectName(QStringLiteral("PictureLabel"));
    previewButton_ = new QToolButton(pane);
    previewButton_->setObjectName(QStringLiteral("PreviewButton"));
    previewButton_->setToolTip(QStringLiteral("Preview"));
    previewButton_->setIcon(previewGlyph());
    connect(previewButton_, &QToolButton::clicked, this, &OpenPictureDialog::showPreviewWindow);

    paintPanel_ = new QFrame(pane);
    paintPanel_->setObjectName(QStringLiteral("PaintPanel"));
    paintPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    paintBox_ = new PaintBox(preview_, paintPanel_);
    connect(paintBox_, &PaintBox::doubleClicked, this, &OpenPictureDialog::showPreviewWindow);
    auto* panelLayout = new QVBoxLayout(paintPanel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(paintBox_);

    auto* top = new QHBoxLayout;
    top->addWidget(pictureLabel_, 1);
    top->addWidget(previewButton_);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addWidget(paintPanel_, 1);
    return pane;
}

void OpenPictureDialog::opening() {
    preview_.opening();
    paintBox_->pictureChanged();
    refreshPane();
}

void OpenPictureDialog::selectionChanged(const QString& path) {
    // The image is rebuilt only when the preview's revision changed. The caption and button are
    // refreshed on every highlight.
    const unsigned before = preview_.pictureRevision();
    preview_.selectionChanged(path.toStdString());
    if (preview_.pictureRevision() != before) paintBox_->pictureChanged();
    refreshPane();
}

void OpenPictureDialog::refreshPane() {
    pictureLabel_->setText(QString::fromStdString(preview_.caption()));
    previewButton_->setEnabled(preview_.previewEnabled());
    paintBox_->update();
}

void OpenPictureDialog::showPreviewWindow() {
    // The image is converted afresh and the window lives only for its modal exec.
    PreviewWindow window(toQImage(preview_.picture()), this);
    window.exec();
}

void OpenPictureDialog::prepare(const FileDialog& dialog) {
    setWindowTitle(dialog.title.empty() ? QStringLiteral("Open") : QString::fromStdString(dialog.title));
    const QStringList filters = qtNameFilters(dialog.filter);
    setNameFilters(filters);
    // filterIndex is 1-based. Values outside 1 to the filter count keep the default filter.
    if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size()) selectNameFilter(filters[dialog.filterIndex - 1]);
    const QFileInfo last(QString::fromStdString(dialog.fileName));
    // The last file's folder is preferred while it exists. Otherwise initialDir is used, yet the
    // last file's name is still preselected.
    if (!dialog.fileName.empty() && last.dir().exists())
        setDirectory(last.dir());
    else if (!dialog.initialDir.empty())
        setDirectory(QString::fromStdString(dialog.initialDir));
    selectFile(last.fileName());
    // The palette is set before opening() so the first preview already uses it.
    if (dialog.previewPalette) preview_.setPalette(*dialog.previewPalette);
    opening();
}

bool OpenPictureDialog::run(FileDialog& dialog) {
    prepare(dialog);
    // On cancel, dialog is left unchanged.
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return false;
    dialog.fileName = selectedFiles().first().toStdString();
    dialog.fileNames = {dialog.fileName};
    // indexOf returns -1 when the filter is not listed, which stores 0.
    dialog.filterIndex = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
    dialog.initialDir = directory().absolutePath().toStdString();
    return true;
}

}  // namespace celforge::ui
