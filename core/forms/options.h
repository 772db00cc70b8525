#pragma once
// The settings model: one field per control of the options window, with its default. These
// fields are the only store of the settings while the program runs; every reader takes a
// field's value at the moment of use.
#include <cstdint>
#include <functional>
#include <string>

#include "core/format/pixels/colour_key.h"

namespace celforge {


struct Options {
    bool CheckBox1 = true;   // "Auto Generate Mip Maps"
    bool CheckBox2 = true;   // "Auto Resize to nearest power of 2"
    bool CheckBox3 = false;  // "Mat Transparency  (ARGB 1555)"
    int TrackBar1 = 2;       // "Number of Mip-Maps:", 1 to 4
    int TrackBar2 = 6;       // "Resize Quality:", index into the filter table, 0 to 6
    int RadioGroup3 = 0;     // "Pixel Depth": 0 "24-bit", 1 "16-bit", 2 "15-bit"
    std::string Edit1 = "0";  // transparent colour, red
    std::string Edit2 = "0";  // green
    std::string Edit3 = "0";  // blue
    std::string Edit4 = "0";  // tolerance
    bool debugbox = false;   // "debug mode"
    // No control: a picture with alpha is made transparent by its alpha unless this asks for the
    // colour key instead (the command line's --alpha key).
    bool keyOverAlpha = false;
    // The "8-bit MAT" group: error diffusion, and leaving out the colours that stay bright in the dark.
    bool DitherBox = false;      // "Dithering"
    bool SelfLitBox = true;      // "Exclude self-lit colours"
    bool BatchIndexedBox = false;  // "Batch writes 8-bit MATs", against the colour map in force

    // Parses the four boxes now (red, green, blue, tolerance, in that order); a text that is
    // not a signed decimal integer raises "'%s' is not a valid integer value".
    ColourKey colourKey() const;
    AlphaUse alphaUse() const { return keyOverAlpha ? AlphaUse::ColourKey : AlphaUse::OwnAlpha; }
};

// The current user's key that holds the three stored flags.
inline constexpr const char* SettingsKey = "\\Software\\Brindlecast\\Celforge";
inline constexpr const char* ValueBmpResize = "BMP_RESIZE";  // CheckBox2
inline constexpr const char* ValueAutoMips = "AUTO_MIPS";    // CheckBox1
inline constexpr const char* ValueTrans = "TRANS";           // CheckBox3
// Every other value of the window, stored with the three on OK and read at creation; a stored
// text outside the control's range is passed over.
inline constexpr const char* ValueMat8Dither = "MAT8_DITHER";    // DitherBox
inline constexpr const char* ValueMat8SelfLit = "MAT8_NO_SELF_LIT";  // SelfLitBox
inline constexpr const char* ValueMat8Batch = "MAT8_BATCH";  // BatchIndexedBox
inline constexpr const char* ValueKeyRed = "KEY_R";          // Edit1, 0 to 255
inline constexpr const char* ValueKeyGreen = "KEY_G";        // Edit2
inline constexpr const char* ValueKeyBlue = "KEY_B";         // Edit3
inline constexpr const char* ValueKeyTolerance = "KEY_TOLERANCE";  // Edit4, 0 to 255
inline constexpr const char* ValueMipCount = "MIP_COUNT";          // TrackBar1, 1 to 4
inline constexpr const char* ValueResizeQuality = "RESIZE_QUALITY";  // TrackBar2, 0 to 6
inline constexpr const char* ValuePixelDepth = "PIXEL_DEPTH";      // RadioGroup3, 0 to 2

// A value as the store holds it: missing, a string, or of some other type.
struct StoredValue {
    enum class Type { Missing, String, Other };
    Type type = Type::Missing;
    std::string text;
};

// String values under one key of the current user's settings (the registry on Windows).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Opens the key, creating it when missing; false when it can be neither opened nor created.
    virtual bool openKey(const std::string& key) = 0;
    virtual void closeKey() = 0;
    virtual StoredValue readValue(const std::string& name) = 0;
    // Stores the text as a string value; false when it could not be stored.
    virtual bool writeString(const std::string& name, const std::string& text) = 0;
};

// Celforge's settings key, opened for one use and closed on every way out, errors included. A
// key that cannot be opened is not closed, and reads as empty.
class OpenSettingsKey {
public:
    explicit OpenSettingsKey(SettingsStore& store) : store_(store), open_(store.openKey(SettingsKey)) {}
    ~OpenSettingsKey() {
        if (open_) store_.closeKey();
    }
    OpenSettingsKey(const OpenSettingsKey&) = delete;
    OpenSettingsKey& operator=(const OpenSettingsKey&) = delete;
    bool isOpen() const { return open_; }
    // The value's text when it is a string, else empty.
    std::string text(const std::string& name) const {
        if (!open_) return {};
        const StoredValue value = store_.readValue(name);
        return value.type == StoredValue::Type::String ? value.text : std::string();
    }

private:
    SettingsStore& store_;
    bool open_;
};

namespace msg {
inline std::string invalidDataType(const std::string& name) { return "Invalid data type for '" + name + "'"; }
inline std::string failedToSetData(const std::string& name) { return "Failed to set data for '" + name + "'"; }
}  // namespace msg

// The options window as logic: its controls (the settings), the view state its handlers set,
// and its handlers. The window binds its widgets to this object and forwards its events here.
class OptionsForm {
public:
    // Pick: the window was closed by "Pick from picture", so the next click on the main
    // window's picture chooses the transparent colour.
    enum class ModalResult { None, Ok, Cancel, Pick };

    // What the window needs from outside: the main window's status panel 2 and picture, and
    // the modal loop of its own window (which ends when OKBUTClick hides the window or the
    // user closes it).
    struct Hooks {
        std::function<void(const std::string&)> setStatusPanel2;
        std::function<void()> repaintPicture;
        std::function<void()> runModal;
        std::function<void()> hide;
    };

    OptionsForm(SettingsStore& store, Hooks hooks);

    const Options& options() const { return options_; }
    // Controls without a handler (TrackBar2, RadioGroup3, Edit1 to Edit4, debugbox) are set here.
    Options& options() { return options_; }

    // Setting a check box or the slider from code fires its handler, exactly as the user's
    // change does; setting a control to the state it already has fires nothing.
    void setCheckBox1(bool checked);
    void setCheckBox2(bool checked);
    void setCheckBox3(bool checked);
    void setTrackBar1(int position);
    // The "8-bit MAT" group.
    void setDitherBox(bool checked);
    void setSelfLitBox(bool checked);
    void setBatchIndexedBox(bool checked);
    // The transparent colour's boxes, 0 red, 1 green, 2 blue, and 3 the tolerance: the picture is
    // drawn again, since the transparent display leaves out what the key covers.
    void setKeyBox(int channel, const std::string& text);
    // All three boxes at once, as "Pick from picture" sets them.
    void setKeyColour(Rgb colour);

    bool trackBar1Enabled() const { return trackBar1Enabled_; }
    const std::string& label2() const { return label2_; }
    ModalResult modalResult() const { return modalResult_; }
    // "Trans. ON" or "Trans. OFF" by CheckBox3.
    std::string transStatusText() const;

    void readoptions();
    // Runs the window modally; when it was closed with OK, stores every value and returns true.
    // Cancel puts back the values the window opened with; the close box keeps the changes for
    // this run without storing them.
    bool SetOptions();

    void FormCreate();
    void FormShow();
    void OKBUTClick();
    void CancelButtonClick();
    // "Pick from picture": closes the window with the result Pick.
    void PickButtonClick();
    void CheckBox1Click();
    void CheckBox3Click();
    void TrackBar1Change();

private:
    void writeFlags();
    void readStoredValues();
    // Sets a box; false when it already held that value.
    static bool setFlag(bool& box, bool checked);

    SettingsStore& store_;
    Hooks hooks_;
    Options options_;
    bool trackBar1Enabled_ = true;
    std::string label2_ = "2";
    ModalResult modalResult_ = ModalResult::None;
    Options opened_;  // the values when the window last opened, which Cancel puts back
};

}  // namespace celforge
