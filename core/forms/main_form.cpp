/*
 * Holds the main window's wiring to the container view and the helpers its commands share: naming
 * a failed file, running a handler that shows an Error as a message, and setting up a dialog at
 * first use.
 */
#include "core/forms/main_form.h"

#include "core/forms/gobview.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge {

MainForm::MainForm(Workspace& workspace, OptionsForm& options, Host& host_)
    : ws(workspace), OptionsForm1(options), host(host_) {}

void MainForm::attach(GobView& view) {
    gobview = &view;
    // The lambda captures this, so the MainForm must outlive every Load the view runs.
    view.mayReplaceDocument = [this] { return saveChangesFirst(); };
}

std::string namedFailure(const std::string& path, const std::string& text) {
    return fileNamePart(path) + ": " + text;
}

void runEvent(Host& host, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Error& e) {
        host.showMessage(e.what());
        // A handler that fails leaves no busy cursor behind: the program is idle again.
        host.setBusyCursor(false);
    }
}

void prepareDialog(FileDialog& dialog, FileDialog::Kind kind, const std::string& filter, const std::string& defaultExt,
                   const std::string& fileName) {
    // A filter already set means the dialog has been prepared, so nothing is overwritten.
    if (!dialog.filter.empty()) return;
    dialog.kind = kind;
    dialog.filter = filter;
    dialog.defaultExt = defaultExt;
    dialog.fileName = fileName;
}

}  // namespace celforge
