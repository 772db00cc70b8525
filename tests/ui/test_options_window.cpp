// The options window: its controls, captions and defaults, and the binding to the Options model.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "ui/options.h"

using namespace celforge;
using namespace celforge::ui;

class TestOptionsWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsShowTheDefaults() {
        Options model;
        TOptionsForm form(model);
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
        QVERIFY(form.RadioGroup3->findChildren<QRadioButton*>().first()->isChecked());
        for (QLineEdit* fixed : {form.Edit1, form.Edit2, form.Edit3}) {
            QCOMPARE(fixed->text(), QString("0"));
            QVERIFY(!fixed->isEnabled());
        }
        QVERIFY(form.Edit4->isEnabled());
        QCOMPARE(form.OKBUT->text(), QString("OK"));
        QStringList captions;
        for (QLabel* label : form.findChildren<QLabel*>()) captions << label->text();
        for (const char* caption : {"Resize Quality:", "Bad(fast)", "Best(slower)", "Number of Mip-Maps:",
                                    "Transparent Color:", "R:", "G:", "B:", "tolerance:"})
            QVERIFY2(captions.contains(caption), caption);
        QStringList groups;
        for (QGroupBox* group : form.findChildren<QGroupBox*>()) groups << group->title();
        for (const char* group : {"BMP Input", "BMP Output", "Mat Output"}) QVERIFY2(groups.contains(group), group);
    }

    void controlsWriteTheModel() {
        Options model;
        TOptionsForm form(model);
        form.CheckBox1->click();
        form.CheckBox2->click();
        form.debugbox->click();
        form.TrackBar1->setValue(4);
        form.TrackBar2->setValue(3);
        form.RadioGroup3->findChildren<QRadioButton*>()[2]->click();
        form.Edit4->setText("20");
        QVERIFY(!model.CheckBox1 && !model.CheckBox2 && model.debugbox);
        QCOMPARE(model.TrackBar1, 4);
        QCOMPARE(model.TrackBar2, 3);
        QCOMPARE(model.RadioGroup3, 2);
        QCOMPARE(model.Edit4, std::string("20"));
        QCOMPARE(model.colourKey().red, 20);
        QCOMPARE(form.Label2->text(), QString("4"));
    }

    void refreshShowsTheModelAndRunsTheClickHandling() {
        Options model;
        TOptionsForm form(model);
        model.CheckBox1 = false;
        model.TrackBar1 = 3;
        model.RadioGroup3 = 1;
        model.Edit4 = "17";
        form.refresh();
        QVERIFY(!form.CheckBox1->isChecked());
        QVERIFY(!form.TrackBar1->isEnabled());
        QCOMPARE(form.Label2->text(), QString("3"));
        QVERIFY(form.RadioGroup3->findChildren<QRadioButton*>()[1]->isChecked());
        QCOMPARE(form.Edit4->text(), QString("17"));
        form.CheckBox1->click();
        QVERIFY(form.TrackBar1->isEnabled());
    }

    void transparencyChangesAreReportedHoweverMade() {
        Options model;
        TOptionsForm form(model);
        QList<bool> reported;
        form.onTransparencyChanged = [&](bool on) { reported << on; };
        form.toggleTransparency();
        form.CheckBox3->click();
        model.CheckBox3 = true;
        form.refresh();
        QCOMPARE(reported, (QList<bool>{true, false, true}));
        QVERIFY(model.CheckBox3);
    }

    void showingRunsTheShowHookBeforeRefreshing() {
        Options model;
        TOptionsForm form(model);
        form.onShow = [&] { model.CheckBox2 = false; };
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(!form.CheckBox2->isChecked());
            form.OKBUT->click();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestOptionsWindow)
#include "test_options_window.moc"
