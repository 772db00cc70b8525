// Cel strips in the window: Export Cels as Strip and Import Strip as Cels.
#include "core/format/pixels/cel_strip.h"
#include "core/format/formats/picture_file.h"
#include "core/forms/main_form.h"
#include "core/forms/picture_dialog.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* NoCels = "Nothing to export: open an image first.";
constexpr const char* StripFilter = "PNG|*.png|Windows Bitmap|*.bmp";

// The cels on display: the CelList, or the picture alone when it holds none.
std::vector<Picture> celsShown(const Workspace& ws) {
    if (ws.ImageList1.count() > 0) return ws.ImageList1.cels();
    if (ws.Image1.empty()) return {};
    return {ws.Image1};
}

}  // namespace

void MainForm::ExportCelsasStrip1Click() {
    const std::vector<Picture> cels = celsShown(ws);
    if (cels.empty()) return host.showMessage(NoCels);
    prepareDialog(SaveStrip, FileDialog::Kind::Save, StripFilter, ".png", ws.doc.saveName());
    if (!runDialog(SaveStrip)) return;
    // The type chosen decides the format when the name has no picture extension of its own.
    std::string path = SaveStrip.fileName;
    const std::string kind = upperExtension(path);
    if (kind != ".PNG" && kind != ".BMP") path += SaveStrip.filterIndex == 2 ? ".bmp" : ".png";
    savePictureFile(joinStrip(cels), path);
}

void MainForm::ImportStripasCels1Click() {
    OptionsForm1.readoptions();
    if (!saveChangesFirst()) return;
    const std::optional<std::string> chosen = choosePicture();
    if (!chosen) return;
    const std::string& path = *chosen;
    Picture strip = readingFile(path, [&] { return loadPictureFile(path); });
    host.setBusyCursor(false);
    const bool square = strip.height() > 0 && strip.width() % strip.height() == 0;
    const std::optional<int> count =
        host.askNumber("Cels in " + fileNamePart(path) + " (" + std::to_string(strip.width()) + " pixels wide):",
                       square ? strip.width() / strip.height() : 1, 1, std::max(1, strip.width()));
    if (!count) return;
    OpenedDocument opened = openedPictures(path, cutStrip(strip, *count), OptionsForm1.options());
    ws.openDocument(std::move(opened), "strip cut into " + std::to_string(*count) + " cels");
    rememberOpened(path);
}

}  // namespace celforge
