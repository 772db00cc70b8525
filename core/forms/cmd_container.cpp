// Open Mat from container: empties the workspace, then opens the container view on the chosen
// GOB or GOO file.
#include "core/forms/gobview.h"
#include "core/forms/main_form.h"
#include "core/system/paths.h"

namespace celforge {

// The dialog offers them, but nothing in Celforge reads BAF files.
inline constexpr const char* BafNotSupported = "BAF files are not supported";

void MainForm::OpenGOBGOO1Click() {
    CloseImage1Click();  // the same reset as Close Image, before the dialog opens
    prepareDialog(OpenDialog1, FileDialog::Kind::Open, "gob/goo|*.gob;*.goo;*.baf", ".gob");
    if (!runDialog(OpenDialog1)) return;
    const std::string path = OpenDialog1.fileName;
    const std::string kind = upperExtension(path);
    if (kind == ".BAF") {
        host.showMessage(BafNotSupported);
        return;
    }
    if (kind != ".GOB" && kind != ".GOO") return;
    showContainer(path);
}

void MainForm::filesDropped(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const std::string kind = upperExtension(paths.front());
    if (kind == ".GOB" || kind == ".GOO") {
        CloseImage1Click();  // as Open Mat from container empties the workspace first
        showContainer(paths.front());
        return;
    }
    if (paths.size() > 1 && ws.AddCellEnabled &&
        host.ask("Add the " + std::to_string(paths.size()) + " files as cels of the picture shown?")) {
        for (const std::string& path : paths) addCel(path);
        return;
    }
    openPicture(paths.front());
}

void MainForm::showContainer(const std::string& path) {
    gobview->opengob(path);
    gobview->show();
    gobview->Label1 = path;
    gobview->changed();
    rememberOpened(path);
}

}  // namespace celforge
