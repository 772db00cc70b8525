// Add Cell: another picture joins the texture being built in the CelList.
#include <optional>
#include <utility>

#include "core/format/formats/bmp.h"
#include "core/format/formats/gif.h"
#include "core/system/errors.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/forms/main_form.h"
#include "core/forms/option_settings.h"
#include "core/forms/mat_open.h"
#include "core/system/paths.h"
#include "core/forms/picture_dialog.h"
#include "core/format/resample/resample.h"

namespace celforge {

namespace {

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

Size sizeOf(const Picture& picture) { return {picture.width(), picture.height()}; }

// The size fitpow2 gives the picture, found without resampling it.
Size fittedSize(const Picture& picture) {
    if (!needsFit(picture)) return sizeOf(picture);
    return {fittedside(picture.width()), fittedside(picture.height())};
}

// A new cel must have the displayed picture's size. With auto-resize on, a picture whose
// power-of-two fit has that size is fitted, as Open Image fitted the picture on display.
std::optional<Picture> asCel(Picture picture, const Picture& displayed, const Options& options) {
    if (sizeOf(picture) == sizeOf(displayed)) return picture;
    if (options.CheckBox2 && fittedSize(picture) == sizeOf(displayed)) return fitpow2(std::move(picture), options);
    return std::nullopt;
}

// Open Image keeps cel 0 at the file's own size while it displays the fitted copy. Before
// another cel joins, the cels are brought to the displayed size by the same fit, so every cel of
// the texture has one size. False, with nothing changed, when a cel's fit has another size.
bool fitCelsToDisplay(Workspace& ws, const Options& options) {
    CelList& cels = ws.ImageList1;
    const Size target = sizeOf(ws.Image1);
    if (Size{cels.width(), cels.height()} == target) return true;
    std::vector<Picture> fitted;
    for (const Picture& cel : cels.cels()) {
        if (fittedSize(cel) != target) return false;
        fitted.push_back(fitpow2(cel, options));
    }
    cels.setCelSize(target.width, target.height);
    for (const Picture& cel : fitted) cels.insert(cels.count(), cel);
    ws.notify(Change::Cels);
    return true;
}

// Appends a bitmap or JPEG picture and shows it; false after the size refusal, with nothing changed.
bool appendCel(Workspace& ws, Host& host, const Options& options, Picture picture) {
    std::optional<Picture> cel = asCel(std::move(picture), ws.Image1, options);
    if (!cel || !fitCelsToDisplay(ws, options) || !ws.ImageList1.insert(ws.ImageList1.count(), *cel)) {
        host.showMessage(msg::CelSizeRefusal);
        return false;
    }
    ws.Label3 = std::to_string(ws.ImageList1.count());
    ws.updatecelslider();
    ws.TrackBar1.setPosition(ws.TrackBar1.max());
    // Also when the position did not move (the first added cel after a lone cel 0 at position 0).
    ws.ImageList1.copyTo(ws.TrackBar1.position(), ws.Image1);
    ws.PasteEnabled = false;
    ws.Label6 = std::to_string(ws.Image1.width());
    ws.Label5 = std::to_string(ws.Image1.height());
    if (!ws.Image1.hasAlpha()) ws.Image1.convertTo(PixelFormat::Bgr24);
    ws.notify(Change::Cels | Change::Labels | Change::Picture | Change::Flags);
    return true;
}

void appendMat(Workspace& ws, Host& host, const Options& options, const std::string& path) {
    // A texture of the displayed size can then join a picture that Open Image fitted.
    fitCelsToDisplay(ws, options);
    ws.AddCellMode = true;
    matopen(ws, host, path);
    ws.AddCellMode = false;
    ws.TrackBar1.setPosition(ws.TrackBar1.max());
    ws.PasteEnabled = false;
    ws.notify(Change::Flags);
}

}  // namespace

void MainForm::N5Click() {
    const std::optional<std::string> chosen = choosePicture();
    if (!chosen) return;
    addChosenCel(*chosen);
}

void MainForm::addCel(const std::string& path) {
    host.setBusyCursor(true);
    ws.CurrentFile = path;
    addChosenCel(path);
}

void MainForm::addChosenCel(const std::string& path) {
    const std::string kind = upperExtension(path);
    const Options& options = OptionsForm1.options();
    bool appended = true;
    if (kind == ".MAT")
        appendMat(ws, host, options, path);
    else if (kind == ".BMP")
        appended = appendCel(ws, host, options, readingFile(path, [&] { return loadbmp(path); }));
    else if (kind == ".JPG")
        appended = appendCel(ws, host, options, readingFile(path, [&] { return loadjpeg(path); }));
    else if (kind == ".PNG")
        appended = appendCel(ws, host, options, readingFile(path, [&] { return loadpng(path); }));
    else if (kind == ".GIF")
        for (Picture& frame : readingFile(path, [&] { return loadGifFrames(path); }))
            if (!(appended = appendCel(ws, host, options, std::move(frame)))) break;
    if (appended) showFileInTitle(ws, path);
    host.setBusyCursor(false);
}

}  // namespace celforge
