#pragma once
// The main window's commands as logic over the Workspace, the options and the Host. The window
// forwards each of its events to the method of the same name; tests drive the same methods with
// a scripted host, and the command line with a host of its own. Each command group lives in a
// source file of its own (cmd_open, cmd_save, cmd_cels, cmd_batch, cmd_colourmaps, cmd_viewing,
// cmd_startup, cmd_container).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/forms/host.h"
#include "core/forms/options.h"
#include "core/forms/workspace.h"
#include "core/system/machine_registry.h"

namespace celforge {

class GobView;

class MainForm {
public:
    MainForm(Workspace& workspace, OptionsForm& options, Host& host);

    Workspace& ws;
    OptionsForm& OptionsForm1;
    Host& host;
    GobView* gobview = nullptr;  // the container view, set by attach once both exist
    // Binds the container view: its Load asks about unsaved changes as Open does.
    void attach(GobView& view);

    // The main window's dialogs. Each is one long-lived instance, so it keeps its last file
    // name, file type and folder between uses.
    FileDialog OpenPictureDialog1;  // Open Image and Add Cell
    FileDialog SaveDialog;          // Save Image As
    FileDialog OpenDialogBatch;     // Batch Convert BMP->MAT
    FileDialog OpenDialog1;         // Open Mat from container
    FileDialog SaveDialogContainer;  // New Container
    FileDialog OpenDialogcmp;       // Open Color Map (CMP)
    FileDialog SaveCMP;             // Save CMP As
    FileDialog SaveAlpha;           // Save Alpha Channel
    FileDialog SaveStrip;           // Export Cels as Strip
    Rgb ColorDialog1{0, 0, 0};      // the colour chooser opens on the colour chosen last

    // Open Image (cmd_open)
    void FileOpen();
    // Opens the file as Open Image does with it chosen (a recent file, a dropped file).
    void openPicture(const std::string& path);
    // The File menu's recent file at that index: a picture opens as Open Image opens it, a
    // container in the container view; a file no longer there is taken off the list, with a
    // message naming it.
    void openRecent(int index);
    // Save Image As (cmd_save)
    void FileSaveAs();
    void SaveDialogTypeChange();
    // Before the document is replaced or closed: with unsaved changes, asks "Save changes to
    // NAME?"; Save runs Save Image As. False when the user cancelled (or the save did not happen):
    // the document must stay.
    bool saveChangesFirst();
    // Cel strips (cmd_strip): every cel side by side in one PNG or BMP; a picture cut into N
    // equal cels, left to right, which replace the workspace's picture as an animated GIF's
    // frames do.
    void ExportCelsasStrip1Click();
    void ImportStripasCels1Click();
    // Add Cell (cmd_cels)
    void N5Click();
    // Adds the file as a cel as Add Cell does with it chosen.
    void addCel(const std::string& path);
    // Batch conversion (cmd_batch)
    void BatchConvertBMPs1Click();
    // Colour-map viewer and palette export (cmd_colourmaps)
    void ComboBox1Change();
    void LoadCMP1Click();
    void SaveCMPas1Click();
    // Viewing tools (cmd_viewing)
    void ViewTiled1Click();
    void ViewasTransparent1Click();
    void PreviewinColourMap1Click();
    void CompareWithOutput1Click();
    void BackGroundColor1Click();
    void SaveAlphaChannel1Click();
    void Image1MouseMove(int x, int y);
    // A click on the picture, in picture pixels: after "Pick from picture" the colour there
    // becomes the transparent colour and the options window opens again.
    void Image1Click(int x, int y);
    void Copy1Click();
    void Paste1Click();
    void ClearClipBoard1Click();
    void HelpAbout();
    // The picture area's zoom: one step in or out, 1:1, fitted to the area
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ActualSize1Click();
    void FitToWindow1Click();
    // Start-up and the commands on the whole workspace (cmd_startup)
    void FormCreate(const MachineRegistry& registry, SettingsStore& settings);
    void CloseImage1Click();
    // Every key-down of the main window passes here first; true when the key was handled.
    bool FormShortCut(int virtualKey);
    void FileExit();
    // The main window is about to close (its close box, or Exit): true when it may.
    bool FormCloseQuery();
    void Options1Click();
    // Open Mat from container (cmd_container)
    void OpenGOBGOO1Click();
    // New Container... (cmd_container): an empty GOB or GOO under a new name, shown in the
    // container view; an existing file is never replaced.
    void NewContainer1Click();
    // What Open Mat from container does with the container chosen: lists its MATs in the
    // container view and shows the view; the document stays as it is.
    void showContainer(const std::string& path);
    // Files dropped on the main window or named on the command line (cmd_container): a container
    // opens the container view, a CMP file becomes the colour map in force, a picture opens as
    // Open Image; several pictures while Add Cell is enabled may, after a
    // question, be added as cels.
    void filesDropped(const std::vector<std::string>& paths);
    // A CMP file taken as the colour map in force, as Load CMP takes it.
    void openColourMapFile(const std::string& path);

private:
    // Every file dialog of the window runs here: a dialog that has no folder of its own yet
    // starts in the folder used last (kept across runs), and an accepted one moves it.
    bool runDialog(FileDialog& dialog);
    void rememberFolder(const std::string& chosenPath);
    // Save Image As; true when a file was written.
    bool saveAs();
    // A file opened: first in the recent files, kept in the settings.
    void rememberOpened(const std::string& path);
    void keepRecentFiles();

    SettingsStore* settings_ = nullptr;  // the user's settings, from start-up on
    bool exiting_ = false;               // Exit asked already and is closing the window
    std::string lastFolder_;
    void takeColourMapFile(const std::string& path);
    // The map becomes the document's: the CMP viewer shows it and an 8-bit texture on display is
    // decoded again with it.
    void takeColourMap(ColourMap map, const std::string& name);
    // The picture-open dialog with its fixed settings; its memory (the last file name, type and
    // folder) is left as the last use left it. When the user accepts, the busy cursor is shown;
    // nothing when the user cancels.
    std::optional<std::string> choosePicture();
    void openChosenPicture(const std::string& path);
    void addChosenCel(const std::string& path);
};

// Pictures read from the file at path as a document: one picture is its one cel at its own
// size, shown fitted to powers of two when auto-resize is on; several of one size become cels,
// each fitted, the first shown. The facts give the first picture's bits per pixel.
OpenedDocument openedPictures(const std::string& path, std::vector<Picture> cels, const Options& options);

// Gives a dialog its kind, filter, default extension and proposed name at its first use; later
// uses keep what the user chose last.
void prepareDialog(FileDialog& dialog, FileDialog::Kind kind, const std::string& filter, const std::string& defaultExt,
                   const std::string& fileName = "");

// The colour-map chooser's entries beside the games' "(Jedi)" and "(MotS)" ones: the built-in
// map, listed from start-up on; the maps of the container open in the Container View,
// "(demo_2.gob)dflt.cmp", while it is open; and the maps opened from files, "(File)level.cmp".
inline constexpr const char* BuiltInColourMapEntry = "(Built-in) default";

inline constexpr const char* PickKeyPrompt = "Click the picture to pick the key";

// The user's settings that override what the registry says of the games' folders.
inline constexpr const char* JkInstallPathSetting = "JK_INSTALL_PATH";
inline constexpr const char* MotsInstallPathSetting = "MOTS_INSTALL_PATH";

// A failure about a file, as the user sees it: "cemold.mat: Read beyond end of file".
std::string namedFailure(const std::string& path, const std::string& text);

// Runs a read of the file; an Error it raises comes back naming the file.
template <typename Read>
auto readingFile(const std::string& path, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const Error& e) {
        throw Error(namedFailure(path, e.what()));
    }
}

// Runs a handler as the event loop does: an Error it raises ends it, its text is shown in a
// message box, and the normal cursor comes back.
void runEvent(Host& host, const std::function<void()>& handler);

}  // namespace celforge
