// The main window's menus, pop-up menus and tool bar as data, and their binding to the command
// table: a control's objectName finds the command that names it.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "core/forms/recent_files.h"
#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/toolbar_icons.h"

namespace celforge::ui {
namespace {

// One menu entry: an item, or a separator when the name is empty. What it runs is the
// command table's business.
struct Item {
    const char* name;
    const char* caption;
};

constexpr Item Separator{"", ""};

// Takes a QWidget rather than a QMenu so the same code fills menus, the pop-ups and the menu bar
// itself. The action is parented to that widget and is deleted with it. A separator gets no
// objectName, so findChild never returns it and bindCommands cannot bind it.
QAction* addItem(QWidget* menu, const Item& item) {
    auto* action = new QAction(item.caption, menu);
    if (!*item.name)
        action->setSeparator(true);
    else
        action->setObjectName(item.name);
    menu->addAction(action);
    return action;
}

// Items are added in list order. Only the QMenu is named here; its menu action keeps no name.
QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption, std::initializer_list<Item> items) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    for (const Item& item : items) addItem(menu, item);
    return menu;
}

}  // namespace

// The findChild lookups at the end depend on each name in these lists being unique in the window,
// since findChild returns the first match it meets.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = addMenu(bar, "File1", "&File",
            {{"FileOpenItem", "&Open Image"},
             {"OpenGOBGOO1", "Open Mat from container"},
             {"NewContainer1", "New Container\u2026"},
             {"FileSaveItem", "&Save Image As"},
             Separator,
             {"LoadColorMapCMP1", "Open Color Map (CMP)"},
             {"SaveCMPas1", "Save CMP As"},
             Separator,
             {"ExportCelsasStrip1", "Export Cels as Strip…"},
             {"ImportStripasCels1", "Import Strip as Cels…"},
             Separator,
             {"BatchConvertBMPs1", "Batch Convert BMP->MAT"},
             Separator,
             {"CloseImage1", "Close Image"},
             Separator,
             {"FileExitItem", "E&xit"}});
    // Inserted before "Save Image As", the Recent Files submenu sits between "New Container…" and
    // "Save Image As" in the File menu.
    RecentFiles1 = new QMenu("&Recent Files", file);
    RecentFiles1->setObjectName("RecentFiles1");
    // Naming the menu's action as well as the QMenu lets a lookup by QAction, such as
    // bindCommands', find it too.
    RecentFiles1->menuAction()->setObjectName("RecentFiles1");
    file->insertMenu(file->findChild<QAction*>("FileSaveItem"), RecentFiles1);
    // With an empty list this first call creates the fixed items, hides them all and leaves the
    // submenu disabled until the workspace supplies paths.
    setRecentFiles({});
    addMenu(bar, "Edit1", "&Edit",
            {{"Copy1", "&Copy"},
             {"Paste1", "&Paste"},
             Separator,
             {"ClearClipBoard1", "Clear ClipBoard"}});
    addMenu(bar, "View1", "&View",
            {{"ZoomIn1", "Zoom &In"},
             {"ZoomOut1", "Zoom &Out"},
             {"ActualSize1", "&Actual Size"},
             {"FitToWindow1", "&Fit to Window"},
             Separator,
             {"PreviewinColourMap1", "&Preview in Colour Map"},
             {"CompareWithOutput1", "&Compare with Output"}});
    // Options is a plain action on the bar rather than a menu, so clicking it runs its command at
    // once.
    addItem(bar, {"Options1", "&Options"});
    QMenu* tools = addMenu(bar, "Tools1", "&Tools",
                           {{"AddCell1", "Add Cell"},
                            {"ViewTiled1", "View Tiled"},
                            {"SaveAlphaChannel1", "Save Alpha Channel"},
                            {"ViewasTransparent1", "View as Transparent"}});
    addMenu(bar, "Help1", "&Help", {{"HelpAboutItem", "&About..."}});
    // These names must match the item lists above exactly. If one of them differs, the lookup
    // returns null.
    AddCell1 = tools->findChild<QAction*>("AddCell1");
    SaveAlphaChannel1 = tools->findChild<QAction*>("SaveAlphaChannel1");
    ViewasTransparent1 = tools->findChild<QAction*>("ViewasTransparent1");
    // Checkable items show a tick, which the handlers set through these fields.
    ViewasTransparent1->setCheckable(true);
    PreviewinColourMap1 = bar->findChild<QAction*>("PreviewinColourMap1");
    PreviewinColourMap1->setCheckable(true);
    CompareWithOutput1 = bar->findChild<QAction*>("CompareWithOutput1");
    CompareWithOutput1->setCheckable(true);
    Paste1 = bar->findChild<QAction*>("Paste1");
}

// Eight items made once, so an item is never deleted while it runs; each shows its place and
// the path, shortened in the middle when long, with the whole path as its tool tip.
void MainWindow::setRecentFiles(const std::vector<std::string>& paths) {
    // Only the first call, the one from buildMenus, finds the submenu empty. Every later call only
    // rewrites the existing items.
    if (RecentFiles1->actions().isEmpty()) {
        RecentFiles1->setToolTipsVisible(true);
        for (int i = 0; i < RecentFileCount; ++i) {
            QAction* item = RecentFiles1->addAction(QString());
            item->setObjectName(QString("RecentFile%1").arg(i + 1));
            // The lambda keeps the slot index, not a path, so the handler gets the position within
            // the list it last passed in.
            connect(item, &QAction::triggered, this, [this, i] {
                if (events_.recentChosen) run([&] { events_.recentChosen(i); });
            });
        }
    }
    const QFontMetrics metrics(RecentFiles1->font());
    const QList<QAction*> items = RecentFiles1->actions();
    for (int i = 0; i < items.size(); ++i) {
        // Slots past the end of paths are hidden, not removed. Paths beyond the slot count are not
        // shown.
        const bool listed = static_cast<std::size_t>(i) < paths.size();
        const QString path = listed ? QString::fromStdString(paths[static_cast<std::size_t>(i)]) : QString();
        // The limit is 60 average character widths. A longer path keeps its start and its end with
        // an ellipsis in between.
        const QString shown = metrics.elidedText(path, Qt::ElideMiddle, metrics.averageCharWidth() * 60);
        // The slot number becomes the mnemonic, and any & in the path is doubled so it shows
        // literally. For example, slot 3 with path a&b gets the text "&3 a&&b" and is displayed as
        // "3 a&b".
        items[i]->setText(QString("&%1 %2").arg(i + 1).arg(QString(shown).replace('&', "&&")));
        items[i]->setToolTip(path);
        items[i]->setStatusTip(path);
        items[i]->setVisible(listed);
    }
    RecentFiles1->setEnabled(!paths.empty());
}

// Must run after Image1, gridPalette and buildMenus, since it connects to the first two and
// disables AddCell1.
void MainWindow::buildPopupMenus() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    // These names differ from the main menu's (Copy2 against Copy1, and so on). A command that
    // lists both names binds both items.
    for (const Item& item : {Item{"Copy2", "Copy"},
                             Item{"Paste2", "Paste"},
                             Separator,
                             Item{"BackGroundColor1", "BackGround Color"},
                             Separator,
                             Item{"N5", "Add Cell"},
                             Item{"ViewTiled2", "View Tiled"}})
        addItem(PopupMenu, item);
    Paste2 = PopupMenu->findChild<QAction*>("Paste2");
    N5 = PopupMenu->findChild<QAction*>("N5");
    // The requested point is in Image1's coordinates, so it is mapped to the screen before popup.
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu->popup(Image1->mapToGlobal(at)); });

    gridMenu = new QMenu(this);
    gridMenu->setObjectName("PopupMenu2");
    addItem(gridMenu, {"LoadCMP1", "Load CMP"});
    connect(gridPalette, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { gridMenu->popup(gridPalette->mapToGlobal(at)); });
    // Add Cell is enabled once a picture that can take more cels is open.
    AddCell1->setEnabled(false);
    N5->setEnabled(false);
    // Save Alpha Channel also starts disabled, until the handlers enable it.
    SaveAlphaChannel1->setEnabled(false);
}

void MainWindow::buildToolBar() {
    // The bar cannot be moved, floated or hidden: its toggle action is invisible and
    // right-clicking it gives no menu.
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
    } buttons[] = {{"SpeedButton1", "Open a MAT or BMP", ToolPicture::Open},
                   {"SpeedButton2", "Save Image As", ToolPicture::Save},
                   {"SpeedButton4", "Batch Convert BMP's", ToolPicture::Batch},
                   {"SpeedButton3", "About Celforge", ToolPicture::About}};
    // These buttons are not actions. bindCommands finds them as QAbstractButton by objectName.
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(b.name);
        button->setToolTip(b.hint);
        button->setIcon(toolIcon(b.picture));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        // NoFocus means clicking a button leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
    }
}

// Every control and key the table names runs its command; a key goes on the first menu item
// bound to the command, so the menu shows it.
void MainWindow::bindCommands() {
    // Each connected lambda keeps a reference to its table entry, so MainCommands must outlive the
    // window.
    for (const MainCommand& command : MainCommands) {
        QAction* keyHolder = nullptr;
        for (const char* name : command.controls) {
            // Null entries in a command's control list are skipped.
            if (!name) continue;
            // Actions are tried before buttons. A name that matches neither is skipped silently.
            if (auto* action = findChild<QAction*>(name)) {
                connect(action, &QAction::triggered, this, [this, &command] { runCommand(command); });
                if (!keyHolder) keyHolder = action;
            } else if (auto* button = findChild<QAbstractButton*>(name)) {
                connect(button, &QAbstractButton::clicked, this, [this, &command] { runCommand(command); });
            }
        }
        QList<QKeySequence> keys;
        // Each key is parsed from portable text such as "Ctrl+O". Null entries are skipped.
        for (const char* key : command.keys)
            if (key) keys << QKeySequence(QString::fromLatin1(key));
        if (keys.isEmpty()) continue;
        // When no menu item carries the command, a hidden action is added to the window so that
        // its keys still work.
        if (!keyHolder) {
            keyHolder = new QAction(this);
            connect(keyHolder, &QAction::triggered, this, [this, &command] { runCommand(command); });
            addAction(keyHolder);
        }
        // setShortcuts replaces any earlier keys; the menu shows the first one.
        keyHolder->setShortcuts(keys);
    }
}

}  // namespace celforge::ui
