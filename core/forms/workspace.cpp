#include "core/forms/workspace.h"

#include <algorithm>

namespace celforge {

void CelList::setCelSize(int width, int height) {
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

void TrackBar::setPosition(int position) { moveTo(std::clamp(position, 0, max_)); }

void TrackBar::setMax(int max) {
    if (max < 0) return;
    if (max == max_) return;
    max_ = max;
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
    TrackBar1.onPositionChange([this] { TrackBar1Change(); });
    TrackBar1.onAnyChange([this] { notify(Change::Slider); });
}

void Workspace::formresetinfo() {
    ImageList1.clear();
    TrackBar1.setVisible(false);
    Label17.assign(1, '0');  // plain "= \"0\"" trips a false -Wrestrict in GCC 12
    if (!ColourIndices.empty()) {
        ColourIndices.clear();
        Label18.clear();
    }
    notify(Change::Cels | Change::Labels);
}

void Workspace::startcellist(const std::string& text, const Picture& picture) {
    StatusBar1[1] = text;
    IndexedTexture.clear();
    formresetinfo();
    ImageList1.setCelSize(picture.width(), picture.height());
    ImageList1.insert(0, picture);
    notify(Change::Status | Change::Cels);
}

void Workspace::updatecelslider() {
    TrackBar1.setMax(0);
    TrackBar1.setMax(ImageList1.count() - 1);
    TrackBar1.setVisible(true);
    TrackBar1.setEnabled(true);
}

void Workspace::TrackBar1Change() {
    PasteEnabled = false;
    Change what = Change::Flags;
    if (ImageList1.copyTo(TrackBar1.position(), Image1)) what = what | Change::Picture;
    if (!ColourIndices.empty()) {
        showColourCel(TrackBar1.position());
        what = what | Change::Labels;
    }
    notify(what);
}

void Workspace::showColourCel(int cel) {
    if (cel < 0 || static_cast<std::size_t>(cel) >= ColourIndices.size() || Image1.empty()) return;
    const Rgb c = Image1.pixel(0, 0);
    Label18 = "Colour MAT, index " + std::to_string(ColourIndices[static_cast<std::size_t>(cel)]) + ", RGB " +
              std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

int Workspace::subscribe(Observer observer) {
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void Workspace::unsubscribe(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Workspace::notify(Change what) {
    // A copy, so an observer may subscribe or unsubscribe while it is told.
    auto observers = observers_;
    for (auto& [id, observer] : observers) observer(what);
}

}  // namespace celforge
