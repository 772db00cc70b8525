/*
 * Holds the main window's state. CelList keeps cels of one size, and TrackBar clamps its position
 * and fires two callbacks. Workspace wires the slider to its own change rule and sends Change
 * flags to the subscribed observers after each command. openDocument and closeDocument replace the
 * document but carry the colour map across, then redraw the info texts through showDocument.
 */
#include "core/forms/workspace.h"

#include <algorithm>

namespace celforge {

void CelList::setCelSize(int width, int height) {
    // Setting the same size keeps the cels.
    if (width != width_ || height != height_) cels_.clear();
    width_ = width;
    height_ = height;
}

bool CelList::insert(int index, const Picture& picture) {
    if (index < 0 || index > count()) return false;
    if (picture.width() != width_ || picture.height() != height_) return false;
    cels_.insert(cels_.begin() + index, picture.hasAlpha() ? picture : picture.converted(PixelFormat::Bgr24));
    return true;
}

bool CelList::copyTo(int index, Picture& target) const {
    if (index < 0 || index >= count()) return false;
    target = cels_[static_cast<std::size_t>(index)];
    return true;
}

// With max 5, setPosition(9) moves to 5; moveTo ignores a position already held.
void TrackBar::setPosition(int position) { moveTo(std::clamp(position, 0, max_)); }

void TrackBar::setMax(int max) {
    if (max < 0) return;
    if (max == max_) return;
    max_ = max;
    // The any-change callback fires for the new max before a pulled-down position runs the
    // position rule.
    touched();
    if (position_ > max_) moveTo(max_);
}

void TrackBar::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    touched();
}

void TrackBar::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    touched();
}

void TrackBar::moveTo(int position) {
    if (position == position_) return;
    position_ = position;
    touched();
    if (positionChanged_) positionChanged_();
}

void TrackBar::touched() {
    if (changed_) changed_();
}

Workspace::Workspace() {
    // A position change runs TrackBar1Change; any change of the slider, including a position
    // change, reports Change::Slider.
    TrackBar1.onPositionChange([this] { TrackBar1Change(); });
    TrackBar1.onAnyChange([this] { notify(Change::Slider); });
}

void Workspace::formresetinfo() {
    ImageList1.clear();
    TrackBar1.setVisible(false);
    notify(Change::Cels);
}

void Workspace::startcellist(const std::string& text, const Picture& picture) {
    StatusBar1[1] = text;
    formresetinfo();
    ImageList1.setCelSize(picture.width(), picture.height());
    ImageList1.insert(0, picture);
    notify(Change::Status | Change::Cels);
}

void Workspace::openDocument(OpenedDocument opened, const std::string& status) {
    const bool newMap = opened.colourMap.has_value();
    // Without a map of its own, the opened document takes over the workspace's map and its name.
    if (!newMap) opened.doc.colourMapName = doc.colourMapName;
    opened.doc.colourMap = newMap ? std::move(*opened.colourMap) : std::move(doc.colourMap);
    doc = std::move(opened.doc);
    // front() relies on OpenedDocument holding at least one cel.
    const Picture& first = opened.cels.front();
    ImageList1.clear();
    ImageList1.setCelSize(first.width(), first.height());
    for (const Picture& cel : opened.cels) ImageList1.insert(ImageList1.count(), cel);
    // This may run TrackBar1Change and copy cel 0 into Image1; Image1 is replaced below by
    // opened.shown, which may be a fitted copy.
    TrackBar1.setPosition(0);
    if (ImageList1.count() > 1) {
        updatecelslider();
    } else {
        TrackBar1.setVisible(false);
        TrackBar1.setEnabled(false);
    }
    Image1 = std::move(opened.shown);
    AddCellEnabled = opened.addCellEnabled;
    PasteEnabled = opened.pasteEnabled;
    SaveAlphaChannel1Enabled = opened.saveAlphaEnabled;
    ComboBox1.enabled = true;
    Image1Transparent = false;
    ViewasTransparent1Checked = false;
    StatusBar1[1] = status;
    showDocument();
    notify(Change::Picture | Change::Cels | Change::Flags | Change::Status | (newMap ? Change::Palette : Change::None));
}

void Workspace::closeDocument() {
    Document none;
    // Closing keeps the colour map and its name, and resets everything else of the document.
    none.colourMap = std::move(doc.colourMap);
    none.colourMapName = std::move(doc.colourMapName);
    doc = std::move(none);
    Image1.clear();
    ImageList1.clear();
    TrackBar1.setVisible(false);
    SaveAlphaChannel1Enabled = false;
    Image1Transparent = false;
    ViewasTransparent1Checked = false;
    showDocument();
    notify(Change::Picture | Change::Cels | Change::Flags);
}

namespace {

// "Colour MAT, index 32, RGB 255,200,40": the entry and colour of a colour MAT's cel.
std::string colourCelText(const Document& doc, const Picture& shown, int cel) {
    // An out-of-range cel or an empty picture gives empty text.
    if (cel < 0 || static_cast<std::size_t>(cel) >= doc.colourIndices.size() || shown.empty()) return {};
    const Rgb c = shown.pixel(0, 0);
    return "Colour MAT, index " + std::to_string(doc.colourIndices[static_cast<std::size_t>(cel)]) + ", RGB " +
           std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace

void Workspace::showDocument() {
    const bool open = !doc.empty() && !Image1.empty();
    const DocumentFacts& facts = doc.facts;
    Label6 = open ? std::to_string(Image1.width()) : "n/a";
    Label5 = open ? std::to_string(Image1.height()) : "n/a";
    Label8 = open && facts.bitsPerPixel > 0 ? std::to_string(facts.bitsPerPixel) : "n/a";
    Label18 = doc.colourIndices.empty() ? facts.pixelFormat : colourCelText(doc, Image1, TrackBar1.position());
    // An open document with no cels still counts as one texture.
    Label3 = std::to_string(open ? std::max(ImageList1.count(), 1) : 0);
    // One level is no mip map beside it.
    Label17 = facts.mipLevelsDeclared > 1 ? std::to_string(facts.mipLevelsDeclared) : "0";
    Caption = doc.empty() ? std::string(InitialTitle) : "Celforge - " + doc.titleName();
    notify(Change::Labels | Change::Title);
}

void Workspace::markModified() {
    doc.modified = true;
    showDocument();
}

void Workspace::updatecelslider() {
    // Setting max to 0 first pulls the position to 0 and runs the change rule; with three cels the
    // max then becomes 2.
    TrackBar1.setMax(0);
    TrackBar1.setMax(ImageList1.count() - 1);
    TrackBar1.setVisible(true);
    TrackBar1.setEnabled(true);
}

void Workspace::TrackBar1Change() {
    PasteEnabled = false;
    Change what = Change::Flags;
    // Picture is reported only when the position names an existing cel.
    if (ImageList1.copyTo(TrackBar1.position(), Image1)) what = what | Change::Picture;
    // A colour MAT's Label18 depends on the position, so it is redrawn.
    if (!doc.colourIndices.empty()) showDocument();
    notify(what);
}

int Workspace::subscribe(Observer observer) {
    observers_.emplace_back(nextObserverId_, std::move(observer));
    // Ids start at 1 and only increase, so an id is never reused.
    return nextObserverId_++;
}

void Workspace::unsubscribe(int id) {
    // An unknown id removes nothing.
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Workspace::notify(Change what) {
    // A copy, so an observer may subscribe or unsubscribe while it is told.
    auto observers = observers_;
    for (auto& [id, observer] : observers) observer(what);
}

}  // namespace celforge
