#pragma once
// Binds the main window to the Workspace: every workspace field is shown by the control of its
// name, refreshed when the workspace reports a change that touches it.
#include "core/format/pixels/picture.h"
#include "core/forms/options.h"
#include "core/forms/workspace.h"

namespace celforge::ui {

class MainWindow;

class WorkspaceView {
public:
    // The options give the 8-bit settings of View > "Preview in Colour Map".
    WorkspaceView(Workspace& workspace, MainWindow& form, const OptionsForm& options);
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
    const OptionsForm& options_;
    Picture preview_;  // what the picture area shows while the preview is on
    int subscription_ = 0;
};

}  // namespace celforge::ui
