// The main window's menus, pop-up menus and tool bar, and the slots they trigger.
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/toolbar_icons.h"

namespace celforge::ui {
namespace {

using Slot = void (MainWindow::*)();

// One menu entry: an item, or a separator when the caption is empty.
struct Item {
    const char* name;
    const char* caption;
    Slot slot;
};

constexpr Item Separator{"", "", nullptr};

QAction* addItem(QWidget* menu, MainWindow* form, const Item& item) {
    auto* action = new QAction(item.caption, menu);
    if (!item.slot) {
        action->setSeparator(true);
    } else {
        action->setObjectName(item.name);
        QObject::connect(action, &QAction::triggered, form, item.slot);
    }
    menu->addAction(action);
    return action;
}

QMenu* addMenu(QMenuBar* bar, MainWindow* form, const char* name, const char* caption,
               std::initializer_list<Item> items) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    for (const Item& item : items) addItem(menu, form, item);
    return menu;
}

}  // namespace

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    addMenu(bar, this, "File1", "&File",
            {{"FileOpenItem", "&Open Image", &MainWindow::FileOpen},
             {"OpenGOBGOO1", "Open Mat from container", &MainWindow::OpenGOBGOO1Click},
             {"FileSaveItem", "&Save Image As", &MainWindow::FileSaveAs},
             Separator,
             {"LoadColorMapCMP1", "Open Color Map (CMP)", &MainWindow::LoadCMP1Click},
             {"SaveCMPas1", "Save CMP As", &MainWindow::SaveCMPas1Click},
             Separator,
             {"BatchConvertBMPs1", "Batch Convert BMP->MAT", &MainWindow::BatchConvertBMPs1Click},
             Separator,
             {"CloseImage1", "Close Image", &MainWindow::CloseImage1Click},
             Separator,
             {"FileExitItem", "E&xit", &MainWindow::FileExit}});
    addMenu(bar, this, "Edit1", "&Edit",
            {{"Copy1", "&Copy", &MainWindow::Copy1Click},
             {"Paste1", "&Paste", &MainWindow::Paste1Click},
             Separator,
             {"ClearClipBoard1", "Clear ClipBoard", &MainWindow::ClearClipBoard1Click}});
    addItem(bar, this, {"Options1", "&Options", &MainWindow::Options1Click});
    QMenu* tools = addMenu(bar, this, "Tools1", "&Tools",
                           {{"AddCell1", "Add Cell", &MainWindow::N5Click},
                            {"ViewTiled1", "View Tiled", &MainWindow::ViewTiled1Click},
                            {"SaveAlphaChannel1", "Save Alpha Channel", &MainWindow::SaveAlphaChannel1Click},
                            {"ViewasTransparent1", "View as Transparent", &MainWindow::ViewasTransparent1Click}});
    addMenu(bar, this, "Help1", "&Help", {{"HelpAboutItem", "&About...", &MainWindow::HelpAbout}});
    AddCell1 = tools->findChild<QAction*>("AddCell1");
    SaveAlphaChannel1 = tools->findChild<QAction*>("SaveAlphaChannel1");
    ViewasTransparent1 = tools->findChild<QAction*>("ViewasTransparent1");
    ViewasTransparent1->setCheckable(true);
    Paste1 = bar->findChild<QAction*>("Paste1");
}

void MainWindow::buildPopupMenus() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    for (const Item& item : {Item{"Copy2", "Copy", &MainWindow::Copy1Click},
                             Item{"Paste2", "Paste", &MainWindow::Paste1Click},
                             Separator,
                             Item{"BackGroundColor1", "BackGround Color", &MainWindow::BackGroundColor1Click},
                             Separator,
                             Item{"N5", "Add Cell", &MainWindow::N5Click},
                             Item{"ViewTiled2", "View Tiled", &MainWindow::ViewTiled1Click}})
        addItem(PopupMenu, this, item);
    Paste2 = PopupMenu->findChild<QAction*>("Paste2");
    N5 = PopupMenu->findChild<QAction*>("N5");
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu->popup(Image1->mapToGlobal(at)); });

    gridMenu = new QMenu(this);
    gridMenu->setObjectName("PopupMenu2");
    addItem(gridMenu, this, {"LoadCMP1", "Load CMP", &MainWindow::LoadCMP1Click});
    connect(gridPalette, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { gridMenu->popup(gridPalette->mapToGlobal(at)); });
    // Add Cell is enabled once a picture that can take more cels is open.
    AddCell1->setEnabled(false);
    N5->setEnabled(false);
    SaveAlphaChannel1->setEnabled(false);
}

void MainWindow::buildToolBar() {
    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    const struct {
        const char* name;
        const char* hint;
        ToolPicture picture;
        Slot slot;
    } buttons[] = {{"SpeedButton1", "Open a MAT or BMP", ToolPicture::Open, &MainWindow::FileOpen},
                   {"SpeedButton2", "Save Image As", ToolPicture::Save, &MainWindow::FileSaveAs},
                   {"SpeedButton4", "Batch Convert BMP's", ToolPicture::Batch, &MainWindow::BatchConvertBMPs1Click},
                   {"SpeedButton3", "About Celforge", ToolPicture::About, &MainWindow::HelpAbout}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(b.name);
        button->setToolTip(b.hint);
        button->setIcon(toolIcon(b.picture));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, b.slot);
        bar->addWidget(button);
    }
}

void MainWindow::FileOpen() { run(handlers_.FileOpen); }
void MainWindow::OpenGOBGOO1Click() { run(handlers_.OpenGOBGOO1Click); }
void MainWindow::FileSaveAs() { run(handlers_.FileSaveAs); }
void MainWindow::LoadCMP1Click() { run(handlers_.LoadCMP1Click); }
void MainWindow::SaveCMPas1Click() { run(handlers_.SaveCMPas1Click); }
void MainWindow::BatchConvertBMPs1Click() { run(handlers_.BatchConvertBMPs1Click); }
void MainWindow::CloseImage1Click() { run(handlers_.CloseImage1Click); }
void MainWindow::Copy1Click() { run(handlers_.Copy1Click); }
void MainWindow::Paste1Click() { run(handlers_.Paste1Click); }
void MainWindow::ClearClipBoard1Click() { run(handlers_.ClearClipBoard1Click); }
void MainWindow::Options1Click() { run(handlers_.Options1Click); }
void MainWindow::N5Click() { run(handlers_.N5Click); }
void MainWindow::ViewTiled1Click() { run(handlers_.ViewTiled1Click); }
void MainWindow::SaveAlphaChannel1Click() { run(handlers_.SaveAlphaChannel1Click); }
void MainWindow::ViewasTransparent1Click() { run(handlers_.ViewasTransparent1Click); }
void MainWindow::HelpAbout() { run(handlers_.HelpAbout); }
void MainWindow::BackGroundColor1Click() { run(handlers_.BackGroundColor1Click); }
void MainWindow::ComboBox1Change() { run(handlers_.ComboBox1Change); }

void MainWindow::FileExit() {
    if (handlers_.FileExit) return run(handlers_.FileExit);
    close();
}

void MainWindow::TrackBar1Change(int position) {
    if (handlers_.TrackBar1Change) run([&] { handlers_.TrackBar1Change(position); });
}

}  // namespace celforge::ui
