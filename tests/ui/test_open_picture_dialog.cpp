// The picture-open dialog's pane after selection changes, and its preview window.
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "core/format/formats/bmp.h"
#include "mat_builder.h"
#include "testsupport.h"
#include "ui/file_dialog.h"
#include "ui/open_picture_dialog.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// Pipe-separated pairs of a description and its patterns; within one pattern list the patterns are
// split by semicolons. The string holds four such pairs, which the first test relies on.
const std::string OpenImageFilter =
    "All supported Files|*.bmp;*.mat;*.jpg|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|*.bmp|"
    "Jpeg Image (*.jpg|*.jpg";

// Writes a solid 24-bit bitmap of the given size into the temporary directory and returns the full
// path, so a test can hand it straight to currentChanged.
std::string saveBmp(const test::TempDir& dir, const std::string& name, int width, int height, Rgb colour) {
    Picture picture(width, height, PixelFormat::Bgr24);
    picture.fill(colour);
    savebmp(picture, dir.file(name));
    return dir.file(name);
}

}  // namespace

class OpenPictureDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each description/pattern pair becomes one Qt name filter. The semicolon list is turned into
    // space-separated patterns in parentheses after the description, and a description that
    // already ends with its pattern, as the second one does, is kept without a second copy.
    void filterKeepsTheDescriptionsAndPatterns() {
        const QStringList filters = qtNameFilters(OpenImageFilter);
        QCOMPARE(filters.size(), 4);
        QCOMPARE(filters[0], QStringLiteral("All supported Files (*.bmp *.mat *.jpg)"));
        QCOMPARE(filters[1], QStringLiteral("Jedi Knight Texture (*.mat)"));
    }

    // The pane is driven only by emitting the dialog's currentChanged signal with a path, so no
    // navigation inside the dialog is needed.
    void paneFollowsTheSelection() {
        test::TempDir dir;
        OpenPictureDialog dialog;
        dialog.resize(900, 500);
        dialog.show();
        // The window must be exposed first, so the paint box has its laid-out size when it is
        // grabbed below.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("PictureLabel"));
        auto* button = dialog.findChild<QToolButton*>(QStringLiteral("PreviewButton"));
        auto* box = dialog.findChild<QWidget*>(QStringLiteral("PaintBox"));
        // The widgets are looked up by object name, so renaming any of them in the dialog breaks
        // this test; PaintPanel is only checked to exist.
        QVERIFY(label && button && box && dialog.findChild<QWidget*>(QStringLiteral("PaintPanel")));
        QCOMPARE(button->toolTip(), QStringLiteral("Preview"));
        QVERIFY(!button->isEnabled());
        QCOMPARE(label->text(), QString());

        test::MatBuilder mat = test::MatBuilder::rgb565();
        mat.texture(64, 32);
        mat.save(dir.file("t.mat"));
        // A 64x32 texture in 565 format gives the "Picture:" prefix, the size and the bit depth,
        // and it enables the preview button.
        emit dialog.currentChanged(QString::fromStdString(dir.file("t.mat")));
        QCOMPARE(label->text(), QStringLiteral("Picture: (64x32) 16-Bit"));
        QVERIFY(button->isEnabled());

        emit dialog.currentChanged(QString::fromStdString(saveBmp(dir, "wide.bmp", 300, 20, {255, 0, 0})));
        // For a bitmap the label holds only the size after a leading space, with no prefix and no
        // depth.
        QCOMPARE(label->text(), QStringLiteral(" (300x20)"));
        const QImage shown = box->grab().toImage();
        const int w = shown.width(), h = shown.height();
        // The box must exceed 100 pixels each way so that the probe points below fall inside it.
        QVERIFY(w > 100 && h > 100);
        QCOMPARE(shown.pixelColor(w / 2, h / 2), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(2, h / 2), QColor(255, 0, 0));  // across the full width
        // The 300x20 picture is scaled to the box width, so its band is w*20/300 high. For a
        // 600-wide box that is 40 pixels, and points 20+3 above and below the centre must lie
        // outside the red band. This shows the aspect ratio is kept and the picture is centred
        // vertically.
        QVERIFY(shown.pixelColor(w / 2, h / 2 - w * 20 / 300 / 2 - 3) != QColor(255, 0, 0));  // centred
        QVERIFY(shown.pixelColor(w / 2, h / 2 + w * 20 / 300 / 2 + 3) != QColor(255, 0, 0));

        // A path to no file resets the label to "Picture:" alone, disables preview and empties the
        // preview's picture.
        emit dialog.currentChanged(QString::fromStdString(dir.file("missing.bmp")));
        QCOMPARE(label->text(), QStringLiteral("Picture:"));
        QVERIFY(!button->isEnabled());
        QVERIFY(dialog.preview().picture().empty());
    }

    void previewWindowFitsThePictureAndTheScreen() {
        QImage small(100, 50, QImage::Format_RGB32);
        small.fill(Qt::blue);
        PreviewWindow window(small);
        QCOMPARE(window.windowTitle(), QStringLiteral("Preview"));
        QVERIFY(window.isModal());
        // The window is the picture plus Border on each side plus 10 more pixels each way; a
        // 100x50 picture gives 100 + 2*Border + 10 by 50 + 2*Border + 10.
        QCOMPARE(window.size(), QSize(100 + 2 * PreviewWindow::Border + 10, 50 + 2 * PreviewWindow::Border + 10));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage drawn = window.grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::blue));
        // Point (2, 2) lies in the border, not in the picture.
        QVERIFY(drawn.pixelColor(2, 2) != QColor(Qt::blue));  // the border
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());

        // Only the size is checked here, so the image is left unfilled. Each side of the window is
        // capped at three quarters of the primary screen's available area.
        QImage huge(2400, 1800, QImage::Format_RGB32);
        PreviewWindow capped(huge);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(capped.width() <= screen.width() * 3 / 4);
        QVERIFY(capped.height() <= screen.height() * 3 / 4);
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test. The moc include
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(OpenPictureDialogTest)
#include "test_open_picture_dialog.moc"
