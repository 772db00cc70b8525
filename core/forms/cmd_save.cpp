// Save Image As: the workspace as a 16-bit MAT (one texture, or one per cel), a BMP or a PNG.
#include "core/format/formats/bmp.h"
#include "core/system/errors.h"
#include "core/forms/main_form.h"
#include "core/forms/active_palette.h"
#include "core/forms/colour_map_preview.h"
#include "core/forms/option_settings.h"
#include "core/format/formats/mat_write.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/formats/png.h"
#include "core/format/pixels/texture_alpha.h"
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

// What a save would write from: the texture count picks the displayed picture or the cels.
bool matHasPicture(const Workspace& ws) {
    return parseInteger(ws.Label3) <= 1 ? !ws.Image1.empty() : ws.ImageList1.count() > 0;
}

// The MAT writers work on the displayed picture in place, so the view is told even when one fails.
void writeMatFile(Workspace& ws, const std::string& path, const Options& options, Host& host) {
    try {
        if (parseInteger(ws.Label3) <= 1)
            writemat(ws.Image1, path, options, host);
        else
            writematcels(ws.Image1, ws.ImageList1.cels(), path, options, host);
    } catch (...) {
        ws.notify(Change::Picture);
        throw;
    }
    ws.notify(Change::Picture);
}

// An 8-bit MAT against the colour map in force, which the CMP viewer shows, with its light
// tables when it has them. The displayed picture is not changed.
void writeIndexedMatFile(const Workspace& ws, const std::string& path, const Options& options) {
    const ColourMap& map = ActiveColourMap();
    const IndexedMatSettings settings = indexedMatSettings(options);
    const std::vector<Picture> cels = parseInteger(ws.Label3) <= 1 ? std::vector<Picture>{ws.Image1} : ws.ImageList1.cels();
    writeIndexedMat(path, cels, indexedTarget(map), settings);
}

// The chosen depth stays in the displayed picture; an 8-bit picture keeps its palette.
void writeBitmapFile(Workspace& ws, const std::string& path, const Options& options) {
    if (ws.Image1.format() != PixelFormat::Pal8) {
        ws.Image1.convertTo(bitmapDepth(options.RadioGroup3));
        ws.notify(Change::Picture);
    }
    savebmp(ws.Image1, path);
}

// The displayed picture as it is, alpha included; the pixel depth of bitmaps plays no part. An
// ARGB1555 texture on display (its words kept, Save Alpha Channel enabled) gives its bit 15 as alpha.
void writePngFile(const Workspace& ws, const std::string& path) {
    savepng(ws.SaveAlphaChannel1Enabled ? withAlphaFromBit15(ws.Image1) : ws.Image1, path);
}

// The dialog's fixed settings; its chosen type and default extension carry over between uses.
void prepareSaveDialog(MainForm& form) {
    FileDialog& dialog = form.SaveDialog;
    dialog.kind = FileDialog::Kind::Save;
    dialog.filter = SaveFilter;
    if (dialog.defaultExt.empty()) dialog.defaultExt = ".mat";
    dialog.onTypeChange = [&form](FileDialog&) { form.SaveDialogTypeChange(); };
    dialog.fileName = changeextgt(form.ws.CurrentFile, "");
}

// Why nothing may be written to path; empty when the save may go ahead.
std::string refusal(const Workspace& ws, const std::string& path, bool asMat, bool asPicture) {
    if (asMat && path == ws.CurrentFile) return overwriteRefusal(ws.CurrentFile);
    if ((asMat && !matHasPicture(ws)) || (asPicture && ws.Image1.empty())) return NothingToSave;
    return {};
}

}  // namespace

void MainForm::SaveDialogTypeChange() {
    if (SaveDialog.filterIndex == 1) SaveDialog.defaultExt = ".mat";
    if (SaveDialog.filterIndex == 2) SaveDialog.defaultExt = ".bmp";
    if (SaveDialog.filterIndex == 3) SaveDialog.defaultExt = ".png";
    if (SaveDialog.filterIndex == IndexedMatType) SaveDialog.defaultExt = ".mat";
}

void MainForm::FileSaveAs() {
    host.setBusyCursor(true);
    if (ws.Image1.empty() && ws.ImageList1.count() == 0) {
        host.showMessage(NothingToSave);
        host.setBusyCursor(false);
        return;
    }
    prepareSaveDialog(*this);
    if (!runDialog(SaveDialog)) {
        host.setBusyCursor(false);
        return;
    }

    const std::string path = SaveDialog.fileName;
    // The format comes from the selected type, the bitmap from the name: two separate tests.
    const bool asMat = upperAscii(SaveDialog.defaultExt) == ".MAT";
    const bool asBitmap = upperExtension(path) == ".BMP";
    const bool asPng = upperExtension(path) == ".PNG";
    if (const std::string refused = refusal(ws, path, asMat, asBitmap || asPng); !refused.empty()) {
        host.showMessage(refused);
        host.setBusyCursor(false);
        return;
    }
    if (asMat && SaveDialog.filterIndex == IndexedMatType)
        writeIndexedMatFile(ws, path, OptionsForm1.options());
    else if (asMat)
        writeMatFile(ws, path, OptionsForm1.options(), host);
    if (asBitmap) writeBitmapFile(ws, path, OptionsForm1.options());
    if (asPng) writePngFile(ws, path);
    if (asMat || asBitmap || asPng) {
        ws.StatusBar1[1] = "Saved " + path;
        ws.notify(Change::Status);
    }
    host.setBusyCursor(false);
}

}  // namespace celforge
