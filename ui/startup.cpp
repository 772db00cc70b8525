#include "ui/startup.h"

#include <QApplication>

#include "ui/Batch.h"
#include "ui/Main.h"
#include "ui/ViewtileUnit.h"
#include "ui/about_unit.h"
#include "ui/options.h"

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
    MainForm->show();
    if (created) created(MainForm);
    createSecondaryWindows(created);
    bindWindows();
}

Program::~Program() { delete MainForm; }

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
    hooks.setStatusPanel2 = [this](const std::string& text) { MainForm->setStatusText(2, QString::fromStdString(text)); };
    hooks.repaintPicture = [this] { MainForm->refreshPicture(); };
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
    MainHandlers handlers;
    handlers.toggleTransparency = [this] { OptionsForm->toggleTransparency(); };
    handlers.HelpAbout = [this] { host.runModal(Window::About); };
    handlers.Options1Click = [this] { optionsLogic.SetOptions(); };
    handlers.ViewTiled1Click = [this] {
        if (!MainForm->displayedPicture().empty()) host.showWindow(Window::TiledView);
    };
    MainForm->setHandlers(std::move(handlers));
}

}  // namespace celforge::ui
