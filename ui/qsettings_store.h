#pragma once
// The settings store over QSettings: on Windows the current user's registry key
// HKEY_CURRENT_USER\Software\Brindlecast\Celforge, elsewhere Qt's settings file for the same
// organisation and application. Values keep their names and their "1"/"0" texts.
#include <QSettings>

#include <memory>

#include "core/forms/options.h"

namespace celforge::ui {

class QSettingsStore : public SettingsStore {
public:
    // The key's last two parts name the organisation and the application:
    // "\Software\Brindlecast\Celforge" opens organisation "Brindlecast", application "Celforge".
    bool openKey(const std::string& key) override;
    void closeKey() override;
    StoredValue readValue(const std::string& name) override;
    bool writeString(const std::string& name, const std::string& text) override;

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace celforge::ui
