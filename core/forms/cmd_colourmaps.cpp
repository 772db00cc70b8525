// The colour-map viewer's commands and the palette export: choosing a game's colour map,
// opening a CMP file, saving the palette in force for paint programs.
#include <algorithm>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/forms/gobview.h"
#include "core/forms/main_form.h"
#include "core/forms/mat_open.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr std::size_t PrefixLength = 6;    // "(Jedi)", "(MotS)"
constexpr std::size_t MaxCmpNameLength = 30;
constexpr const char* FilePrefix = "(File)";  // a colour map opened from a file

// The chooser lists a colour map opened from a file under its file name and shows it chosen;
// the same name opened again from another folder takes that entry over.
void showColourMapFileChosen(ColourMapChooser& chooser, const std::string& path) {
    const std::string entry = FilePrefix + filenamegt(path);
    chooser.files[entry] = path;
    auto found = std::find(chooser.items.begin(), chooser.items.end(), entry);
    if (found == chooser.items.end()) found = chooser.items.insert(chooser.items.end(), entry);
    chooser.itemIndex = static_cast<int>(found - chooser.items.begin());
    chooser.text = entry;
}

}  // namespace

void MainForm::ComboBox1Change() {
    const auto& items = ws.ComboBox1.items;
    const int index = ws.ComboBox1.itemIndex;
    // Only a listed entry names a colour map; text typed into the box is never read.
    const std::string entry =
        index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)] : "";
    if (entry == BuiltInColourMapEntry) return takeColourMap(ColourMap{DefaultPalette()}, "");
    if (const auto inContainer = ws.ComboBox1.containerMaps.find(entry); inContainer != ws.ComboBox1.containerMaps.end()) {
        std::optional<ColourMap> chosen = readgobcmp(inContainer->second.first, inContainer->second.second);
        if (!chosen) return ws.notify(Change::Palette);
        const std::string& stored = inContainer->second.second;
        return takeColourMap(*chosen, stored.substr(stored.find_last_of("\\/") + 1));
    }
    const std::string prefix = entry.substr(0, PrefixLength);
    if (prefix == FilePrefix) {
        const auto file = ws.ComboBox1.files.find(entry);
        if (file != ws.ComboBox1.files.end()) takeColourMapFile(file->second);
        return;
    }
    const std::string name = entry.size() > PrefixLength ? entry.substr(PrefixLength, MaxCmpNameLength) : "";
    std::string container;
    if (prefix == "(Jedi)") container = jkResourceContainer(ws.JkInstallPath);
    if (prefix == "(MotS)") container = motsResourceContainer(ws.MotsInstallPath);
    std::optional<ColourMap> chosen;
    if (!container.empty()) chosen = readgobcmp(container, name);
    if (!chosen) return ws.notify(Change::Palette);
    takeColourMap(*chosen, name);
}

void MainForm::LoadCMP1Click() {
    prepareDialog(OpenDialogcmp, FileDialog::Kind::Open, "Jedi Knight Color Map (*.cmp)|*.cmp", ".cmp");
    if (!runDialog(OpenDialogcmp)) return;
    openColourMapFile(OpenDialogcmp.fileName);
}

void MainForm::openColourMapFile(const std::string& path) {
    host.setBusyCursor(true);
    if (upperExtension(path) == ".CMP") {
        takeColourMapFile(path);
        showColourMapFileChosen(ws.ComboBox1, path);
        ws.notify(Change::ColourMaps);
    }
    host.setBusyCursor(false);
}

void MainForm::takeColourMapFile(const std::string& path) { takeColourMap(readCmp(path), fileNamePart(path)); }

// Choosing a game's colour map and opening a CMP file end here alike: the map is the document's
// and the 8-bit texture on display shows it at once, decoded again from the file in memory.
void MainForm::takeColourMap(ColourMap map, const std::string& name) {
    ws.doc.colourMap = std::move(map);
    ws.doc.colourMapName = name;
    ws.notify(Change::Palette);
    redecodeIndexedTexture(ws);
}

namespace {

constexpr const char* PaletteTypeExtensions[] = {".pal", ".act"};

// The colour map's own name without its extension; the built-in one is "default".
std::string paletteName(const Document& doc) {
    return doc.colourMapName.empty() ? std::string("default") : changeextgt(doc.colourMapName, "");
}

}  // namespace

void MainForm::SaveCMPas1Click() {
    prepareDialog(SaveCMP, FileDialog::Kind::Save, "Paint Shop Pro .pal|*.pal|Photoshop .act|*.act", ".pal");
    SaveCMP.onTypeChange = [](FileDialog& dialog) {
        if (dialog.filterIndex == 1 || dialog.filterIndex == 2) dialog.defaultExt = PaletteTypeExtensions[dialog.filterIndex - 1];
    };
    SaveCMP.fileName = joinPath(folderPart(SaveCMP.fileName), paletteName(ws.doc));
    if (!runDialog(SaveCMP)) return;
    // A name without an extension takes the chosen type's; the name's own extension decides the format.
    std::string path = SaveCMP.fileName;
    const int type = SaveCMP.filterIndex == 2 ? 2 : 1;
    if (extensionOf(path).empty()) path += PaletteTypeExtensions[type - 1];
    const std::string ext = upperExtension(path);
    if (ext != ".PAL" && ext != ".ACT")
        return host.showMessage(namedFailure(path, "Celforge cannot save a palette named '" + extensionOf(path) +
                                                       "' (choose .pal or .act)"));
    host.setBusyCursor(true);
    if (ext == ".ACT")
        writeact(path, ws.doc.colourMap.palette);
    else
        writepal(path, ws.doc.colourMap.palette);
    host.setBusyCursor(false);
}

}  // namespace celforge
