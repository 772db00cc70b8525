// Start-up: the six windows in their order, the main window's first state, the T key end to end.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QSlider>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>
#include <QTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QImage>

#include "ui/batch_window.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/tiled_view.h"
#include "ui/about_box.h"
#include "ui/options_window.h"
#include "ui/startup.h"

using namespace celforge::ui;

class TestStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    // Every run starts from its own empty settings, never the user's.
    void init() {
        sandbox_ = std::make_unique<celforge::test::SettingsSandbox>();
        // Clearing the application name lets createsTheSixWindowsInOrder see at which window the
        // program sets its own.
        QApplication::setApplicationName(QString());
    }
    void cleanup() { sandbox_.reset(); }

    void startUpReadsTheStoredFlagsTransparencyToo() {
        {
            QSettings stored("Brindlecast", "Celforge");
            // Stored as texts: BMP_RESIZE "0" unchecks CheckBox2, AUTO_MIPS "0" unchecks
            // CheckBox1, and TRANS "1" checks CheckBox3 and sets status field 2.
            stored.setValue("BMP_RESIZE", "0");
            stored.setValue("AUTO_MIPS", "0");
            stored.setValue("TRANS", "1");
        }
        Program program;
        QVERIFY(!program.optionsWindow->CheckBox2->isChecked());
        QVERIFY(!program.optionsWindow->CheckBox1->isChecked());
        QVERIFY(program.optionsWindow->CheckBox3->isChecked());
        QCOMPARE(program.mainWindow->statusText(2), QString("Trans. ON"));
    }

    void optionsCommandStoresTheFlagsOnOk() {
        Program program;
        // The queued callback only runs once an event loop spins. Here that is inside the Options1
        // action, which returns after the window closes, so the clicks land while it is open.
        QTimer::singleShot(0, program.optionsWindow, [&] {
            program.optionsWindow->CheckBox3->click();
            program.optionsWindow->OKBUT->click();
        });
        program.mainWindow->findChild<QAction*>("Options1")->trigger();
        QCOMPARE(QSettings("Brindlecast", "Celforge").value("TRANS").toString(), QString("1"));
        QCOMPARE(program.mainWindow->statusText(2), QString("Trans. ON"));
    }

    void createsTheSixWindowsInOrder() {
        struct Step {
            QString name, caption, displayName;
            bool mainVisible, visible;
        };
        QList<Step> steps;
        QWidget* main = nullptr;
        // The callback runs as each window is created. The first call records the main window, so
        // every later step can note whether it was already visible then. Each step also notes the
        // application name at that moment.
        Program program([&](QWidget* window) {
            if (steps.isEmpty()) main = window;
            steps << Step{window->objectName(), window->windowTitle(), QApplication::applicationName(),
                          main->isVisible(), window->isVisible()};
        });
        const QStringList names = {"MainForm", "gobview", "ViewTiled", "BatchForm", "OptionsForm", "AboutBox"};
        const QStringList captions = {"Celforge Ver. 0.9", "Container View", "Celforge - View Tiled",
                                      "Batch Conversion Output Window", "Options", "About"};
        QCOMPARE(steps.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(steps[i].name, names[i]);
            QCOMPARE(steps[i].caption, captions[i]);
            // The main window is shown at once, before the next window exists; the others start hidden.
            QVERIFY(steps[i].mainVisible);
            // Only the first window, the main one, is visible when created.
            QCOMPARE(steps[i].visible, i == 0);
        }
        // The program's title is set between the tiled view and the batch output window.
        QVERIFY(steps[2].displayName != "Celforge");
        // The name is already set when the batch window is created.
        QCOMPARE(steps[3].displayName, QString("Celforge"));
    }

    void mainWindowStartsAsDesigned() {
        Program program;
        MainWindow& main = *program.mainWindow;
        // Each label's text before any picture is opened.
        const QList<QPair<QLabel*, QString>> labels = {
            {main.Label6, "n/a"}, {main.Label5, "n/a"}, {main.Label8, "n/a"}, {main.Label18, ""}, {main.Label3, "0"},
            {main.Label17, "0"},  {main.Label12, "000"}, {main.Label13, "000"}, {main.Label14, "000"}};
        for (const auto& [label, text] : labels) QCOMPARE(label->text(), text);
        const QStringList captions = {"Width:", "Height:", "Bits/Pixel:", "Num of Textures:", "Num of Mip Maps:"};
        for (const QString& caption : captions) {
            bool found = false;
            // The captions are found among all child labels, since they are not reachable as named
            // members.
            for (QLabel* label : main.findChildren<QLabel*>()) found = found || label->text() == caption;
            QVERIFY2(found, qPrintable(caption));
        }
        QCOMPARE(main.ComboBox1->currentText(), QString("None"));
        // No game registered here: the built-in colour map is the one entry.
        QCOMPARE(main.ComboBox1->count(), 1);
        QCOMPARE(main.ComboBox1->itemText(0), QString(celforge::BuiltInColourMapEntry));
        QVERIFY(main.ComboBox1->isEditable());
        // Before any picture the cel slider is hidden and disabled but already has range 0 to 5.
        QVERIFY(!main.TrackBar1->isVisible() && !main.TrackBar1->isEnabled());
        QCOMPARE(main.TrackBar1->maximum(), 5);
        QCOMPARE(main.TrackBar1->value(), 0);
        QVERIFY(!main.AddCell1->isEnabled() && !main.N5->isEnabled());
        QVERIFY(main.Paste1->isEnabled() && main.Paste2->isEnabled());
        QVERIFY(!main.SaveAlphaChannel1->isEnabled());
        QVERIFY(!main.ViewasTransparent1->isChecked());
        QCOMPARE(main.statusText(0), QString());
        QCOMPARE(main.statusText(1), QString());
        QCOMPARE(main.statusText(2), QString("Trans. OFF"));
        // Mid grey is the main window's first background.
        QCOMPARE(main.backgroundColour(), QColor(128, 128, 128));
        QVERIFY(main.displayedPicture().empty());
    }

    void windowsHaveTheirSizes() {
        Program program;
        const QSize main = program.mainWindow->size();
        // Lower bounds only, since the layout may make the window larger than designed.
        QVERIFY(main.width() >= 430 && main.height() >= 375);
        // The main window grows and can be maximised.
        QVERIFY(program.mainWindow->maximumSize().width() > 4000);
        QCOMPARE(program.tiledView->size(), QSize(640, 480));
        // It opens at its designed size and can be resized.
        QVERIFY(program.tiledView->minimumSize() != program.tiledView->maximumSize());
        // At least its designed size, wider for its help text.
        const QSize about = program.aboutBox->size();
        QVERIFY(about.width() >= 233 && about.height() >= 254);
        // Equal minimum and maximum sizes make the about box fixed.
        QCOMPARE(program.aboutBox->minimumSize(), program.aboutBox->maximumSize());
        QCOMPARE(program.batchWindow->size(), QSize(493, 276));
        const QSize options = program.optionsWindow->size();
        QVERIFY(options.width() >= 438 && options.height() >= 359);
        QVERIFY(program.optionsWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void tKeyTogglesTheTransparencyOption() {
        Program program;
        MainWindow& main = *program.mainWindow;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.ComboBox1->setFocus();
        const QStringList expected = {"Trans. ON", "Trans. OFF", "Trans. ON"};
        for (int i = 0; i < 3; ++i) {
            // Three presses flip the flag off to on, on to off, then off to on. The middle press
            // carries Alt and still toggles. None of them types a T into the editable combo, whose
            // text stays None.
            QTest::keyClick(main.ComboBox1->lineEdit(), Qt::Key_T, i == 1 ? Qt::AltModifier : Qt::NoModifier);
            QCOMPARE(main.statusText(2), expected[i]);
            QCOMPARE(program.optionsWindow->CheckBox3->isChecked(), i != 1);
            QCOMPARE(program.optionsLogic.options().CheckBox3, i != 1);
        }
        QCOMPARE(main.ComboBox1->currentText(), QString("None"));
    }

    // "Pick from picture" closes the options window; the next click on the picture, here at 2x,
    // takes the texture pixel under it as the key, keeps it in the settings and opens the options
    // again showing it.
    void pickFromPictureTakesTheTexturePixelUnderTheClick() {
        Program program;
        celforge::Picture picture(8, 8, celforge::PixelFormat::Bgr24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 77});
        program.workspace.Image1 = picture;
        program.workspace.notify(celforge::Change::All);
        // Actual size sets scale 1, and one zoom in doubles it to 2.
        program.commands->ActualSize1Click();
        program.commands->ZoomIn1Click();
        QCOMPARE(program.mainWindow->Image1->scale(), 2.0);

        QTimer::singleShot(0, program.optionsWindow, [&] { program.optionsWindow->PickButton->click(); });
        program.mainWindow->findChild<QAction*>("Options1")->trigger();
        // Pressing Pick hides the options window and puts the picture into pick mode, shown by the
        // cross cursor.
        QVERIFY(!program.optionsWindow->isVisible());
        QCOMPARE(program.mainWindow->Image1->cursor().shape(), Qt::CrossCursor);

        bool reopened = false;
        // Queued again: it runs once the click has reopened the options window, records that it is
        // open, then presses OK.
        QTimer::singleShot(0, program.optionsWindow, [&] {
            reopened = program.optionsWindow->isVisible();
            program.optionsWindow->OKBUT->click();
        });
        // Texture pixel (5, 3) covers widget pixels (10..11, 6..7) at 2x.
        QTest::mouseClick(program.mainWindow->Image1, Qt::LeftButton, {}, QPoint(2 * 5 + 1, 2 * 3 + 1));
        // Texture pixel (5, 3) was set to (5 × 30, 3 × 30, 77), that is (150, 90, 77). This shows
        // up both in the key fields and in the KEY_R, KEY_G and KEY_B settings.
        QVERIFY(reopened);
        QCOMPARE(program.optionsWindow->Edit1->text(), QString("150"));
        QCOMPARE(program.optionsWindow->Edit2->text(), QString("90"));
        QCOMPARE(program.optionsWindow->Edit3->text(), QString("77"));
        QSettings stored("Brindlecast", "Celforge");
        QCOMPARE(stored.value("KEY_R").toString(), QString("150"));
        QCOMPARE(stored.value("KEY_G").toString(), QString("90"));
        QCOMPARE(stored.value("KEY_B").toString(), QString("77"));
        // The cross cursor goes once the pick is made.
        QVERIFY(program.mainWindow->Image1->cursor().shape() != Qt::CrossCursor);
        // Clicks after the pick pick nothing.
        QTest::mouseClick(program.mainWindow->Image1, Qt::LeftButton, {}, QPoint(1, 1));
        // A click at (1, 1) lies over texture pixel (0, 0), which is (0, 0, 77). Edit1 still reads
        // 150, so pick mode ended.
        QCOMPARE(program.optionsWindow->Edit1->text(), QString("150"));
    }

    // The recent files kept by the last run fill the File menu's submenu; an item opens its file.
    void recentFilesMenuListsTheStoredFilesAndOpensThem() {
        QTemporaryDir dir;
        const QString wall = dir.filePath("wall.bmp");
        QImage(4, 2, QImage::Format_RGB888).save(wall, "BMP");
        // Stored under RECENT_1 before Program is made, so the start-up reading of settings fills
        // the menu.
        QSettings("Brindlecast", "Celforge").setValue("RECENT_1", wall);
        Program program;
        QMenu* recent = program.mainWindow->findChild<QMenu*>("RecentFiles1");
        QVERIFY(recent && recent->isEnabled());
        QVERIFY(program.mainWindow->findChild<QMenu*>("File1")->actions().contains(recent->menuAction()));
        QAction* first = recent->findChild<QAction*>("RecentFile1");
        QVERIFY(first->isVisible());
        QCOMPARE(first->toolTip(), wall);
        // Only one file is stored, so the second slot stays hidden.
        QVERIFY(!recent->findChild<QAction*>("RecentFile2")->isVisible());
        first->trigger();
        QCOMPARE(program.mainWindow->displayedPicture().width(), 4);
        // Opening from the menu also names the file in the title after "Celforge - ".
        QCOMPARE(program.mainWindow->windowTitle(), "Celforge - " + wall);
    }

    void secondaryWindowsOpenOverTheMiddleOfTheMainWindow() {
        Program program;
        program.mainWindow->move(40, 30);
        // The centre of the main window's frame after it is moved. Each secondary window's centre
        // must lie within 4 pixels of it in Manhattan distance.
        const QPoint middle = program.mainWindow->frameGeometry().center();
        using celforge::Window;
        // Each window is shown through the host, by its Window value, rather than directly.
        for (Window which : {Window::ContainerView, Window::TiledView, Window::BatchOutput}) program.host.showWindow(which);
        for (QWidget* shown : {static_cast<QWidget*>(program.containerView), static_cast<QWidget*>(program.tiledView),
                               static_cast<QWidget*>(program.batchWindow)})
            QVERIFY2((shown->frameGeometry().center() - middle).manhattanLength() <= 4, qPrintable(shown->objectName()));
    }

    void viewTiledShowsOnlyWithAPicture() {
        Program program;
        // With no picture loaded, the action leaves the tiled view hidden.
        program.mainWindow->findChild<QAction*>("ViewTiled1")->trigger();
        QVERIFY(!program.tiledView->isVisible());
        // Setting Image1 alone, without a notify, is enough for the next trigger to show the view.
        program.workspace.Image1 = celforge::Picture(4, 4, celforge::PixelFormat::Bgr24);
        program.mainWindow->findChild<QAction*>("ViewTiled1")->trigger();
        QVERIFY(program.tiledView->isVisible());
    }

    void closingTheMainWindowEndsTheProgramWithOthersOpen_data() {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("File > Exit") << true;
    }
    // Exit runs the forms layer's FileExit, which closes the main window like its close box.
    void closingTheMainWindowEndsTheProgramWithOthersOpen() {
        QFETCH(bool, byExit);
        Program program;
        program.batchWindow->show();
        program.tiledView->show();
        // Set only by the guard timer, so it tells a real quit from a forced one.
        bool timedOut = false;
        // Scheduled for after exec starts, so the close happens inside the running event loop.
        // Either path, Exit or the close box, runs with the batch and tiled windows still open.
        QTimer::singleShot(0, program.mainWindow, [&] {
            if (byExit)
                program.mainWindow->findChild<QAction*>("FileExitItem")->trigger();
            else
                program.mainWindow->close();
        });
        // A guard: if closing the main window does not end the program within 5 seconds, this
        // quits the loop and marks the failure.
        QTimer::singleShot(5000, qApp, [&] {
            timedOut = true;
            QApplication::quit();
        });
        // Returns once the application quits. The test passes only if that came from closing the
        // main window, not from the guard.
        QApplication::exec();
        QVERIFY(!timedOut);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
