// Open Image: a MAT, BMP, JPEG, PNG or GIF file replaces the workspace's picture.
#include <optional>
#include <utility>

#include "core/format/formats/bmp.h"
#include "core/format/formats/gif.h"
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

// "bmp loaded in 12mS": what status panel 1 says after a file was read.
std::string loadedText(const char* kind, std::uint64_t start, std::uint64_t end) {
    return std::string(kind) + " loaded in " + std::to_string(end - start) + "mS";
}

// The picture just read becomes the one cel at its own size; the display shows it, or its
// power-of-two fit when auto-resize is on.
void showOpenedPicture(Workspace& ws, const Options& options, const std::string& status, Picture picture) {
    ws.startcellist(status, picture);
    ws.Label3 = std::to_string(ws.ImageList1.count());
    ws.Image1 = options.CheckBox2 ? fitpow2(std::move(picture), options) : std::move(picture);
    ws.Label6 = std::to_string(ws.Image1.width());
    ws.Label5 = std::to_string(ws.Image1.height());
    // 24 bits per pixel, or 32 for a picture with alpha, which the MAT writer and the
    // transparent display use.
    if (!ws.Image1.hasAlpha()) ws.Image1.convertTo(PixelFormat::Bgr24);
    ws.notify(Change::Picture | Change::Labels | Change::Cels | Change::Status);
}

// True when the file was read.
bool openMat(Workspace& ws, Host& host, const std::string& path) {
    ws.formresetinfo();
    ws.AddCellMode = false;
    const std::uint64_t start = host.tickCount();
    const std::string failure = loadmat(ws, host, path);
    const std::uint64_t end = host.tickCount();
    ws.StatusBar1[1] = loadedText("mat", start, end);
    ws.notify(Change::Status);
    // Shown after the time is taken, so the status does not count the time the box was up.
    if (!failure.empty()) host.showMessage(namedFailure(path, failure));
    return failure.empty();
}

// A BMP or PNG: Add Cell is enabled before the file is read, so it stays enabled when reading fails.
void openPictureFile(Workspace& ws, Host& host, const Options& options, const std::string& path, const char* kind,
                     Picture (*load)(const std::string&)) {
    ws.AddCellEnabled = true;
    ws.notify(Change::Flags);
    const std::uint64_t start = host.tickCount();
    Picture picture = readingFile(path, [&] { return load(path); });
    const std::uint64_t end = host.tickCount();
    showOpenedPicture(ws, options, loadedText(kind, start, end), std::move(picture));
}

void openJpeg(Workspace& ws, Host& host, const Options& options, const std::string& path) {
    const std::uint64_t start = host.tickCount();
    ws.Image1 = readingFile(path, [&] { return loadjpeg(path); });
    const std::uint64_t end = host.tickCount();
    Picture picture = ws.Image1;
    ws.AddCellEnabled = true;
    ws.notify(Change::Picture | Change::Flags);
    showOpenedPicture(ws, options, loadedText("jpg", start, end), std::move(picture));
}

// A GIF: a still one as any picture; an animated one's frames become the cels, each fitted as
// Add Cell fits a cel when auto-resize is on, the slider over them.
void openGif(Workspace& ws, Host& host, const Options& options, const std::string& path) {
    ws.AddCellEnabled = true;
    ws.notify(Change::Flags);
    const std::uint64_t start = host.tickCount();
    std::vector<Picture> frames = readingFile(path, [&] { return loadGifFrames(path); });
    const std::uint64_t end = host.tickCount();
    if (frames.size() == 1) return showOpenedPicture(ws, options, loadedText("gif", start, end), std::move(frames[0]));
    showOpenedCels(ws, options, loadedText("gif", start, end), std::move(frames));
}

}  // namespace

void showOpenedCels(Workspace& ws, const Options& options, const std::string& status, std::vector<Picture> cels) {
    if (options.CheckBox2)
        for (Picture& cel : cels) cel = fitpow2(std::move(cel), options);
    ws.startcellist(status, cels[0]);
    for (std::size_t k = 1; k < cels.size(); ++k) ws.ImageList1.insert(ws.ImageList1.count(), cels[k]);
    ws.Label3 = std::to_string(ws.ImageList1.count());
    ws.updatecelslider();
    ws.ImageList1.copyTo(0, ws.Image1);
    ws.PasteEnabled = false;
    ws.Label6 = std::to_string(ws.Image1.width());
    ws.Label5 = std::to_string(ws.Image1.height());
    ws.notify(Change::Picture | Change::Labels | Change::Cels | Change::Status | Change::Flags);
}

std::optional<std::string> MainForm::choosePicture() {
    OpenPictureDialog1.kind = FileDialog::Kind::OpenPicture;
    OpenPictureDialog1.filter = PictureDialogFilter;
    if (!runDialog(OpenPictureDialog1)) return std::nullopt;
    host.setBusyCursor(true);
    ws.CurrentFile = OpenPictureDialog1.fileName;
    return OpenPictureDialog1.fileName;
}

void MainForm::FileOpen() {
    prepareOpen();
    const std::optional<std::string> chosen = choosePicture();
    if (!chosen) return;
    openChosenPicture(*chosen);
}

// These take effect even when the dialog is cancelled.
void MainForm::prepareOpen() {
    ws.SaveAlphaChannel1Enabled = false;
    OptionsForm1.readoptions();
    ws.Image1Transparent = false;
    ws.ViewasTransparent1Checked = false;
    ws.notify(Change::Flags | Change::Picture);
}

void MainForm::openPicture(const std::string& path) {
    prepareOpen();
    host.setBusyCursor(true);
    ws.CurrentFile = path;
    openChosenPicture(path);
}

void MainForm::openChosenPicture(const std::string& path) {
    const std::string kind = upperExtension(path);
    // A file that could not be read raises before it is remembered, or says so.
    bool opened = true;
    if (kind == ".MAT")
        opened = openMat(ws, host, path);
    else if (kind == ".BMP")
        openPictureFile(ws, host, OptionsForm1.options(), path, "bmp", loadbmp);
    else if (kind == ".PNG")
        openPictureFile(ws, host, OptionsForm1.options(), path, "png", loadpng);
    else if (kind == ".JPG")
        openJpeg(ws, host, OptionsForm1.options(), path);
    else if (kind == ".GIF")
        openGif(ws, host, OptionsForm1.options(), path);
    else
        opened = false;
    if (opened) rememberOpened(path);
    showFileInTitle(ws, path);
    host.setBusyCursor(false);
}

}  // namespace celforge
