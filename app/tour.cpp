// celforge-tour DIR [CONTAINER]: starts the program with a generated texture on display, shows
// every window in turn and saves a picture of each into DIR, for a person to look over. The
// picture-open dialog previews that texture saved as a MAT; given a GOB or GOO container, the
// container view shows its MAT entries with one selected, and the main window that one loaded.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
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
#include "core/format/picture.h"
#include "core/forms/picture_dialog.h"
#include "ui/batch_window.h"
#include "ui/main_window.h"
#include "ui/tiled_view.h"
#include "ui/about_box.h"
#include "ui/open_picture_dialog.h"
#include "ui/options_window.h"
#include "ui/startup.h"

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

void save(QWidget* widget, const QDir& dir, const QString& name) {
    widget->show();
    QApplication::processEvents();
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
    writemat(copy, mat.toStdString(), Options{}, quiet);
    FileDialog settings;
    settings.filter = PictureDialogFilter;
    settings.fileName = mat.toStdString();
    OpenPictureDialog dialog;
    dialog.prepare(settings);
    dialog.resize(820, 440);
    dialog.show();
    emit dialog.currentChanged(mat);
    save(&dialog, dir, "OpenPictureDialog");
    dialog.hide();
}

// The container view over a real container, its second MAT selected, then loaded.
void saveContainer(Program& program, const QString& container, const QDir& dir, Rgb background) {
    program.commands->showContainer(container.toStdString());
    auto* list = program.containerView->findChild<QListWidget*>("ListBox1");
    if (list->count() > 1) list->setCurrentRow(1);
    save(program.containerView, dir, "gobview_container");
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
    program.containerView->findChild<QPushButton*>("Button2")->click();
    save(program.batchWindow, dir, "BatchForm_export");
    program.batchWindow->hide();
    program.containerView->close();
}

void tour(Program& program, const QDir& dir, const Picture& picture, const QString& container) {
    MainWindow& main = *program.mainWindow;
    const Rgb background = program.workspace.Panel1Colour;
    save(&main, dir, "main");
    for (const char* name : {"File1", "Edit1", "Tools1", "Help1"}) saveMenu(main.findChild<QMenu*>(name), dir, name);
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
    save(&main, dir, "main_transparent");
    program.batchWindow->clearLog();
    program.batchWindow->appendLine("2 File(s) selected to convert");
    program.batchWindow->appendLine("Saved /home/user/textures/a.mat");
    program.batchWindow->setProgressMax(2);
    program.batchWindow->setProgressPosition(1);
    save(program.batchWindow, dir, "BatchForm");
    save(program.optionsWindow, dir, "OptionsForm");
    save(program.aboutBox, dir, "AboutBox");
    save(program.containerView, dir, "gobview");
    savePictureDialog(picture, dir);
    if (!container.isEmpty()) saveContainer(program, container, dir, background);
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
