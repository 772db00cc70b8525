#pragma once
// The preview pane of the picture-open dialog as plain state: which picture the pane shows,
// which file it came from, its caption line and whether the preview button can be pressed.
// The dialog draws from this state; the rules for a selection change live here.
#include <string>

#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge {

class PicturePreview {
public:
    // A new run of the dialog: no picture, no kept name, an empty caption, the button disabled.
    void opening();

    // The preview rules for the file the dialog's list now selects: MAT textures (first texture,
    // level 0) in the colours of the palette set, the picture table's extensions (".bmp", ".jpg",
    // ".jpeg", ".png", ".gif") loaded as what their bytes are, any other extension leaves the pane
    // as it was. Nothing is ever reported to the user.
    void selectionChanged(const std::string& path);

    // The colours 8-bit MATs are previewed in: the document's colour map.
    void setPalette(const Palette768& palette) { palette_ = palette; }

    // The dialog could not draw the picture it holds; the area says so instead.
    void drawingFailed() { invalid_ = true; }

    const Picture& picture() const { return picture_; }
    const std::string& keptName() const { return keptName_; }
    const std::string& caption() const { return caption_; }  // the PictureLabel line
    bool previewEnabled() const { return previewEnabled_; }
    // Counts the changes of the picture, so a view converts it only when it changed.
    unsigned pictureRevision() const { return revision_; }
    // "(None)" while the area holds no picture, "Invalid image" when drawing it failed, else empty.
    std::string areaText() const;

private:
    void matPreview(const std::string& path);
    void picturePreview(const std::string& path);
    void showEmpty();
    void show(Picture picture, std::string caption);

    Picture picture_;
    std::string keptName_;
    std::string caption_;
    bool previewEnabled_ = false;
    bool invalid_ = false;
    unsigned revision_ = 0;
    Palette768 palette_ = DefaultPalette();
};

namespace msg {
inline constexpr const char* PreviewNone = "(None)";
inline constexpr const char* PreviewInvalid = "Invalid image";
}  // namespace msg

}  // namespace celforge
