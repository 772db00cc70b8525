#include "ui/startup.h"

#include <QApplication>
#include <QComboBox>

#include "ui/Batch.h"
#include "ui/Main.h"
#include "ui/ViewtileUnit.h"
#include "ui/about_unit.h"
#include "ui/gobform.h"
#include "ui/machine_registry_qt.h"
#include "ui/options.h"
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
    MainForm = new TMainForm;
    view_ = std::make_unique<WorkspaceView>(workspace, *MainForm);
    commands = std::make_unique<celforge::MainForm>(workspace, optionsLogic, host);
    gobviewLogic = std::make_unique<GobView>(workspace, host);
    commands->gobview = gobviewLogic.get();
    machineRegistry = platformMachineRegistry();
    // The main window's creation handler: find the games and list their colour maps.
    runEvent(host, [this] { commands->FormCreate(*machineRegistry, settings); });
    MainForm->show();
    if (created) created(MainForm);
    createSecondaryWindows(created);
    bindWindows();
}

Program::~Program() {
    view_.reset();
    delete MainForm;
}

void Program::createSecondaryWindows(const std::function<void(QWidget*)>& created) {
    auto step = [&](QWidget* window) {
        if (created) created(window);
    };
    auto* containerView = secondary(new Tgobview(*gobviewLogic), MainForm);
    containerView->onError = [this](const std::string& text) { reportError(text); };
    step(gobview = containerView);
    step(ViewTiled = secondary(new TViewTiled, MainForm));
    QApplication::setApplicationDisplayName("Celforge");
    step(BatchForm = secondary(new TBatchForm, MainForm));
    OptionsForm = secondary(new TOptionsForm(optionsLogic), MainForm);
    OptionsForm->onError = [this](const std::string& text) { reportError(text); };
    try {
        optionsLogic.FormCreate();
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    OptionsForm->refresh();
    step(OptionsForm);
    step(AboutBox = secondary(new TAboutBox, MainForm));
}

// The hooks may run only once the windows exist; they look the windows up when called.
celforge::OptionsForm::Hooks Program::optionsHooks() {
    celforge::OptionsForm::Hooks hooks;
    hooks.setStatusPanel2 = [this](const std::string& text) {
        workspace.StatusBar1[2] = text;
        workspace.notify(Change::Status);
    };
    hooks.repaintPicture = [this] { workspace.notify(Change::Picture); };
    hooks.runModal = [this] { OptionsForm->exec(); };
    hooks.hide = [this] { OptionsForm->hide(); };
    return hooks;
}

// An error ends its handler: the busy cursor goes back to normal before the message shows.
void Program::reportError(const std::string& text) {
    host.setBusyCursor(false);
    host.showMessage(text);
}

void Program::bindWindows() {
    host.setWindow(Window::Main, MainForm);
    host.setWindow(Window::ContainerView, gobview);
    host.setWindow(Window::TiledView, ViewTiled);
    host.setWindow(Window::BatchOutput, BatchForm);
    host.setWindow(Window::Options, OptionsForm);
    host.setWindow(Window::About, AboutBox);
    host.setBatchForm(BatchForm);
    ViewTiled->setSource(MainForm);
    MainForm->onError = [this](const std::string& text) { reportError(text); };
    MainForm->setHandlers(mainHandlers());
}

MainHandlers Program::mainHandlers() {
    MainHandlers handlers;
    celforge::MainForm& c = *commands;
    handlers.FileOpen = [&c] { c.FileOpen(); };
    handlers.OpenGOBGOO1Click = [&c] { c.OpenGOBGOO1Click(); };
    handlers.FileSaveAs = [&c] { c.FileSaveAs(); };
    handlers.LoadCMP1Click = [&c] { c.LoadCMP1Click(); };
    handlers.SaveCMPas1Click = [&c] { c.SaveCMPas1Click(); };
    handlers.BatchConvertBMPs1Click = [&c] { c.BatchConvertBMPs1Click(); };
    handlers.CloseImage1Click = [&c] { c.CloseImage1Click(); };
    handlers.FileExit = [this] { MainForm->close(); };
    handlers.Copy1Click = [&c] { c.Copy1Click(); };
    handlers.Paste1Click = [&c] { c.Paste1Click(); };
    handlers.ClearClipBoard1Click = [&c] { c.ClearClipBoard1Click(); };
    handlers.Options1Click = [&c] { c.Options1Click(); };
    handlers.N5Click = [&c] { c.N5Click(); };
    handlers.ViewTiled1Click = [&c] { c.ViewTiled1Click(); };
    handlers.SaveAlphaChannel1Click = [&c] { c.SaveAlphaChannel1Click(); };
    handlers.ViewasTransparent1Click = [&c] { c.ViewasTransparent1Click(); };
    handlers.HelpAbout = [&c] { c.HelpAbout(); };
    handlers.BackGroundColor1Click = [&c] { c.BackGroundColor1Click(); };
    handlers.ComboBox1Change = [this, &c] {
        workspace.ComboBox1.text = MainForm->ComboBox1->currentText().toStdString();
        workspace.ComboBox1.itemIndex = MainForm->ComboBox1->currentIndex();
        c.ComboBox1Change();
    };
    // The options window refreshes its box as the logic toggles it.
    handlers.toggleTransparency = [this] { OptionsForm->toggleTransparency(); };
    handlers.TrackBar1Change = [this](int position) { workspace.TrackBar1.setPosition(position); };
    handlers.Image1MouseMove = [&c](int x, int y) { c.Image1MouseMove(x, y); };
    return handlers;
}

}  // namespace celforge::ui
