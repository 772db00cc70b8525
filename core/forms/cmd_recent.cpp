// What the main window remembers for the user: the recent files of the File menu and the folder
// its file dialogs used last.
#include "core/forms/main_form.h"
#include "core/forms/recent_files.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

void MainForm::openRecent(int index) {
    // An index outside the list, such as -1 or its size, does nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= ws.RecentFiles.size()) return;
    const std::string path = ws.RecentFiles[static_cast<std::size_t>(index)];
    // A file gone from disk leaves the list, which is stored and announced before the message, so
    // the menu stops offering it.
    if (!fileExists(path)) {
        ws.RecentFiles.erase(ws.RecentFiles.begin() + index);
        keepRecentFiles();
        host.showMessage(namedFailure(path, "File not found"));
        return;
    }
    filesDropped({path});
}

bool MainForm::runDialog(FileDialog& dialog) {
    // The last folder is proposed only when neither the name nor the dialog already gives a
    // folder.
    if (folderPart(dialog.fileName).empty() && dialog.initialDir.empty()) dialog.initialDir = lastFolder_;
    if (!host.runDialog(dialog)) return false;
    rememberFolder(dialog.fileName);
    return true;
}

void MainForm::rememberFolder(const std::string& chosenPath) {
    const std::string folder = folderPart(chosenPath);
    // A bare name or the same folder again writes nothing to the settings.
    if (folder.empty() || folder == lastFolder_) return;
    lastFolder_ = folder;
    if (settings_) writeLastFolder(*settings_, folder);
}

void MainForm::rememberOpened(const std::string& path) {
    putFirst(ws.RecentFiles, path);
    keepRecentFiles();
}

void MainForm::keepRecentFiles() {
    // Without a settings store the list is still announced.
    if (settings_) writeRecentFiles(*settings_, ws.RecentFiles);
    ws.notify(Change::Flags);
}

}  // namespace celforge
