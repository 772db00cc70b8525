#include "core/forms/picture_dialog.h"

#include "core/forms/workspace.h"

namespace celforge {

std::optional<std::string> choosePictureFile(FileDialog& dialog, Workspace& ws, Host& host,
                                             const std::function<bool(FileDialog&)>& run) {
    dialog.kind = FileDialog::Kind::OpenPicture;
    dialog.filter = PictureDialogFilter;
    if (!run(dialog)) return std::nullopt;
    host.setBusyCursor(true);
    ws.CurrentFile = dialog.fileName;
    return dialog.fileName;
}

void showFileInTitle(Workspace& ws, const std::string& path) {
    ws.Caption = "Celforge - " + path;
    ws.notify(Change::Title);
}

}  // namespace celforge
