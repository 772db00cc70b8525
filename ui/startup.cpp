#include "ui/startup.h"

#include <QApplication>
#include <QComboBox>

#include "ui/Batch.h"
#include "ui/Main.h"
#include "ui/ViewtileUnit.h"
#include "ui/about_unit.h"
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

QWidget* containerView(QWidget* main) {
    auto* view = new QWidget(main, Qt::Window);
    view->setObjectName("gobview");
    view->setWindowTitle("Container View");
    return secondary(view, main);
}

}  // namespace

Program::Program(const std::function<void(QWidget*)>& created) : optionsLogic(settings, optionsHooks()) {
    MainForm = new TMainForm;
    view_ = std::make_unique<WorkspaceView>(workspace, *MainForm);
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
    step(gobview = containerView(MainForm));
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
    handlers.toggleTransparency = [this] { OptionsForm->toggleTransparency(); };
    handlers.Options1Click = [this] { optionsLogic.SetOptions(); };
    handlers.HelpAbout = [this] { host.runModal(Window::About); };
    handlers.ViewTiled1Click = [this] {
        if (!workspace.Image1.empty()) host.showWindow(Window::TiledView);
    };
    handlers.TrackBar1Change = [this](int position) { workspace.TrackBar1.setPosition(position); };
    handlers.Image1MouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    handlers.ComboBox1Change = [this] { workspace.ComboBox1.text = MainForm->ComboBox1->currentText().toStdString(); };
    return handlers;
}

// The pixel readout: the colour and position of the pixel under the pointer.
void Program::Image1MouseMove(int x, int y) {
    const Picture& picture = workspace.Image1;
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    const Rgb colour = picture.pixel(x, y);
    workspace.Label12 = std::to_string(colour.r);
    workspace.Label13 = std::to_string(colour.g);
    workspace.Label14 = std::to_string(colour.b);
    workspace.Shape1Colour = colour;
    workspace.StatusBar1[0] = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    workspace.notify(Change::Viewing | Change::Status);
}

}  // namespace celforge::ui
