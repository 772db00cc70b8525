/*
 * Drives the options window against an in-memory settings store and recorded callbacks. It checks
 * how values are read at create time and on demand, stored only on OK, and put back on Cancel.
 * MemoryStore can refuse to open its key or refuse writes after a set count, and it counts opens
 * and closes so each test can check that every open is matched. Fixture connects OptionsForm to
 * that store and to callbacks that record status texts, repaints and hides, and it runs a scripted
 * user while the window is shown. SetOptions returns true only when that user clicks OK.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/forms/option_settings.h"
#include "core/system/errors.h"
#include "core/forms/options.h"
#include "testsupport.h"

using namespace celforge;
using celforge::test::errorOf;

namespace {

// An in-memory settings store that can refuse to open, or refuse writes after a number of them.
class MemoryStore : public SettingsStore {
public:
    // Set by the first successful open, so a test can tell the key was created.
    bool keyExists = false;
    bool canOpen = true;
    // Counted down on every write attempt, failed ones included. A write fails once the count has
    // reached 0, so a value of 1 allows exactly one write.
    int writesAllowed = 1000;
    int opens = 0, closes = 0;
    std::map<std::string, StoredValue> values;
    // Names in the order they were written, used to check both the write order and where a failure
    // stopped.
    std::vector<std::string> written;

    void setText(const std::string& name, const std::string& text) { values[name] = {StoredValue::Type::String, text}; }
    std::optional<std::string> text(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second.text;
    }

    bool openKey(const std::string& key) override {
        // Every open must be for this one key; any other name fails the test.
        EXPECT_EQ(key, "\\Software\\Brindlecast\\Celforge");
        if (!canOpen) return false;
        ++opens;
        keyExists = true;
        return true;
    }
    void closeKey() override { ++closes; }
    StoredValue readValue(const std::string& name) override {
        auto it = values.find(name);
        // A missing name reads as a default StoredValue, which the form treats like an absent
        // value.
        return it == values.end() ? StoredValue{} : it->second;
    }
    bool writeString(const std::string& name, const std::string& text) override {
        if (writesAllowed-- <= 0) return false;
        setText(name, text);
        written.push_back(name);
        return true;
    }
};

// The options window with its outside world recorded: status panel texts, repaints, and a
// scripted user who acts while the window is shown.
struct Fixture {
    MemoryStore store;
    std::vector<std::string> status;
    int repaints = 0;
    int hides = 0;
    // The default user does nothing, so SetOptions ends without OK.
    std::function<void(OptionsForm&)> user = [](OptionsForm&) {};
    // form is declared last, so the store and the recording members exist before it is built. The
    // show callback refers to form, which works because it only runs later, inside SetOptions.
    OptionsForm form{store, {[this](const std::string& s) { status.push_back(s); }, [this] { ++repaints; },
                             [this] { user(form); }, [this] { ++hides; }}};
};

}  // namespace

TEST(Options, FirstRunCreatesTheKeyAndStartsFromTheDefaults) {
    Fixture f;
    f.form.FormCreate();
    EXPECT_TRUE(f.store.keyExists);
    EXPECT_TRUE(f.store.values.empty());
    const Options& o = f.form.options();
    EXPECT_TRUE(o.CheckBox1);
    EXPECT_TRUE(o.CheckBox2);
    EXPECT_FALSE(o.CheckBox3);
    EXPECT_EQ(o.TrackBar1, 2);
    EXPECT_EQ(o.TrackBar2, 6);
    EXPECT_EQ(o.RadioGroup3, 0);
    // FormCreate reports the transparency state once, OFF by default.
    EXPECT_EQ(f.status, std::vector<std::string>{"Trans. OFF"});

    f.user = [](OptionsForm& form) { form.OKBUTClick(); };
    // The scripted user clicks OK while the window is shown. SetOptions then returns true, hides
    // the window once and writes all thirteen values in this fixed order.
    EXPECT_TRUE(f.form.SetOptions());
    EXPECT_EQ(f.hides, 1);
    EXPECT_EQ(f.store.written,
              (std::vector<std::string>{"BMP_RESIZE", "AUTO_MIPS", "TRANS", "MAT8_DITHER", "MAT8_NO_SELF_LIT", "MAT8_BATCH",
                                        "KEY_R", "KEY_G", "KEY_B", "KEY_TOLERANCE", "MIP_COUNT", "RESIZE_QUALITY",
                                        "PIXEL_DEPTH"}));
    // Checkboxes are stored as the text '1' or '0': both default boxes on, transparency off.
    EXPECT_EQ(f.store.text("BMP_RESIZE"), "1");
    EXPECT_EQ(f.store.text("AUTO_MIPS"), "1");
    EXPECT_EQ(f.store.text("TRANS"), "0");
    // Every open of the key is matched by a close.
    EXPECT_EQ(f.store.opens, f.store.closes);
}

// Only the exact texts '1' and '0' change a box. An empty, missing, '2', ' 1', 'true' or '00'
// value leaves the box as it was before the read.
TEST(Options, StoredTextsSetTheBoxesOnlyWhenOneOrZero) {
    struct Case { std::optional<std::string> text; bool before; bool after; };
    const Case cases[] = {
        {"1", false, true}, {"0", true, false}, {"1", true, true}, {"0", false, false},
        {"", true, true},   {"", false, false}, {std::nullopt, false, false}, {std::nullopt, true, true},
        {"2", false, false}, {" 1", false, false}, {"true", true, true}, {"00", true, true},
    };
    for (const auto& c : cases) {
        for (const char* name : {"BMP_RESIZE", "AUTO_MIPS"}) {
            Fixture f;
            f.form.setCheckBox1(c.before);
            f.form.setCheckBox2(c.before);
            if (c.text) f.store.setText(name, *c.text);
            f.form.readoptions();
            // BMP_RESIZE drives CheckBox2 and AUTO_MIPS drives CheckBox1; the other box must keep
            // its value from before the read.
            const bool isResize = std::string(name) == "BMP_RESIZE";
            EXPECT_EQ(f.form.options().CheckBox2, isResize ? c.after : c.before) << name << " " << c.text.value_or("-");
            EXPECT_EQ(f.form.options().CheckBox1, isResize ? c.before : c.after) << name << " " << c.text.value_or("-");
        }
    }
}

TEST(Options, StoredZerosUncheckBothAndDisableTheMipSlider) {
    Fixture f;
    f.store.setText("BMP_RESIZE", "0");
    f.store.setText("AUTO_MIPS", "0");
    f.form.FormCreate();
    f.form.FormShow();
    EXPECT_FALSE(f.form.options().CheckBox1);
    EXPECT_FALSE(f.form.options().CheckBox2);
    // With AUTO_MIPS stored as 0 the slider is disabled, though its label still shows the default
    // 2.
    EXPECT_FALSE(f.form.trackBar1Enabled());
    EXPECT_EQ(f.form.label2(), "2");

    // A later read that checks CheckBox1 fires its handler: the slider follows at once.
    f.store.setText("AUTO_MIPS", "1");
    f.form.readoptions();
    EXPECT_TRUE(f.form.trackBar1Enabled());
}

TEST(Options, TransparencyIsReadBackAndOnlyOkStoresIt) {
    Fixture f;
    f.store.setText("TRANS", "1");
    f.form.FormCreate();
    EXPECT_TRUE(f.form.options().CheckBox3);
    EXPECT_EQ(f.status.back(), "Trans. ON");
    f.form.setCheckBox3(false);
    f.repaints = 0;

    // Checked in the window, closed with the close button: in force, shown, not stored.
    f.user = [](OptionsForm& form) { form.setCheckBox3(true); };
    // Without OK, SetOptions returns false, yet the box change stays in force and causes one
    // repaint; nothing is written.
    EXPECT_FALSE(f.form.SetOptions());
    EXPECT_TRUE(f.form.options().CheckBox3);
    EXPECT_EQ(f.status.back(), "Trans. ON");
    EXPECT_EQ(f.repaints, 1);
    EXPECT_TRUE(f.store.written.empty());

    // The T key toggles through the same setter: the status bar follows, nothing is stored.
    f.form.setCheckBox3(!f.form.options().CheckBox3);
    EXPECT_EQ(f.status.back(), "Trans. OFF");
    f.form.setCheckBox3(!f.form.options().CheckBox3);
    EXPECT_EQ(f.status.back(), "Trans. ON");
    // Each call to the setter repaints: one repaint from the close plus two from the toggles makes
    // three.
    EXPECT_EQ(f.repaints, 3);
    EXPECT_TRUE(f.store.written.empty());

    f.user = [](OptionsForm& form) { form.OKBUTClick(); };
    EXPECT_TRUE(f.form.SetOptions());
    // Only this OK run writes TRANS, as '1' from the box after the two toggles.
    EXPECT_EQ(f.store.text("TRANS"), "1");
}

TEST(Options, ClosingWithoutOkKeepsChangesUntilTheNextRead) {
    Fixture f;
    f.store.setText("BMP_RESIZE", "1");
    f.form.FormCreate();
    f.user = [](OptionsForm& form) { form.setCheckBox2(false); };
    // The change made without OK lasts until readoptions loads the stored '1' again.
    EXPECT_FALSE(f.form.SetOptions());
    EXPECT_FALSE(f.form.options().CheckBox2);
    f.form.readoptions();  // as Open Image does first
    EXPECT_TRUE(f.form.options().CheckBox2);
}

TEST(Options, OkAfterAnEarlierOkRunStartsFromNoResult) {
    Fixture f;
    f.user = [](OptionsForm& form) { form.OKBUTClick(); };
    EXPECT_TRUE(f.form.SetOptions());
    f.user = [](OptionsForm&) {};
    // The second run's user does nothing, and SetOptions returns false instead of the earlier OK's
    // result. All thirteen writes come from the first run.
    EXPECT_FALSE(f.form.SetOptions());
    EXPECT_EQ(f.store.written.size(), 13u);
}

// Cancel puts back every value the window opened with (the status bar's transparency text too)
// and stores nothing.
TEST(Options, CancelPutsBackTheValuesTheWindowOpenedWith) {
    Fixture f;
    f.form.FormCreate();
    const Options before = f.form.options();
    // The user changes a spread of fields, some through setters and some directly, then cancels;
    // every one of them must come back.
    f.user = [](OptionsForm& form) {
        form.setCheckBox1(false);
        form.setCheckBox3(true);
        form.setTrackBar1(4);
        form.options().TrackBar2 = 1;
        form.options().RadioGroup3 = 2;
        form.setKeyBox(3, "9");
        form.setDitherBox(true);
        form.CancelButtonClick();
    };
    EXPECT_FALSE(f.form.SetOptions());
    EXPECT_EQ(f.form.modalResult(), OptionsForm::ModalResult::Cancel);
    const Options& after = f.form.options();
    EXPECT_EQ(std::tie(after.CheckBox1, after.CheckBox3, after.TrackBar1, after.TrackBar2, after.RadioGroup3, after.Edit4,
                       after.DitherBox),
              std::tie(before.CheckBox1, before.CheckBox3, before.TrackBar1, before.TrackBar2, before.RadioGroup3,
                       before.Edit4, before.DitherBox));
    // The slider is enabled again because CheckBox1 is restored to its default true.
    EXPECT_TRUE(f.form.trackBar1Enabled());
    EXPECT_EQ(f.status.back(), "Trans. OFF");
    EXPECT_TRUE(f.store.written.empty());
    EXPECT_EQ(f.hides, 1);
}

TEST(Options, MipSliderAndItsLabel) {
    Fixture f;
    f.form.FormShow();
    EXPECT_TRUE(f.form.trackBar1Enabled());
    f.form.setTrackBar1(1);
    EXPECT_EQ(f.form.label2(), "1");
    f.form.setTrackBar1(4);
    EXPECT_EQ(f.form.label2(), "4");
    f.form.setCheckBox1(false);
    EXPECT_FALSE(f.form.trackBar1Enabled());
    f.form.setCheckBox1(true);
    EXPECT_TRUE(f.form.trackBar1Enabled());
}

// Values are read in order, BMP_RESIZE then AUTO_MIPS. A value of another type throws with its
// name, keeps what was read before it, leaves later boxes unread, and the key is still closed.
TEST(Options, AValueOfAnotherTypeStopsTheRead) {
    {
        Fixture f;
        f.store.values["BMP_RESIZE"] = {StoredValue::Type::Other, ""};
        f.store.setText("AUTO_MIPS", "0");
        EXPECT_EQ(errorOf([&] { f.form.readoptions(); }), "Invalid data type for 'BMP_RESIZE'");
        EXPECT_TRUE(f.form.options().CheckBox1);  // not read
        EXPECT_EQ(f.store.opens, f.store.closes);
    }
    {
        Fixture f;
        f.store.setText("BMP_RESIZE", "0");
        f.store.values["AUTO_MIPS"] = {StoredValue::Type::Other, "1"};
        EXPECT_EQ(errorOf([&] { f.form.readoptions(); }), "Invalid data type for 'AUTO_MIPS'");
        EXPECT_FALSE(f.form.options().CheckBox2);  // read before the failure
        EXPECT_TRUE(f.form.options().CheckBox1);
    }
}

TEST(Options, AStoreThatCannotBeWrittenStopsAtTheFirstValue) {
    struct Case { bool canOpen; int writesAllowed; const char* error; std::vector<std::string> written; };
    // Writes stop at the first failure: with one write allowed, BMP_RESIZE is written and
    // AUTO_MIPS fails. A key that cannot be opened reports the first value.
    const Case cases[] = {
        {false, 1000, "Failed to set data for 'BMP_RESIZE'", {}},
        {true, 0, "Failed to set data for 'BMP_RESIZE'", {}},
        {true, 1, "Failed to set data for 'AUTO_MIPS'", {"BMP_RESIZE"}},
        {true, 2, "Failed to set data for 'TRANS'", {"BMP_RESIZE", "AUTO_MIPS"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.store.canOpen = c.canOpen;
        f.store.writesAllowed = c.writesAllowed;
        f.user = [](OptionsForm& form) { form.OKBUTClick(); };
        EXPECT_EQ(errorOf([&] { f.form.SetOptions(); }), c.error);
        EXPECT_EQ(f.store.written, c.written) << c.error;
        // Opens and closes match even after the throw; with canOpen false both stay 0.
        EXPECT_EQ(f.store.opens, f.store.closes);
    }
}

// On read, a key that cannot be opened is not an error. FormCreate keeps the default CheckBox2
// despite the stored 0 and still reports transparency off.
TEST(Options, AKeyThatCannotBeOpenedLeavesTheControlsOnRead) {
    Fixture f;
    f.store.canOpen = false;
    f.store.setText("BMP_RESIZE", "0");
    f.form.FormCreate();
    EXPECT_TRUE(f.form.options().CheckBox2);
    EXPECT_EQ(f.status, std::vector<std::string>{"Trans. OFF"});
}

TEST(Options, ColourKeyFollowsTheTolerance) {
    struct Case { const char* red; const char* tolerance; std::uint8_t keyRed; std::uint8_t held; };
    // Both the key colour and the tolerance are held to 0..255: '300' becomes 255 and '-1' becomes
    // 0.
    const Case cases[] = {{"0", "20", 0, 20}, {"255", "0", 255, 0}, {"300", "300", 255, 255}, {"-1", "-1", 0, 0}};
    for (const auto& c : cases) {
        Options o;
        o.Edit1 = c.red;
        o.Edit4 = c.tolerance;
        const ColourKey key = o.colourKey();
        EXPECT_EQ(key.colour, (Rgb{c.keyRed, 0, 0})) << c.red;
        EXPECT_EQ(key.tolerance, c.held) << c.tolerance;
    }
    Options o;
    // An empty tolerance box is an error, quoted as ''.
    o.Edit4 = "";
    EXPECT_EQ(errorOf([&] { o.colourKey(); }), "'' is not a valid integer value");
}
