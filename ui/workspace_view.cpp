#include "ui/workspace_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "core/forms/colour_map_preview.h"
#include "core/forms/output_preview.h"
#include "core/system/errors.h"
#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/view_controls.h"

namespace celforge::ui {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
QColor colour(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace

WorkspaceView::WorkspaceView(Workspace& workspace, MainWindow& form, const OptionsForm& options)
    : workspace_(workspace), form_(form), options_(options) {
    form_.setDisplayedPicture(&workspace_.Image1);
    form_.gridPalette->setPalette(&workspace_.doc.colourMap.palette);
    form_.onAreaResized = [this] { showZoom(); };
    form_.LightBar->onChanged = [this](int) { showPicture(); };
    subscription_ = workspace_.subscribe([this](Change what) { refresh(what); });
    refresh(Change::All);
}

WorkspaceView::~WorkspaceView() {
    form_.onAreaResized = nullptr;
    form_.LightBar->onChanged = nullptr;
    workspace_.unsubscribe(subscription_);
}

void WorkspaceView::refresh(Change what) {
    if (touches(what, Change::Picture)) showPicture();
    if (touches(what, Change::Slider)) showSlider();
    if (touches(what, Change::Labels)) showLabels();
    if (touches(what, Change::Flags)) {
        showFlags();
        const bool compareChanged = workspace_.CompareWithOutput1Checked != shownCompare_.first ||
                                    workspace_.CompareOutputIndexed != shownCompare_.second;
        if (compareChanged && !touches(what, Change::Picture)) showPicture();
    }
    if (touches(what, Change::Status)) showStatus();
    if (touches(what, Change::Title)) form_.setWindowTitle(text(workspace_.Caption));
    if (touches(what, Change::ColourMaps)) showColourMaps();
    if (touches(what, Change::Viewing)) showViewing();
    if (touches(what, Change::Palette)) {
        form_.gridPalette->update();
        if (!touches(what, Change::Picture)) showPicture();
    }
}

// The preview is made again whenever the picture, the colour map or the 8-bit settings change.
// Key boxes that hold no integer leave the picture shown as it is until they are mended.
void WorkspaceView::showPicture() {
    const Picture* shown = &workspace_.Image1;
    if (workspace_.PreviewinColourMap1Checked) {
        try {
            preview_ = previewInColourMap(workspace_.Image1, workspace_.doc.colourMap, options_.options());
            shown = &preview_;
        } catch (const Error&) {
            preview_ = Picture();
        }
    }
    // An 8-bit picture (or preview, or output) is drawn at the light level chosen.
    const ColourMap& map = workspace_.doc.colourMap;
    const bool outputLit = showOutput();
    form_.LightBar->setUnavailable(
        outputLit ? QString() : QString::fromStdString(lightUnavailableReason(workspace_, *shown, map)));
    if (const Picture* lit = lit_.lit(workspace_, *shown, map, form_.LightBar->level())) shown = lit;
    form_.showPicture(shown, workspace_.Image1Transparent);
    showZoom();
}

namespace {

QString outputCaption(const OutputPreview& output, const Options& options, const ColourMapChooser& chooser) {
    if (output.picture.format() == PixelFormat::Pal8) {
        // The chooser says "None" until a map is chosen: the built-in one is in force then.
        const QString map = chooser.text == "None" ? QString("the built-in colour map") : QString::fromStdString(chooser.text);
        QString caption = "8-bit through " + map;
        if (options.DitherBox) caption += ", dithered";
        if (output.keyedOnEntry) caption += ", transparent";
        return caption;
    }
    return output.transparentBit15 ? "ARGB1555, transparent pixels as checkerboard" : "RGB565";
}

}  // namespace

// Made again from the picture whenever it, the colour map or a setting changes; a setting that
// cannot be used (a key box without a number) says so in place of the output.
bool WorkspaceView::showOutput() {
    shownCompare_ = {workspace_.CompareWithOutput1Checked, workspace_.CompareOutputIndexed};
    if (!workspace_.CompareWithOutput1Checked || workspace_.Image1.empty()) {
        form_.showOutput(nullptr, {}, workspace_.CompareOutputIndexed);
        return false;
    }
    const ColourMap& map = workspace_.doc.colourMap;
    const OutputDepth depth = workspace_.CompareOutputIndexed ? OutputDepth::EightBit : OutputDepth::SixteenBit;
    try {
        const OutputPreview output = previewOutput(workspace_.Image1, options_.options(), map, depth);
        const Picture* coloured = outputLit_.lit(workspace_, output.picture, map, form_.LightBar->level());
        output_ = shownWithTransparency(output, coloured ? *coloured : output.picture);
        form_.showOutput(&output_, outputCaption(output, options_.options(), workspace_.ComboBox1),
                         workspace_.CompareOutputIndexed);
        return output.picture.format() == PixelFormat::Pal8 && map.light;
    } catch (const Error& error) {
        output_ = Picture();
        form_.showOutput(&output_, QString::fromUtf8(error.what()), workspace_.CompareOutputIndexed);
        return false;
    }
}

// The fitted scale follows the picture and the area; the zoom in force is then shown.
void WorkspaceView::showZoom() {
    workspace_.Image1Zoom.setFitScale(form_.fitScale());
    form_.setZoom(workspace_.Image1Zoom.scale(), workspace_.Image1Zoom.fitted());
}

// The workspace has already applied the slider's rules; its own signals would only echo them.
void WorkspaceView::showSlider() {
    const TrackBar& slider = workspace_.TrackBar1;
    QSignalBlocker quiet(form_.TrackBar1);
    form_.TrackBar1->setMaximum(slider.max());
    form_.TrackBar1->setValue(slider.position());
    form_.TrackBar1->setVisible(slider.visible());
    form_.TrackBar1->setEnabled(slider.enabled());
    form_.CelBar->refresh();
}

void WorkspaceView::showLabels() {
    const std::pair<QLabel*, const std::string*> labels[] = {
        {form_.Label3, &workspace_.Label3}, {form_.Label5, &workspace_.Label5},   {form_.Label6, &workspace_.Label6},
        {form_.Label8, &workspace_.Label8}, {form_.Label17, &workspace_.Label17}, {form_.Label18, &workspace_.Label18}};
    for (const auto& [label, value] : labels) label->setText(text(*value));
}

void WorkspaceView::showFlags() {
    form_.AddCell1->setEnabled(workspace_.AddCellEnabled);
    form_.N5->setEnabled(workspace_.AddCellEnabled);
    form_.Paste1->setEnabled(workspace_.PasteEnabled);
    form_.Paste2->setEnabled(workspace_.PasteEnabled);
    form_.SaveAlphaChannel1->setEnabled(workspace_.SaveAlphaChannel1Enabled);
    form_.ViewasTransparent1->setChecked(workspace_.ViewasTransparent1Checked);
    form_.PreviewinColourMap1->setChecked(workspace_.PreviewinColourMap1Checked);
    form_.CompareWithOutput1->setChecked(workspace_.CompareWithOutput1Checked);
    form_.ComboBox1->setEnabled(workspace_.ComboBox1.enabled);
    form_.setRecentFiles(workspace_.RecentFiles);
}

void WorkspaceView::showStatus() {
    for (int i = 0; i < 3; ++i) form_.setStatusText(i, text(workspace_.StatusBar1[static_cast<std::size_t>(i)]));
}

void WorkspaceView::showColourMaps() {
    QSignalBlocker quiet(form_.ComboBox1);
    form_.ComboBox1->clear();
    for (const std::string& item : workspace_.ComboBox1.items) form_.ComboBox1->addItem(text(item));
    // The entry in force is shown chosen, so the list opens on it.
    form_.ComboBox1->setCurrentIndex(workspace_.ComboBox1.itemIndex);
    form_.ComboBox1->setEditText(text(workspace_.ComboBox1.text));
}

void WorkspaceView::showViewing() {
    form_.setBackgroundColour(colour(workspace_.Panel1Colour));
    form_.Label12->setText(text(workspace_.Label12));
    form_.Label13->setText(text(workspace_.Label13));
    form_.Label14->setText(text(workspace_.Label14));
    form_.Shape1->setColour(colour(workspace_.Shape1Colour));
    form_.setPicking(workspace_.PickingKey);
    showZoom();
}

}  // namespace celforge::ui
