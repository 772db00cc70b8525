// Seeing a texture as the game will: the compare view beside the picture, the light levels of an
// 8-bit texture, and playing the cels.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "core/format/formats/mat.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/pixels/light_levels.h"
#include "core/forms/colour_map_preview.h"
#include "core/forms/option_settings.h"
#include "mat_builder.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/picture_area.h"
#include "ui/picture_image.h"
#include "ui/picture_view.h"
#include "ui/startup.h"
#include "ui/view_controls.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// A photo-like gradient with a black band (the colour key's), 48 x 32.
Picture photo() {
    Picture picture(48, 32, PixelFormat::Bgr24);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 5 + 7), static_cast<std::uint8_t>(y * 7 + 3),
                                    static_cast<std::uint8_t>(180 - x * 2)});
    picture.fill(0, 20, 48, 4, Rgb{0, 0, 0});
    return picture;
}

// A colour map with distinct colours whose level k sends entry i to (i + 63 - k) % 256, so every
// level other than 63 changes every pixel; entry 9 stays itself (self-lit).
ColourMap shadedMap() {
    ColourMap map;
    for (int i = 0; i < 256; ++i) {
        map.palette[3 * i] = static_cast<std::uint8_t>(i);
        map.palette[3 * i + 1] = static_cast<std::uint8_t>(i * 3);
        map.palette[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    LightTables light{};
    for (int k = 0; k < 64; ++k)
        for (int i = 0; i < 256; ++i)
            light[static_cast<std::size_t>(k * 256 + i)] = static_cast<std::uint8_t>(i == 9 ? 9 : (i + 63 - k) % 256);
    map.light = light;
    return map;
}

QRgb rgbOf(const Picture& picture, int x, int y) {
    const Rgb c = picture.pixel(x, y);
    return qRgb(c.r, c.g, c.b);
}

// The picture control's image pixel for texture pixel (x, y).
QRgb shownPixel(PictureView* view, int x, int y) { return view->image().pixel(x, y); }

void showOnly(Program& program, const Picture& picture) {
    program.workspace.Image1 = picture;
    program.workspace.Image1Transparent = false;
    program.workspace.notify(Change::Picture);
}

}  // namespace

class TestSeeingOutput : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    void init() {
        sandbox_ = std::make_unique<celforge::test::SettingsSandbox>();
    }
    void cleanup() {
        sandbox_.reset();
    }

    // The right half shows, pixel for pixel, the decode of the file the writers Save As uses
    // write, with ARGB1555's transparent pixels left out; one zoom and one scroll for both.
    void compareViewShowsTheDecodeOfWhatSaveAsWrites_data() {
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("dither");
        QTest::newRow("RGB565") << false << false << false;
        QTest::newRow("ARGB1555") << false << true << false;
        QTest::newRow("8-bit") << true << false << false;
        QTest::newRow("8-bit dithered") << true << false << true;
    }
    void compareViewShowsTheDecodeOfWhatSaveAsWrites() {
        QFETCH(bool, indexed);
        QFETCH(bool, transparent);
        QFETCH(bool, dither);
        QTemporaryDir dir;
        Program program;
        MainWindow& main = *program.mainWindow;
        program.optionsLogic.setCheckBox3(transparent);
        program.optionsLogic.options().Edit4 = "6";
        program.optionsLogic.setDitherBox(dither);
        showOnly(program, photo());
        main.CompareWithOutput1->trigger();
        QVERIFY(main.CompareWithOutput1->isChecked());
        QVERIFY(main.OutputArea->isVisibleTo(&main) && main.CompareBar->isVisibleTo(&main));
        main.OutputDepthBox->setCurrentIndex(indexed ? 1 : 0);

        const std::string path = dir.filePath("out.mat").toStdString();
        const Options& options = program.optionsLogic.options();
        NullHost quiet;
        if (indexed) {
            writeIndexedMat(path, {program.workspace.Image1}, indexedTarget(program.workspace.doc.colourMap), indexedMatSettings(options));
        } else {
            Picture copy = program.workspace.Image1;
            saveMat(copy, path, options, quiet);
        }
        const Picture written = readMat(path).decode(0, 0, pictureColours(program.workspace.doc.colourMap.palette));
        const QImage shown = main.OutputImage->image();
        QCOMPARE(shown.size(), QSize(written.width(), written.height()));
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x) {
                const bool clear = transparent && !indexed && !(written.row(y)[2 * x + 1] & 0x80);
                QCOMPARE(qAlpha(shown.pixel(x, y)), clear ? 0 : 255);
                QCOMPARE(shown.pixel(x, y) | 0xFF000000u, rgbOf(written, x, y));
            }
        QCOMPARE(main.OutputImage->checkerboard(), transparent && !indexed);
        QVERIFY(!main.OutputCaption->text().isEmpty());

        // One zoom and one scroll: the halves show the same part at the same scale.
        program.commands->ZoomIn1Click();
        main.ScrollBox1->panBy(QPointF(-9, -5));
        QCOMPARE(main.OutputImage->scale(), main.Image1->scale());
        QCOMPARE(main.OutputImage->pos(), main.Image1->pos());
        main.OutputArea->panBy(QPointF(4, 3));
        QCOMPARE(main.OutputImage->pos(), main.Image1->pos());
        main.CompareWithOutput1->trigger();
        QVERIFY(!main.OutputArea->isVisibleTo(&main));
    }

    // The output follows a change of setting or colour map at once.
    void compareViewFollowsSettingsAndMap() {
        Program program;
        MainWindow& main = *program.mainWindow;
        showOnly(program, photo());
        main.CompareWithOutput1->trigger();
        main.OutputDepthBox->setCurrentIndex(1);
        const QImage plain = main.OutputImage->image();
        program.optionsLogic.setDitherBox(true);
        QVERIFY(main.OutputImage->image() != plain);
        QVERIFY(main.OutputCaption->text().contains("dithered"));
        program.workspace.doc.colourMap = shadedMap();
        program.workspace.notify(Change::Palette);
        const Picture expected = previewInColourMap(program.workspace.Image1, program.workspace.doc.colourMap, program.optionsLogic.options());
        QCOMPARE(main.OutputImage->image().pixel(3, 3), rgbOf(expected, 3, 3));
        program.optionsLogic.setDitherBox(false);
    }

    // Level k shows palette[light[k][index]] for every pixel; a bare palette disables the slider.
    void lightLevelShowsEveryPixelThroughItsRow() {
        Program program;
        MainWindow& main = *program.mainWindow;
        const ColourMap map = shadedMap();
        program.workspace.doc.colourMap = map;
        Picture indexed(20, 12, PixelFormat::Pal8);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) indexed.row(y)[x] = static_cast<std::uint8_t>(x * 11 + y * 5);
        indexed.row(0)[0] = 9;
        indexed.palette() = pictureColours(map.palette);
        showOnly(program, indexed);
        QSlider* light = main.LightBar->LightSlider;
        QVERIFY(light->isEnabled());
        QCOMPARE(light->value(), BrightestLightLevel);
        for (const int level : {63, 10, 0}) {
            light->setValue(level);
            QCOMPARE(main.LightBar->LightValue->text(), QString::number(level));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 20; ++x) {
                    const int through = (*map.light)[static_cast<std::size_t>(level * 256 + indexed.row(y)[x])];
                    const Rgb c{map.palette[3 * through], map.palette[3 * through + 1], map.palette[3 * through + 2]};
                    QCOMPARE(shownPixel(main.Image1, x, y), qRgb(c.r, c.g, c.b));
                }
            QCOMPARE(shownPixel(main.Image1, 0, 0), rgbOf(indexed, 0, 0));  // self-lit stays bright
        }
        program.workspace.doc.colourMap = ColourMap{map.palette};  // a bare palette: no light tables
        program.workspace.notify(Change::Palette);
        QVERIFY(!light->isEnabled());
        QVERIFY(light->toolTip().contains("no light tables"));
        QCOMPARE(shownPixel(main.Image1, 5, 5), rgbOf(indexed, 5, 5));
        showOnly(program, photo());  // a 24-bit picture: nothing to light
        program.workspace.doc.colourMap = map;
        program.workspace.notify(Change::Palette);
        QVERIFY(!light->isEnabled());
        QVERIFY(!light->toolTip().isEmpty());
    }

    // The cels of a multi-texture 8-bit MAT keep their indices for the light levels.
    void lightLevelsReachEveryCelOfAnEightBitMat() {
        QTemporaryDir dir;
        const QString path = dir.filePath("anim.mat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const auto bytes = celforge::test::MatBuilder::indexed8().texture(6, 4, 1).texture(6, 4, 2).bytes();
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        const ColourMap map = shadedMap();
        Program program;
        MainWindow& main = *program.mainWindow;
        program.workspace.doc.colourMap = map;
        program.commands->openPicture(path.toStdString());
        program.workspace.TrackBar1.setPosition(1);
        main.LightBar->LightSlider->setValue(20);
        const Picture cel = readMat(path.toStdString()).decode(1, 0, Palette{});
        const Picture lit = atLightLevel(cel, map, 20);
        for (int x = 0; x < 6; ++x) QCOMPARE(shownPixel(main.Image1, x, 2), rgbOf(lit, x, 2));
    }

    // Play advances the cels on a timer, in a loop, with a counter; Pause stops it. Space on the
    // picture plays and pauses, comma and period step. The rate is kept in the settings.
    void playbackAdvancesCelsOnATimerAndStopsOnPause() {
        Program program;
        MainWindow& main = *program.mainWindow;
        Workspace& ws = program.workspace;
        ws.ImageList1.setCelSize(4, 4);
        for (int i = 0; i < 3; ++i) {
            Picture cel(4, 4, PixelFormat::Bgr24);
            cel.fill(Rgb{static_cast<std::uint8_t>(80 * i), 0, 0});
            ws.ImageList1.insert(i, cel);
        }
        ws.Label3 = "3";
        ws.updatecelslider();
        CelControls* cels = main.CelBar;
        QVERIFY(cels->isVisibleTo(&main));
        QCOMPARE(cels->CelCounter->text(), QString("Cel 1 / 3"));
        cels->FpsBox->setValue(12);
        QCOMPARE(cels->PlayTimer->interval(), 83);
        cels->PlayButton->click();
        QVERIFY(cels->playing() && cels->PlayTimer->isActive());
        QTRY_COMPARE(ws.TrackBar1.position(), 2);
        QTRY_COMPARE(ws.TrackBar1.position(), 0);  // round again after the last cel
        QTRY_COMPARE(cels->CelCounter->text(), QString("Cel 2 / 3"));
        QCOMPARE(shownPixel(main.Image1, 0, 0), qRgb(80, 0, 0));
        cels->PlayButton->click();
        QVERIFY(!cels->playing() && !cels->PlayTimer->isActive());
        QCOMPARE(cels->PlayButton->text(), QString("Play"));

        PictureArea* area = main.ScrollBox1;
        area->setFocus();
        const int at = ws.TrackBar1.position();
        QTest::keyClick(area, Qt::Key_Period);
        QCOMPARE(ws.TrackBar1.position(), (at + 1) % 3);
        QTest::keyClick(area, Qt::Key_Comma);
        QTest::keyClick(area, Qt::Key_Comma);
        QCOMPARE(ws.TrackBar1.position(), (at + 2) % 3);
        QTest::keyClick(area, Qt::Key_Space);
        QVERIFY(cels->playing());
        QTest::keyClick(area, Qt::Key_Space);
        QVERIFY(!cels->playing());

        // A single picture stops playing and has nothing to play.
        cels->PlayButton->click();
        ws.formresetinfo();
        QVERIFY(!cels->playing() && !cels->PlayTimer->isActive());

        Program again;
        QCOMPARE(again.mainWindow->CelBar->FpsBox->value(), 12);
    }
};

QTEST_MAIN(TestSeeingOutput)
#include "test_seeing_output.moc"
