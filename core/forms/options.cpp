#include "core/forms/options.h"

#include <algorithm>
#include <utility>

#include "core/system/errors.h"

namespace celforge {

ColourKey Options::colourKey() const {
    // The window's boxes take 0 to 255 only; a stored text beyond is held to the nearer end.
    auto channel = [](const std::string& text) {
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
    if (value.type == StoredValue::Type::Other) throw Error(msg::invalidDataType(name));
    if (value.type != StoredValue::Type::String) return;
    if (value.text == "1") set(true);
    if (value.text == "0") set(false);
}

void writeFlagText(SettingsStore& store, bool keyOpen, const char* name, const std::string& text) {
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
    if (options_.CheckBox1 == checked) return;
    options_.CheckBox1 = checked;
    CheckBox1Click();
}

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

bool OptionsForm::storeFlag(bool& box, bool checked, const char* value) {
    if (box == checked) return false;
    box = checked;
    OpenSettingsKey key(store_);
    writeFlag(store_, key.isOpen(), value, checked);
    return true;
}

// A picture previewed in its colour map changes with these two.
void OptionsForm::setDitherBox(bool checked) {
    if (storeFlag(options_.DitherBox, checked, ValueMat8Dither)) call(hooks_.repaintPicture);
}

void OptionsForm::setSelfLitBox(bool checked) {
    if (storeFlag(options_.SelfLitBox, checked, ValueMat8SelfLit)) call(hooks_.repaintPicture);
}

void OptionsForm::setBatchIndexedBox(bool checked) { storeFlag(options_.BatchIndexedBox, checked, ValueMat8Batch); }

namespace {

std::string* keyBox(Options& options, int channel) {
    switch (channel) {
        case 0: return &options.Edit1;
        case 1: return &options.Edit2;
        case 2: return &options.Edit3;
        case 3: return &options.Edit4;
        default: return nullptr;
    }
}

constexpr const char* KeyValues[3] = {ValueKeyRed, ValueKeyGreen, ValueKeyBlue};

bool isChannelText(const std::string& text) {
    try {
        const std::int64_t value = parseInteger(text);
        return value >= 0 && value <= 255;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

void OptionsForm::setKeyBox(int channel, const std::string& text) {
    std::string* box = keyBox(options_, channel);
    if (box == nullptr || *box == text) return;
    *box = text;
    if (channel < 3) {
        OpenSettingsKey key(store_);
        writeFlagText(store_, key.isOpen(), KeyValues[channel], text);
    }
    call(hooks_.repaintPicture);
}

// The picked colour is kept whole, also the boxes that already held its value.
void OptionsForm::setKeyColour(Rgb colour) {
    const std::uint8_t channels[3] = {colour.r, colour.g, colour.b};
    OpenSettingsKey key(store_);
    for (int i = 0; i < 3; ++i) {
        *keyBox(options_, i) = std::to_string(channels[i]);
        writeFlagText(store_, key.isOpen(), KeyValues[i], *keyBox(options_, i));
    }
    call(hooks_.repaintPicture);
}

void OptionsForm::readKeyColour() {
    OpenSettingsKey key(store_);
    if (!key.isOpen()) return;
    for (int i = 0; i < 3; ++i) {
        const std::string text = key.text(KeyValues[i]);
        if (isChannelText(text)) *keyBox(options_, i) = text;
    }
}

std::string OptionsForm::transStatusText() const { return options_.CheckBox3 ? "Trans. ON" : "Trans. OFF"; }

void OptionsForm::readoptions() {
    OpenSettingsKey key(store_);
    if (!key.isOpen()) return;
    readFlag(store_, ValueBmpResize, [this](bool on) { setCheckBox2(on); });
    readFlag(store_, ValueAutoMips, [this](bool on) { setCheckBox1(on); });
}

bool OptionsForm::SetOptions() {
    modalResult_ = ModalResult::None;
    call(hooks_.runModal);
    if (modalResult_ != ModalResult::Ok) return false;
    writeFlags();
    return true;
}

void OptionsForm::writeFlags() {
    OpenSettingsKey key(store_);
    writeFlag(store_, key.isOpen(), ValueBmpResize, options_.CheckBox2);
    writeFlag(store_, key.isOpen(), ValueAutoMips, options_.CheckBox1);
    writeFlag(store_, key.isOpen(), ValueTrans, options_.CheckBox3);
}

void OptionsForm::FormCreate() {
    readoptions();
    {
        OpenSettingsKey key(store_);
        if (key.isOpen()) {
            readFlag(store_, ValueMat8Dither, [this](bool on) { options_.DitherBox = on; });
            readFlag(store_, ValueMat8SelfLit, [this](bool on) { options_.SelfLitBox = on; });
            readFlag(store_, ValueMat8Batch, [this](bool on) { options_.BatchIndexedBox = on; });
        }
    }
    readKeyColour();
    if (hooks_.setStatusPanel2) hooks_.setStatusPanel2(transStatusText());
}

void OptionsForm::FormShow() {
    readoptions();
    label2_ = std::to_string(options_.TrackBar1);
    trackBar1Enabled_ = options_.CheckBox1;
}

void OptionsForm::OKBUTClick() {
    modalResult_ = ModalResult::Ok;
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
