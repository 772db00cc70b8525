// The options window: its controls, captions and defaults, and the binding to the options logic.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <map>

#include "ui/options_window.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// An in-memory SettingsStore: openKey always succeeds and closeKey does nothing. The tests read
// `values` directly to see what was written.
class MapStore : public SettingsStore {
public:
    std::map<std::string, StoredValue> values;
    bool openKey(const std::string&) override { return true; }
    void closeKey() override {}
    // count is checked before operator[] so that a read never inserts an entry; otherwise the
    // store.values.empty() checks would fail after a read. An unknown name gives a
    // default-constructed StoredValue.
    StoredValue readValue(const std::string& name) override { return values.count(name) ? values[name] : StoredValue{}; }
    bool writeString(const std::string& name, const std::string& text) override {
        values[name] = {StoredValue::Type::String, text};
        return true;
    }
    // Seeds a value before the window is shown, without going through writeString.
    void set(const std::string& name, const std::string& text) { values[name] = {StoredValue::Type::String, text}; }
};

// The window over its logic, with the hooks the program gives them.
struct Fixture {
    // Declaration order matters: members are initialised in this order, so store exists before
    // logic takes it, and logic exists before form is built over it.
    MapStore store;
    QStringList status;
    int repaints = 0;
    // This is a pointer set in the constructor body because hooks() runs while logic is being
    // initialised, before form exists. The lambdas read it only when they are called.
    OptionsWindow* window = nullptr;
    OptionsForm logic{store, hooks()};
    OptionsWindow form{logic};
    Fixture() { window = &form; }

    // status and repaints record what the options logic reports. runModal runs the real window's
    // dialog loop and hide hides it, so SetOptions drives the actual window.
    OptionsForm::Hooks hooks() {
        OptionsForm::Hooks h;
        h.setStatusPanel2 = [this](const std::string& text) { status << QString::fromStdString(text); };
        h.repaintPicture = [this] { ++repaints; };
        h.runModal = [this] { window->exec(); };
        h.hide = [this] { window->hide(); };
        return h;
    }
    // Radio buttons are taken in child order: 0 is 24-bit, 1 is 16-bit and 2 is 15-bit, as
    // controlsShowTheDefaults checks.
    QRadioButton* depth(int i) { return form.RadioGroup3->findChildren<QRadioButton*>()[i]; }
};

}  // namespace

class TestOptionsWindow : public QObject {
    Q_OBJECT
private slots:
    // The defaults checked here are: mip-maps and resizing on, transparency and debug off,
    // TrackBar1 at 2 in 1..4 and mirrored in Label2, TrackBar2 at 6 in 0..6, the first depth
    // (24-bit) chosen, and the key boxes at "0".
    void controlsShowTheDefaults() {
        Fixture f;
        OptionsWindow& form = f.form;
        QCOMPARE(form.windowTitle(), QString("Options"));
        const QList<QPair<QCheckBox*, QPair<QString, bool>>> boxes = {
            {form.CheckBox1, {"Auto Generate Mip Maps", true}},
            {form.CheckBox2, {"Auto Resize to nearest power of 2", true}},
            {form.CheckBox3, {"Mat Transparency  (ARGB 1555)", false}},
            {form.debugbox, {"debug mode", false}}};
        for (const auto& [box, expected] : boxes) {
            QCOMPARE(box->text(), expected.first);
            QCOMPARE(box->isChecked(), expected.second);
        }
        QCOMPARE(form.TrackBar1->minimum(), 1);
        QCOMPARE(form.TrackBar1->maximum(), 4);
        QCOMPARE(form.TrackBar1->value(), 2);
        QCOMPARE(form.Label2->text(), QString("2"));
        QCOMPARE(form.TrackBar2->minimum(), 0);
        QCOMPARE(form.TrackBar2->maximum(), 6);
        QCOMPARE(form.TrackBar2->value(), 6);
        QCOMPARE(form.RadioGroup3->title(), QString("Pixel Depth"));
        QStringList items;
        for (QRadioButton* item : form.RadioGroup3->findChildren<QRadioButton*>()) items << item->text();
        QCOMPARE(items, (QStringList{"24-bit", "16-bit", "15-bit"}));
        QVERIFY(f.depth(0)->isChecked());
        // The transparent colour starts black and can be typed or picked from the picture.
        for (QLineEdit* key : {form.Edit1, form.Edit2, form.Edit3}) {
            QCOMPARE(key->text(), QString("0"));
            QVERIFY(key->isEnabled());
        }
        QVERIFY(form.Edit4->isEnabled());
        QCOMPARE(form.PickButton->text(), QString("Pick from picture"));
        QVERIFY(form.PickButton->isEnabled());
        QCOMPARE(form.OKBUT->text(), QString("OK"));
        QStringList captions;
        // Labels and group titles are matched by text rather than by object name, so only their
        // presence is checked.
        for (QLabel* label : form.findChildren<QLabel*>()) captions << label->text();
        for (const char* caption : {"Resize Quality:", "Bad(fast)", "Best(slower)", "Number of Mip-Maps:",
                                    "Transparent Color:", "R:", "G:", "B:", "tolerance:"})
            QVERIFY2(captions.contains(caption), caption);
        QStringList groups;
        for (QGroupBox* group : form.findChildren<QGroupBox*>()) groups << group->title();
        for (const char* group : {"BMP Input", "BMP Output", "Mat Output"}) QVERIFY2(groups.contains(group), group);
    }

    // A typed key is in force at once, stored only on OK; the picture is drawn again.
    void keyBoxesTakeEffectAtOnceAndRepaintThePicture() {
        Fixture f;
        // The box already holds "0" and typing appends, so "25" gives "025". The options take the
        // text exactly as typed.
        QTest::keyClicks(f.form.Edit1, "25");
        QCOMPARE(f.logic.options().Edit1, std::string("025"));
        f.form.Edit2->setText("7");
        f.form.Edit3->setText("255");
        QCOMPARE(f.logic.options().Edit2, std::string("7"));
        QCOMPARE(f.logic.options().Edit3, std::string("255"));
        // Nothing is written under KEY_R until OK. There is at least one repaint per changed box,
        // and typed keystrokes may add more.
        QVERIFY(!f.store.values.count("KEY_R"));
        QVERIFY(f.repaints >= 3);
        f.form.Edit4->setText("9");
        QCOMPARE(f.logic.options().Edit4, std::string("9"));
        QVERIFY(f.store.values.empty());
    }

    // Typing cannot make a key channel or the tolerance leave 0 to 255.
    void keyBoxesTakeNoValueOutsideTheByte() {
        // The boxes refuse keystrokes that would leave 0..255: the last "0" of "300" and the minus
        // of "-5" are dropped, leaving "30" and "5". Edit4 is the last box handled, so its "5"
        // reaches the options.
        Fixture f;
        for (QLineEdit* box : {f.form.Edit1, f.form.Edit4}) {
            box->clear();
            QTest::keyClicks(box, "300");
            QCOMPARE(box->text(), QString("30"));
            box->clear();
            QTest::keyClicks(box, "-5");
            QCOMPARE(box->text(), QString("5"));
        }
        QCOMPARE(f.logic.options().Edit4, std::string("5"));
    }

    // "Pick from picture" ends the window without OK, so nothing of OK's is stored.
    void pickButtonClosesTheWindowWithThePickResult() {
        Fixture f;
        // The click is queued with a zero timer so it runs inside the modal loop that SetOptions
        // enters; a click made before the call would come before the window is shown.
        QTimer::singleShot(0, [&] { f.form.PickButton->click(); });
        // Ending by Pick makes SetOptions return false and records the Pick result. BMP_RESIZE,
        // which only OK writes, stays absent.
        QVERIFY(!f.logic.SetOptions());
        QCOMPARE(f.logic.modalResult(), OptionsForm::ModalResult::Pick);
        QVERIFY(!f.form.isVisible());
        QVERIFY(f.store.values.count("BMP_RESIZE") == 0);
    }

    void controlsWriteTheSettingsAndRunTheirHandlers() {
        Fixture f;
        OptionsWindow& form = f.form;
        // Unchecking CheckBox1 disables TrackBar1, and checking it again enables it once more.
        form.CheckBox1->click();
        QVERIFY(!form.TrackBar1->isEnabled());
        form.CheckBox1->click();
        form.CheckBox2->click();
        form.debugbox->click();
        form.TrackBar1->setValue(4);
        form.TrackBar2->setValue(3);
        f.depth(2)->click();
        form.Edit4->setText("20");
        const Options& model = f.logic.options();
        QVERIFY(model.CheckBox1 && !model.CheckBox2 && model.debugbox);
        QCOMPARE(model.TrackBar1, 4);
        QCOMPARE(model.TrackBar2, 3);
        QCOMPARE(model.RadioGroup3, 2);
        QCOMPARE(model.Edit4, std::string("20"));
        // The tolerance text "20" reaches colourKey() as the number 20.
        QCOMPARE(int(model.colourKey().tolerance), 20);
        QCOMPARE(form.Label2->text(), QString("4"));
        QVERIFY(form.TrackBar1->isEnabled());
    }

    void transparencyBoxReachesTheStatusBarHoweverChanged() {
        Fixture f;
        // The programmatic toggle and a user click both report to status panel 2 and repaint.
        // Three changes give ON, OFF, ON and three repaints.
        f.form.toggleTransparency();
        QVERIFY(f.form.CheckBox3->isChecked());
        f.form.CheckBox3->click();
        f.form.toggleTransparency();
        QCOMPARE(f.status, (QStringList{"Trans. ON", "Trans. OFF", "Trans. ON"}));
        QCOMPARE(f.repaints, 3);
        QVERIFY(f.logic.options().CheckBox3);
        QVERIFY(f.store.values.empty());  // nothing is stored by a toggle
    }

    // Showing the window reads the stored flags: "0" for BMP_RESIZE and AUTO_MIPS unchecks
    // CheckBox2 and CheckBox1 and disables TrackBar1. OK then writes the flags, including TRANS as
    // "0" because transparency is off.
    void showingReadsTheStoredFlags() {
        Fixture f;
        f.store.set("BMP_RESIZE", "0");
        f.store.set("AUTO_MIPS", "0");
        QTimer::singleShot(0, &f.form, [&] {
            QVERIFY(!f.form.CheckBox2->isChecked());
            QVERIFY(!f.form.CheckBox1->isChecked());
            QVERIFY(!f.form.TrackBar1->isEnabled());
            f.form.OKBUT->click();
        });
        QVERIFY(f.logic.SetOptions());
        QCOMPARE(f.store.values["TRANS"].text, std::string("0"));
        QVERIFY(!f.form.isVisible());
    }

    void closingWithoutOkStoresNothing() {
        Fixture f;
        // Closing without OK makes SetOptions return false and writes nothing, but the click's
        // change remains in the options.
        QTimer::singleShot(0, &f.form, [&] {
            f.form.CheckBox3->click();
            f.form.close();
        });
        QVERIFY(!f.logic.SetOptions());
        QVERIFY(f.store.values.empty());
        QVERIFY(f.logic.options().CheckBox3);  // the change stays in force for the run
    }

    void errorWhileShowingIsReported() {
        Fixture f;
        // A BMP_RESIZE value of Type::Other makes showing fail, and the message naming the key
        // goes to onError.
        f.store.values["BMP_RESIZE"] = {StoredValue::Type::Other, ""};
        QString reported;
        f.form.onError = [&](const std::string& text) { reported = QString::fromStdString(text); };
        // The queued OK ends any modal loop that does run, so the test cannot hang.
        QTimer::singleShot(0, &f.form, [&] { f.form.OKBUT->click(); });
        f.logic.SetOptions();
        QCOMPARE(reported, QString("Invalid data type for 'BMP_RESIZE'"));
    }
};

QTEST_MAIN(TestOptionsWindow)
#include "test_options_window.moc"
