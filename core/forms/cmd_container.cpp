// Open Mat from container and New Container: open the container view on the chosen GOB or GOO
// file (a new one made empty). The document stays until the view's Load replaces it.
#include "core/format/formats/gob_write.h"
#include "core/forms/gobview.h"
#include "core/forms/main_form.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

// The dialog offers them, but nothing in Celforge reads BAF files.
inline constexpr const char* BafNotSupported = "BAF files are not supported";

void MainForm::OpenGOBGOO1Click() {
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

void MainForm::NewContainer1Click() {
    prepareDialog(SaveDialogContainer, FileDialog::Kind::Save, "gob|*.gob|goo|*.goo", ".gob");
    if (!runDialog(SaveDialogContainer)) return;
    const std::string path = SaveDialogContainer.fileName;
    const std::string kind = upperExtension(path);
    if (kind != ".GOB" && kind != ".GOO") return host.showMessage(path + " is not named .gob or .goo");
    if (fileExists(path)) return host.showMessage(path + " exists already, choose another name.");
    writegob(path, {});
    showContainer(path);
}

void MainForm::filesDropped(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const std::string kind = upperExtension(paths.front());
    if (kind == ".GOB" || kind == ".GOO") {
        showContainer(paths.front());
        return;
    }
    if (kind == ".CMP") return openColourMapFile(paths.front());
    if (paths.size() > 1 && ws.AddCellEnabled &&
        host.ask("Add the " + std::to_string(paths.size()) + " files as cels of the picture shown?")) {
        for (const std::string& path : paths) addCel(path);
        return;
    }
    openPicture(paths.front());
}

// The document is left alone: the view previews and exports with its own colour maps.
void MainForm::showContainer(const std::string& path) {
    gobview->opengob(path);
    gobview->show();
    gobview->Label1 = path;
    gobview->changed();
    rememberOpened(path);
}

}  // namespace celforge
