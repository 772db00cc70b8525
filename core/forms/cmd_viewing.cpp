// The viewing tools: tiled and transparent display, the background colour, the alpha mask,
// the pixel readout, the clipboard and the about box. Only Paste changes the document: the
// pasted picture becomes it.
#include <string>

#include "core/format/pixels/alpha.h"
#include "core/format/formats/bmp.h"
#include "core/forms/main_form.h"
#include "core/forms/option_settings.h"

namespace celforge {

void MainForm::ViewTiled1Click() {
    if (ws.Image1.empty()) return;
    host.showWindow(Window::TiledView);
}

void MainForm::ViewasTransparent1Click() {
    ws.ViewasTransparent1Checked = !ws.ViewasTransparent1Checked;
    ws.Image1Transparent = ws.ViewasTransparent1Checked;
    ws.notify(Change::Flags | Change::Picture);
}

void MainForm::PreviewinColourMap1Click() {
    ws.PreviewinColourMap1Checked = !ws.PreviewinColourMap1Checked;
    ws.notify(Change::Flags | Change::Picture);
}

void MainForm::CompareWithOutput1Click() {
    ws.CompareWithOutput1Checked = !ws.CompareWithOutput1Checked;
    ws.notify(Change::Flags);
}

void MainForm::BackGroundColor1Click() {
    const std::optional<Rgb> chosen = host.chooseColour(ColorDialog1);
    if (!chosen) return;
    ColorDialog1 = *chosen;
    ws.Panel1Colour = *chosen;
    ws.notify(Change::Viewing);
}

void MainForm::SaveAlphaChannel1Click() {
    prepareDialog(SaveAlpha, FileDialog::Kind::Save, "bitmap|*.bmp", ".bmp", "alpha.bmp");
    if (!runDialog(SaveAlpha)) return;
    Picture work = ws.Image1;
    savebmp(alphaMask(work, OptionsForm1.options()), SaveAlpha.fileName);
}

void MainForm::Image1MouseMove(int x, int y) {
    // Over the control but off the picture there is no pixel to read: the readout keeps its values.
    const Picture& picture = ws.Image1;
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    const Rgb colour = picture.pixel(x, y);
    ws.Label12 = std::to_string(colour.r);
    ws.Label13 = std::to_string(colour.g);
    ws.Label14 = std::to_string(colour.b);
    ws.Shape1Colour = colour;
    ws.StatusBar1[0] = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    ws.notify(Change::Viewing | Change::Status);
}

void MainForm::Image1Click(int x, int y) {
    if (!ws.PickingKey) return;
    ws.PickingKey = false;
    // A click beside the picture picks nothing; the options window comes back either way, with
    // the colour it now holds.
    const Picture& picture = ws.Image1;
    const bool onPicture = x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
    ws.StatusBar1[1].clear();
    if (onPicture) {
        const Rgb colour = picture.pixel(x, y);
        OptionsForm1.setKeyColour(colour);
        ws.StatusBar1[1] = "Transparent color " + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
                           std::to_string(colour.b);
    }
    ws.notify(Change::Viewing | Change::Status | Change::Picture);
    Options1Click();
}

void MainForm::Copy1Click() {
    // An empty picture is no image: the clipboard keeps what it holds.
    if (ws.Image1.empty()) return;
    host.clipboardPut(ws.Image1);
}

// The pasted picture becomes a new document, unsaved from the start.
void MainForm::Paste1Click() {
    Picture pasted = host.clipboardGet();
    if (!saveChangesFirst()) return;
    OpenedDocument opened;
    opened.doc.origin.kind = DocumentOrigin::Kind::Paste;
    opened.doc.facts.bitsPerPixel = pasted.bitsPerPixel();
    opened.doc.modified = true;
    if (!pasted.hasAlpha()) pasted.convertTo(PixelFormat::Bgr24);
    opened.cels = {pasted};
    opened.shown = std::move(pasted);
    ws.openDocument(std::move(opened), ws.StatusBar1[1]);
}

void MainForm::ClearClipBoard1Click() { host.clipboardClear(); }

void MainForm::HelpAbout() { host.runModal(Window::About); }

namespace {

void zoom(Workspace& ws, void (PictureZoom::*change)()) {
    (ws.Image1Zoom.*change)();
    ws.notify(Change::Viewing);
}

}  // namespace

void MainForm::ZoomIn1Click() { zoom(ws, &PictureZoom::zoomIn); }
void MainForm::ZoomOut1Click() { zoom(ws, &PictureZoom::zoomOut); }
void MainForm::ActualSize1Click() { zoom(ws, &PictureZoom::actualSize); }
void MainForm::FitToWindow1Click() { zoom(ws, &PictureZoom::fitToArea); }

}  // namespace celforge
