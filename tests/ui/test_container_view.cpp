// The container view window over its logic, on a real container.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "core/format/formats/bmp.h"
#include "core/format/formats/png.h"
#include "core/forms/gobview.h"
#include "core/forms/workspace.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "settings_sandbox.h"
#include "scripted_host.h"
#include "testsupport.h"
#include "ui/container_view.h"
#include "ui/elided_label.h"
#include "window_geometry.h"
#include "core/system/paths.h"

using namespace celforge;

namespace {
const char* const Demo =
    "../shared/realdata/jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob";

const char* const Mat8 =
    "../shared/realdata/jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob__ungob/3do/mat/gozxwing09.mat";
const char* const Mat16 = "../shared/realdata/jk/16bit/flr_grt.mat";

QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

// What Open Mat from container does with the logic: lists the container and shows the window.
void openContainer(GobView& logic, const std::string& path) {
    logic.Label1 = path;
    logic.opengob(path);
    logic.show();
    logic.changed();
}

// Selects the row as a user would and checks that the labels and the drawn preview are those of
// the entry: the depth, the size, and pixels at the corners and the middle.
void selectAndCheck(QWidget& window, const GobView& logic, int row, const QString& bits, int width, int height) {
    auto* list = window.findChild<QListWidget*>("ListBox1");
    list->setCurrentRow(row);
    QCOMPARE(labelText(window, "Label4"), list->item(row)->text());
    QCOMPARE(labelText(window, "Label15"), bits);
    QCOMPARE(labelText(window, "Label16"), QString::number(width));
    QCOMPARE(labelText(window, "Label17"), QString::number(height));
    const QImage& shown = window.findChild<ui::ContainerPreview*>("Image1")->image();
    QCOMPARE(shown.size(), QSize(width, height));
    QCOMPARE(logic.Image1.width(), width);
    for (const QPoint p : {QPoint(0, 0), QPoint(width - 1, height - 1), QPoint(width / 2, height / 3)}) {
        const Rgb c = logic.Image1.pixel(p.x(), p.y());
        QCOMPARE(shown.pixel(p), qRgb(c.r, c.g, c.b));
    }
}
}  // namespace

class TestGobForm : public QObject {
    Q_OBJECT

private slots:
    void convertAllWritesTheChosenKindAndTheChoiceIsKept() {
        test::SettingsSandbox sandbox;  // the choice is read from and kept in the settings
        test::TempDir dir;
        const std::string gob = test::GobBuilder()
                                    .add("mat\\wall.mat", test::MatBuilder::rgb565().texture(4, 2, 1).bytes())
                                    .write(dir, "small.gob");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        {
            ui::ContainerView window(logic);
            auto* choice = window.findChild<QComboBox*>("ConvertAllFormat");
            QVERIFY(choice);
            QCOMPARE(choice->currentIndex(), 0);
            QCOMPARE(window.findChild<QPushButton*>("Button2")->text(), QString("Convert All to Bitmap"));
            choice->setCurrentIndex(1);
            QCOMPARE(window.findChild<QPushButton*>("Button2")->text(), QString("Convert All to PNG"));
            window.show();  // the layout places the controls when the window is shown
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(!choice->geometry().intersects(window.findChild<QPushButton*>("Button2")->geometry()));
            QVERIFY(!choice->geometry().intersects(window.findChild<QPushButton*>("Button1")->geometry()));
        }
        ui::ContainerView reopened(logic);
        QCOMPARE(reopened.findChild<QComboBox*>("ConvertAllFormat")->currentIndex(), 1);
        openContainer(logic, gob);
        host.accept((dir.path() / "small").string());  // a new folder beside it, the format kept
        reopened.findChild<QPushButton*>("Button2")->click();
        QCOMPARE(host.dialogs.back().kind, FileDialog::Kind::Folder);
        QCOMPARE(host.dialogs.back().initialDir, folderPart(gob));
        // The folder beside it does not exist yet: the container's own folder is proposed.
        QCOMPARE(host.dialogs.back().fileName, dir.path().string());
        QCOMPARE(host.dialogs.back().filterIndex, 2);
        const std::filesystem::path png = dir.path() / "small" / "wall.PNG";
        QVERIFY2(host.batchLog.at(0).starts_with("Saved " + png.string()), host.batchLog[0].c_str());
        QCOMPARE(loadpng(png.string()).width(), 4);
    }

    // Typing "gozwing" narrows the list to the wing textures (gozxwing.., gozywing.., gozawing..),
    // keeping their order; emptying the box lists every MAT again.
    void filterBoxNarrowsTheListAsTheUserTypes() {
        if (!std::filesystem::exists(Demo)) QSKIP("no real files");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        ui::ContainerView window(logic);
        openContainer(logic, Demo);
        auto* list = window.findChild<QListWidget*>("ListBox1");
        const int all = list->count();
        auto* filter = window.findChild<QLineEdit*>("FilterBox");
        QVERIFY(filter);
        QTest::keyClicks(filter, "gozwing");
        QCOMPARE(list->count(), 26);
        for (int row = 0; row < list->count(); ++row) QVERIFY(list->item(row)->text().contains("wing", Qt::CaseInsensitive));
        list->setCurrentRow(3);
        QCOMPARE(labelText(window, "Label4"), list->item(3)->text());
        filter->clear();
        QCOMPARE(list->count(), all);
        QCOMPARE(list->currentItem()->text(), labelText(window, "Label4"));  // the selection stays
    }

    // The preview fits a tall texture whole into the panel at any window size.
    void previewFitsAnyAspect() {
        ui::ContainerPreview preview;
        preview.resize(186, 183);
        QImage tall(128, 256, QImage::Format_RGB32);
        tall.fill(Qt::red);
        preview.setImage(tall);
        QVERIFY(preview.rect().contains(preview.pictureRect()));
        QCOMPARE(preview.pictureRect().height(), 183);
        QCOMPARE(preview.pictureRect().width(), 91);
        preview.resize(700, 600);
        QCOMPARE(preview.pictureRect().size(), QSize(256, 512));  // the largest whole factor that fits
        QCOMPARE(preview.pictureRect().center().x(), preview.rect().center().x());
    }

    void selectingAndLoadingShowTheTexture() {
        if (!std::filesystem::exists(Demo)) QSKIP("no real files");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        ui::ContainerView window(logic);
        QCOMPARE(window.windowTitle(), QString("Container View"));
        QCOMPARE(labelText(window, "Label3"), QString("Label3"));
        QCOMPARE(labelText(window, "Label4"), QString("na"));

        openContainer(logic, Demo);
        auto* list = window.findChild<QListWidget*>("ListBox1");
        QVERIFY(list->count() > 10);
        QCOMPARE(labelText(window, "Label14"), QString::number(list->count()));

        list->setCurrentRow(0);  // the user selects the first MAT
        QCOMPARE(labelText(window, "Label4"), list->item(0)->text());
        // The container's long path does not fit: it is all there as a tool tip.
        QCOMPARE(window.findChild<QLabel*>("Label1")->toolTip(), QString(Demo));
        QCOMPARE(window.findChild<QLabel*>("Label16")->toolTip(), QString());
        const QString bits = labelText(window, "Label15");
        QVERIFY(bits == "8" || bits == "16");
        QVERIFY(!logic.Image1.empty());
        QCOMPARE(labelText(window, "Label16"), QString::number(logic.Image1.width()));

        const Picture preview = logic.Image1;
        window.findChild<QPushButton*>("Button1")->click();  // Load
        QCOMPARE(ws.Image1.width(), preview.width());
        QVERIFY(ws.Image1 == preview);
        QCOMPARE(QString::fromStdString(ws.Label8), bits);
        QCOMPARE(QString::fromStdString(ws.Label3), QString("1"));
        QVERIFY(!ws.Image1.empty());
    }

    // An 8-bit and a 16-bit texture in one container: both previewed at their size with their
    // own pixels; Convert All writes a BMP of each and logs every one, then "-Done-".
    void bothDepthsAndConvertAll() {
        test::SettingsSandbox sandbox;  // Convert All as its default, BMP
        if (!std::filesystem::exists(Mat8) || !std::filesystem::exists(Mat16)) QSKIP("no real files");
        test::TempDir dir;
        const std::string gob = test::GobBuilder()
                                    .add("mat\\gozxwing09.mat", test::readBytes(Mat8))
                                    .add("jkl\\level.jkl", {'x'})
                                    .add("mat\\flr_grt.mat", test::readBytes(Mat16))
                                    .write(dir, "mixed.gob");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        ui::ContainerView window(logic);
        openContainer(logic, gob);
        QCOMPARE(window.findChild<QListWidget*>("ListBox1")->count(), 2);
        QCOMPARE(labelText(window, "Label3"), QString("3"));
        selectAndCheck(window, logic, 0, "8", 128, 128);
        selectAndCheck(window, logic, 1, "16", 224, 256);

        // Convert All to Bitmap, into another folder than the one proposed.
        host.accept((dir.path() / "mixed").string(), 1);
        window.findChild<QPushButton*>("Button2")->click();
        QVERIFY(host.messages.empty());
        const std::filesystem::path folder = dir.path() / "mixed";
        QCOMPARE(host.batchLog.size(), std::size_t{3});
        QVERIFY2(host.batchLog[0].starts_with("Saved " + (folder / "gozxwing09.BMP").string()), host.batchLog[0].c_str());
        QVERIFY2(host.batchLog[1].starts_with("Saved " + (folder / "flr_grt.BMP").string()), host.batchLog[1].c_str());
        QCOMPARE(QString::fromStdString(host.batchLog[2]), QString("-Done-"));
        const Picture bmp8 = readbmp(test::readBytes(folder / "gozxwing09.BMP"));
        const Picture bmp16 = readbmp(test::readBytes(folder / "flr_grt.BMP"));
        QCOMPARE(bmp8.width(), 128);
        QCOMPARE(bmp16.width(), 224);
        QCOMPARE(bmp16.height(), 256);
        QVERIFY(bmp16.pixel(100, 100) == logic.Image1.pixel(100, 100));
    }

    // A 256x256 texture under a long stored name: at the designed size and grown, no control
    // covers another and no text is cut (the name gives way in the middle and shows whole as a
    // tool tip); the preview shows the whole picture, shrunk to fit, then at 1:1 once it can.
    void longNameAndLargeTextureFit() {
        test::TempDir dir;
        const std::string longName = "3do\\mat\\goztiex12_with_a_name_far_longer_than_the_list.mat";
        const std::string gob =
            test::GobBuilder().add(longName, test::MatBuilder::rgb565().texture(256, 256, 5).bytes()).write(dir, "long.gob");
        Workspace ws;
        test::ScriptedHost host;
        GobView logic(ws, host);
        ui::ContainerView window(logic);
        openContainer(logic, gob);
        window.show();
        window.findChild<QListWidget*>("ListBox1")->setCurrentRow(0);
        auto* preview = window.findChild<ui::ContainerPreview*>("Image1");
        auto* name = window.findChild<ui::ElidedLabel*>("Label4");
        QCOMPARE(name->text(), QString::fromStdString(longName));
        auto faults = [&] { return test::overlappingControls(&window) + test::cutLabels(&window); };
        for (const QSize grown : {QSize(), QSize(900, 700)}) {
            if (grown.isValid()) window.resize(grown);
            QTRY_VERIFY2(faults().isEmpty(), qPrintable(faults().join(", ")));
            QVERIFY(name->shownText() == name->text() || name->toolTip() == name->text());
            // The whole picture, square, inside the preview.
            const QRect shown = preview->pictureRect();
            QVERIFY(preview->rect().contains(shown));
            QCOMPARE(shown.width(), shown.height());
            QCOMPARE(shown.width(), std::min({256, preview->width(), preview->height()}));
        }
        QVERIFY(name->shownText() == name->text());  // grown, the name fits whole
        QCOMPARE(preview->pictureRect().size(), QSize(256, 256));
        const QImage drawn = preview->grab().toImage();
        const QPoint corner = preview->pictureRect().topLeft();  // centred in the panel
        for (const QPoint p : {QPoint(0, 0), QPoint(255, 255), QPoint(100, 37)}) {
            const Rgb c = logic.Image1.pixel(p.x(), p.y());
            QCOMPARE(drawn.pixel(corner + p), qRgb(c.r, c.g, c.b));
        }
    }
};

QTEST_MAIN(TestGobForm)
#include "test_container_view.moc"
