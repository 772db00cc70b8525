// Save Image As: the document as a 16-bit MAT (one texture, or one per cel), an 8-bit MAT, a BMP
// or a PNG, each written from a copy: a save never changes the document.
#include "core/format/formats/bmp.h"
#include "core/system/errors.h"
#include "core/forms/main_form.h"
#include "core/forms/colour_map_preview.h"
#include "core/forms/option_settings.h"
#include "core/format/formats/mat_write.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/formats/png.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* SaveFilter =
    "Jedi Knight 16-bit MAT |*.mat|Windows Bitmap|*.bmp|PNG|*.png|Jedi Knight 8-bit MAT|*.mat";
constexpr int IndexedMatType = 4;
constexpr const char* NothingToSave = "Nothing to save: open an image first.";

std::string overwriteRefusal(const std::string& currentFile) {
    return "Can not OverWrite " + fileNamePart(currentFile) + ", choose another name.";
}

// "Pixel Depth": item 0 "24-bit", 1 "16-bit", 2 "15-bit".
PixelFormat bitmapDepth(int pixelDepth) {
    switch (pixelDepth) {
    case 1: return PixelFormat::Rgb565;
    case 2: return PixelFormat::Rgb555;
    default: return PixelFormat::Bgr24;
    }
}

// The kinds Save Image As writes; the dialog's type names one, the name's extension may name another.
enum class SaveKind { Mat, IndexedMat, Bitmap, Png };

// The picture alone, or one per cel once there are several.
std::vector<Picture> picturesToSave(const Workspace& ws) {
    if (ws.ImageList1.count() > 1) return ws.ImageList1.cels();
    if (ws.Image1.empty()) return {};
    return {ws.Image1};
}

// The MAT writers work on a picture of their own, so the document is left as it was.
void writeMatFile(const Workspace& ws, const std::string& path, const Options& options, Host& host) {
    Picture work = ws.Image1;
    if (ws.ImageList1.count() > 1)
        saveMatCels(work, ws.ImageList1.cels(), path, options, host);
    else
        saveMat(work, path, options, host);
}

// An 8-bit MAT against the document's colour map, which the CMP viewer shows, with its light
// tables when it has them.
void writeIndexedMatFile(const Workspace& ws, const std::string& path, const Options& options) {
    writeIndexedMat(path, picturesToSave(ws), indexedTarget(ws.doc.colourMap), indexedMatSettings(options));
}

// A copy at the chosen depth; an 8-bit picture keeps its palette.
void writeBitmapFile(const Workspace& ws, const std::string& path, const Options& options) {
    if (ws.Image1.format() == PixelFormat::Pal8) return savebmp(ws.Image1, path);
    savebmp(ws.Image1.converted(bitmapDepth(options.RadioGroup3)), path);
}

// The dialog's fixed settings; its chosen type and default extension carry over between uses.
void prepareSaveDialog(MainForm& form) {
    FileDialog& dialog = form.SaveDialog;
    dialog.kind = FileDialog::Kind::Save;
    dialog.filter = SaveFilter;
    if (dialog.defaultExt.empty()) dialog.defaultExt = ".mat";
    dialog.onTypeChange = [&form](FileDialog&) { form.SaveDialogTypeChange(); };
    dialog.fileName = form.ws.doc.saveName();
}

// The extension of each type of the dialog, in its order.
constexpr const char* TypeExtensions[] = {".mat", ".bmp", ".png", ".mat"};

// A name without an extension takes the chosen type's.
std::string withTypeExtension(const std::string& path, int filterIndex) {
    if (!extensionOf(path).empty() || filterIndex < 1 || filterIndex > 4) return path;
    return path + TypeExtensions[filterIndex - 1];
}

// The name's extension decides; ".mat" is written as the 8-bit MAT when that type is chosen.
std::optional<SaveKind> saveKind(const std::string& path, int filterIndex) {
    const std::string ext = upperExtension(path);
    if (ext == ".MAT") return filterIndex == IndexedMatType ? SaveKind::IndexedMat : SaveKind::Mat;
    if (ext == ".BMP") return SaveKind::Bitmap;
    if (ext == ".PNG") return SaveKind::Png;
    return std::nullopt;
}

std::string unsavableName(const std::string& path) {
    return namedFailure(path, "Celforge cannot save a file named '" + extensionOf(path) +
                                  "' (choose .mat, .bmp or .png)");
}

}  // namespace

void MainForm::SaveDialogTypeChange() {
    if (SaveDialog.filterIndex >= 1 && SaveDialog.filterIndex <= 4)
        SaveDialog.defaultExt = TypeExtensions[SaveDialog.filterIndex - 1];
}

void MainForm::FileSaveAs() { saveAs(); }

bool MainForm::saveAs() {
    host.setBusyCursor(true);
    if (picturesToSave(ws).empty()) {
        host.showMessage(NothingToSave);
        host.setBusyCursor(false);
        return false;
    }
    prepareSaveDialog(*this);
    if (!runDialog(SaveDialog)) {
        host.setBusyCursor(false);
        return false;
    }
    const std::string path = withTypeExtension(SaveDialog.fileName, SaveDialog.filterIndex);
    const std::optional<SaveKind> kind = saveKind(path, SaveDialog.filterIndex);
    const bool asMat = kind == SaveKind::Mat || kind == SaveKind::IndexedMat;
    std::string refused;
    if (!kind) refused = unsavableName(path);
    else if (asMat && path == ws.doc.protectedFile()) refused = overwriteRefusal(path);
    if (!refused.empty()) {
        host.setBusyCursor(false);
        host.showMessage(refused);
        return false;
    }
    const Options& options = OptionsForm1.options();
    switch (*kind) {
    case SaveKind::Mat: writeMatFile(ws, path, options, host); break;
    case SaveKind::IndexedMat: writeIndexedMatFile(ws, path, options); break;
    case SaveKind::Bitmap: writeBitmapFile(ws, path, options); break;
    case SaveKind::Png: savepng(ws.Image1, path); break;
    }
    ws.StatusBar1[1] = "Saved " + path;
    ws.doc.modified = false;
    ws.notify(Change::Status);
    host.setBusyCursor(false);
    return true;
}

bool MainForm::saveChangesFirst() {
    if (!ws.doc.modified) return true;
    switch (host.askSaveChanges("Save changes to " + ws.doc.shortName() + "?")) {
    case SaveChanges::Save: return saveAs();
    case SaveChanges::Discard: return true;
    case SaveChanges::Cancel: break;
    }
    return false;
}

}  // namespace celforge
