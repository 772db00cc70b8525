#pragma once
// Binds the main window to the Workspace: every workspace field is shown by the control of its
// name, refreshed when the workspace reports a change that touches it.
#include "core/forms/workspace.h"

namespace celforge::ui {

class MainWindow;

class WorkspaceView {
public:
    WorkspaceView(Workspace& workspace, MainWindow& form);
    ~WorkspaceView();
    WorkspaceView(const WorkspaceView&) = delete;
    WorkspaceView& operator=(const WorkspaceView&) = delete;

    void refresh(Change what);

private:
    void showPicture();
    void showSlider();
    void showLabels();
    void showFlags();
    void showStatus();
    void showColourMaps();
    void showViewing();
    void showZoom();

    Workspace& workspace_;
    MainWindow& form_;
    int subscription_ = 0;
};

}  // namespace celforge::ui
