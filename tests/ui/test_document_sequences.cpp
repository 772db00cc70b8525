// What a user does to the document in the program, step by step through the windows: the main
// window's picture, Image Info, title, status and save proposal stay the truth about the document.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "command_fixture.h"
#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/png.h"
#include "core/forms/option_settings.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/options_window.h"
#include "ui/picture_view.h"
#include "ui/startup.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Runs `act` on the modal window of that kind once it is open (it opens inside the command run next).
template <typename Window>
void whenModalOpens(std::function<void(Window&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*window);
    });
    poll->start(10);
}

// Answers the next message box or question with the button, keeping its text.
void answerNextBox(QMessageBox::StandardButton button, QString* shown = nullptr) {
    whenModalOpens<QMessageBox>([button, shown](QMessageBox& box) {
        if (shown) *shown = box.text();
        box.button(button)->click();
    });
}

// Types the name into the next file dialog, with the type at that index, and accepts it.
void saveThroughDialog(const QString& name, int typeIndex) {
    whenModalOpens<QFileDialog>([name, typeIndex](QFileDialog& dialog) {
        const QString type = dialog.nameFilters().at(typeIndex - 1);
        dialog.selectNameFilter(type);
        emit dialog.filterSelected(type);
        // selectFile() leaves the name box alone while it has the keyboard focus, and whether it
        // has it depends on when the window manager activates the dialog: type the name instead.
        dialog.selectFile(name);
        QLineEdit* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(nameBox);
        nameBox->setText(QFileInfo(name).fileName());
        static_cast<QDialog&>(dialog).accept();
    });
}

// Everything the main window tells of its document.
struct Shown {
    QString title, width, height, bits, format, textures, mips, status;
    std::string saveName;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(Program& program) {
    MainWindow& main = *program.mainWindow;
    return {main.windowTitle(),   main.Label6->text(),  main.Label5->text(),  main.Label8->text(),
            main.Label18->text(), main.Label3->text(),  main.Label17->text(), main.statusText(1),
            program.workspace.doc.saveName()};
}

// A 16 x 16 picture with a transparent 6 x 6 hole in the middle.
Picture pictureWithHole() {
    Picture picture(16, 16, PixelFormat::Bgra32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture.row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(x * 16), p[1] = static_cast<std::uint8_t>(y * 16), p[2] = 200;
            p[3] = x >= 5 && x < 11 && y >= 5 && y < 11 ? 0 : 255;
        }
    return picture;
}

}  // namespace

class TestDocumentSequences : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;
    std::unique_ptr<test::TempDir> dir_;

    std::string file(const std::string& name) { return dir_->file(name); }

    // A container of two 8-bit textures and a level colour map.
    std::string container() {
        const std::string path = file("level.gob");
        test::writeBytes(path, test::GobBuilder()
                                   .add("mat\\01wall.mat", test::mat8(4, 4, 3))
                                   .add("mat\\01door.mat", test::mat8(8, 8, 4))
                                   .add("misc\\cmp\\01narsh.cmp", test::cmpBytes(test::seededPalette(2)))
                                   .build());
        return path;
    }

private slots:
    void init() {
        sandbox_ = std::make_unique<celforge::test::SettingsSandbox>();
        dir_ = std::make_unique<test::TempDir>();
    }
    void cleanup() {
        dir_.reset();
        sandbox_.reset();
    }

    // Opening the Container View, browsing it and closing it leave the document as it was:
    // its picture, info, title and colour map, and it can still be saved.
    void containerViewOpenedAndClosedLeavesTheDocument() {
        Program program;
        const std::string mat = file("cemold.mat");
        test::writeBytes(mat, test::mat8(16, 16, 5));
        test::writeBytes(file("own.cmp"), test::cmpBytes(test::seededPalette(7)));
        program.commands->filesDropped({file("own.cmp")});
        program.commands->openPicture(mat);
        const Shown before = shown(program);
        const Picture picture = program.workspace.Image1;
        const QString chooser = program.mainWindow->ComboBox1->currentText();

        program.commands->showContainer(container());
        auto* list = program.containerView->findChild<QListWidget*>("ListBox1");
        QVERIFY(program.containerView->isVisible());
        list->setCurrentRow(0);
        list->setCurrentRow(1);
        program.containerView->close();

        QCOMPARE(shown(program), before);
        QVERIFY(program.workspace.Image1 == picture);
        QCOMPARE(program.workspace.doc.colourMap.palette, test::seededPalette(7));
        QCOMPARE(program.mainWindow->ComboBox1->currentText(), chooser);
        QCOMPARE(program.mainWindow->ComboBox1->currentText(), QString("(File)own.cmp"));
        saveThroughDialog(text(file("copy.bmp")), 2);
        program.commands->FileSaveAs();
        QCOMPARE(program.mainWindow->statusText(1), "Saved " + text(file("copy.bmp")));
    }

    // Cels added are unsaved work: Load from the Container View asks first, and Cancel keeps them.
    void loadAsksBeforeItReplacesAddedCels() {
        Program program;
        for (int seed = 1; seed <= 3; ++seed) savebmp(test::patternPicture(4, 4, seed), file(std::to_string(seed) + ".bmp"));
        program.commands->openPicture(file("1.bmp"));
        program.commands->addCel(file("2.bmp"));
        program.commands->addCel(file("3.bmp"));
        QCOMPARE(program.workspace.ImageList1.count(), 3);
        program.commands->showContainer(container());
        program.containerView->findChild<QListWidget*>("ListBox1")->setCurrentRow(0);

        QString question;
        answerNextBox(QMessageBox::Cancel, &question);
        program.containerView->findChild<QPushButton*>("Button1")->click();
        QCOMPARE(question, QString("Save changes to 1.bmp?"));
        QCOMPARE(program.workspace.ImageList1.count(), 3);
        QCOMPARE(program.mainWindow->Label3->text(), QString("3"));
        QVERIFY(program.containerView->isVisible());

        answerNextBox(QMessageBox::Discard);
        program.containerView->findChild<QPushButton*>("Button1")->click();
        QCOMPARE(program.workspace.ImageList1.count(), 1);
        QCOMPARE(program.mainWindow->windowTitle(), "Celforge - " + text(file("level.gob")) + ">mat\\01wall.mat");
        QCOMPARE(program.mainWindow->Label8->text(), QString("8"));
    }

    // A save converts a copy: RGB565 first, then ARGB1555, gives the ARGB1555 file a fresh open gives.
    void savesInAnyOrderGiveTheFilesOfAFreshOpen() {
        savepng(pictureWithHole(), file("hole.png"));
        Program program;
        program.commands->openPicture(file("hole.png"));
        saveThroughDialog(text(file("first565.mat")), 1);
        program.commands->FileSaveAs();
        program.optionsLogic.setCheckBox3(true);
        saveThroughDialog(text(file("then1555.mat")), 1);
        program.commands->FileSaveAs();
        QCOMPARE(program.mainWindow->statusText(1), "Saved " + text(file("then1555.mat")));

        Program fresh;
        fresh.commands->openPicture(file("hole.png"));
        fresh.optionsLogic.setCheckBox3(true);
        saveThroughDialog(text(file("fresh1555.mat")), 1);
        fresh.commands->FileSaveAs();
        QCOMPARE(test::readBytes(file("then1555.mat")), test::readBytes(file("fresh1555.mat")));
        QVERIFY(test::readBytes(file("first565.mat")) != test::readBytes(file("fresh1555.mat")));
    }

    // A file that cannot be read, after a MAT, changes nothing the window shows.
    void aFailedOpenLeavesTheWindowAsItWas() {
        Program program;
        const std::string mat = file("cemold.mat");
        test::writeBytes(mat, test::mat16(8, 8, 2));
        program.commands->openPicture(mat);
        const Shown before = shown(program);
        std::vector<std::uint8_t> cut = test::mat16(8, 8, 3);
        cut.resize(cut.size() - 10);
        test::writeBytes(file("notes.mat"), cut);

        QString message;
        answerNextBox(QMessageBox::Ok, &message);
        runEvent(program.host, [&] { program.commands->openPicture(file("notes.mat")); });
        QCOMPARE(message, QString("notes.mat: Read beyond end of file"));
        QCOMPARE(shown(program), before);
        QCOMPARE(before.title, "Celforge - " + text(mat));
        QCOMPARE(before.saveName, file("cemold"));
    }

    // A report longer than its status panel ("png loaded in 2mS, named .bmp, fitted 300x200 to
    // 256x256") widens the window so the report shows whole.
    void aLongStatusReportWidensTheWindow() {
        savepng(test::patternPicture(300, 200, 4), file("wide.bmp"));
        Program program;
        QVERIFY(QTest::qWaitForWindowExposed(program.mainWindow));
        const int before = program.mainWindow->width();
        program.commands->openPicture(file("wide.bmp"));
        auto* panel = program.mainWindow->findChild<QLabel*>("StatusPanel1");
        QVERIFY(panel->text().startsWith("png loaded in "));
        QVERIFY(panel->text().endsWith(", named .bmp, fitted 300x200 to 256x256"));
        QTRY_VERIFY2(panel->width() >= panel->sizeHint().width(),
                     qPrintable(QString("panel %1 of %2").arg(panel->width()).arg(panel->sizeHint().width())));
        QVERIFY(program.mainWindow->width() > before);
    }

    // Image Info of an 8-bit MAT is the same whether a 16-bit MAT was open before or not.
    void imageInfoOfAnEightBitMatDoesNotDependOnWhatCameBefore() {
        test::writeBytes(file("sixteen.mat"), test::MatBuilder::argb1555().texture(8, 8, 1, 3).bytes());
        test::writeBytes(file("eight.mat"), test::MatBuilder::indexed8().texture(16, 8, 2, 4).bytes());
        Program first;
        first.commands->openPicture(file("eight.mat"));
        Program after;
        after.commands->openPicture(file("sixteen.mat"));
        QCOMPARE(after.mainWindow->Label18->text(), QString("1555"));
        after.commands->openPicture(file("eight.mat"));
        Shown afterSixteen = shown(after), alone = shown(first);
        afterSixteen.status = alone.status = "";  // the load times may differ
        QCOMPARE(afterSixteen, alone);
        QCOMPARE(first.mainWindow->Label8->text(), QString("8"));
        QCOMPARE(first.mainWindow->Label18->text(), QString(""));
        QCOMPARE(first.mainWindow->Label17->text(), QString("4"));
    }

    // A transparent MAT opened again shows the checkerboard in its hole, as the save keyed it.
    void aReopenedArgb1555MatShowsItsHole() {
        Options options;
        options.CheckBox3 = true;
        Picture picture = pictureWithHole();
        NullHost quiet;
        saveMat(picture, file("hole.mat"), options, quiet);
        QCOMPARE(readMat(file("hole.mat")).pixelLayout(), std::string("1555"));

        Program program;
        program.commands->openPicture(file("hole.mat"));
        program.mainWindow->findChild<QAction*>("ViewasTransparent1")->trigger();
        QVERIFY(program.mainWindow->findChild<QAction*>("ViewasTransparent1")->isChecked());
        program.workspace.Image1Zoom.actualSize();
        program.workspace.notify(Change::Viewing);
        const QImage image = program.mainWindow->Image1->grab().toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        // Inside the hole the board's grey or white; outside the picture's own colour.
        const QRgb hole = image.pixel(8, 8);
        QVERIFY2(hole == qRgb(204, 204, 204) || hole == qRgb(255, 255, 255), qPrintable(QString::number(hole, 16)));
        const Rgb outside = pictureWithHole().pixel(1, 1);
        QCOMPARE(image.pixel(1, 1), qRgb(widen5(outside.r >> 3), widen5(outside.g >> 3), widen5(outside.b >> 3)));
    }

    // Every value of the options window survives a restart after OK; Cancel keeps the old ones.
    void optionsSurviveARestartAndCancelKeepsTheOldValues() {
        auto changeAll = [](OptionsWindow& window) {
            window.CheckBox1->click();  // automatic mipmaps off
            window.CheckBox2->click();  // auto-resize off
            window.CheckBox3->click();  // transparency on
            window.TrackBar1->setValue(4);
            window.TrackBar2->setValue(2);
            window.RadioGroup3->findChildren<QRadioButton*>().at(2)->click();
            window.Edit1->setText("10");
            window.Edit2->setText("20");
            window.Edit3->setText("30");
            window.Edit4->setText("7");
            window.DitherBox->click();
            window.SelfLitBox->click();
            window.BatchIndexedBox->click();
        };
        auto values = [](const Program& program) {
            const Options& o = program.optionsLogic.options();
            return QStringList{QString::number(o.CheckBox1), QString::number(o.CheckBox2), QString::number(o.CheckBox3),
                               QString::number(o.TrackBar1), QString::number(o.TrackBar2), QString::number(o.RadioGroup3),
                               text(o.Edit1), text(o.Edit2), text(o.Edit3), text(o.Edit4),
                               QString::number(o.DitherBox), QString::number(o.SelfLitBox),
                               QString::number(o.BatchIndexedBox), program.mainWindow->statusText(2)};
        };
        QStringList defaults, changed;
        {
            Program program;
            defaults = values(program);
            QTimer::singleShot(0, program.optionsWindow, [&] {
                changeAll(*program.optionsWindow);
                program.optionsWindow->OKBUT->click();
            });
            program.mainWindow->findChild<QAction*>("Options1")->trigger();
            changed = values(program);
            QVERIFY(changed != defaults);
        }
        {
            Program restarted;
            QCOMPARE(values(restarted), changed);
            QCOMPARE(restarted.optionsWindow->TrackBar2->value(), 2);
            QCOMPARE(restarted.optionsWindow->Edit4->text(), QString("7"));
            QCOMPARE(restarted.mainWindow->statusText(2), QString("Trans. ON"));
            // Cancel puts back what the window opened with, and stores nothing.
            QTimer::singleShot(0, restarted.optionsWindow, [&] {
                changeAll(*restarted.optionsWindow);
                restarted.optionsWindow->CancelButton->click();
            });
            restarted.mainWindow->findChild<QAction*>("Options1")->trigger();
            QCOMPARE(values(restarted), changed);
        }
        Program again;
        QCOMPARE(values(again), changed);
    }
};

QTEST_MAIN(TestDocumentSequences)
#include "test_document_sequences.moc"
