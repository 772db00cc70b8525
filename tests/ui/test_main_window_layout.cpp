// The main window fits any texture: its layout at the designed size and grown, the zoom and its
// pixel readout, and files dropped on it.
#include <QAction>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "gif_builder.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/picture_area.h"
#include "ui/picture_view.h"
#include "ui/startup.h"
#include "window_geometry.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// A texture whose every pixel differs from its neighbours, so a shifted or smoothed pixel shows.
Picture texture(int side) {
    Picture picture(side, side, PixelFormat::Bgr24);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, Rgb{static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(y * 53 + x * 3),
                                       static_cast<std::uint8_t>((x ^ y) * 11)});
    return picture;
}

// A three-cel texture on display with its widest facts, as after reading a large 1555 MAT.
void showTexture(Program& program, const Picture& picture) {
    Workspace& ws = program.workspace;
    ws.startcellist("", picture);
    ws.ImageList1.insert(1, picture);
    ws.ImageList1.insert(2, picture);
    ws.updatecelslider();
    ws.Image1 = picture;
    ws.Label6 = "2048";
    ws.Label5 = "2048";
    ws.Label8 = "16";
    ws.Label18 = "1555";
    ws.Label3 = "3";
    ws.Label17 = "4";
    ws.notify(Change::All);
}

// A new text or size settles through the window system: the layout gets a moment to follow.
void checkLayout(MainWindow& main) {
    auto faults = [&] { return celforge::test::overlappingControls(&main) + celforge::test::cutLabels(&main); };
    QTRY_VERIFY2(faults().isEmpty(), qPrintable(faults().join(", ")));
    const QRect picture = celforge::test::shownRect(main.Panel1);
    for (const char* column : {"GroupBox1", "GroupBox2"})
        QVERIFY2(!picture.intersects(celforge::test::shownRect(main.findChild<QGroupBox*>(column))), column);
    // The cel slider's last position lies inside the window, clear of the info column.
    QVERIFY(main.TrackBar1->isVisible());
    QVERIFY(main.rect().contains(QRect(main.TrackBar1->mapTo(&main, QPoint(0, 0)), main.TrackBar1->size())));
}

void trigger(MainWindow& main, const char* item) { main.findChild<QAction*>(item)->trigger(); }

QMimeData* filesMime(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

void drop(QWidget* window, const QStringList& paths) {
    std::unique_ptr<QMimeData> mime(filesMime(paths));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
}

}  // namespace

class TestMainWindowLayout : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    void init() { sandbox_ = std::make_unique<celforge::test::SettingsSandbox>(); }
    void cleanup() { sandbox_.reset(); }

    void noControlCoversAnotherAtAnySizeWithAnyTexture_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("16x16") << 16;
        QTest::newRow("256x256") << 256;
        QTest::newRow("2048x2048") << 2048;
    }
    void noControlCoversAnotherAtAnySizeWithAnyTexture() {
        QFETCH(int, side);
        Program program;
        MainWindow& main = *program.mainWindow;
        QVERIFY(main.maximumSize().width() > 2000 && main.maximumSize().height() > 2000);
        showTexture(program, texture(side));
        checkLayout(main);
        const QSize designed = main.size();
        QVERIFY(designed.width() >= 430 && designed.height() >= 375);
        // Grown, the picture area takes the room and the info column keeps its own.
        const int infoWidth = main.findChild<QGroupBox*>("GroupBox2")->width();
        main.resize(designed + QSize(500, 400));
        checkLayout(main);
        QVERIFY(main.Panel1->width() >= 257 + 450);
        QCOMPARE(main.findChild<QGroupBox*>("GroupBox2")->width(), infoWidth);
    }

    // Every zoom step draws each texture pixel as a square of nearest-neighbour pixels, and the
    // readout names the texture pixel under the pointer.
    void zoomMapsPointerAndPixelsToTheTexture() {
        Program program;
        MainWindow& main = *program.mainWindow;
        const Picture picture = texture(16);
        program.workspace.Image1 = picture;
        program.workspace.Image1Transparent = false;
        program.workspace.notify(Change::Picture);
        QCOMPARE(main.Image1->size(), QSize(16, 16));
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        for (int i = 0; i < 3; ++i) QTest::keyClick(&main, Qt::Key_Plus, Qt::ControlModifier);  // 2x, 3x, 4x
        QCOMPARE(main.Image1->size(), QSize(64, 64));
        const QImage shown = main.Image1->grab().toImage();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgb c = picture.pixel(x, y);
                QCOMPARE(shown.pixel(4 * x + 1, 4 * y + 2), qRgb(c.r, c.g, c.b));
            }
        const QPoint at(4 * 11 + 1, 4 * 5 + 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(main.Image1->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(main.Image1, &move);
        QCOMPARE(main.statusText(0), QString("(11, 5)"));
        QCOMPARE(main.Label12->text(), QString::number(picture.pixel(11, 5).r));

        QTest::keyClick(&main, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(main.Image1->size(), QSize(16, 16));
        QTest::keyClick(&main, Qt::Key_Minus, Qt::ControlModifier);  // 1:1 is the smallest whole step
        QCOMPARE(main.Image1->size(), QSize(16, 16));
        trigger(main, "FitToWindow1");
        // The whole picture in the area at the largest whole factor, at most 16x, so every
        // texture pixel is a square of one size.
        const QSize area = main.ScrollBox1->maximumViewportSize();
        const int fitted = 16 * std::min({area.width() / 16, area.height() / 16, 16});
        QCOMPARE(main.Image1->size(), QSize(fitted, fitted));
        // From the fitted view, a step in goes past it.
        trigger(main, "ZoomIn1");
        QVERIFY(main.Image1->width() > fitted || fitted == 16 * 16);
    }

    void fittedLargeTextureZoomsOutOfTheWayAndBack() {
        Program program;
        MainWindow& main = *program.mainWindow;
        program.workspace.Image1 = texture(2048);
        program.workspace.notify(Change::Picture);
        trigger(main, "ZoomOut1");  // below 1:1 only the fitted view
        QVERIFY(main.Image1->width() <= main.ScrollBox1->maximumViewportSize().width());
        trigger(main, "ActualSize1");
        QCOMPARE(main.Image1->size(), QSize(2048, 2048));
    }

    void droppedMatOpensAndDroppedGobOpensTheContainerView() {
        QTemporaryDir dir;
        const QString mat = dir.filePath("wall.mat");
        test::MatBuilder::argb1555().texture(32, 16, 3).save(mat.toStdString());
        const QString gob = dir.filePath("level.gob");
        const std::vector<std::uint8_t> bytes = test::GobBuilder()
            .add("mat\\a.mat", test::MatBuilder::rgb565().texture(8, 8).bytes())
            .add("misc\\dflt.cmp", std::vector<std::uint8_t>(768, 0))
            .add("mat\\b.mat", test::MatBuilder::rgb565().texture(4, 4).bytes())
            .build();
        test::writeBytes(gob.toStdString(), bytes);
        Program program;
        drop(program.mainWindow, {mat});
        QCOMPARE(program.workspace.Image1.width(), 32);
        QCOMPARE(program.workspace.Label18, std::string("1555"));
        QCOMPARE(program.mainWindow->windowTitle(), "Celforge - " + QDir::toNativeSeparators(mat));

        drop(program.mainWindow, {gob});
        QVERIFY(program.containerView->isVisible());
        auto* list = program.containerView->findChild<QListWidget*>("ListBox1");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QString("mat\\b.mat"));
        QCOMPARE(program.workspace.Image1.width(), 32);  // the document stays until Load
    }

    // An animated GIF dropped on the window gives its frames as cels under the slider; a colour
    // MAT dropped shows its swatch with the cel's entry and colour in the Image Info.
    void droppedGifGivesItsFramesAsCelsAndAColourMatItsSwatch() {
        QTemporaryDir dir;
        const QString gif = dir.filePath("fire.gif");
        const std::vector<Rgb> colours = test::distinctColours(4);
        test::GifBuilder frames(8, 8, colours);
        for (std::uint8_t k = 0; k < 3; ++k) frames.frame(test::gifFrame(0, 0, 8, 8, std::vector<std::uint8_t>(64, k)));
        test::writeBytes(gif.toStdString(), frames.bytes());
        Program program;
        drop(program.mainWindow, {gif});
        QCOMPARE(program.workspace.ImageList1.count(), 3);
        auto* slider = program.mainWindow->findChild<QSlider*>("TrackBar1");
        QVERIFY(slider->isVisible());
        QCOMPARE(slider->maximum(), 2);
        slider->setValue(2);
        QCOMPARE(program.workspace.Image1.pixel(3, 3), colours[2]);
        QCOMPARE(program.mainWindow->findChild<QLabel*>("Label3")->text(), QString("3"));

        const QString colourMat = dir.filePath("sparks.mat");
        test::MatBuilder::colourMat(2, 255).save(colourMat.toStdString());
        drop(program.mainWindow, {colourMat});
        QCOMPARE(program.workspace.Image1.width(), 64);
        const Rgb white = program.workspace.Image1.pixel(10, 10);
        QCOMPARE(program.mainWindow->findChild<QLabel*>("Label18")->text(),
                 QString("Colour MAT, index 255, RGB %1,%2,%3").arg(white.r).arg(white.g).arg(white.b));
        QCOMPARE(white, (Rgb{255, 255, 255}));
    }
};

QTEST_MAIN(TestMainWindowLayout)
#include "test_main_window_layout.moc"
