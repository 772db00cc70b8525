// The "Container View" window over GobView.
#include "ui/container_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSettings>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include "core/system/errors.h"
#include "ui/picture_image.h"
#include "ui/window_util.h"

namespace celforge::ui {

void ContainerPreview::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void ContainerPreview::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image_);  // at its own size; the widget clips the rest
}

namespace {

// The info group's label pairs, top to bottom: caption and value fields of GobView.
struct InfoRow {
    const char* captionName;
    std::string GobView::*caption;
    const char* valueName;
    std::string GobView::*value;
};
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
constexpr int RowHeight = 17;
constexpr int Margin = 4;
constexpr int ListWidth = 177, ListHeight = 237;
constexpr int PanelWidth = 186, PanelHeight = 183;

}  // namespace

ContainerView::ContainerView(GobView& logic, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(logic) {
    setObjectName(QStringLiteral("gobview"));
    setWindowTitle(QStringLiteral("Container View"));
    Label1 = namedLabel("Label1", QString::fromStdString(logic_.Label1), this);
    Label1->setGeometry(Margin, Margin, ClientWidth - 2 * Margin, 16);
    bound_.push_back({Label1, &GobView::Label1});

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(Margin, 24, ListWidth, ListHeight);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        logic_.ListBox1.itemIndex = row;
        reportErrors([this] { logic_.ListBox1Click(); });
    });

    Button1 = new QPushButton(QStringLiteral("Load"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Margin, 24 + ListHeight + 4, ListWidth, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.Button1Click(); }); });
    Button2 = new QPushButton(QStringLiteral("Convert All to Bitmap"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(Margin, ClientHeight - Margin - 25, ListWidth, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { reportErrors([this] { logic_.Button2Click(); }); });
    placeFormatChoice();

    placeInfo();
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(ClientWidth - Margin - PanelWidth, ClientHeight - Margin - PanelHeight, PanelWidth,
                        PanelHeight);
    Image1 = new ContainerPreview(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Panel1->contentsRect());

    setFixedSize(ClientWidth, ClientHeight);
    logic_.onChange([this] { refresh(); });
    refresh();
}

// The choice lives in the user's settings beside the options' flags, as "BMP" or "PNG".
void ContainerView::placeFormatChoice() {
    ConvertAllFormat = new QComboBox(this);
    ConvertAllFormat->setObjectName(QStringLiteral("ConvertAllFormat"));
    ConvertAllFormat->addItems({QStringLiteral("as BMP"), QStringLiteral("as PNG")});
    ConvertAllFormat->setGeometry(Margin, ClientHeight - Margin - 25 - 4 - 24, ListWidth, 24);
    const bool png = QSettings(QStringLiteral("Brindlecast"), QStringLiteral("Celforge")).value(QStringLiteral("CONVERT_ALL"), QStringLiteral("BMP")).toString() == "PNG";
    ConvertAllFormat->setCurrentIndex(png ? 1 : 0);
    logic_.ConvertAllAsPng = png;
    Button2->setText(png ? QStringLiteral("Convert All to PNG") : QStringLiteral("Convert All to Bitmap"));
    connect(ConvertAllFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        logic_.ConvertAllAsPng = index == 1;
        Button2->setText(index == 1 ? QStringLiteral("Convert All to PNG") : QStringLiteral("Convert All to Bitmap"));
        QSettings(QStringLiteral("Brindlecast"), QStringLiteral("Celforge")).setValue(QStringLiteral("CONVERT_ALL"), index == 1 ? QStringLiteral("PNG") : QStringLiteral("BMP"));
    });
}

void ContainerView::placeInfo() {
    GroupBox1 = new QGroupBox(QStringLiteral("Info"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    const int left = Margin + ListWidth + Margin;
    const int width = ClientWidth - Margin - left;
    const int height = ClientHeight - 2 * Margin - PanelHeight - 24;
    GroupBox1->setGeometry(left, 20, width, height);
    int y = 16;
    for (const InfoRow& row : InfoRows) {
        QLabel* caption = namedLabel(row.captionName, QString::fromStdString(logic_.*row.caption), GroupBox1);
        QLabel* value = namedLabel(row.valueName, QString::fromStdString(logic_.*row.value), GroupBox1);
        caption->setGeometry(6, y, 150, RowHeight);
        value->setGeometry(158, y, width - 164, RowHeight);
        bound_.push_back({caption, row.caption});
        bound_.push_back({value, row.value});
        y += RowHeight;
    }
}

void ContainerView::refresh() {
    refreshing_ = true;
    for (auto& [l, field] : bound_) {
        const QString text = QString::fromStdString(logic_.*field);
        l->setText(text);
        // A long path or entry name is cut at the window's edge: the whole text as a tool tip.
        l->setToolTip(l->fontMetrics().horizontalAdvance(text) > l->width() ? text : QString());
    }
    QStringList items;
    for (const std::string& item : logic_.ListBox1.items) items << QString::fromStdString(item);
    bool same = ListBox1->count() == items.size();
    for (int i = 0; same && i < ListBox1->count(); ++i) same = ListBox1->item(i)->text() == items[i];
    if (!same) {
        ListBox1->clear();
        ListBox1->addItems(items);
    }
    ListBox1->setCurrentRow(logic_.ListBox1.itemIndex);
    Image1->setImage(toQImage(logic_.Image1));
    refreshing_ = false;
}

void ContainerView::closeEvent(QCloseEvent* event) {
    logic_.FormClose();
    event->accept();
}

void ContainerView::reportErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        if (onError) return onError(e.what());
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

}  // namespace celforge::ui
