/*
 * Implements the options window's logic over an Options value. Its setters fire the same handlers
 * as user changes, and it reads and writes the settings through a SettingsStore. FormCreate reads
 * the two flags, then the other stored values, then reports transparency. SetOptions copies the
 * options into opened_ before running the modal hook so Cancel can restore them, and it stores
 * every value only after OK. Any hook may be empty; call and the explicit checks skip empty ones.
 */
#include "core/forms/options.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/system/errors.h"

namespace celforge {

ColourKey Options::colourKey() const {
    // The window's boxes take 0 to 255 only; a stored text beyond is held to the nearer end.
    auto channel = [](const std::string& text) {
        // parseInteger raises on text that is not an integer. Otherwise "300" becomes 255 and "-5"
        // becomes 0. The tolerance is passed on without this clamp.
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(parseInteger(text), 0, 255));
    };
    const Rgb colour{channel(Edit1), channel(Edit2), channel(Edit3)};
    return colourKeyOf(colour, parseInteger(Edit4));
}

namespace {

// "1" checks, "0" unchecks, anything else (a missing value included) leaves the box alone.
template <typename Setter>
void readFlag(SettingsStore& store, const char* name, Setter set) {
    const StoredValue value = store.readValue(name);
    // A value of a non-string type raises; a missing value returns without touching the box.
    if (value.type == StoredValue::Type::Other) throw Error(msg::invalidDataType(name));
    if (value.type != StoredValue::Type::String) return;
    if (value.text == "1") set(true);
    if (value.text == "0") set(false);
}

void writeFlagText(SettingsStore& store, bool keyOpen, const char* name, const std::string& text) {
    // A key that is not open raises the same failure as a write the store refused.
    if (!keyOpen || !store.writeString(name, text)) throw Error(msg::failedToSetData(name));
}

void writeFlag(SettingsStore& store, bool keyOpen, const char* name, bool checked) {
    writeFlagText(store, keyOpen, name, checked ? "1" : "0");
}

void call(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

OptionsForm::OptionsForm(SettingsStore& store, Hooks hooks) : store_(store), hooks_(std::move(hooks)) {}

void OptionsForm::setCheckBox1(bool checked) {
    // An unchanged state returns before the handler, so nothing is redrawn.
    if (options_.CheckBox1 == checked) return;
    options_.CheckBox1 = checked;
    CheckBox1Click();
}

// CheckBox2 has no handler, so it is set without any change check.
void OptionsForm::setCheckBox2(bool checked) { options_.CheckBox2 = checked; }

void OptionsForm::setCheckBox3(bool checked) {
    if (options_.CheckBox3 == checked) return;
    options_.CheckBox3 = checked;
    CheckBox3Click();
}

void OptionsForm::setTrackBar1(int position) {
    if (options_.TrackBar1 == position) return;
    options_.TrackBar1 = position;
    TrackBar1Change();
}

// Reports whether the box changed, so callers repaint only on a real change.
bool OptionsForm::setFlag(bool& box, bool checked) {
    if (box == checked) return false;
    box = checked;
    return true;
}

// A picture previewed in its colour map changes with these two.
void OptionsForm::setDitherBox(bool checked) {
    if (setFlag(options_.DitherBox, checked)) call(hooks_.repaintPicture);
}

void OptionsForm::setSelfLitBox(bool checked) {
    if (setFlag(options_.SelfLitBox, checked)) call(hooks_.repaintPicture);
}

// This box does not affect the preview, so no repaint follows.
void OptionsForm::setBatchIndexedBox(bool checked) { setFlag(options_.BatchIndexedBox, checked); }

namespace {

// Channels outside 0 to 3 give null. setKeyBox checks for that; the loops here only pass 0 to 3.
std::string* keyBox(Options& options, int channel) {
    switch (channel) {
        case 0: return &options.Edit1;
        case 1: return &options.Edit2;
        case 2: return &options.Edit3;
        case 3: return &options.Edit4;
        default: return nullptr;
    }
}

// Ordered like keyBox's channels, so KeyValues[i] is stored from and read into the same box.
constexpr const char* KeyValues[4] = {ValueKeyRed, ValueKeyGreen, ValueKeyBlue, ValueKeyTolerance};

// The stored text as a whole number from low to high, else nothing.
std::optional<int> storedNumber(const std::string& text, int low, int high) {
    // Text that is not an integer and a number out of range both give nothing. For mips, "4" is
    // taken and "5" is passed over.
    try {
        const std::int64_t value = parseInteger(text);
        if (value >= low && value <= high) return static_cast<int>(value);
    } catch (const Error&) {
    }
    return std::nullopt;
}

}  // namespace

void OptionsForm::setKeyBox(int channel, const std::string& text) {
    std::string* box = keyBox(options_, channel);
    if (box == nullptr || *box == text) return;
    *box = text;
    call(hooks_.repaintPicture);
}

// The picked colour is kept whole, also the boxes that already held its value.
void OptionsForm::setKeyColour(Rgb colour) {
    const std::uint8_t channels[3] = {colour.r, colour.g, colour.b};
    // The repaint runs even when every box already held its value.
    for (int i = 0; i < 3; ++i) *keyBox(options_, i) = std::to_string(channels[i]);
    call(hooks_.repaintPicture);
}

// Every value but the two that readoptions reads; a text outside a control's range is passed over.
void OptionsForm::readStoredValues() {
    // The key stays open for all the reads below; readFlag reads through store_ directly.
    OpenSettingsKey key(store_);
    if (!key.isOpen()) return;
    readFlag(store_, ValueTrans, [this](bool on) { options_.CheckBox3 = on; });
    readFlag(store_, ValueMat8Dither, [this](bool on) { options_.DitherBox = on; });
    readFlag(store_, ValueMat8SelfLit, [this](bool on) { options_.SelfLitBox = on; });
    readFlag(store_, ValueMat8Batch, [this](bool on) { options_.BatchIndexedBox = on; });
    for (int i = 0; i < 4; ++i)
        if (const auto value = storedNumber(key.text(KeyValues[i]), 0, 255)) *keyBox(options_, i) = std::to_string(*value);
    // This goes through setTrackBar1 so that label2 follows the slider.
    if (const auto mips = storedNumber(key.text(ValueMipCount), 1, 4)) setTrackBar1(*mips);
    // TrackBar2 and RadioGroup3 have no handlers, so they are assigned directly.
    if (const auto quality = storedNumber(key.text(ValueResizeQuality), 0, 6)) options_.TrackBar2 = *quality;
    if (const auto depth = storedNumber(key.text(ValuePixelDepth), 0, 2)) options_.RadioGroup3 = *depth;
}

std::string OptionsForm::transStatusText() const { return options_.CheckBox3 ? "Trans. ON" : "Trans. OFF"; }

void OptionsForm::readoptions() {
    OpenSettingsKey key(store_);
    if (!key.isOpen()) return;
    // The setters are used so that a stored AUTO_MIPS also updates trackBar1Enabled.
    readFlag(store_, ValueBmpResize, [this](bool on) { setCheckBox2(on); });
    readFlag(store_, ValueAutoMips, [this](bool on) { setCheckBox1(on); });
}

bool OptionsForm::SetOptions() {
    // The result is reset so that closing with the close box leaves None and returns false.
    modalResult_ = ModalResult::None;
    opened_ = options_;
    call(hooks_.runModal);
    // Cancel, Pick and the close box all return false without storing anything.
    if (modalResult_ != ModalResult::Ok) return false;
    writeFlags();
    return true;
}

void OptionsForm::writeFlags() {
    // Each write checks the key. The first failure raises, and the values after it are not
    // written.
    OpenSettingsKey key(store_);
    writeFlag(store_, key.isOpen(), ValueBmpResize, options_.CheckBox2);
    writeFlag(store_, key.isOpen(), ValueAutoMips, options_.CheckBox1);
    writeFlag(store_, key.isOpen(), ValueTrans, options_.CheckBox3);
    writeFlag(store_, key.isOpen(), ValueMat8Dither, options_.DitherBox);
    writeFlag(store_, key.isOpen(), ValueMat8SelfLit, options_.SelfLitBox);
    writeFlag(store_, key.isOpen(), ValueMat8Batch, options_.BatchIndexedBox);
    for (int i = 0; i < 4; ++i) writeFlagText(store_, key.isOpen(), KeyValues[i], *keyBox(options_, i));
    writeFlagText(store_, key.isOpen(), ValueMipCount, std::to_string(options_.TrackBar1));
    writeFlagText(store_, key.isOpen(), ValueResizeQuality, std::to_string(options_.TrackBar2));
    writeFlagText(store_, key.isOpen(), ValuePixelDepth, std::to_string(options_.RadioGroup3));
}

void OptionsForm::FormCreate() {
    readoptions();
    readStoredValues();
    // The status is set after both reads, because TRANS is read in readStoredValues.
    if (hooks_.setStatusPanel2) hooks_.setStatusPanel2(transStatusText());
}

void OptionsForm::FormShow() {
    // Every time the window is shown, the stored values of the two flags replace the ones in
    // memory.
    readoptions();
    label2_ = std::to_string(options_.TrackBar1);
    trackBar1Enabled_ = options_.CheckBox1;
}

void OptionsForm::OKBUTClick() {
    modalResult_ = ModalResult::Ok;
    call(hooks_.hide);
}

void OptionsForm::CancelButtonClick() {
    modalResult_ = ModalResult::Cancel;
    // This is compared before the restore, since the restore erases the difference.
    const bool transChanged = options_.CheckBox3 != opened_.CheckBox3;
    // The restore bypasses the setters, so their view state is put back by hand below.
    options_ = opened_;
    trackBar1Enabled_ = options_.CheckBox1;
    label2_ = std::to_string(options_.TrackBar1);
    if (transChanged && hooks_.setStatusPanel2) hooks_.setStatusPanel2(transStatusText());
    call(hooks_.repaintPicture);
    call(hooks_.hide);
}

void OptionsForm::PickButtonClick() {
    modalResult_ = ModalResult::Pick;
    call(hooks_.hide);
}

void OptionsForm::CheckBox1Click() { trackBar1Enabled_ = options_.CheckBox1; }

void OptionsForm::CheckBox3Click() {
    if (hooks_.setStatusPanel2) hooks_.setStatusPanel2(transStatusText());
    call(hooks_.repaintPicture);
}

void OptionsForm::TrackBar1Change() { label2_ = std::to_string(options_.TrackBar1); }

}  // namespace celforge
