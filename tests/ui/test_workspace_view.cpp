// The main window as a view of the Workspace: each field shown by its control, user events
// passed back to the workspace.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include <filesystem>

#include "command_rig.h"
#include "core/forms/colour_map_preview.h"
#include "gob_builder.h"
#include "mat_builder.h"
#include "settings_sandbox.h"
#include "ui/main_window.h"
#include "ui/tiled_view.h"
#include "ui/picture_view.h"
#include "ui/options_window.h"
#include "ui/startup.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

QImage render(QWidget* widget) { return widget->grab().toImage(); }

// The move carries no buttons and goes through sendEvent, which delivers it synchronously. The
// view's handler has therefore run by the time the checks that follow read the readout.
void moveOver(PictureView* view, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Three 8 x 4 cels of different colours.
void threeCels(Workspace& ws) {
    const Rgb colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The cel size is set before the cels are inserted at indexes 0 to 2. Red, green and blue let
    // a render show which cel is on display.
    ws.ImageList1.setCelSize(8, 4);
    for (int i = 0; i < 3; ++i) {
        Picture cel(8, 4, PixelFormat::Bgr24);
        cel.fill(colours[i]);
        ws.ImageList1.insert(i, cel);
    }
}

}  // namespace

class TestWorkspaceView : public QObject {
    Q_OBJECT
    std::unique_ptr<celforge::test::SettingsSandbox> sandbox_;

private slots:
    // Runs before each test slot, so each slot gets a new SettingsSandbox, which cleanup destroys
    // afterwards.
    void init() {
        sandbox_ = std::make_unique<celforge::test::SettingsSandbox>();
    }
    void cleanup() { sandbox_.reset(); }

    void labelsTitleStatusAndFlagsFollowTheWorkspace() {
        Program program;
        Workspace& ws = program.workspace;
        MainWindow& main = *program.mainWindow;
        ws.Label6 = "64";
        ws.Label5 = "32";
        ws.Label8 = "16";
        ws.Label18 = "1555";
        ws.Label3 = "3";
        ws.Label17 = "4";
        ws.StatusBar1[1] = "Saved /t/wall.mat";
        ws.Caption = "Celforge - /t/wall.mat";
        ws.AddCellEnabled = true;
        ws.PasteEnabled = false;
        ws.SaveAlphaChannel1Enabled = true;
        ws.ViewasTransparent1Checked = true;
        // Fields are written straight into the workspace, and one notify call with four change
        // flags combined pushes all of them to the window.
        ws.notify(Change::Labels | Change::Status | Change::Title | Change::Flags);
        const QList<QPair<QLabel*, QString>> labels = {{main.Label6, "64"}, {main.Label5, "32"}, {main.Label8, "16"},
                                                       {main.Label18, "1555"}, {main.Label3, "3"}, {main.Label17, "4"}};
        for (const auto& [label, value] : labels) QCOMPARE(label->text(), value);
        QCOMPARE(main.statusText(1), QString("Saved /t/wall.mat"));
        // Status panel 2 was not written in this test, yet the window is expected to show "Trans.
        // OFF".
        QCOMPARE(main.statusText(2), QString("Trans. OFF"));
        QCOMPARE(main.windowTitle(), QString("Celforge - /t/wall.mat"));
        // One workspace flag drives two controls: AddCellEnabled enables both AddCell1 and N5, and
        // PasteEnabled controls both Paste1 and Paste2.
        QVERIFY(main.AddCell1->isEnabled() && main.N5->isEnabled());
        QVERIFY(!main.Paste1->isEnabled() && !main.Paste2->isEnabled());
        QVERIFY(main.SaveAlphaChannel1->isEnabled());
        QVERIFY(main.ViewasTransparent1->isChecked());
    }

    void sliderShowsTheWorkspaceAndMovingItShowsTheCel() {
        Program program;
        Workspace& ws = program.workspace;
        MainWindow& main = *program.mainWindow;
        threeCels(ws);
        ws.Image1Transparent = false;
        ws.updatecelslider();
        QVERIFY(main.TrackBar1->isVisible() && main.TrackBar1->isEnabled());
        // Three cels give slider positions 0 to 2.
        QCOMPARE(main.TrackBar1->maximum(), 2);
        // Setting the widget's value stands in for a drag. It has to reach the workspace's
        // TrackBar1 and put cel 2, the blue one, on display.
        main.TrackBar1->setValue(2);  // as the user drags it
        QCOMPARE(ws.TrackBar1.position(), 2);
        QCOMPARE(render(main.Image1).pixel(0, 0), qRgb(0, 0, 255));
        QVERIFY(!main.Paste1->isEnabled());
        // The position 2 is above the new maximum of 1, so it is pulled down to 1, and the green
        // cel is shown.
        ws.TrackBar1.setMax(1);  // a lower max pulls the position and the picture with it
        QCOMPARE(main.TrackBar1->value(), 1);
        QCOMPARE(render(main.Image1).pixel(0, 0), qRgb(0, 255, 0));
        // Resetting the form info hides the cel slider.
        ws.formresetinfo();
        QVERIFY(!main.TrackBar1->isVisible());
    }

    // View > "Preview in Colour Map": the picture area shows, pixel for pixel, the picture as the
    // 8-bit save would write it, and follows the colour map and the 8-bit settings.
    void previewInColourMapShowsThePictureAsTheEightBitSaveWritesIt() {
        Program program;
        Workspace& ws = program.workspace;
        MainWindow& main = *program.mainWindow;
        Palette768 ramp{};
        // A 768-entry ramp truncated to a byte. For example, i = 300 gives 500, which is stored as
        // 244.
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 5 / 3);
        ws.doc.colourMap = ColourMap{ramp};
        ws.Image1 = Picture(24, 12, PixelFormat::Bgr24);
        // Red rises by 10 per column and green by 20 per row over a fixed blue of 77, so many
        // pixels differ and dithering has something to change.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x)
                ws.Image1.setPixel(x, y, {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20), 77});
        ws.Image1Transparent = false;
        ws.notify(Change::Picture);
        // Kept so the test can check that turning the preview off brings back the exact picture.
        const Picture original = ws.Image1;
        // Compares the view pixel for pixel from its top-left corner, so the picture is expected
        // to be shown 1:1 at the origin.
        auto expectShown = [&](const Picture& expected) {
            const QImage shown = render(main.Image1);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const Rgb c = expected.pixel(x, y);
                    QCOMPARE(shown.pixel(x, y), qRgb(c.r, c.g, c.b));
                }
        };
        // Found by object name. The test checks that it is checkable and starts unchecked.
        QAction* item = main.findChild<QAction*>("PreviewinColourMap1");
        QVERIFY(item && item->isCheckable() && !item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked() && ws.PreviewinColourMap1Checked);
        // The expected preview comes from the same function with the current options, and it is an
        // 8-bit picture.
        const Picture plain = previewInColourMap(ws.Image1, ws.doc.colourMap, program.optionsLogic.options());
        QCOMPARE(plain.format(), PixelFormat::Pal8);
        expectShown(plain);
        // Ticking the dither box changes the options. The dithered bytes must differ from the
        // plain ones, and the view must follow.
        program.optionsLogic.setDitherBox(true);  // the options window's box
        const Picture dithered = previewInColourMap(ws.Image1, ws.doc.colourMap, program.optionsLogic.options());
        QVERIFY(celforge::test::bytesOf(dithered) != celforge::test::bytesOf(plain));
        expectShown(dithered);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(255 - i % 256);
        ws.doc.colourMap = ColourMap{ramp};  // another colour map chosen
        // Only a palette change is notified here, and the preview must be redrawn against the new
        // map.
        ws.notify(Change::Palette);
        expectShown(previewInColourMap(ws.Image1, ws.doc.colourMap, program.optionsLogic.options()));
        // A second trigger turns the preview off and clears the workspace flag.
        item->trigger();
        QVERIFY(!ws.PreviewinColourMap1Checked);
        expectShown(original);
        program.optionsLogic.setDitherBox(false);
    }

    void readoutShowsThePixelUnderThePointer() {
        Program program;
        Workspace& ws = program.workspace;
        MainWindow& main = *program.mainWindow;
        // The picture is stored as RGB565, so the readout shows stored values. The green 132 is
        // kept as the 6-bit value 33, which is widened back to 134.
        ws.Image1 = Picture(20, 10, PixelFormat::Rgb565);
        ws.Image1.fill(Rgb{0, 0, 255});
        ws.Image1.setPixel(0, 0, Rgb{255, 0, 0});
        ws.Image1.setPixel(12, 7, Rgb{8, 132, 255});
        ws.notify(Change::Picture);
        const struct {
            QPoint at;
            QString r, g, b, position;
            QColor swatch;
        } moves[] = {{{0, 0}, "255", "0", "0", "(0, 0)", QColor(255, 0, 0)},
                     {{12, 7}, "8", "134", "255", "(12, 7)", QColor(8, 134, 255)}};
        for (const auto& move : moves) {
            moveOver(main.Image1, move.at);
            QCOMPARE(main.Label12->text(), move.r);
            QCOMPARE(main.Label13->text(), move.g);
            QCOMPARE(main.Label14->text(), move.b);
            QCOMPARE(main.statusText(0), move.position);
            QCOMPARE(main.Shape1->colour(), move.swatch);
        }
        // The readout also writes the last position into status field 0 of the workspace.
        QCOMPARE(ws.StatusBar1[0], std::string("(12, 7)"));
    }

    void pictureBackgroundAndTransparencyReachBothViews() {
        Program program;
        Workspace& ws = program.workspace;
        ws.Image1 = Picture(16, 16, PixelFormat::Bgr24);
        ws.Image1.fill(Rgb{0, 0, 0});
        ws.Image1.fill(4, 4, 4, 4, Rgb{250, 250, 250});
        ws.Image1Transparent = true;
        ws.Panel1Colour = Rgb{255, 255, 0};
        ws.notify(Change::Picture | Change::Viewing);
        // Panel1 draws the yellow background where the picture is black, and the picture's own
        // colour inside the light square.
        QCOMPARE(render(program.mainWindow->Panel1).pixel(0, 0), qRgb(255, 255, 0));
        QCOMPARE(render(program.mainWindow->Panel1).pixel(5, 5), qRgb(250, 250, 250));
        // (49, 33) is tile (3, 2) at picture pixel (1, 1), which is black and so shows the
        // background. (53, 37) is picture pixel (5, 5), inside the light square.
        QCOMPARE(render(program.tiledView).pixel(16 * 3 + 1, 16 * 2 + 1), qRgb(255, 255, 0));
        QCOMPARE(render(program.tiledView).pixel(16 * 3 + 5, 16 * 2 + 5), qRgb(250, 250, 250));
        ws.Image1Transparent = false;
        ws.notify(Change::Picture);
        // With transparency off, the black pixels are drawn in both views.
        QCOMPARE(render(program.mainWindow->Panel1).pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(render(program.tiledView).pixel(1, 1), qRgb(0, 0, 0));
    }

    void colourMapChoicesAndTypedText() {
        Program program;
        Workspace& ws = program.workspace;
        QComboBox* list = program.mainWindow->ComboBox1;
        ws.ComboBox1.items = {"(Jedi)dflt.cmp", "(MotS)dflt.cmp"};
        ws.notify(Change::ColourMaps);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QString("(MotS)dflt.cmp"));
        // The list holds two items, yet its text reads "None".
        QCOMPARE(list->currentText(), QString("None"));
        // Typed text goes back to the workspace's ComboBox1.text.
        list->setEditText("typed");
        QCOMPARE(ws.ComboBox1.text, std::string("typed"));
        ws.ComboBox1.enabled = false;
        // The disabled state only reaches the list through a Flags change.
        ws.notify(Change::Flags);
        QVERIFY(!list->isEnabled());
    }

    // The user picks a game's colour map in the list: the 8-bit texture on display is drawn in
    // its colours at once, and the list shows the map chosen.
    void choosingAColourMapRedrawsTheEightBitTexture() {
        test::TempDir dir;
        // Builds an install folder with Resource/res2.gob, which holds one colour map,
        // misc\cmp\a.cmp, made from seeded palette 1.
        std::filesystem::create_directories(dir.path() / "Resource");
        test::writeBytes(dir.path() / "Resource" / "res2.gob",
                         test::GobBuilder().add("misc\\cmp\\a.cmp", test::cmpBytes(test::seededPalette(1))).build());
        const std::string mat = dir.file("wall.mat");
        test::MatBuilder::indexed8().texture(4, 2, 3).save(mat);
        Program program;
        Workspace& ws = program.workspace;
        ws.JkInstallPath = dir.path().string();
        ws.ComboBox1.items = {"(Jedi)a.cmp"};
        ws.notify(Change::ColourMaps);
        program.commands->openPicture(mat);
        PictureView* picture = program.mainWindow->Image1;
        // The colour index of the texture's first pixel. Its colour is looked up in each palette
        // to predict what pixel (0, 0) shows.
        const int index = test::pattern8(4, 2, 3)[0];
        // Before any map is chosen, the 8-bit texture is drawn through DefaultPalette.
        const Rgb before = test::paletteColour(DefaultPalette(), index);
        QCOMPARE(render(picture).pixel(0, 0), qRgb(before.r, before.g, before.b));

        // Choosing the list's only entry must redraw the texture at once in the loaded map's
        // colours.
        program.mainWindow->ComboBox1->setCurrentIndex(0);
        const Rgb after = test::paletteColour(test::seededPalette(1), index);
        QCOMPARE(render(picture).pixel(0, 0), qRgb(after.r, after.g, after.b));
        QCOMPARE(program.mainWindow->ComboBox1->currentIndex(), 0);
        QCOMPARE(program.mainWindow->ComboBox1->currentText(), QString("(Jedi)a.cmp"));
    }

    void transparencyToggleReachesTheWorkspaceStatus() {
        Program program;
        // The window's key handler runs the forms layer's FormShortCut, and the options window
        // shows the box it ticked.
        QVERIFY(program.mainWindow->keyDown(Qt::Key_T));
        QCOMPARE(program.workspace.StatusBar1[2], std::string("Trans. ON"));
        QCOMPARE(program.mainWindow->statusText(2), QString("Trans. ON"));
        QVERIFY(program.optionsWindow->CheckBox3->isChecked());
        // S is not handled, and the transparency box stays ticked.
        QVERIFY(!program.mainWindow->keyDown(Qt::Key_S));
        QVERIFY(program.optionsWindow->CheckBox3->isChecked());
    }
};

QTEST_MAIN(TestWorkspaceView)
#include "test_workspace_view.moc"
