/*
 * Shows the path in the window caption and notifies observers of a title change.
 */
#include "core/forms/picture_dialog.h"

#include "core/forms/workspace.h"

namespace celforge {

void showFileInTitle(Workspace& ws, const std::string& path) {
    ws.Caption = "Celforge - " + path;
    ws.notify(Change::Title);
}

}  // namespace celforge
