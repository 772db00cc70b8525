// Open Image: a MAT, BMP, JPEG, PNG or GIF file replaces the document once it is read whole.
#include <optional>
#include <utility>

#include "core/format/formats/picture_file.h"
#include "core/format/resample/resample.h"
#include "core/forms/main_form.h"
#include "core/forms/mat_open.h"
#include "core/forms/option_settings.h"
#include "core/forms/picture_dialog.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// "bmp loaded in 12mS": what status panel 1 says after a file was read.
std::string loadedText(const std::string& kind, std::uint64_t start, std::uint64_t end) {
    return kind + " loaded in " + std::to_string(end - start) + "mS";
}

// 24 bits per pixel, or 32 for a picture with alpha, which the MAT writer and the transparent
// display use.
Picture shownAt24Bits(Picture picture) {
    if (!picture.hasAlpha()) picture.convertTo(PixelFormat::Bgr24);
    return picture;
}

// ", fitted 300x200 to 256x256" when the fit to powers of two changed the picture's size, so the
// user knows why the texture is not the size of the file.
std::string fittedText(int width, int height, const Picture& fitted) {
    if (fitted.width() == width && fitted.height() == height) return {};
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    return ", fitted " + size(width, height) + " to " + size(fitted.width(), fitted.height());
}

}  // namespace

OpenedDocument openedPictures(const std::string& path, std::vector<Picture> cels, const Options& options) {
    OpenedDocument opened;
    opened.doc.origin = {DocumentOrigin::Kind::File, path, ""};
    opened.doc.facts.bitsPerPixel = cels.front().bitsPerPixel();
    const int width = cels.front().width(), height = cels.front().height();
    if (cels.size() == 1) {
        // The one cel keeps the file's size; the display shows its power-of-two fit when
        // auto-resize is on.
        opened.shown = shownAt24Bits(options.CheckBox2 ? fitToPowerOfTwo(cels.front(), options) : cels.front());
    } else {
        // Several cels are each fitted, as Add Cell fits a cel, the slider over them.
        if (options.CheckBox2)
            for (Picture& cel : cels) cel = fitToPowerOfTwo(std::move(cel), options);
        opened.shown = shownAt24Bits(cels.front());
        opened.pasteEnabled = false;
    }
    opened.fittedNote = fittedText(width, height, opened.shown);
    opened.cels = std::move(cels);
    return opened;
}

std::optional<std::string> MainForm::choosePicture() {
    OpenPictureDialog1.kind = FileDialog::Kind::OpenPicture;
    OpenPictureDialog1.filter = pictureDialogFilter();
    OpenPictureDialog1.previewPalette = &ws.doc.colourMap.palette;
    const bool chosen = runDialog(OpenPictureDialog1);
    OpenPictureDialog1.previewPalette = nullptr;
    if (!chosen) return std::nullopt;
    host.setBusyCursor(true);
    return OpenPictureDialog1.fileName;
}

void MainForm::FileOpen() {
    OptionsForm1.readoptions();
    if (!saveChangesFirst()) return;
    const std::optional<std::string> chosen = choosePicture();
    if (!chosen) return;
    openChosenPicture(*chosen);
}

void MainForm::openPicture(const std::string& path) {
    OptionsForm1.readoptions();
    if (!saveChangesFirst()) return;
    host.setBusyCursor(true);
    openChosenPicture(path);
}

// The file is read whole before anything changes: a file that cannot be read (missing, cut
// short, not of its kind) raises its named error and the document stays as it was.
void MainForm::openChosenPicture(const std::string& path) {
    const std::string kind = upperExtension(path);
    const std::uint64_t start = host.tickCount();
    OpenedDocument opened;
    std::string name = kind.empty() ? "" : kind.substr(1);
    std::string misnamed;
    if (kind == ".MAT") {
        opened = readingFile(path, [&] { return readMatDocument(path, ws.doc.colourMap); });
    } else {
        // Read as what the bytes are; a misnamed file says so on the status line, in words short
        // enough for its panel: "png loaded in 3mS, named .bmp".
        std::vector<Picture> frames = readingFile(path, [&] {
            const PictureFormat& format = pictureFormatOf(path);
            if (pictureFormatNamed(path) != &format) {
                name = format.extensions.front().substr(1);
                if (!extensionOf(path).empty()) misnamed = ", named " + lowerAscii(extensionOf(path));
            }
            return format.loadFrames(path);
        });
        opened = openedPictures(path, std::move(frames), OptionsForm1.options());
    }
    const std::uint64_t end = host.tickCount();
    name = lowerAscii(name);
    const std::string fitted = opened.fittedNote;
    ws.openDocument(std::move(opened), loadedText(name, start, end) + misnamed + fitted);
    rememberOpened(path);
    // A new picture starts fitted: the zoom of the one before does not carry over.
    ws.Image1Zoom.fitToArea();
    ws.notify(Change::Viewing);
    host.setBusyCursor(false);
}

}  // namespace celforge
