// The main window: menus and their handlers, the T key, the colour grid, the picture and readout.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include "ui/main_window.h"
#include "ui/picture_view.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// Every command and event records its handler's name when it runs; the key handler takes T.
struct Recorder {
    // Handler names in the order they ran; tests clear it between checks.
    QStringList calls;
    // The callbacks capture this, so the Recorder must outlive any window given these events.
    MainWindow::Events handlers() {
        MainWindow::Events events;
        // A command records its handler field, so each item is identified by the handler string it
        // carries, not by its caption.
        events.command = [this](const MainCommand& command) { calls << command.handler; };
        events.colourMapChosen = [this] { calls << "ComboBox1Change"; };
        // The second recent entry, for example, records "openRecent 1".
        events.recentChosen = [this](int index) { calls << QString("openRecent %1").arg(index); };
        // Returning true claims the key; every key but T returns false so it passes on to the
        // focused control.
        events.keyDown = [this](int key) {
            if (key != Qt::Key_T) return false;
            calls << "FormShortCut";
            return true;
        };
        return events;
    }
};

// A menu entry as the user sees it: caption, objectName and handler; "-" marks a separator.
struct Entry {
    // entriesOf leaves handler empty; only the expected lists fill it.
    QString caption, name, handler;
};
// Its caption "-" is what checkMenu uses to skip triggering.
const Entry Sep{"-", "", ""};

QList<Entry> entriesOf(const QList<QAction*>& actions) {
    QList<Entry> result;
    // Separators map to Sep so they compare equal on caption and empty name.
    for (QAction* action : actions) result << (action->isSeparator() ? Sep : Entry{action->text(), action->objectName(), ""});
    return result;
}

// Matches the bar text including its ampersand, e.g. "&File"; returns null when no top-level
// action has that text.
QAction* barItem(MainWindow& form, const QString& caption) {
    for (QAction* action : form.menuBar()->actions())
        if (action->text() == caption) return action;
    return nullptr;
}

// Expected bar menus, their items in order; Recent Files has an empty handler because triggering
// the submenu action itself must run nothing.
const QList<QPair<QString, QList<Entry>>> Menus = {
    {"&File",
     {{"&Open Image", "FileOpenItem", "FileOpen"},
      {"Open Mat from container", "OpenGOBGOO1", "OpenGOBGOO1Click"},
      {"New Container…", "NewContainer1", "NewContainer1Click"},
      {"&Recent Files", "RecentFiles1", ""},  // a submenu: its items run openRecent
      {"&Save Image As", "FileSaveItem", "FileSaveAs"},
      Sep,
      {"Open Color Map (CMP)", "LoadColorMapCMP1", "LoadCMP1Click"},
      {"Save CMP As", "SaveCMPas1", "SaveCMPas1Click"},
      Sep,
      {"Export Cels as Strip…", "ExportCelsasStrip1", "ExportCelsasStrip1Click"},
      {"Import Strip as Cels…", "ImportStripasCels1", "ImportStripasCels1Click"},
      Sep,
      {"Batch Convert BMP->MAT", "BatchConvertBMPs1", "BatchConvertBMPs1Click"},
      Sep,
      {"Close Image", "CloseImage1", "CloseImage1Click"},
      Sep,
      {"E&xit", "FileExitItem", "FileExit"}}},
    {"&Edit",
     {{"&Copy", "Copy1", "Copy1Click"},
      {"&Paste", "Paste1", "Paste1Click"},
      Sep,
      {"Clear ClipBoard", "ClearClipBoard1", "ClearClipBoard1Click"}}},
    {"&View",
     {{"Zoom &In", "ZoomIn1", "ZoomIn1Click"},
      {"Zoom &Out", "ZoomOut1", "ZoomOut1Click"},
      {"&Actual Size", "ActualSize1", "ActualSize1Click"},
      {"&Fit to Window", "FitToWindow1", "FitToWindow1Click"},
      Sep,
      {"&Preview in Colour Map", "PreviewinColourMap1", "PreviewinColourMap1Click"},
      {"&Compare with Output", "CompareWithOutput1", "CompareWithOutput1Click"}}},
    {"&Tools",
     {{"Add Cell", "AddCell1", "N5Click"},
      {"View Tiled", "ViewTiled1", "ViewTiled1Click"},
      {"Save Alpha Channel", "SaveAlphaChannel1", "SaveAlphaChannel1Click"},
      {"View as Transparent", "ViewasTransparent1", "ViewasTransparent1Click"}}},
    {"&Help", {{"&About...", "HelpAboutItem", "HelpAbout"}}},
};

// The picture's context menu reuses the Edit and Tools handlers under its own objectNames, e.g.
// Copy2 runs Copy1Click.
const QList<Entry> PictureMenu = {{"Copy", "Copy2", "Copy1Click"},
                                  {"Paste", "Paste2", "Paste1Click"},
                                  Sep,
                                  {"BackGround Color", "BackGroundColor1", "BackGroundColor1Click"},
                                  Sep,
                                  {"Add Cell", "N5", "N5Click"},
                                  {"View Tiled", "ViewTiled2", "ViewTiled1Click"}};

// Checks captions, names and separators in order, then triggers each item (enabled first, as
// some start disabled) and expects exactly its handler to run.
void checkMenu(const QList<QAction*>& actions, const QList<Entry>& expected, Recorder& recorder) {
    const QList<Entry> actual = entriesOf(actions);
    // Sizes are compared first so the index loop below stays within both lists.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].caption, expected[i].caption);
        QCOMPARE(actual[i].name, expected[i].name);
        if (expected[i].caption == "-") continue;
        recorder.calls.clear();
        // A disabled action's trigger does nothing, so an item that starts disabled would
        // otherwise record no call.
        actions[i]->setEnabled(true);
        actions[i]->trigger();
        // An empty handler expects no call at all rather than one empty name.
        QCOMPARE(recorder.calls, expected[i].handler.isEmpty() ? QStringList{} : QStringList{expected[i].handler});
    }
}

// grab renders the widget into a pixmap, so pixels can be checked without reading the screen.
QImage render(QWidget* widget) { return widget->grab().toImage(); }

// Shows the window and waits until it has the keyboard, as a user's window would.
bool showActive(MainWindow& form) {
    form.show();
    form.activateWindow();
    // QTest key clicks go through the focus widget, so the window must be active before keys are
    // sent.
    return QTest::qWaitForWindowActive(&form);
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menuBarHoldsTheMenusAndTheOptionsItem() {
        MainWindow form;
        QStringList captions;
        for (QAction* action : form.menuBar()->actions()) captions << action->text();
        QCOMPARE(captions, (QStringList{"&File", "&Edit", "&View", "&Options", "&Tools", "&Help"}));
        QAction* options = barItem(form, "&Options");
        QCOMPARE(options->objectName(), QString("Options1"));
        // Options has no submenu: triggering it runs its own handler directly.
        QVERIFY(options->menu() == nullptr);
        Recorder recorder;
        form.setEvents(recorder.handlers());
        options->trigger();
        QCOMPARE(recorder.calls, QStringList{"Options1Click"});
    }

    void everyMenuItemRunsItsHandler() {
        MainWindow form;
        Recorder recorder;
        form.setEvents(recorder.handlers());
        for (const auto& [caption, entries] : Menus) {
            QAction* item = barItem(form, caption);
            // QVERIFY2 prints the caption, so a missing or menu-less bar item is named in the
            // failure.
            QVERIFY2(item && item->menu(), qPrintable(caption));
            checkMenu(item->menu()->actions(), entries, recorder);
        }
        // The picture and grid context menus are checked with the same recorder as the bar menus.
        checkMenu(form.PopupMenu->actions(), PictureMenu, recorder);
        checkMenu(form.gridMenu->actions(), {{"Load CMP", "LoadCMP1", "LoadCMP1Click"}}, recorder);
        // View as Transparent toggles, so its action must be checkable.
        QVERIFY(form.ViewasTransparent1->isCheckable());
    }

    // The submenu lists the paths it is given, a long one shortened in the middle, and each
    // item runs openRecent with its place; with no file it is disabled.
    void recentFilesSubmenuRunsOpenRecentWithThePlace() {
        MainWindow form;
        Recorder recorder;
        form.setEvents(recorder.handlers());
        // With no recent file the submenu starts disabled.
        QVERIFY(!form.RecentFiles1->isEnabled());
        // A 200-character directory forces the shortened caption.
        const std::string longPath = "/home/user/" + std::string(200, 'd') + "/wall.mat";
        form.setRecentFiles({"/tmp/a&b.bmp", longPath});
        QVERIFY(form.RecentFiles1->isEnabled());
        const QList<QAction*> items = form.RecentFiles1->actions();
        // The ampersand in the path is doubled so it shows literally, while the "&1" prefix gives
        // the first item its mnemonic.
        QCOMPARE(items[0]->text(), QString("&1 /tmp/a&&b.bmp"));
        // U+2026 is the ellipsis that stands for the cut middle, while the file name stays at the
        // end.
        QVERIFY(items[1]->text().contains(QChar(0x2026)) && items[1]->text().endsWith("wall.mat"));
        // The tooltip keeps the full path the caption shortens.
        QCOMPARE(items[1]->toolTip(), QString::fromStdString(longPath));
        // A third action exists but stays hidden when only two paths are given, so the submenu
        // shows as many items as paths.
        QVERIFY(items[1]->isVisible() && !items[2]->isVisible());
        items[1]->trigger();
        // The index is the zero-based place in the list given to setRecentFiles.
        QCOMPARE(recorder.calls, QStringList{"openRecent 1"});
        form.setRecentFiles({});
        // An empty list disables the submenu again and hides the items shown before.
        QVERIFY(!form.RecentFiles1->isEnabled() && !items[0]->isVisible());
    }

    void toolBarButtonsRunTheirCommands() {
        MainWindow form;
        Recorder recorder;
        form.setEvents(recorder.handlers());
        const QList<QPair<QString, QString>> buttons = {{"SpeedButton1", "FileOpen"},
                                                        {"SpeedButton2", "FileSaveAs"},
                                                        {"SpeedButton4", "BatchConvertBMPs1Click"},
                                                        {"SpeedButton3", "HelpAbout"}};
        // Tooltips in the same order as the buttons above.
        const QStringList hints = {"Open a MAT or BMP", "Save Image As", "Batch Convert BMP's", "About Celforge"};
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            auto* button = form.findChild<QAbstractButton*>(buttons[i].first);
            QVERIFY(button);
            // Each tool button must keep a fixed 32 by 32 size.
            QCOMPARE(button->size(), QSize(32, 32));
            QCOMPARE(button->toolTip(), hints[i]);
            recorder.calls.clear();
            button->click();
            QCOMPARE(recorder.calls, QStringList{buttons[i].second});
        }
    }

    void keysRunTheirCommands_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("handler");
        // Modifiers travel through the data table as int and are cast back to KeyboardModifiers at
        // the click.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << "FileOpen";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "FileSaveAs";
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << "FileExit";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "Copy1Click";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "Paste1Click";
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << "HelpAbout";
        QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << ctrl << "ZoomIn1Click";
        // Both Ctrl+plus and Ctrl+= must reach the zoom-in handler.
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "ZoomIn1Click";
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << ctrl << "ZoomOut1Click";
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << "ActualSize1Click";
    }
    void keysRunTheirCommands() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, handler);
        MainWindow form;
        Recorder recorder;
        form.setEvents(recorder.handlers());
        QVERIFY(showActive(form));
        // Exactly one handler must run per key, so a shortcut bound twice would fail here.
        QTest::keyClick(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(recorder.calls, QStringList{handler});
    }

    void handlerErrorIsReportedAndTheWindowGoesOn() {
        MainWindow form;
        MainWindow::Events events;
        // Every command throws, so any triggered item exercises the error path.
        events.command = [](const MainCommand&) { throw std::runtime_error("Unsupported clipboard format"); };
        form.setEvents(events);
        std::string reported;
        // The window must catch the exception from the handler and pass its message to onError
        // instead of letting it escape trigger.
        form.onError = [&](const std::string& text) { reported = text; };
        form.findChild<QAction*>("Copy1")->trigger();
        QCOMPARE(QString::fromStdString(reported), QString("Unsupported clipboard format"));
    }

    void tKeyReachesTheShortcutBeforeAnyControl_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("T") << int(Qt::NoModifier);
        QTest::newRow("Shift+T") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+T") << int(Qt::ControlModifier);
        QTest::newRow("Alt+T") << int(Qt::AltModifier);
    }
    void tKeyReachesTheShortcutBeforeAnyControl() {
        QFETCH(int, modifiers);
        MainWindow form;
        Recorder recorder;
        form.setEvents(recorder.handlers());
        QVERIFY(showActive(form));
        // Focus goes to the combo box's line edit, which would otherwise take T as typed text.
        form.ComboBox1->setFocus();
        QLineEdit* edit = form.ComboBox1->lineEdit();
        QVERIFY(edit->hasFocus());
        // Each modifier variant must be intercepted by the window before the focused edit sees it.
        QTest::keyClick(edit, Qt::Key_T, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(recorder.calls, QStringList{"FormShortCut"});
        // The text stays "None", so the T never reached the edit, and Alt+T did not open the Tools
        // menu.
        QCOMPARE(form.ComboBox1->currentText(), QString("None"));
        QVERIFY(!form.findChild<QMenu*>("Tools1")->isVisible());
        // Other keys pass on unchanged.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(form.ComboBox1->currentText(), QString("Nonex"));
        QCOMPARE(recorder.calls, (QStringList{"FormShortCut", "ComboBox1Change"}));
    }

    void gridShowsItsPaletteAtPaintTime() {
        // The grid keeps a pointer to colours, so a later change to the array shows at the next
        // paint without another setPalette.
        Palette768 colours = DefaultPalette();
        MainWindow form;
        form.gridPalette->setPalette(&colours);
        // 112 is 16 cells of 7 pixels on each side.
        QCOMPARE(form.gridPalette->size(), QSize(112, 112));
        auto check = [&] {
            const QImage image = render(form.gridPalette);
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) {
                    // Three bytes per entry: cell r = 1, c = 2 is entry 18, bytes 54 to 56.
                    const std::size_t i = 3 * static_cast<std::size_t>(16 * r + c);
                    const QRgb expected = qRgb(colours[i], colours[i + 1], colours[i + 2]);
                    // Centre and both corners: the cell is filled whole, without border.
                    for (QPoint at : {QPoint(c * 7 + 3, r * 7 + 3), QPoint(c * 7, r * 7), QPoint(c * 7 + 6, r * 7 + 6)})
                        QCOMPARE(image.pixel(at), expected);
                }
        };
        check();
        // The default palette's entry 1 must show pure green at the centre of the second cell of
        // the first row.
        QCOMPARE(render(form.gridPalette).pixel(1 * 7 + 3, 3), qRgb(0, 255, 0));
        // Each byte becomes i * 13 + 5 kept to 8 bits, e.g. byte 20 gives 265, stored as 9.
        for (std::size_t i = 0; i < 768; ++i) colours[i] = static_cast<std::uint8_t>(i * 13 + 5);
        check();
    }

    void pointerOverThePictureReportsItsPixel() {
        MainWindow form;
        Picture picture(40, 30, PixelFormat::Rgb565);
        // The window keeps the pointer, so picture must outlive its display.
        form.setDisplayedPicture(&picture);
        // At 1:1 the picture widget takes the picture's exact size.
        QCOMPARE(form.Image1->size(), QSize(40, 30));
        QList<QPoint> reported;
        MainWindow::Events events;
        events.pointerMoved = [&](int x, int y) { reported << QPoint(x, y); };
        form.setEvents(events);
        // The two corners and one inner point; at 1:1 widget and picture coordinates coincide.
        for (QPoint at : {QPoint(0, 0), QPoint(12, 20), QPoint(39, 29)}) {
            QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(form.Image1->mapToGlobal(at)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers synchronously, so reported is filled before the comparison.
            QApplication::sendEvent(form.Image1, &event);
        }
        QCOMPARE(reported, (QList<QPoint>{{0, 0}, {12, 20}, {39, 29}}));
    }

    void transparentDisplayShowsTheBackgroundColour() {
        MainWindow form;
        Picture picture(20, 10, PixelFormat::Bgr24);
        // Black fill with a red block; pixel (6, 1) below falls inside the block.
        picture.fill(Rgb{0, 0, 0});
        picture.fill(5, 0, 5, 5, Rgb{200, 10, 10});
        form.setDisplayedPicture(&picture);
        form.setBackgroundColour(QColor(255, 255, 0));
        // Opaque display: black shows as black, and outside the picture the panel shows the
        // background colour.
        form.setTransparentDisplay(false);
        QCOMPARE(render(form.Panel1).pixel(1, 1), qRgb(0, 0, 0));
        QCOMPARE(render(form.Panel1).pixel(100, 100), qRgb(255, 255, 0));
        // Transparent display: black pixels of this 24-bit picture take the background colour
        // while other colours stay.
        form.setTransparentDisplay(true);
        const QImage shown = render(form.Panel1);
        QCOMPARE(shown.pixel(1, 1), qRgb(255, 255, 0));
        QCOMPARE(shown.pixel(6, 1), qRgb(200, 10, 10));
    }

    void transparentDisplayShowsAPicturesAlphaOverACheckerboard() {
        MainWindow form;
        // Bgra32 keeps alpha in byte 3 of each 4-byte pixel.
        Picture picture(32, 16, PixelFormat::Bgra32);
        picture.fill(Rgb{200, 10, 10});
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) picture.row(y)[4 * x + 3] = 0;  // the left half is transparent
        form.setDisplayedPicture(&picture);
        form.setBackgroundColour(QColor(255, 255, 0));
        form.setTransparentDisplay(false);
        // While transparency is off, the alpha is ignored and the left half shows its colour.
        QCOMPARE(render(form.Panel1).pixel(1, 1), qRgb(200, 10, 10));
        form.setTransparentDisplay(true);
        const QImage shown = render(form.Panel1);
        // Alpha-zero pixels show a grey 204 and white checkerboard; pixels (1, 1) and (9, 1) fall
        // on squares of different shade.
        QCOMPARE(shown.pixel(1, 1), qRgb(204, 204, 204));
        QCOMPARE(shown.pixel(9, 1), qRgb(255, 255, 255));
        // The opaque right half keeps its own colour over the checkerboard.
        QCOMPARE(shown.pixel(20, 5), qRgb(200, 10, 10));
        QCOMPARE(shown.pixel(100, 100), qRgb(255, 255, 0));  // the panel around the picture
    }

    void colourMapSelectionIsTheChosenEntryOnly() {
        MainWindow form;
        // With no entry chosen the selection is an empty string.
        QCOMPARE(form.selectedColourMap(), QString());
        form.ComboBox1->addItems({"(Jedi)dflt.cmp", "(MotS)dflt.cmp"});
        form.ComboBox1->setCurrentIndex(1);
        QCOMPARE(form.selectedColourMap(), QString("(MotS)dflt.cmp"));
        // Edited text that matches no list entry yields an empty string, so only an exact entry
        // counts as chosen.
        form.ComboBox1->setEditText("(MotS)dflt.cmpx");
        QCOMPARE(form.selectedColourMap(), QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
