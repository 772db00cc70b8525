#pragma once
// The Workspace: the main window's editing state as a plain object. Every field carries the
// name of the control that shows it, so the window binds field and control by name; the
// commands change the fields and tell the observers what changed.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/forms/document.h"
#include "core/forms/zoom.h"

namespace celforge {

// What a change touched, so a view can refresh only that.
enum class Change : unsigned {
    None = 0,
    Picture = 1u << 0,     // Image1 and the transparent display
    Cels = 1u << 1,        // ImageList1
    Slider = 1u << 2,      // TrackBar1
    Labels = 1u << 3,      // the info texts
    Flags = 1u << 4,       // enabled menu items, check marks, ComboBox1
    Status = 1u << 5,      // StatusBar1
    Title = 1u << 6,       // the window caption
    ColourMaps = 1u << 7,  // ComboBox1's items and text
    Viewing = 1u << 8,     // background colour and the pixel readout
    Palette = 1u << 9,     // gridPalette: the document's colour map was replaced
    All = (1u << 10) - 1,
};
constexpr Change operator|(Change a, Change b) {
    return static_cast<Change>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool touches(Change set, Change part) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(part)) != 0;
}

// The cels of a texture being built: 24-bit pictures (32-bit when they carry alpha), all of one
// cel size.
class CelList {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return static_cast<int>(cels_.size()); }
    const std::vector<Picture>& cels() const { return cels_; }

    // A new cel size empties the list, since every cel must have it.
    void setCelSize(int width, int height);
    void clear() { cels_.clear(); }
    // Inserts a 24-bit copy (alpha kept) before index (index == count appends). A picture of another size
    // than the cel size, or an index outside 0..count, is refused: false, nothing changes.
    bool insert(int index, const Picture& picture);
    // Makes target a copy of cel index (so it takes the cel size); an index out of range
    // leaves target as it is and gives false.
    bool copyTo(int index, Picture& target) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Picture> cels_;
};

// The cel slider. The position always lies within 0..max; every change of position runs the
// change rule the owner installs.
class TrackBar {
public:
    int position() const { return position_; }
    int max() const { return max_; }
    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }

    // Clamped to 0..max; assigning the position it already has does nothing.
    void setPosition(int position);
    // A max below 0 is ignored; a max below the position pulls the position down with it.
    void setMax(int max);
    void setVisible(bool visible);
    void setEnabled(bool enabled);

    void onPositionChange(std::function<void()> rule) { positionChanged_ = std::move(rule); }
    void onAnyChange(std::function<void()> notify) { changed_ = std::move(notify); }

private:
    void moveTo(int position);
    void touched();

    int position_ = 0;
    int max_ = 5;
    bool visible_ = false;
    bool enabled_ = false;
    std::function<void()> positionChanged_;
    std::function<void()> changed_;
};

struct ColourMapChooser {
    std::vector<std::string> items;  // "(Jedi)dflt.cmp", "(MotS)...", "(File)level.cmp", "(res.gob)x.cmp"
    // The colour maps opened from files, listed as "(File)" and their file name: entry -> path.
    std::map<std::string, std::string> files;
    // The colour maps of the container open in the Container View: entry -> (container, stored name).
    std::map<std::string, std::pair<std::string, std::string>> containerMaps;
    std::string text = "None";
    int itemIndex = -1;  // the entry selected, -1 for none
    bool enabled = true;
};

inline constexpr const char* InitialTitle = "Celforge Ver. 0.9";

// A file read whole, ready to become the document: nothing of the workspace changes before it exists.
struct OpenedDocument {
    Document doc;                         // its colour map is the workspace's unless colourMap is given
    std::optional<ColourMap> colourMap;   // a texture loaded from a container brings its own
    std::vector<Picture> cels;            // at least one, all of one size
    Picture shown;                        // what the picture area shows: cel 0, or its fitted copy
    bool addCellEnabled = true;
    bool pasteEnabled = true;
    bool saveAlphaEnabled = false;
    std::string fittedNote;               // ", fitted 300x200 to 256x256" when the fit changed the size
};

class Workspace {
public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    Picture Image1;                // the displayed picture
    bool Image1Transparent = true; // drawn with its transparent colour left out
    CelList ImageList1;            // the CelList
    TrackBar TrackBar1;            // the cel slider
    // Where the pictures came from, their file's facts, their colour map, unsaved changes.
    Document doc;
    // The files opened last, the latest first (at most eight), for the File menu (told as
    // Change::Flags).
    std::vector<std::string> RecentFiles;
    std::string JkInstallPath;
    std::string MotsInstallPath;
    ColourMapChooser ComboBox1;

    // The Image Info texts, drawn by showDocument from the document and nothing else.
    std::string Label3 = "0";    // texture count
    std::string Label5 = "n/a";  // height
    std::string Label6 = "n/a";  // width
    std::string Label8 = "n/a";  // bits per pixel
    std::string Label17 = "0";   // mipmap count
    std::string Label18;         // pixel format: "565", "4444", "1555"

    // Panel 0: pixel position; panel 1: the last file operation; panel 2: "Trans. ON"/"Trans. OFF".
    std::array<std::string, 3> StatusBar1;
    std::string Caption = InitialTitle;

    bool AddCellEnabled = false;            // AddCell1 and N5, always together
    bool PasteEnabled = true;               // Paste1 and Paste2, always together
    bool SaveAlphaChannel1Enabled = false;
    bool ViewasTransparent1Checked = false;
    // View > "Preview in Colour Map": the picture area shows the picture as an 8-bit MAT save
    // would write it (previewInColourMap), the picture itself staying as it is.
    bool PreviewinColourMap1Checked = false;
    // View > "Compare with Output": beside the picture, with one zoom and one scroll, the MAT
    // Save As would write with the settings of the moment, decoded from the writer's bytes; the
    // output compared is the 8-bit MAT against the colour map, or the 16-bit one (told as Flags).
    bool CompareWithOutput1Checked = false;
    bool CompareOutputIndexed = false;

    // Viewing tools beside the workspace: the background behind the picture and the readout
    // of the pixel under the mouse.
    Rgb Panel1Colour{128, 128, 128};
    std::string Label12 = "000";  // red
    std::string Label13 = "000";  // green
    std::string Label14 = "000";  // blue
    Rgb Shape1Colour{255, 255, 255};
    PictureZoom Image1Zoom;  // the picture area's scale (told as Change::Viewing)
    // "Pick from picture" was pressed: the next click on the picture takes its colour as the
    // transparent colour (told as Change::Viewing).
    bool PickingKey = false;

    // Clears the CelList and hides the slider.
    void formresetinfo();
    // Status panel 1 := text, formresetinfo, then the picture as the one cel of its size.
    void startcellist(const std::string& text, const Picture& picture);
    // The opened file becomes the document, all at once: its cels, the picture shown, the slider
    // over several cels, the menu flags, the info, the title and status panel 1. The transparent
    // display starts off.
    void openDocument(OpenedDocument opened, const std::string& status);
    // No document: no picture, no cels, the info and title as at start-up. The colour map stays.
    void closeDocument();
    // Draws Image Info and the title from the document and the pictures.
    void showDocument();
    // The cels were added to, removed or reordered, or a picture pasted.
    void markModified();
    // max 0 then count - 1 (so the position returns to 0), slider visible and enabled.
    void updatecelslider();
    // The slider's change rule: Paste off, the cel at the position shown (for a colour MAT its
    // entry and colour in Label18).
    void TrackBar1Change();

    using Observer = std::function<void(Change)>;
    int subscribe(Observer observer);
    void unsubscribe(int id);
    void notify(Change what);


private:
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

}  // namespace celforge
