// Start-up (finding the games and listing their colour maps) and the commands that act on the
// whole workspace: Close Image, the T key, Exit and Options.
#include <string>

#include "core/format/formats/gob.h"
#include "core/system/fileio.h"
#include "core/system/machine_registry.h"
#include "core/forms/main_form.h"
#include "core/forms/recent_files.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr int VirtualKeyT = 0x54;

// The user's own setting for a game's folder, empty when there is none.
std::string installPathSetting(SettingsStore& settings, const char* name) {
    return OpenSettingsKey(settings).text(name);
}

// The game's install folder: the user's setting, else the registry's "Install Path"; empty
// when neither names an existing folder.
std::string findInstallPath(const MachineRegistry& registry, SettingsStore& settings, const char* key,
                            const char* setting) {
    const std::string path = installPathSetting(settings, setting);
    if (path.empty()) return registryInstallPath(registry, key);
    return folderExists(path) ? path : std::string();
}

// Appends the prefix and bare name of every ".CMP" entry, as each is read, so an error part
// of the way through keeps the entries listed before it.
void listColourMaps(Workspace& ws, const std::string& container, const std::string& prefix) {
    try {
        readgobdir(container, GobMagicError, [&](const GobEntry& entry) {
            if (matchesExtension(entry, ".CMP")) ws.ComboBox1.items.push_back(prefix + fileNamePart(entry.name));
            return Visit::Continue;
        });
    } catch (...) {
        ws.notify(Change::ColourMaps);
        throw;
    }
    ws.notify(Change::ColourMaps);
}

}  // namespace

void MainForm::FormCreate(const MachineRegistry& registry, SettingsStore& settings) {
    settings_ = &settings;
    ws.RecentFiles = readRecentFiles(settings);
    lastFolder_ = readLastFolder(settings);
    // The built-in colour map is always at hand, game or no game.
    ws.ComboBox1.items.push_back(BuiltInColourMapEntry);
    ws.notify(Change::ColourMaps);
    const std::string jk = findInstallPath(registry, settings, JkRegistryKey, JkInstallPathSetting);
    if (!jk.empty()) {
        ws.JkInstallPath = jk;
        OpenDialog1.initialDir = jk;
        listColourMaps(ws, jkResourceContainer(jk), "(Jedi)");
    }
    const std::string mots = findInstallPath(registry, settings, MotsRegistryKey, MotsInstallPathSetting);
    if (!mots.empty()) {
        ws.MotsInstallPath = mots;
        listColourMaps(ws, motsResourceContainer(mots), "(MotS)");
    }
    ws.AddCellEnabled = false;
    ws.notify(Change::Flags);
}

void MainForm::CloseImage1Click() {
    OptionsForm1.readoptions();
    if (!saveChangesFirst()) return;
    ws.closeDocument();
}

bool MainForm::FormShortCut(int virtualKey) {
    if (virtualKey != VirtualKeyT) return false;
    OptionsForm1.setCheckBox3(!OptionsForm1.options().CheckBox3);
    return true;
}

// Closing the main window ends the program, once unsaved changes are saved or given up.
void MainForm::FileExit() {
    if (!saveChangesFirst()) return;
    // The window's close then asks nothing more.
    exiting_ = true;
    host.hideWindow(Window::Main);
    exiting_ = false;
}

bool MainForm::FormCloseQuery() { return exiting_ || saveChangesFirst(); }

void MainForm::Options1Click() {
    OptionsForm1.SetOptions();
    if (OptionsForm1.modalResult() != OptionsForm::ModalResult::Pick) return;
    ws.PickingKey = true;
    ws.StatusBar1[1] = PickKeyPrompt;
    ws.notify(Change::Viewing | Change::Status);
}

}  // namespace celforge
