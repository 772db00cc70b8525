#pragma once
// Binds the main window to the Workspace: every workspace field is shown by the control of its
// name, refreshed when the workspace reports a change that touches it.
#include <utility>

#include "core/format/pixels/picture.h"
#include "core/forms/light_view.h"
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
    // The compare view's right half, and whether light levels apply to it.
    bool showOutput();

    Workspace& workspace_;
    MainWindow& form_;
    const OptionsForm& options_;
    Picture preview_;  // what the picture area shows while the preview is on
    LitDisplay lit_;   // the picture at the light level of the "Light" slider
    LitDisplay outputLit_;
    Picture output_;   // the compare view's output as drawn
    std::pair<bool, bool> shownCompare_{false, false};  // compare on, 8-bit: as last shown
    int subscription_ = 0;
};

}  // namespace celforge::ui
