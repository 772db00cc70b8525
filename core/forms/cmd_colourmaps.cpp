// The colour-map viewer's commands and the palette export: choosing a game's colour map,
// opening a CMP file, saving the palette in force for paint programs.
#include <algorithm>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/forms/active_palette.h"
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
    takeColourMap(*chosen);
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

void MainForm::takeColourMapFile(const std::string& path) { takeColourMap(readCmp(path)); }

// Choosing a game's colour map and opening a CMP file end here alike: the map is in force and
// the 8-bit texture on display shows it at once.
void MainForm::takeColourMap(ColourMap map) {
    ActiveColourMap() = std::move(map);
    ws.notify(Change::Palette);
    redecodeIndexedTexture(ws, host);
}

void MainForm::SaveCMPas1Click() {
    host.setBusyCursor(true);
    prepareDialog(SaveCMP, FileDialog::Kind::Save, "Paint Shop Pro .pal|*.pal|Photoshop .act|*.act", ".pal");
    SaveCMP.fileName = changeextgt(ws.CurrentFile, "");
    if (runDialog(SaveCMP)) {
        // The type chosen in the dialog decides the format, whatever extension the name has.
        if (SaveCMP.filterIndex == 2) {
            SaveCMP.defaultExt = ".act";
            writeact(SaveCMP.fileName, ActivePalette());
        } else {
            SaveCMP.defaultExt = ".pal";
            writepal(SaveCMP.fileName, ActivePalette());
        }
    }
    host.setBusyCursor(false);
}

}  // namespace celforge
