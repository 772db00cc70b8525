// The "Container View" window over GobView.
#include "ui/container_view.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/zoom_pan.h"
#include "core/system/errors.h"
#include "ui/elided_label.h"
#include "ui/picture_image.h"

namespace celforge::ui {

// Stores the image and schedules a repaint, which draws it through pictureRect.
void ContainerPreview::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

// Centred, at the largest whole factor that fits the panel, or shrunk keeping its aspect when it
// is larger than the panel, so a tall or wide texture is never cut at any window size.
QRect ContainerPreview::pictureRect() const {
    // With no image or a zero-size widget, the rect is empty.
    if (image_.isNull() || width() <= 0 || height() <= 0) return {};
    const double scale = wholeFactorFit(image_.width(), image_.height(), width(), height());
    // Each side is at least 1 pixel, so a very thin texture that scales below one pixel still
    // shows.
    const QSize shown(std::max(1, static_cast<int>(image_.width() * scale)), std::max(1, static_cast<int>(image_.height() * scale)));
    // Centred with integer halves. For example, a shown size of 128 x 64 in a 180 x 180 widget
    // starts at (26, 58).
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

// Nearest-neighbour, so its pixels stay sharp. The labels give its real size.
void ContainerPreview::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    // Smoothing is turned off.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(pictureRect(), image_);
}

namespace {

// The info group's label pairs, top to bottom: caption and value fields of GobView.
struct InfoRow {
    // Members are held as pointers to GobView string fields, so one table builds the grid and
    // refresh reads each field with logic_.*field.
    const char* captionName;
    std::string GobView::*caption;
    const char* valueName;
    std::string GobView::*value;
};
// Rows in grid order, top to bottom.
const InfoRow InfoRows[] = {
    {"Label2", &GobView::Label2, "Label3", &GobView::Label3},
    {"Label10", &GobView::Label10, "Label14", &GobView::Label14},
    {"Label7", &GobView::Label7, "Label4", &GobView::Label4},
    {"Label8", &GobView::Label8, "Label5", &GobView::Label5},
    {"Label9", &GobView::Label9, "Label6", &GobView::Label6},
    {"Label11", &GobView::Label11, "Label15", &GobView::Label15},
    {"Label18", &GobView::Label18, "Label19", &GobView::Label19},
    {"Label12", &GobView::Label12, "Label16", &GobView::Label16},
    {"Label13", &GobView::Label13, "Label17", &GobView::Label17},
};
// A lower bound for the first size. The constructor resizes to this or the layout's size hint,
// whichever is larger on each side.
constexpr QSize Designed(373, 348);
constexpr int ListWidth = 177;
constexpr QSize PanelSize(186, 183);

// Opened anew on each call. CLOSE_AFTER_LOAD and CONVERT_ALL are stored in it as strings.
QSettings userSettings() { return QSettings(QStringLiteral("Brindlecast"), QStringLiteral("Celforge")); }

// Only creates and names the label. The caller adds it to bound_ so refresh fills it.
ElidedLabel* boundLabel(const char* name, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

ContainerView::ContainerView(GobView& logic, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      logic_(logic) {
    setObjectName(QStringLiteral("gobview"));
    setWindowTitle(QStringLiteral("Container View"));
    Label1 = boundLabel("Label1", this);
    // The top label is bound like the info values, so refresh sets its text too.
    bound_.push_back({Label1, &GobView::Label1});

    // Left: the list (it grows) with Load under it and Convert All at the bottom. Right: the
    // info group above the preview, which takes whatever room the window gains.
    auto* columns = new QHBoxLayout;
    columns->addLayout(buildList(), 0);
    auto* right = new QVBoxLayout;
    right->addWidget(buildInfo());
    right->addWidget(buildPreview(), 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label1);
    layout->addLayout(columns, 1);

    resize(Designed.expandedTo(sizeHint()));
    // The logic calls refresh after each change. The direct call shows the state it already holds.
    logic_.onChange([this] { refresh(); });
    refresh();
}

QLayout* ContainerView::buildList() {
    FilterBox = new QLineEdit(this);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    FilterBox->setPlaceholderText(QStringLiteral("Filter by name"));
    FilterBox->setClearButtonEnabled(true);
    // Every change to the text, whether typed or set, is passed to the logic.
    connect(FilterBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { reportErrors([&] { logic_.FilterBoxChange(text.toStdString()); }); });
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumWidth(ListWidth);
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // refresh refills the list and sets its current row, which emits this signal. The guard
        // keeps that from running ListBox1Click again. Row -1 comes from a cleared list.
        if (refreshing_ || row < 0) return;
        // The index is written before the click handler runs, so the handler sees the new
        // selection.
        logic_.ListBox1.itemIndex = row;
        reportErrors([this] { logic_.ListBox1Click(); });
    });
    Button1 = new QPushButton(QStringLiteral("Load"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.Button1Click(); }); });
    Button2 = new QPushButton(QStringLiteral("Convert All to Bitmap"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.Button2Click(); }); });
    // The edits write the container at once, after the question the logic asks.
    AddFiles = new QPushButton(QStringLiteral("Add Files\u2026"), this);
    AddFiles->setObjectName(QStringLiteral("AddFiles"));
    connect(AddFiles, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.AddFilesClick(); }); });
    RemoveEntry = new QPushButton(QStringLiteral("Remove"), this);
    RemoveEntry->setObjectName(QStringLiteral("RemoveEntry"));
    connect(RemoveEntry, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.RemoveClick(); }); });
    auto* edits = new QHBoxLayout;
    edits->addWidget(AddFiles);
    edits->addWidget(RemoveEntry);
    CloseAfterLoad = new QCheckBox(QStringLiteral("Close after Load"), this);
    CloseAfterLoad->setObjectName(QStringLiteral("CloseAfterLoad"));
    // Stored as "1" or "0", defaulting to "0". The logic's flag is set to match when the window is
    // built.
    const bool closes = userSettings().value(QStringLiteral("CLOSE_AFTER_LOAD"), QStringLiteral("0")).toString() == "1";
    CloseAfterLoad->setChecked(closes);
    logic_.CloseAfterLoad = closes;
    // A toggle updates the logic and the stored setting together.
    connect(CloseAfterLoad, &QCheckBox::toggled, this, [this](bool on) {
        logic_.CloseAfterLoad = on;
        userSettings().setValue(QStringLiteral("CLOSE_AFTER_LOAD"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    auto* column = new QVBoxLayout;
    column->addWidget(FilterBox);
    column->addWidget(ListBox1, 1);
    column->addWidget(Button1);
    column->addWidget(CloseAfterLoad);
    column->addLayout(edits);
    column->addSpacing(8);
    column->addWidget(buildFormatChoice());
    column->addWidget(Button2);
    return column;
}

// The choice lives in the user's settings beside the options' flags, as "BMP" or "PNG".
QWidget* ContainerView::buildFormatChoice() {
    // Index 0 is BMP and 1 is PNG. Button2 must already exist, and buildList creates it before
    // calling this.
    ConvertAllFormat = new QComboBox(this);
    ConvertAllFormat->setObjectName(QStringLiteral("ConvertAllFormat"));
    ConvertAllFormat->addItems({QStringLiteral("as BMP"), QStringLiteral("as PNG")});
    const bool png = userSettings().value(QStringLiteral("CONVERT_ALL"), QStringLiteral("BMP")).toString() == "PNG";
    ConvertAllFormat->setCurrentIndex(png ? 1 : 0);
    logic_.ConvertAllAsPng = png;
    Button2->setText(png ? QStringLiteral("Convert All to PNG") : QStringLiteral("Convert All to Bitmap"));
    // A change from the user or from refresh updates the logic, the button's text and the setting.
    connect(ConvertAllFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        logic_.ConvertAllAsPng = index == 1;
        Button2->setText(index == 1 ? QStringLiteral("Convert All to PNG") : QStringLiteral("Convert All to Bitmap"));
        userSettings().setValue(QStringLiteral("CONVERT_ALL"), index == 1 ? QStringLiteral("PNG") : QStringLiteral("BMP"));
    });
    return ConvertAllFormat;
}

QWidget* ContainerView::buildInfo() {
    GroupBox1 = new QGroupBox(QStringLiteral("Info"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setVerticalSpacing(1);
    int row = 0;
    for (const InfoRow& info : InfoRows) {
        // Captions keep their whole text: the window is never narrower than they need.
        auto* caption = new QLabel(GroupBox1);
        caption->setObjectName(QString::fromLatin1(info.captionName));
        ElidedLabel* value = boundLabel(info.valueName, GroupBox1);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        // Captions are bound too, so their text also comes from the logic's fields.
        bound_.push_back({caption, info.caption});
        bound_.push_back({value, info.value});
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return GroupBox1;
}

QWidget* ContainerView::buildPreview() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumSize(PanelSize);
    Image1 = new ContainerPreview(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto* fill = new QVBoxLayout(Panel1);
    // Margins equal to the frame's width keep the preview inside the sunken frame without drawing
    // over it.
    fill->setContentsMargins(Panel1->frameWidth(), Panel1->frameWidth(), Panel1->frameWidth(), Panel1->frameWidth());
    fill->addWidget(Image1);
    return Panel1;
}

void ContainerView::refresh() {
    // Set for the whole refresh, so the list's signals raised here are ignored.
    refreshing_ = true;
    for (auto& [label, field] : bound_) {
        label->setText(QString::fromStdString(logic_.*field));
        // An ElidedLabel updates its tool tip after its text changes.
        if (auto* elided = qobject_cast<ElidedLabel*>(label)) elided->refreshToolTip();
    }
    QStringList items;
    for (const std::string& item : logic_.ListBox1.items) items << QString::fromStdString(item);
    // The list is rebuilt only when its items differ, so an unchanged list keeps its scroll
    // position.
    bool same = ListBox1->count() == items.size();
    for (int i = 0; same && i < ListBox1->count(); ++i) same = ListBox1->item(i)->text() == items[i];
    if (!same) {
        ListBox1->clear();
        ListBox1->addItems(items);
        // A stored name too long for the list shows whole as its item's tool tip.
        for (int i = 0; i < ListBox1->count(); ++i) ListBox1->item(i)->setToolTip(items[i]);
    }
    ListBox1->setCurrentRow(logic_.ListBox1.itemIndex);
    // Set only when the text differs. setText emits textChanged, which would pass the same text to
    // FilterBoxChange again and reset the cursor while the user types.
    if (FilterBox->text().toStdString() != logic_.FilterBox) FilterBox->setText(QString::fromStdString(logic_.FilterBox));
    // Convert All's dialog may have changed the format.
    if (ConvertAllFormat->currentIndex() != (logic_.ConvertAllAsPng ? 1 : 0)) ConvertAllFormat->setCurrentIndex(logic_.ConvertAllAsPng ? 1 : 0);
    // The logic's picture is converted again on every refresh.
    Image1->setImage(toQImage(logic_.Image1));
    refreshing_ = false;
}

void ContainerView::closeEvent(QCloseEvent* event) {
    // The logic is told first, then the close always goes ahead.
    logic_.FormClose();
    event->accept();
}

// Runs a handler and catches std::exception. The message goes to onError if one is set, and
// otherwise to a warning box titled like the window. Other exception types are not caught here.
void ContainerView::reportErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        if (onError) return onError(e.what());
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

}  // namespace celforge::ui
