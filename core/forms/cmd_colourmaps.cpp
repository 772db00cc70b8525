// The colour-map viewer's commands and the palette export: choosing a game's colour map,
// opening a CMP file, saving the palette in force for paint programs.
#include "core/format/colormap.h"
#include "core/format/container.h"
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

}  // namespace

void MainForm::ComboBox1Change() {
    const auto& items = ws.ComboBox1.items;
    const int index = ws.ComboBox1.itemIndex;
    // Only a listed entry names a colour map; text typed into the box is never read.
    const std::string entry =
        index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)] : "";
    const std::string prefix = entry.substr(0, PrefixLength);
    const std::string name = entry.size() > PrefixLength ? entry.substr(PrefixLength, MaxCmpNameLength) : "";
    std::string container;
    if (prefix == "(Jedi)") container = jkResourceContainer(ws.JkInstallPath);
    if (prefix == "(MotS)") container = motsResourceContainer(ws.MotsInstallPath);
    std::optional<ColourMap> chosen;
    if (!container.empty()) chosen = readgobcmp(container, name);
    if (chosen) ActiveColourMap() = *chosen;
    ws.notify(Change::Palette);
}

void MainForm::LoadCMP1Click() {
    prepareDialog(OpenDialogcmp, FileDialog::Kind::Open, "Jedi Knight Color Map (*.cmp)|*.cmp", ".cmp");
    if (!host.runDialog(OpenDialogcmp)) return;
    host.setBusyCursor(true);
    const std::string& path = OpenDialogcmp.fileName;
    if (upperExtension(path) == ".CMP") {
        ActiveColourMap() = readCmp(path);
        ws.notify(Change::Palette);
        // A texture loaded from a container did not come from CurrentFile: reading that file
        // again would replace it with another picture.
        const bool fromContainer = gobview != nullptr && gobview->showsLoadedTexture();
        if (ws.Image1.format() == PixelFormat::Pal8 && upperExtension(ws.CurrentFile) == ".MAT" && !fromContainer)
            matopen(ws, host, ws.CurrentFile);
    }
    host.setBusyCursor(false);
}

void MainForm::SaveCMPas1Click() {
    host.setBusyCursor(true);
    prepareDialog(SaveCMP, FileDialog::Kind::Save, "Paint Shop Pro .pal|*.pal|Photoshop .act|*.act", ".pal");
    SaveCMP.fileName = changeextgt(ws.CurrentFile, "");
    if (host.runDialog(SaveCMP)) {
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
