// Add Cell: another picture joins the texture being built in the CelList.
#include <optional>
#include <utility>

#include "core/format/formats/file_bytes.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/picture_file.h"
#include "core/format/resample/resample.h"
#include "core/forms/main_form.h"
#include "core/forms/mat_open.h"
#include "core/forms/option_settings.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* MultiCelRefusal = "error : Can not Add Multi-Celled Mats to new cell";

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

Size sizeOf(const Picture& picture) { return {picture.width(), picture.height()}; }

// The size fitToPowerOfTwo gives the picture, found without resampling it.
Size fittedSize(const Picture& picture) {
    if (!needsFit(picture)) return sizeOf(picture);
    return {fittedside(picture.width()), fittedside(picture.height())};
}

// A new cel must have the displayed picture's size. With auto-resize on, a picture whose
// power-of-two fit has that size is fitted, as Open Image fitted the picture on display.
std::optional<Picture> asCel(Picture picture, const Picture& displayed, const Options& options) {
    if (sizeOf(picture) == sizeOf(displayed)) return picture;
    if (options.CheckBox2 && fittedSize(picture) == sizeOf(displayed)) return fitToPowerOfTwo(std::move(picture), options);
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
        fitted.push_back(fitToPowerOfTwo(cel, options));
    }
    cels.setCelSize(target.width, target.height);
    for (const Picture& cel : fitted) cels.insert(cels.count(), cel);
    ws.notify(Change::Cels);
    return true;
}

// Appends the pictures as cels and shows the last; all or none: after the size refusal nothing
// has changed.
void appendCels(Workspace& ws, Host& host, const Options& options, std::vector<Picture> pictures) {
    std::vector<Picture> cels;
    for (Picture& picture : pictures) {
        std::optional<Picture> cel = asCel(std::move(picture), ws.Image1, options);
        if (!cel) return host.showMessage(msg::CelSizeRefusal);
        cels.push_back(std::move(*cel));
    }
    if (!fitCelsToDisplay(ws, options)) return host.showMessage(msg::CelSizeRefusal);
    for (const Picture& cel : cels) ws.ImageList1.insert(ws.ImageList1.count(), cel);
    ws.updatecelslider();
    ws.TrackBar1.setPosition(ws.TrackBar1.max());
    // Also when the position did not move (the first added cel after a lone cel 0 at position 0).
    ws.ImageList1.copyTo(ws.TrackBar1.position(), ws.Image1);
    ws.PasteEnabled = false;
    if (!ws.Image1.hasAlpha()) ws.Image1.convertTo(PixelFormat::Bgr24);
    ws.markModified();
    ws.notify(Change::Cels | Change::Picture | Change::Flags);
}

// The one texture of a MAT, 8-bit ones in the document's colours; a colour MAT has no picture to add.
std::vector<Picture> matCelToAdd(const std::string& path, const Palette768& palette) {
    const MatFile mat(readFileAsNeeded(path, matBytesNeeded));
    if (mat.isColourMaterial()) throw Error(MatFlatColour);
    if (mat.textures().empty()) throw Error(MatNotValid);
    return matCels(mat, palette);
}

}  // namespace

void MainForm::N5Click() {
    const std::optional<std::string> chosen = choosePicture();
    if (!chosen) return;
    addChosenCel(*chosen);
}

void MainForm::addCel(const std::string& path) {
    host.setBusyCursor(true);
    addChosenCel(path);
}

void MainForm::addChosenCel(const std::string& path) {
    std::vector<Picture> pictures;
    if (upperExtension(path) == ".MAT") {
        pictures = readingFile(path, [&] { return matCelToAdd(path, ws.doc.colourMap.palette); });
        if (pictures.size() > 1) {
            host.setBusyCursor(false);
            return host.showMessage(MultiCelRefusal);
        }
    } else {
        pictures = readingFile(path, [&] { return loadPictureFrames(path); });
    }
    appendCels(ws, host, OptionsForm1.options(), std::move(pictures));
    host.setBusyCursor(false);
}

}  // namespace celforge
