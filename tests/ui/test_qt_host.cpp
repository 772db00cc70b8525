// The Qt host: file dialogs, busy cursor, clipboard, the batch window and the windows.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "core/system/errors.h"
#include "testsupport.h"
#include "ui/batch_window.h"
#include "ui/file_dialog.h"
#include "ui/qt_host.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// Runs `act` on the file dialog once it is open.
void whenDialogOpens(const std::function<void(QFileDialog&)>& act) {
    // The zero timer is queued before runFileDialog blocks in the dialog's loop, so it fires once
    // the dialog is up. It then searches the top-level widgets for a visible QFileDialog.
    QTimer::singleShot(0, [act] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible()) return act(*dialog);
        QFAIL("no file dialog open");
    });
}

void typeName(QFileDialog& dialog, const QString& name) {
    // Finds the file name box of the widget-based QFileDialog by its object name and sets the text
    // as if the user had typed it.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
}

}  // namespace

class TestQtHost : public QObject {
    Q_OBJECT
private slots:
    // A trailing space in a description is dropped before the parentheses, semicolon lists become
    // space-separated, a description already ending in its pattern is kept as it is, and an empty
    // string gives no filters.
    void filtersBecomeQtNameFilters() {
        const struct {
            std::string filter;
            QStringList expected;
        } cases[] = {
            {"Jedi Knight 16-bit MAT |*.mat|Windows Bitmap|*.bmp", {"Jedi Knight 16-bit MAT (*.mat)", "Windows Bitmap (*.bmp)"}},
            {"Pictures|*.bmp;*.jpg;*.mat", {"Pictures (*.bmp *.jpg *.mat)"}},
            {"Jedi Knight Color Map (*.cmp)|*.cmp", {"Jedi Knight Color Map (*.cmp)"}},
            {"", {}},
        };
        for (const auto& c : cases) QCOMPARE(qtNameFilters(c.filter), c.expected);
    }

    // The extension is added only when the last path part has no dot, so "/t.d/wall" still gets
    // ".bmp". An empty extension changes nothing, and "bmp" without a dot gains one.
    void defaultExtensionOnlyForANameWithout() {
        const struct {
            const char *path, *ext, *expected;
        } cases[] = {{"/t/wall", ".mat", "/t/wall.mat"},     {"/t/wall.bmp", ".mat", "/t/wall.bmp"},
                     {"/t.d/wall", ".bmp", "/t.d/wall.bmp"}, {"/t/wall", "", "/t/wall"},
                     {"/t/alpha", "bmp", "/t/alpha.bmp"}};
        for (const auto& c : cases) QCOMPARE(withDefaultExtension(c.path, c.ext), std::string(c.expected));
    }

    // filterIndex counts from 1, so the bitmap type is 2. The onTypeChange handler switches
    // defaultExt to ".bmp", the dialog's suffix follows it, and the typed "wall" comes back as
    // wall.bmp.
    void saveDialogAddsTheExtensionOfTheChosenTypeAndRemembers() {
        test::TempDir dir;
        FileDialog dialog;
        dialog.kind = FileDialog::Kind::Save;
        dialog.filter = "Jedi Knight 16-bit MAT |*.mat|Windows Bitmap|*.bmp";
        dialog.defaultExt = ".mat";
        dialog.initialDir = dir.path().string();
        int typeChanges = 0;
        dialog.onTypeChange = [&](FileDialog& d) {
            ++typeChanges;
            d.defaultExt = d.filterIndex == 1 ? ".mat" : ".bmp";
        };
        whenDialogOpens([](QFileDialog& qt) {
            // It asks before replacing a file, about the name with the type's extension.
            QVERIFY(!qt.testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(qt.defaultSuffix(), QString("mat"));
            qt.selectNameFilter("Windows Bitmap (*.bmp)");
            // The signal is emitted by hand so that the type-change handling runs as it would on
            // the user's choice.
            emit qt.filterSelected("Windows Bitmap (*.bmp)");
            QCOMPARE(qt.defaultSuffix(), QString("bmp"));
            typeName(qt, "wall");
            static_cast<QDialog&>(qt).accept();
        });
        // Accepting makes runFileDialog return true and fill filterIndex, fileName and fileNames
        // from the dialog.
        QVERIFY(runFileDialog(nullptr, dialog));
        QCOMPARE(typeChanges, 1);
        QCOMPARE(dialog.filterIndex, 2);
        QCOMPARE(dialog.fileName, dir.file("wall.bmp"));
        QCOMPARE(dialog.fileNames, std::vector<std::string>{dir.file("wall.bmp")});
        // The next use opens where the last one ended, with the same type.
        whenDialogOpens([&](QFileDialog& qt) {
            QCOMPARE(qt.selectedNameFilter(), QString("Windows Bitmap (*.bmp)"));
            QCOMPARE(QDir(qt.directory()).canonicalPath(), QDir(QString::fromStdString(dir.path().string())).canonicalPath());
            qt.reject();
        });
        QVERIFY(!runFileDialog(nullptr, dialog));
        QCOMPARE(dialog.fileName, dir.file("wall.bmp"));
    }

    void openMultipleGivesEverySelectedPath() {
        test::TempDir dir;
        // Each file holds one byte. notes.txt does not match the *.BMP filter, yet it is returned
        // because it was named explicitly. The result is sorted before comparing because the test
        // does not check the order.
        for (const char* name : {"a.bmp", "b.BMP", "notes.txt"}) test::writeBytes(dir.path() / name, {1});
        FileDialog dialog;
        dialog.kind = FileDialog::Kind::OpenMultiple;
        dialog.filter = "Windows BMP |*.BMP";
        dialog.initialDir = dir.path().string();
        whenDialogOpens([](QFileDialog& qt) {
            typeName(qt, "\"a.bmp\" \"b.BMP\" \"notes.txt\"");
            static_cast<QDialog&>(qt).accept();
        });
        QVERIFY(runFileDialog(nullptr, dialog));
        std::vector<std::string> chosen = dialog.fileNames;
        std::sort(chosen.begin(), chosen.end());
        QCOMPARE(chosen, (std::vector<std::string>{dir.file("a.bmp"), dir.file("b.BMP"), dir.file("notes.txt")}));
    }

    // The host keeps its own busy state, so two trues push one override cursor, one false removes
    // it, and a further false does nothing.
    void busyCursorNeverStacks() {
        QtHost host;
        QVERIFY(!QApplication::overrideCursor());
        host.setBusyCursor(true);
        host.setBusyCursor(true);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        host.setBusyCursor(false);
        QVERIFY(!QApplication::overrideCursor());
        host.setBusyCursor(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A message shown during busy work has the normal cursor; the busy one comes back after.
    void messageBoxShowsTheNormalCursor() {
        QtHost host;
        host.setBusyCursor(true);
        Qt::CursorShape whileShown = Qt::WaitCursor;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool titleFits = false;
        QTimer::singleShot(0, [&] {
            whileShown = QApplication::overrideCursor()->shape();
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
            // The title has room beside the window manager's buttons.
            titleFits = box->width() > box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100;
            box->accept();
        });
        // showMessage returns only once the box is accepted, after which the wait cursor is back.
        host.showMessage("cemold.mat: Read beyond end of file");
        QCOMPARE(text, QString("cemold.mat: Read beyond end of file"));
        QCOMPARE(icon, QMessageBox::Warning);
        QVERIFY(titleFits);
        QCOMPARE(whileShown, Qt::ArrowCursor);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        host.setBusyCursor(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A 565 picture comes back as its 24-bit conversion. After clearing, getting throws an Error,
    // and plain text throws "Unsupported clipboard format". Putting an empty picture after a real
    // one leaves nothing to get.
    void clipboardCarriesPictures() {
        QtHost host;
        Picture picture(3, 2, PixelFormat::Rgb565);
        picture.fill(Rgb{255, 0, 0});
        picture.setPixel(2, 1, Rgb{0, 0, 255});
        host.clipboardPut(picture);
        const Picture pasted = host.clipboardGet();
        QVERIFY(pasted == picture.converted(PixelFormat::Bgr24));
        host.clipboardClear();
        QVERIFY_THROWS_EXCEPTION(Error, host.clipboardGet());
        QApplication::clipboard()->setText("not a picture");
        try {
            host.clipboardGet();
            QFAIL("no error");
        } catch (const Error& error) {
            QCOMPARE(QString(error.what()), QString("Unsupported clipboard format"));
        }
        host.clipboardPut(picture);
        host.clipboardPut(Picture());
        QVERIFY_THROWS_EXCEPTION(Error, host.clipboardGet());
    }

    // The host forwards batch calls to the form given to setBatchForm. Clearing the log drops
    // earlier lines, and the maximum is 100 until it is set. The memo is read-only and the bar is
    // 16 pixels high.
    void batchOperationsReachTheBatchWindow() {
        QtHost host;
        BatchWindow batch;
        host.setBatchForm(&batch);
        QCOMPARE(batch.ProgressBar1->maximum(), 100);
        host.batchAppendLine("old");
        host.batchClearLog();
        host.batchAppendLine("3 File(s) selected to convert");
        host.batchAppendLine("Saved /t/a.mat");
        host.batchSetProgressMax(3);
        host.batchSetProgressPosition(2);
        QCOMPARE(batch.Memo1->toPlainText(), QString("3 File(s) selected to convert\nSaved /t/a.mat"));
        QCOMPARE(batch.ProgressBar1->maximum(), 3);
        QCOMPARE(batch.ProgressBar1->value(), 2);
        QVERIFY(batch.Memo1->isReadOnly());
        QCOMPARE(batch.ProgressBar1->height(), 16);
    }

    // Windows are registered by Window id. runModal returns true on accept, false on reject, and
    // false for an id that was never set.
    void windowsShowHideAndRunModally() {
        QtHost host;
        QWidget tiled;
        QDialog options;
        host.setWindow(Window::TiledView, &tiled);
        host.setWindow(Window::Options, &options);
        host.showWindow(Window::TiledView);
        QVERIFY(tiled.isVisible());
        host.hideWindow(Window::TiledView);
        QVERIFY(!tiled.isVisible());
        // The queued accept or reject ends the modal loop that runModal enters.
        QTimer::singleShot(0, &options, &QDialog::accept);
        QVERIFY(host.runModal(Window::Options));
        QTimer::singleShot(0, &options, &QDialog::reject);
        QVERIFY(!host.runModal(Window::Options));
        QVERIFY(!host.runModal(Window::About));  // not set: nothing runs
    }

    // QTRY_VERIFY polls while processing events, up to its default timeout, so tickCount must rise
    // by at least 10 within that time.
    void tickCountMovesForward() {
        QtHost host;
        const std::uint64_t start = host.tickCount();
        QTRY_VERIFY(host.tickCount() >= start + 10);
    }
};

QTEST_MAIN(TestQtHost)
#include "test_qt_host.moc"
