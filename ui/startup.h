#pragma once
// The program's windows, created once in their start-up order and kept for the whole run.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/forms/gobview.h"
#include "core/system/machine_registry.h"
#include "core/forms/main_form.h"
#include "core/forms/options.h"
#include "core/forms/workspace.h"
#include "ui/container_view.h"
#include "ui/main_window.h"
#include "ui/qsettings_store.h"
#include "ui/qt_host.h"

namespace celforge::ui {

class TiledView;
class BatchWindow;
class OptionsWindow;
class AboutBox;
class WorkspaceView;

class Program {
public:
    // Creates the six windows in order: the main window (shown at once), the container view, the
    // tiled view, the batch output window, the options window and the about box. `created` sees
    // each window right after its creation.
    explicit Program(const std::function<void(QWidget*)>& created = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QSettingsStore settings;
    celforge::OptionsForm optionsLogic;
    QtHost host;
    Workspace workspace;
    MainWindow* mainWindow = nullptr;
    ContainerView* containerView = nullptr;
    TiledView* tiledView = nullptr;
    BatchWindow* batchWindow = nullptr;
    OptionsWindow* optionsWindow = nullptr;
    AboutBox* aboutBox = nullptr;

    // The commands behind the windows: the main window's and the container view's logic.
    std::unique_ptr<GobView> gobviewLogic;
    std::unique_ptr<celforge::MainForm> commands;
    std::unique_ptr<MachineRegistry> machineRegistry;

private:
    MainWindow::Events mainEvents();
    celforge::OptionsForm::Hooks optionsHooks();
    void reportError(const std::string& text);
    void createSecondaryWindows(const std::function<void(QWidget*)>& created);
    void bindWindows();

    std::unique_ptr<WorkspaceView> view_;
};

}  // namespace celforge::ui
