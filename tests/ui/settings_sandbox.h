#pragma once
// Points QSettings at a fresh temporary folder for one test, so no test reads or writes the
// user's own settings, and every test starts from none.
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace celforge::test {

class SettingsSandbox {
public:
    SettingsSandbox() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path()); }

private:
    QTemporaryDir dir_;
};

}  // namespace celforge::test
