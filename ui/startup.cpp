#include "ui/startup.h"

#include <QApplication>
#include <QComboBox>

#include "ui/batch_window.h"
#include "ui/main_window.h"
#include "ui/tiled_view.h"
#include "ui/about_box.h"
#include "ui/container_view.h"
#include "ui/machine_registry_qt.h"
#include "ui/options_window.h"
#include "ui/workspace_view.h"

namespace celforge::ui {
namespace {

// Secondary windows belong to the main window: they close with it and never end the program.
template <typename W>
W* secondary(W* window, QWidget* main) {
    window->setParent(main, window->windowFlags());
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->hide();
    return window;
}

}  // namespace

Program::Program(const std::function<void(QWidget*)>& created) : optionsLogic(settings, optionsHooks()) {
    mainWindow = new MainWindow;
    view_ = std::make_unique<WorkspaceView>(workspace, *mainWindow, optionsLogic);
    commands = std::make_unique<celforge::MainForm>(workspace, optionsLogic, host);
    gobviewLogic = std::make_unique<GobView>(workspace, host);
    commands->attach(*gobviewLogic);
    machineRegistry = platformMachineRegistry();
    // The main window's creation handler: find the games and list their colour maps.
    runEvent(host, [this] { commands->FormCreate(*machineRegistry, settings); });
    mainWindow->show();
    if (created) created(mainWindow);
    createSecondaryWindows(created);
    bindWindows();
}

Program::~Program() {
    view_.reset();
    delete mainWindow;
}

void Program::createSecondaryWindows(const std::function<void(QWidget*)>& created) {
    auto step = [&](QWidget* window) {
        if (created) created(window);
    };
    auto* container = secondary(new ContainerView(*gobviewLogic), mainWindow);
    container->onError = [this](const std::string& text) { reportError(text); };
    step(containerView = container);
    step(tiledView = secondary(new TiledView, mainWindow));
    // The program's name, not a display name: Qt would append a display name to every window
    // title ("Celforge - wall.mat — Celforge").
    QApplication::setApplicationName("Celforge");
    step(batchWindow = secondary(new BatchWindow, mainWindow));
    optionsWindow = secondary(new OptionsWindow(optionsLogic), mainWindow);
    optionsWindow->onError = [this](const std::string& text) { reportError(text); };
    try {
        optionsLogic.FormCreate();
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    optionsWindow->refresh();
    step(optionsWindow);
    step(aboutBox = secondary(new AboutBox, mainWindow));
}

// The hooks may run only once the windows exist; they look the windows up when called.
celforge::OptionsForm::Hooks Program::optionsHooks() {
    celforge::OptionsForm::Hooks hooks;
    hooks.setStatusPanel2 = [this](const std::string& text) {
        workspace.StatusBar1[2] = text;
        workspace.notify(Change::Status);
    };
    hooks.repaintPicture = [this] { workspace.notify(Change::Picture); };
    hooks.runModal = [this] { optionsWindow->exec(); };
    hooks.hide = [this] { optionsWindow->hide(); };
    return hooks;
}

// An error ends its handler: the busy cursor goes back to normal before the message shows.
void Program::reportError(const std::string& text) {
    host.setBusyCursor(false);
    host.showMessage(text);
}

void Program::bindWindows() {
    host.setWindow(Window::Main, mainWindow);
    host.setWindow(Window::ContainerView, containerView);
    host.setWindow(Window::TiledView, tiledView);
    host.setWindow(Window::BatchOutput, batchWindow);
    host.setWindow(Window::Options, optionsWindow);
    host.setWindow(Window::About, aboutBox);
    host.setBatchForm(batchWindow);
    tiledView->setSource(mainWindow);
    mainWindow->onError = [this](const std::string& text) { reportError(text); };
    // Boxes that hold no integer yet (while one is being typed) leave only black out.
    mainWindow->keyColour = [this] {
        try {
            return optionsLogic.options().colourKey();
        } catch (const std::exception&) {
            return ColourKey{};
        }
    };
    mainWindow->setEvents(mainEvents());
}

MainWindow::Events Program::mainEvents() {
    MainWindow::Events events;
    events.command = [this](const MainCommand& command) { ((*commands).*command.run)(); };
    events.colourMapChosen = [this] {
        workspace.ComboBox1.text = mainWindow->ComboBox1->currentText().toStdString();
        workspace.ComboBox1.itemIndex = mainWindow->ComboBox1->currentIndex();
        commands->ComboBox1Change();
    };
    events.sliderMoved = [this](int position) { workspace.TrackBar1.setPosition(position); };
    events.pointerMoved = [this](int x, int y) { commands->Image1MouseMove(x, y); };
    events.pictureClicked = [this](int x, int y) { commands->Image1Click(x, y); };
    events.recentChosen = [this](int index) { commands->openRecent(index); };
    // The key may tick or clear the transparency box: the options window shows it at once.
    events.keyDown = [this](int virtualKey) {
        const bool taken = commands->FormShortCut(virtualKey);
        if (taken) optionsWindow->refresh();
        return taken;
    };
    events.filesDropped = [this](const std::vector<std::string>& paths) { commands->filesDropped(paths); };
    events.outputDepthChosen = [this](bool indexed) {
        workspace.CompareOutputIndexed = indexed;
        workspace.notify(Change::Flags);
    };
    events.closing = [this] { return commands->FormCloseQuery(); };
    return events;
}

}  // namespace celforge::ui
