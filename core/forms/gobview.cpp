#include "core/forms/gobview.h"

#include <algorithm>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/gob_export.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/forms/name_filter.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

bool isContainerPath(const std::string& path) {
    const std::string kind = upperExtension(path);
    return kind == ".GOB" || kind == ".GOO";
}

// What the selection shows for a flat-colour material: the size of its swatch.
constexpr const char* SwatchSide = "64";

// The bare name of a level colour map from its label: "01narsh.cmp (game's res2.gob)" is 01narsh.cmp.
std::string colourMapFileName(const std::string& label) { return label.substr(0, label.find(" (")); }

// The export's progress in the batch output window. Each texture is exported in its own level
// colour map; the document's is not touched.
class HostExportSink : public GobExportSink {
public:
    explicit HostExportSink(Host& host) : host_(host) {}
    void starting(int count) override {
        count_ = count;
        host_.setBusyCursor(true);
        host_.showWindow(Window::BatchOutput);
        host_.batchSetProgressMax(count);
    }
    void exporting(int index) override { host_.batchSetProgressPosition(index); }
    void colourMapChosen(const LevelColourMap&) override {}
    void logLine(const std::string& line) override { host_.batchAppendLine(line); }
    void itemDone() override { host_.processEvents(); }
    // The bar stands at its end when the work does.
    void finished() override {
        host_.batchSetProgressPosition(count_);
        host_.setBusyCursor(false);
    }

private:
    int count_ = 0;
    Host& host_;
};

}  // namespace

GobView::GobView(Workspace& workspace, Host& host) : ws_(workspace), host_(host) {
    // Any other change of the displayed picture means it no longer holds the loaded texture.
    subscription_ = ws_.subscribe([this](Change what) {
        if (!loading_ && touches(what, Change::Picture)) loadedShown_ = false;
    });
}

GobView::~GobView() { ws_.unsubscribe(subscription_); }

void GobView::changed() {
    if (changed_) changed_();
}

// The chooser lists the colour maps of the container shown, in place of those of the one before.
static void listContainerColourMaps(Workspace& ws, const std::string& container, const std::vector<std::string>& maps) {
    ColourMapChooser& chooser = ws.ComboBox1;
    for (const auto& [entry, where] : chooser.containerMaps)
        chooser.items.erase(std::remove(chooser.items.begin(), chooser.items.end(), entry), chooser.items.end());
    chooser.containerMaps.clear();
    for (const std::string& stored : maps) {
        const std::string entry = "(" + fileNamePart(container) + ")" + fileNamePart(stored);
        if (chooser.containerMaps.count(entry)) continue;
        chooser.containerMaps[entry] = {container, fileNamePart(stored)};
        chooser.items.push_back(entry);
    }
    ws.notify(Change::ColourMaps);
}

void GobView::opengob(const std::string& path) {
    std::vector<std::string> mats;
    std::vector<std::string> maps;
    const GobHeader header = readgobdir(path, gobMagicErrorFor(path), [&](const GobEntry& entry) {
        if (matchesExtension(entry, ".MAT")) mats.push_back(entry.name);
        if (matchesExtension(entry, ".CMP")) maps.push_back(entry.name);
        return Visit::Continue;
    });
    listContainerColourMaps(ws_, path, maps);
    Label3 = std::to_string(header.entryCount);
    ListBox1.clear();
    allMats_ = std::move(mats);
    ListBox1.items = namesMatching(allMats_, FilterBox);
    changed();
}

void GobView::show() {
    FormShow();
    if (!visible_) host_.showWindow(Window::ContainerView);
    visible_ = true;
}

// The preview is emptied, and so are the facts beside it, which described the former selection
// and would otherwise stand beside an empty preview.
void GobView::FormShow() {
    if (!Image1.empty()) Image1.clear();
    Label4 = Label5 = Label6 = Label19 = "na";
    Label15.clear();
    Label16.clear();
    Label17.clear();
    Label14 = std::to_string(ListBox1.items.size());
    changed();
}

void GobView::FormClose() {
    ListBox1.clear();
    allMats_.clear();
    visible_ = false;
    changed();
}

void GobView::FilterBoxChange(const std::string& text) {
    FilterBox = text;
    const int index = ListBox1.itemIndex;
    const std::string selected =
        index >= 0 && static_cast<std::size_t>(index) < ListBox1.items.size() ? ListBox1.items[static_cast<std::size_t>(index)] : "";
    ListBox1.items = namesMatching(allMats_, FilterBox);
    const auto still = std::find(ListBox1.items.begin(), ListBox1.items.end(), selected);
    ListBox1.itemIndex = selected.empty() || still == ListBox1.items.end() ? -1 : static_cast<int>(still - ListBox1.items.begin());
    changed();
}

void GobView::ListBox1Click() {
    const std::string container = Label1;
    const int index = ListBox1.itemIndex;
    if (!isContainerPath(container) || index < 0 || static_cast<std::size_t>(index) >= ListBox1.items.size()) return;
    const std::string storedName = ListBox1.items[static_cast<std::size_t>(index)];
    try {
        showSelection(container, storedName);
    } catch (...) {
        changed();  // the labels set before the error keep their new texts
        throw;
    }
    changed();
}

GameColourMaps& GobView::gameColourMaps(const std::string& container) {
    const std::string source = gameColourMapSource(container, ws_.JkInstallPath, ws_.MotsInstallPath);
    if (source != gameColourMaps_.container()) gameColourMaps_ = GameColourMaps(source);
    return gameColourMaps_;
}

void GobView::showSelection(const std::string& container, const std::string& storedName) {
    Label4 = storedName;
    LevelColourMap colours = levelColourMap(container, storedName, gameColourMaps(container));
    Label19 = colours.label;
    colours_ = std::move(colours);

    InputFile file(container);
    const auto entry = findgobentry(file, gobMagicErrorFor(container),
                                    [&](const GobEntry& e) { return matchesStoredName(e, storedName); });
    if (!entry) return;
    Label5 = std::to_string(entry->dataOffset);
    Label6 = std::to_string(entry->dataSize);
    GobMaterial material = readgobmatentry(file, *entry, colours_.map.palette);
    Label15 = std::to_string(material.bitsPerPixel);
    previewEntry_ = storedName;
    previewFacts_ = {};
    previewFacts_.bitsPerPixel = material.bitsPerPixel == 16 ? 16 : 8;
    previewFacts_.mipLevelsDeclared = material.mipCount;
    const bool flat = material.matType == 0;
    Label16 = flat ? SwatchSide : std::to_string(material.width);
    Label17 = flat ? SwatchSide : std::to_string(material.height);
    Image1 = std::move(material.picture);
}

// The preview becomes the document, in the colour map it was previewed with, once unsaved
// changes of the document are saved or given up.
void GobView::Button1Click() {
    if (Image1.empty()) return;
    if (mayReplaceDocument && !mayReplaceDocument()) return;
    OpenedDocument opened;
    opened.doc.origin = {DocumentOrigin::Kind::ContainerEntry, Label1, previewEntry_};
    opened.doc.facts = previewFacts_;
    opened.doc.colourMapName = colourMapFileName(colours_.label);
    opened.colourMap = colours_.map;
    opened.cels = {Image1};
    opened.shown = Image1;
    opened.addCellEnabled = previewFacts_.bitsPerPixel == 16;
    loading_ = true;
    ws_.openDocument(std::move(opened), "");
    ws_.ComboBox1.itemIndex = -1;
    ws_.ComboBox1.text = colours_.label;
    // A texture taken in starts fitted to the picture area, as an opened file does.
    ws_.Image1Zoom.fitToArea();
    ws_.notify(Change::ColourMaps | Change::Viewing);
    loading_ = false;
    loadedShown_ = true;
    // The window stays for the next texture unless the user asked for it to close.
    if (!CloseAfterLoad) return changed();
    Image1.clear();
    host_.hideWindow(Window::ContainerView);
    FormClose();
}

// Asks where and in which format, starting in the container's folder with the folder beside it
// that carries its name proposed when it exists (a folder dialog chooses only existing folders),
// else the container's folder itself; cancelling converts nothing.
void GobView::Button2Click() {
    const std::string container = Label1;
    OpenDialogConvert.kind = FileDialog::Kind::Folder;
    OpenDialogConvert.title = "Convert All to";
    OpenDialogConvert.filter = "Windows Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png";
    OpenDialogConvert.defaultExt.clear();
    OpenDialogConvert.filterIndex = ConvertAllAsPng ? 2 : 1;
    OpenDialogConvert.initialDir = folderPart(container);
    const std::string beside = exportFolder(container);
    std::string own = folderPart(container);
    if (own.size() > 1) own.pop_back();  // the folder, without its closing separator
    OpenDialogConvert.fileName = folderExists(beside) || own.empty() ? beside : own;
    if (!host_.runDialog(OpenDialogConvert)) return;
    ConvertAllAsPng = OpenDialogConvert.filterIndex == 2;
    GobExportRequest request;
    request.container = container;
    request.folder = OpenDialogConvert.fileName;
    request.png = ConvertAllAsPng;
    request.count = static_cast<int>(ListBox1.items.size());
    request.itemAt = [this](int i) -> std::optional<std::string> {
        if (i < 0 || static_cast<std::size_t>(i) >= ListBox1.items.size()) return std::nullopt;
        return ListBox1.items[static_cast<std::size_t>(i)];
    };
    request.gameColourMaps = gameColourMapSource(container, ws_.JkInstallPath, ws_.MotsInstallPath);
    HostExportSink sink(host_);
    exportgobmats(sink, request);
    changed();
}

}  // namespace celforge
