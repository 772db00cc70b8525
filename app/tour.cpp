// celforge-tour DIR [CONTAINER]: starts the program with a generated texture on display, shows
// every window in turn and saves a picture of each into DIR, for a person to look over. The
// picture-open dialog previews that texture saved as a MAT; given a GOB or GOO container, the
// container view shows its MAT entries with a 256 x 256 one selected (at its designed size and
// enlarged), and the main window that one loaded. The tiled view is also shown grown, the File
// menu with its recent files, and the options window with a magenta key and the picture keyed on it.
// With the shared real files: a photo compared with its 8-bit dithered output, a level's texture
// at light 63 and 10, an animated MAT's cel counter, and the container view filtered by name.
// Last, two sequences: a MAT opened, the Container View opened and closed over it; a damaged MAT
// opened after it (the message, then the main window).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/forms/host.h"
#include "core/forms/option_settings.h"
#include "core/forms/options.h"
#include "core/format/formats/jpeg.h"
#include "core/format/pixels/picture.h"
#include "core/forms/picture_dialog.h"
#include "ui/batch_window.h"
#include "ui/main_window.h"
#include "ui/tiled_view.h"
#include "ui/about_box.h"
#include "ui/open_picture_dialog.h"
#include "ui/options_window.h"
#include "ui/startup.h"
#include "ui/view_controls.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// Brick-like tiles with a black mortar line: shows tiling seams and the transparent display.
Picture texture() {
    Picture picture(64, 48, PixelFormat::Rgb565);
    picture.fill(Rgb{180, 70, 40});
    for (int y = 0; y < 48; y += 12) picture.fill(0, y, 64, 2, Rgb{0, 0, 0});
    for (int y = 0; y < 48; y += 12)
        for (int x = (y / 12) % 2 * 16; x < 64; x += 32) picture.fill(x, y, 2, 12, Rgb{0, 0, 0});
    picture.fill(20, 20, 10, 10, Rgb{240, 220, 90});
    return picture;
}

// The window manager applies a window's new size a moment after Qt asks for it: the picture is
// taken once it has.
void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget* widget, const QDir& dir, const QString& name) {
    widget->show();
    settle();
    widget->grab().save(dir.filePath(name + ".png"));
}

void saveMenu(QMenu* menu, const QDir& dir, const QString& name) {
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    menu->grab().save(dir.filePath(name + ".png"));
    menu->hide();
}

// A three-cel texture on display, as after reading a multi-texture MAT.
void showWorkspace(Program& program, const Picture& picture) {
    Workspace& ws = program.workspace;
    ws.startcellist("Loaded in 12 mS", picture);
    ws.ImageList1.insert(1, picture);
    ws.ImageList1.insert(2, picture);
    ws.updatecelslider();
    ws.Image1 = picture;
    ws.Label6 = std::to_string(picture.width());
    ws.Label5 = std::to_string(picture.height());
    ws.Label8 = "16";
    ws.Label18 = "565";
    ws.Label3 = "3";
    ws.Label17 = "4";
    ws.AddCellEnabled = true;
    ws.Caption = "Celforge - /home/user/textures/brick.mat";
    ws.ComboBox1.items = {"(Jedi)dflt.cmp", "(Jedi)01narsh.cmp", "(MotS)dflt.cmp"};
    ws.notify(Change::All);
    program.commands->Image1MouseMove(21, 21);
}

void setTransparent(Program& program, bool on) {
    program.workspace.Image1Transparent = on;
    program.workspace.ViewasTransparent1Checked = on;
    program.workspace.notify(Change::Picture | Change::Flags);
}

// The Open Image dialog in a folder holding the texture as a MAT, that file selected.
void savePictureDialog(const Picture& picture, const QDir& dir) {
    QTemporaryDir folder;
    const QString mat = QDir(folder.path()).filePath("brick.mat");
    Picture copy = picture;
    NullHost quiet;
    saveMat(copy, mat.toStdString(), Options{}, quiet);
    FileDialog settings;
    settings.filter = pictureDialogFilter();
    settings.fileName = mat.toStdString();
    OpenPictureDialog dialog;
    dialog.prepare(settings);
    dialog.resize(820, 440);
    dialog.show();
    emit dialog.currentChanged(mat);
    save(&dialog, dir, "OpenPictureDialog");
    dialog.hide();
}

// The row of the first entry whose name holds the text, else the second row.
int rowNamed(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().contains(text, Qt::CaseInsensitive)) return row;
    return list->count() > 1 ? 1 : 0;
}

// The container view over a real container, a 256 x 256 texture of it selected (at the
// designed size and enlarged), then loaded.
void saveContainer(Program& program, const QString& container, const QDir& dir, Rgb background) {
    program.commands->showContainer(container.toStdString());
    auto* list = program.containerView->findChild<QListWidget*>("ListBox1");
    if (list->count() > 0) list->setCurrentRow(rowNamed(list, "gozfalconanh01"));
    save(program.containerView, dir, "gobview_container");
    const QSize designed = program.containerView->size();
    program.containerView->resize(760, 560);
    save(program.containerView, dir, "gobview_container_enlarged");
    program.containerView->resize(designed);
    setTransparent(program, false);
    program.workspace.Panel1Colour = background;
    program.workspace.notify(Change::Viewing);
    program.containerView->findChild<QPushButton*>("Button1")->click();
    save(program.mainWindow, dir, "main_loaded");

    // Convert All on a copy, so the BMPs land in a scratch folder beside it.
    QTemporaryDir scratch;
    const QString copy = QDir(scratch.path()).filePath(QFileInfo(container).fileName());
    if (!QFile::copy(container, copy)) return;
    program.commands->showContainer(copy.toStdString());
    program.batchWindow->clearLog();
    // Convert All asks for its folder and format: the dialog is pictured, then takes the folder
    // it proposes.
    QTimer::singleShot(400, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->grab().save(dir.filePath("ConvertAll_dialog.png"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    program.containerView->findChild<QPushButton*>("Button2")->click();
    save(program.batchWindow, dir, "BatchForm_export");
    program.batchWindow->hide();
    program.containerView->close();
}

// The brick texture repeated to 256 x 256, so zoom and the growing windows have work to do.
Picture largeTexture(const Picture& tile) {
    Picture picture(256, 256, PixelFormat::Bgr24);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) picture.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
    picture.fill(96, 96, 64, 64, Rgb{60, 120, 200});
    return picture;
}

void putWord(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>(value >> (8 * i)));
}

// A container holding the texture as one MAT under a long stored name.
QString writeContainer(const Picture& picture, const QDir& folder) {
    const QString mat = folder.filePath("large.mat");
    Picture copy = picture;
    NullHost quiet;
    saveMat(copy, mat.toStdString(), Options{}, quiet);
    QFile matFile(mat);
    if (!matFile.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = matFile.readAll();
    const QByteArray name = "3do\\mat\\brickwall_large_with_a_long_name.mat";
    QByteArray gob("GOB ");
    putWord(gob, 0x14);
    putWord(gob, 0x0C);
    putWord(gob, 1);
    putWord(gob, 16 + 136);
    putWord(gob, static_cast<std::uint32_t>(data.size()));
    gob.append(name.leftJustified(128, '\0', true));
    gob.append(data);
    const QString path = folder.filePath("large.gob");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(gob) != gob.size()) return {};
    return path;
}

// A 256 x 256 texture at 2x: the main window at its designed size, then enlarged; the container
// view with the texture's 256 x 256 preview, at its designed size and enlarged.
void saveLargeTexture(Program& program, const Picture& tile, const QDir& dir) {
    const Picture picture = largeTexture(tile);
    MainWindow& main = *program.mainWindow;
    const QSize designed = main.size();
    showWorkspace(program, picture);
    setTransparent(program, false);
    program.workspace.Label6 = program.workspace.Label5 = "256";
    program.workspace.Image1Zoom.actualSize();
    program.workspace.Image1Zoom.zoomIn();
    program.workspace.notify(Change::Labels | Change::Viewing);
    save(&main, dir, "main_256_2x");
    main.resize(1024, 768);
    save(&main, dir, "main_256_2x_enlarged");
    main.resize(designed);

    QTemporaryDir scratch;
    const QString container = writeContainer(picture, QDir(scratch.path()));
    if (container.isEmpty()) return;
    program.commands->showContainer(container.toStdString());
    program.containerView->findChild<QListWidget*>("ListBox1")->setCurrentRow(0);
    save(program.containerView, dir, "gobview_256");
    const QSize view = program.containerView->size();
    program.containerView->resize(760, 560);
    save(program.containerView, dir, "gobview_256_enlarged");
    program.containerView->resize(view);
    program.containerView->close();
}

// The File menu's recent files, one of them with a long path.
void saveRecentFiles(Program& program, const QDir& dir) {
    program.workspace.RecentFiles = {"/home/user/textures/brick.mat", "/home/user/textures/wall.bmp",
                                     "/home/user/games/Jedi Knight/Episode/levels/some_very_long_folder_name/"
                                     "and_another_one/texture_with_a_long_name.mat",
                                     "/home/user/games/jk/Resource/res2.gob"};
    program.workspace.notify(Change::Flags);
    MainWindow& main = *program.mainWindow;
    saveMenu(main.findChild<QMenu*>("File1"), dir, "File1_recent");
    saveMenu(main.RecentFiles1, dir, "RecentFiles1");
}

// A magenta key typed into the options window, and the transparent display keyed on it.
void saveMagentaKey(Program& program, const QDir& dir) {
    program.optionsLogic.setKeyColour({255, 0, 255});
    program.optionsWindow->refresh();
    save(program.optionsWindow, dir, "OptionsForm_key");
    program.optionsWindow->hide();
    Picture sprite = largeTexture(texture());
    sprite.fill(0, 0, 256, 40, Rgb{255, 0, 255});
    sprite.fill(0, 216, 256, 40, Rgb{255, 0, 255});
    program.workspace.Image1 = sprite;
    setTransparent(program, true);
    program.workspace.Image1Zoom.actualSize();
    program.workspace.notify(Change::Viewing);
    save(program.mainWindow, dir, "main_magenta_key");
}

const char* const LevelMap = "../shared/realdata/jk/LegendaryGuard__TDiR/misc/cmp/dflt.cmp";
const char* const WingMat =
    "../shared/realdata/jk/saberworks__massassi-static/source/cogfiles/both/advcams.zip__unzipped/demo_2.gob__ungob/3do/mat/"
    "gozxwing09.mat";
const char* const FireMat =
    "../shared/realdata/jk/saberworks__massassi-static/source/tutorials/easy_sprites/easy_sprites.zip__unzipped/FIRE_ANI.MAT";
const char* const Photo = "../shared/realdata/jpeg/pillow__hopper.jpg";

// A photo-like picture: the real one when the shared files are there, else soft gradients.
Picture photo() {
    if (QFileInfo::exists(Photo)) return loadjpeg(Photo);
    Picture picture(128, 128, PixelFormat::Bgr24);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y + x / 2),
                                    static_cast<std::uint8_t>(255 - y * 2)});
    return picture;
}

// View > "Compare with Output" of a photo as an 8-bit MAT with dithering, in the game's colour map.
void saveCompare(Program& program, const QDir& dir) {
    MainWindow& main = *program.mainWindow;
    const QSize designed = main.size();
    if (QFileInfo::exists(LevelMap)) program.commands->openColourMapFile(LevelMap);
    program.optionsLogic.setDitherBox(true);
    program.workspace.formresetinfo();
    program.workspace.Image1 = photo();
    program.workspace.Label6 = std::to_string(program.workspace.Image1.width());
    program.workspace.Label5 = std::to_string(program.workspace.Image1.height());
    program.workspace.Label8 = "24";
    program.workspace.Label18.clear();
    program.workspace.Label3 = "1";
    program.workspace.Label17 = "0";
    program.workspace.StatusBar1[1] = "jpg loaded in 3mS";
    program.workspace.notify(Change::Status);
    setTransparent(program, false);
    program.workspace.CompareOutputIndexed = true;
    main.resize(1100, 640);
    settle();
    program.workspace.Image1Zoom.fitToArea();
    program.workspace.notify(Change::Labels | Change::Viewing);
    program.commands->CompareWithOutput1Click();
    save(&main, dir, "main_compare_8bit_dithered");
    program.commands->CompareWithOutput1Click();
    program.optionsLogic.setDitherBox(false);
    main.resize(designed);
}

// A real 8-bit texture in its level's colour map at full light and at light 10.
void saveLightLevels(Program& program, const QDir& dir) {
    if (!QFileInfo::exists(WingMat) || !QFileInfo::exists(LevelMap)) return;
    MainWindow& main = *program.mainWindow;
    program.commands->openColourMapFile(LevelMap);
    program.commands->openPicture(WingMat);
    for (const int level : {63, 10}) {
        main.LightBar->LightSlider->setValue(level);
        save(&main, dir, QString("main_light%1").arg(level));
    }
    main.LightBar->LightSlider->setValue(63);
}

// An animated MAT with its cel counter, stopped at its third cel.
void saveAnimated(Program& program, const QDir& dir) {
    if (!QFileInfo::exists(FireMat)) return;
    program.commands->openPicture(FireMat);
    program.workspace.TrackBar1.setPosition(2);
    save(program.mainWindow, dir, "main_animated");
}

// The container view's list narrowed by typing "gozwing".
void saveFiltered(Program& program, const QString& container, const QDir& dir) {
    program.commands->showContainer(container.toStdString());
    auto* filter = program.containerView->findChild<QLineEdit*>("FilterBox");
    filter->setText("gozwing");
    auto* list = program.containerView->findChild<QListWidget*>("ListBox1");
    if (list->count() > 2) list->setCurrentRow(2);
    save(program.containerView, dir, "gobview_filtered");
    filter->clear();
    program.containerView->close();
}

// Grabs the next message box once it shows, then closes it.
void saveNextMessage(const QDir& dir, const QString& name) {
    QTimer::singleShot(200, [dir, name] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->grab().save(dir.filePath(name + ".png"));
            box->close();
        }
    });
}

// Two things a user does with a MAT on display: opens the Container View over it, picks a
// texture and closes the view again; opens a damaged MAT. The main window is shot after each.
void saveSequences(Program& program, const QDir& dir) {
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    Picture picture = largeTexture(texture());
    NullHost quiet;
    const QString mat = folder.filePath("cemold.mat");
    saveMat(picture, mat.toStdString(), Options{}, quiet);
    runEvent(program.host, [&] { program.commands->openPicture(mat.toStdString()); });
    save(program.mainWindow, dir, "sequence_mat_open");
    const QString container = writeContainer(largeTexture(texture()), folder);
    program.commands->showContainer(container.toStdString());
    program.containerView->findChild<QListWidget*>("ListBox1")->setCurrentRow(0);
    save(program.containerView, dir, "sequence_container_view");
    program.containerView->close();
    save(program.mainWindow, dir, "sequence_container_closed");

    QFile good(mat);
    if (!good.open(QIODevice::ReadOnly)) return;
    QFile cut(folder.filePath("notes.mat"));
    if (!cut.open(QIODevice::WriteOnly)) return;
    cut.write(good.readAll().left(200));
    cut.close();
    saveNextMessage(dir, "sequence_failed_open_message");
    runEvent(program.host, [&] { program.commands->openPicture(cut.fileName().toStdString()); });
    save(program.mainWindow, dir, "sequence_failed_open");
}

void tour(Program& program, const QDir& dir, const Picture& picture, const QString& container) {
    MainWindow& main = *program.mainWindow;
    const Rgb background = program.workspace.Panel1Colour;
    save(&main, dir, "main");
    for (const char* name : {"File1", "Edit1", "View1", "Tools1", "Help1"}) saveMenu(main.findChild<QMenu*>(name), dir, name);
    saveMenu(main.PopupMenu, dir, "PopupMenu");
    saveMenu(main.gridMenu, dir, "PopupMenu2");
    setTransparent(program, false);
    save(&main, dir, "main_opaque");
    save(program.tiledView, dir, "ViewTiled");
    setTransparent(program, true);
    program.workspace.Panel1Colour = Rgb{240, 240, 0};
    program.workspace.notify(Change::Viewing);
    program.tiledView->update();
    save(program.tiledView, dir, "ViewTiled_transparent");
    program.tiledView->resize(1000, 720);
    save(program.tiledView, dir, "ViewTiled_grown");
    program.tiledView->hide();
    save(&main, dir, "main_transparent");
    program.batchWindow->clearLog();
    program.batchWindow->appendLine("2 File(s) selected to convert");
    program.batchWindow->appendLine("Saved /home/user/textures/a.mat");
    program.batchWindow->setProgressMax(2);
    program.batchWindow->setProgressPosition(1);
    save(program.batchWindow, dir, "BatchForm");
    save(program.optionsWindow, dir, "OptionsForm");
    program.optionsWindow->hide();
    saveRecentFiles(program, dir);
    save(program.aboutBox, dir, "AboutBox");
    save(program.containerView, dir, "gobview");
    savePictureDialog(picture, dir);
    if (!container.isEmpty()) saveContainer(program, container, dir, background);
    saveLargeTexture(program, picture, dir);
    saveMagentaKey(program, dir);
    saveCompare(program, dir);
    saveLightLevels(program, dir);
    saveAnimated(program, dir);
    if (!container.isEmpty()) saveFiltered(program, container, dir);
    saveSequences(program, dir);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fputs("usage: celforge-tour DIR [CONTAINER]\n", stderr);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(".")) return 1;
    // The tour shows the default settings and leaves the user's own alone.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Program program;
    const Picture picture = texture();
    showWorkspace(program, picture);
    QTimer::singleShot(300, [&] {
        tour(program, dir, picture, argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
        app.quit();
    });
    return app.exec();
}
