// The QSettings-backed store, against a settings folder of its own.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "core/system/errors.h"
#include "core/forms/options.h"
#include "testsupport.h"
#include "ui/qsettings_store.h"

using namespace celforge;

namespace {

struct Form {
    ui::QSettingsStore store;
    bool pressOk = true;
    // Members are built in declaration order, so store and pressOk exist before the form is made
    // with them. The lambda captures this to reach pressOk and form. The third hook clicks OK only
    // while pressOk is set. The tests rely on it running inside SetOptions: with pressOk false,
    // SetOptions returns false.
    std::unique_ptr<OptionsForm> form = std::make_unique<OptionsForm>(
        store, OptionsForm::Hooks{{}, {}, [this] {
                                      if (pressOk) form->OKBUTClick();
                                  },
                                  {}});
};

// Turns the message that test::errorOf reports for the action into a QString, so QCOMPARE can show
// it on failure.
QString errorOf(const std::function<void()>& action) { return QString::fromStdString(test::errorOf(action)); }

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // The conf file that QSettings("Brindlecast", "Celforge") writes under the redirected user
    // path; the tests read it raw or check that it is absent.
    QString settingsFile() const { return dir_->filePath("Brindlecast/Celforge.conf"); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Points user-scope native settings at a fresh temporary folder, so each test starts with
        // nothing stored and never touches the real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
    }
    void cleanup() { dir_.reset(); }

    // CheckBox1 is stored as AUTO_MIPS and CheckBox3 as TRANS. BMP_RESIZE follows CheckBox2, left
    // at its checked default, so it reads "1". The file text shows the values are kept as the
    // texts "1" and "0".
    void okStoresTheThreeFlagsAsOneAndZeroTexts() {
        Form f;
        f.form->setCheckBox1(false);
        f.form->setCheckBox3(true);
        QVERIFY(f.form->SetOptions());

        QSettings raw("Brindlecast", "Celforge");
        QCOMPARE(raw.value("BMP_RESIZE").toString(), QString("1"));
        QCOMPARE(raw.value("AUTO_MIPS").toString(), QString("0"));
        QCOMPARE(raw.value("TRANS").toString(), QString("1"));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("BMP_RESIZE=1"));
        QVERIFY(text.contains("AUTO_MIPS=0"));
        QVERIFY(text.contains("TRANS=1"));
    }

    void storedFlagsAreReadBackTransparencyToo() {
        {
            Form writer;
            writer.form->setCheckBox1(false);
            writer.form->setCheckBox2(false);
            writer.form->setCheckBox3(true);
            QVERIFY(writer.form->SetOptions());
        }
        Form reader;
        reader.form->FormCreate();
        reader.form->FormShow();
        QVERIFY(!reader.form->options().CheckBox1);
        QVERIFY(!reader.form->options().CheckBox2);
        QVERIFY(reader.form->options().CheckBox3);
        // With these stored flags the shown form leaves TrackBar1 disabled.
        QVERIFY(!reader.form->trackBar1Enabled());
    }

    void closingWithoutOkWritesNothing() {
        Form f;
        f.pressOk = false;
        QVERIFY(!f.form->SetOptions());
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void otherTextsAndMissingValuesLeaveTheBoxes() {
        {
            QSettings raw("Brindlecast", "Celforge");
            raw.setValue("BMP_RESIZE", "yes");
        }
        Form f;
        f.form->setCheckBox2(false);
        // BMP_RESIZE holds "yes", neither "1" nor "0", so CheckBox2 keeps the false set just
        // before. AUTO_MIPS is missing, so CheckBox1 keeps its checked default.
        f.form->readoptions();
        QVERIFY(!f.form->options().CheckBox2);
        QVERIFY(f.form->options().CheckBox1);
    }

    void aValueOfAnotherTypeIsAnError() {
        {
            QSettings raw("Brindlecast", "Celforge");
            raw.setValue("BMP_RESIZE", "0");
            raw.setValue("AUTO_MIPS", QByteArray("\x01\x02", 2));
        }
        Form f;
        QCOMPARE(errorOf([&] { f.form->readoptions(); }), QString("Invalid data type for 'AUTO_MIPS'"));
        // BMP_RESIZE is read before AUTO_MIPS fails, so its "0" has already cleared CheckBox2 when
        // the error is raised.
        QVERIFY(!f.form->options().CheckBox2);
    }

    void anUnwritableStoreFailsAtTheFirstValue() {
        // A folder where the settings file belongs cannot be written, whoever runs the test.
        QVERIFY(QDir().mkpath(settingsFile()));
        Form f;
        // The error names BMP_RESIZE, so that key is written first, and writing stops at it; the
        // folder is left in place.
        QCOMPARE(errorOf([&] { f.form->SetOptions(); }), QString("Failed to set data for 'BMP_RESIZE'"));
        QVERIFY(QFileInfo(settingsFile()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
