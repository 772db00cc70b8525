// The small habits of the windows: Escape closes the secondary windows, the options window names
// the resize filter, the about box helps, the status says when a picture was fitted.
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <memory>

#include "settings_sandbox.h"
#include "ui/about_box.h"
#include "ui/main_window.h"
#include "ui/options_window.h"
#include "ui/startup.h"
#include "ui/tiled_view.h"

using namespace celforge;
using namespace celforge::ui;

class TestSmallHabits : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    // Each test gets its own settings sandbox, released in cleanup, so stored options never leak
    // between tests.
    void init() { sandbox_ = std::make_unique<celforge::test::SettingsSandbox>(); }
    void cleanup() { sandbox_.reset(); }

    void escapeClosesTheTiledViewTheOptionsAndTheAboutBox() {
        Program program;
        // Each of these windows is shown, activated and sent Escape in turn. QTRY_VERIFY2 waits
        // for the hide to take effect and names the window that stayed open.
        const QList<QWidget*> windows = {program.tiledView, program.optionsWindow, program.aboutBox};
        for (QWidget* window : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        }
    }

    void theOptionsWindowNamesTheResizeFilter() {
        Program program;
        auto* slider = program.optionsWindow->TrackBar2;
        // Slider positions 0 to 6 name the filters in this order.
        const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
        // Before any move the slider is at 6, so Mitchell is shown.
        QCOMPARE(program.optionsWindow->FilterName->text(), QString("Mitchell"));
        for (int i = 0; i < 7; ++i) {
            slider->setValue(i);
            QCOMPARE(program.optionsWindow->FilterName->text(), QString(names[i]));
            // Each move is also written straight into the options' TrackBar2, without pressing OK.
            QCOMPARE(program.optionsLogic.options().TrackBar2, i);
        }
    }

    void theAboutBoxGivesTheVersionAndHelp() {
        Program program;
        QCOMPARE(program.aboutBox->findChild<QLabel*>("Version")->text(), QString("Version 0.9"));
        const QString help = program.aboutBox->findChild<QLabel*>("HelpText")->text();
        // Each topic is passed as the failure message, so a failing run names the missing one.
        for (const char* topic : {"Opens", "Saves", "Keys", "Ctrl+9", "Space"}) QVERIFY2(help.contains(topic), topic);
    }
};

QTEST_MAIN(TestSmallHabits)
#include "test_small_habits.moc"
