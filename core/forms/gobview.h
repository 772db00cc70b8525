#pragma once
// The container view as logic: the MAT entries of one GOB or GOO container, a preview of the
// entry selected with its facts, loading that preview into the workspace, and the export of every
// listed MAT as a BMP file. The window binds its controls to these fields by name and forwards
// its events to the handlers.
#include <functional>
#include <string>
#include <vector>

#include "core/forms/host.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/format/pixels/picture.h"
#include "core/forms/workspace.h"

namespace celforge {

struct ListBox {
    std::vector<std::string> items;
    int itemIndex = -1;  // the item selected, -1 for none
    void clear() {
        items.clear();
        itemIndex = -1;
    }
};

class GobView {
public:
    GobView(Workspace& workspace, Host& host);
    ~GobView();
    GobView(const GobView&) = delete;
    GobView& operator=(const GobView&) = delete;

    std::string Label1 = "Label1";  // the container's path
    std::string Label2 = "# items in container: ";
    std::string Label3 = "Label3";  // directory entries
    std::string Label10 = "# mats in container:";
    std::string Label14 = "Label14";  // list items when the window was last shown
    std::string Label7 = "mat:";
    std::string Label4 = "na";  // stored name of the entry last selected
    std::string Label8 = "offset:";
    std::string Label5 = "na";  // its data offset
    std::string Label9 = "size:";
    std::string Label6 = "na";  // its data size
    std::string Label11 = "bits/pixel:";
    std::string Label15;  // BitsPerPixel of its MAT header
    std::string Label18 = "cmp:";
    std::string Label19 = "na";  // the colour map chosen for it
    std::string Label12 = "Width:";
    std::string Label16;  // of its first texture
    std::string Label13 = "Height:";
    std::string Label17;
    ListBox ListBox1;  // stored names of the MAT entries holding the filter's text, in directory order
    // The filter box above the list: only entries whose names hold this text are listed.
    std::string FilterBox;
    // "Close after Load": Load also closes the window (kept in the settings by the window).
    bool CloseAfterLoad = false;
    bool ConvertAllAsPng = false;  // Convert All writes PNG files instead of BMP
    FileDialog OpenDialogConvert;  // Convert All's destination folder and format
    Picture Image1;    // the preview

    bool visible() const { return visible_; }
    // Told after every handler, so the window shows the new texts, list and preview.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // Lists the container's MAT entries in place of the list it had; on any error nothing changes.
    void opengob(const std::string& path);
    // Shows the window without blocking. FormShow runs when it was hidden and again for every
    // container opened while it is shown, so the count and preview belong to the list shown.
    void show();
    void FormShow();
    // The user closed the window: the list is emptied and the window hidden.
    void FormClose();
    void ListBox1Click();
    // The filter's text changed: the list holds the matching entries, the selection kept when it
    // still is listed.
    void FilterBoxChange(const std::string& text);
    void Button1Click();
    void Button2Click();
    // Add Files...: the files chosen go into the container shown (a MAT as mat\NAME, a CMP as
    // misc\cmp\NAME, any other file by its name), each replacing the entry whose name equals its
    // own but for case. A question lists what changes; on Yes the container is written at once.
    void AddFilesClick();
    // Remove: the entry selected is taken out of the container, written at once after a question.
    void RemoveClick();
    FileDialog OpenDialogAdd;

    // Asked before Load replaces the document; false keeps the document (the user cancelled).
    std::function<bool()> mayReplaceDocument;

    // True while the displayed picture is still the texture the last Load put there.
    bool showsLoadedTexture() const { return loadedShown_; }
    // Tells the window to show the fields again after they were set from outside.
    void changed();

private:
    void showSelection(const std::string& container, const std::string& storedName);
    // Lists the container again after it was written, keeping its path on show.
    void reopen(const std::string& container);
    void prepareAddDialog();
    // The game's colour maps that stand in for those `container` lacks, kept from one selection
    // to the next while they come from the same resource container.
    GameColourMaps& gameColourMaps(const std::string& container);

    Workspace& ws_;
    Host& host_;
    bool visible_ = false;
    bool loadedShown_ = false;
    bool loading_ = false;
    int subscription_ = 0;
    std::function<void()> changed_;
    GameColourMaps gameColourMaps_;
    std::vector<std::string> allMats_;  // every MAT entry of the container, before the filter
    // The preview's own colour map (the selection's level colour map), its entry and facts:
    // the view never changes the document's until Load.
    LevelColourMap colours_{ColourMap{DefaultPalette()}, "na"};
    std::string previewEntry_;
    DocumentFacts previewFacts_;
};

}  // namespace celforge
