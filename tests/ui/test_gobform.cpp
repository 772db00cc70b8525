// The container view window over its logic, on a real container.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "core/gobview.h"
#include "core/workspace.h"
#include "scripted_host.h"
#include "testsupport.h"
#include "ui/gobform.h"

using namespace celforge;

namespace {
// Relative path to a real container; the test skips when the file is absent, so it only runs from
// a working directory where this path resolves.
const char* const Demo =
    "../shared/realdata/jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob";

// findChild returns null when no QLabel has that objectName, so a renamed label crashes here
// instead of failing a comparison.
QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
}  // namespace

class TestGobForm : public QObject {
    Q_OBJECT
private slots:
    void selectingAndLoadingShowTheTexture() {
        if (!std::filesystem::exists(Demo)) QSKIP("no real files");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        ui::Tgobview window(logic);
        QCOMPARE(window.windowTitle(), QString("Container View"));
        QCOMPARE(labelText(window, "Label3"), QString("Label3"));
        QCOMPARE(labelText(window, "Label4"), QString("na"));

        // The logic's path field is set before opening, then the view is shown and refreshed with
        // changed, after which the window's list must hold the entries.
        logic.Label1 = Demo;
        logic.opengob(Demo);
        logic.show();
        logic.changed();
        auto* list = window.findChild<QListWidget*>("ListBox1");
        QVERIFY(list->count() > 10);
        // Label14 must show the list's item count as a number.
        QCOMPARE(labelText(window, "Label14"), QString::number(list->count()));

        // Selecting a row must update the name, the bit depth (8 or 16) and the width labels from
        // the logic's preview picture.
        list->setCurrentRow(0);  // the user selects the first MAT
        QCOMPARE(labelText(window, "Label4"), list->item(0)->text());
        const QString bits = labelText(window, "Label15");
        QVERIFY(bits == "8" || bits == "16");
        QVERIFY(!logic.Image1.empty());
        QCOMPARE(labelText(window, "Label16"), QString::number(logic.Image1.width()));

        // The preview is copied before Load so the workspace picture can be compared with what the
        // view showed.
        const Picture preview = logic.Image1;
        window.findChild<QPushButton*>("Button1")->click();  // Load
        QCOMPARE(ws.Image1.width(), preview.width());
        QVERIFY(ws.Image1 == preview);
        QCOMPARE(QString::fromStdString(ws.Label8), bits);
        // After Load the workspace reports the same bit depth the view showed, and its Label3
        // reads 1.
        QCOMPARE(QString::fromStdString(ws.Label3), QString("1"));
        QVERIFY(!ws.Image1.empty());
    }
};

QTEST_MAIN(TestGobForm)
#include "test_gobform.moc"
