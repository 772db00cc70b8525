// The picture area as an image editor's: zoom around the pointer, panning by dragging, a new
// picture fitted at a whole factor, and the zoom in the status bar.
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "core/format/formats/bmp.h"
#include "core/forms/zoom_pan.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/picture_area.h"
#include "ui/picture_view.h"
#include "ui/startup.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

Picture texture(int w, int h) {
    Picture picture(w, h, PixelFormat::Bgr24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                       static_cast<std::uint8_t>(x ^ y)});
    return picture;
}

void show(Program& program, const Picture& picture) {
    program.workspace.Image1 = picture;
    program.workspace.Image1Transparent = false;
    program.workspace.notify(Change::Picture);
}

// The texture pixel the picture control shows under a point of the area's viewport.
QPoint pixelUnder(PictureArea* area, QPoint at) {
    PictureView* view = area->view();
    QPoint pixel(-1, -1);
    view->pictureAt(view->mapFrom(area->viewport(), at), pixel);
    return pixel;
}

// A pointer event at a screen point, given to the widget it is over when the drag starts: the
// screen point stays where the hand is while the widget under it moves.
void sendMouse(QWidget* target, QEvent::Type type, QPoint screen, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(target->mapFromGlobal(screen)), QPointF(screen), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void ctrlWheel(QWidget* target, QPoint at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class TestPictureArea : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    void init() { sandbox_ = std::make_unique<celforge::test::SettingsSandbox>(); }
    void cleanup() { sandbox_.reset(); }

    // At 1x, 2x, 7x and 16x the pixel under the pointer stays the same pixel, wherever the
    // picture lay, smaller or larger than the area.
    void zoomKeepsThePixelUnderThePointer() {
        Program program;
        program.mainWindow->resize(700, 560);
        show(program, texture(96, 80));
        PictureArea* area = program.mainWindow->ScrollBox1;
        const QPoint pointer = area->view()->mapTo(area->viewport(), QPoint(41, 23));
        const QPoint under = pixelUnder(area, pointer);
        QVERIFY(under.x() >= 0);
        for (const double scale : {2.0, 7.0, 16.0, 1.0, 7.0}) {
            area->zoomTo(scale, QPointF(pointer));
            QCOMPARE(area->view()->scale(), scale);
            QCOMPARE(pixelUnder(area, pointer), under);
        }
    }

    // Ctrl + wheel over the picture runs the zoom items, around the pointer.
    void ctrlWheelZoomsAroundThePointer() {
        Program program;
        program.mainWindow->resize(700, 560);
        show(program, texture(128, 128));
        program.commands->ActualSize1Click();
        PictureArea* area = program.mainWindow->ScrollBox1;
        const QPoint onPicture(66, 93);
        const QPoint pointer = area->view()->mapTo(area->viewport(), onPicture);
        QCOMPARE(pixelUnder(area, pointer), onPicture);
        for (const QString& expected : {"200%", "300%", "400%"}) {
            ctrlWheel(area->view(), area->view()->mapFrom(area->viewport(), pointer), 120);
            QCOMPARE(program.mainWindow->ZoomPanel->text(), expected);
            QCOMPARE(pixelUnder(area, pointer), onPicture);
        }
        ctrlWheel(area->viewport(), pointer, -120);
        QCOMPARE(program.mainWindow->ZoomPanel->text(), QString("300%"));
        QCOMPARE(pixelUnder(area, pointer), onPicture);
    }

    // A middle-button drag of (40, 30) screen pixels at 4x moves the view by (10, 7.5) texture
    // pixels; so does a left-button drag while Space is held, which picks no colour.
    void dragsPanTheView() {
        Program program;
        program.mainWindow->resize(700, 560);
        show(program, texture(512, 512));
        for (int i = 0; i < 3; ++i) program.commands->ZoomIn1Click();
        PictureArea* area = program.mainWindow->ScrollBox1;
        QCOMPARE(area->view()->scale(), 4.0);
        const QPointF middle(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
        QWidget* view = area->view();
        const QPoint start = area->viewport()->mapToGlobal(middle.toPoint());

        QPointF before = area->textureAt(middle);
        sendMouse(view, QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
        sendMouse(view, QEvent::MouseMove, start + QPoint(15, 10), Qt::NoButton, Qt::MiddleButton);
        sendMouse(view, QEvent::MouseMove, start + QPoint(40, 30), Qt::NoButton, Qt::MiddleButton);
        sendMouse(view, QEvent::MouseButtonRelease, start + QPoint(40, 30), Qt::MiddleButton, Qt::NoButton);
        QPointF moved = before - area->textureAt(middle);
        QCOMPARE(moved, QPointF(10, 7.5));

        program.workspace.PickingKey = true;  // a left click would pick the key colour
        before = area->textureAt(middle);
        area->setFocus();
        QTest::keyPress(area, Qt::Key_Space);
        const QPoint from = area->viewport()->mapToGlobal(middle.toPoint());
        sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, from + QPoint(-40, -30), Qt::NoButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, from + QPoint(-40, -30), Qt::LeftButton, Qt::NoButton);
        QTest::keyRelease(area, Qt::Key_Space);
        moved = before - area->textureAt(middle);
        QCOMPARE(moved, QPointF(-10, -7.5));
        QVERIFY(program.workspace.PickingKey);
    }

    // Each file opened starts at the largest whole factor at which it fits, whatever zoom the
    // one before had; a texture larger than the area starts shrunk to fit. Ctrl+0 and Ctrl+9.
    void aNewFileStartsAtTheWholeFactorFit() {
        QTemporaryDir dir;
        const std::string small = dir.filePath("small.bmp").toStdString();
        const std::string large = dir.filePath("large.bmp").toStdString();
        savebmp(texture(128, 96), small);
        savebmp(texture(1024, 1024), large);
        Program program;
        MainWindow& main = *program.mainWindow;
        main.resize(700, 560);
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        program.optionsLogic.options().CheckBox2 = false;
        const QSize area = main.ScrollBox1->maximumViewportSize();
        for (int i = 0; i < 5; ++i) program.commands->ZoomIn1Click();  // 8x
        program.commands->openPicture(small);
        const double fit = wholeFactorFit(128, 96, area.width(), area.height());
        QVERIFY(fit >= 2 && fit == std::floor(fit));
        QCOMPARE(main.Image1->scale(), fit);
        QCOMPARE(main.ZoomPanel->text(), QString::number(int(fit * 100)) + "%");
        // Centred in the area.
        const QRect shown(main.Image1->mapTo(main.ScrollBox1->viewport(), QPoint(0, 0)), main.Image1->size());
        QVERIFY(std::abs(shown.center().x() - main.ScrollBox1->viewport()->rect().center().x()) <= 1);

        program.commands->openPicture(large);
        QVERIFY(main.Image1->scale() < 1);
        QVERIFY(main.Image1->width() <= area.width() && main.Image1->height() <= area.height());

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(main.Image1->scale(), 1.0);
        QCOMPARE(main.ZoomPanel->text(), QString("100%"));
        QTest::keyClick(&main, Qt::Key_9, Qt::ControlModifier);
        QVERIFY(main.Image1->scale() < 1);
    }
};

QTEST_MAIN(TestPictureArea)
#include "test_picture_area.moc"
