/*
 * Adapts QSettings to the core's SettingsStore. openKey builds a QSettings from a
 * backslash-separated key path, and readValue and writeString use it until closeKey drops it.
 * Without an open key, reads return nothing and writes fail.
 */
#include "ui/qsettings_store.h"

#include <QStringList>

namespace celforge::ui {

bool QSettingsStore::openKey(const std::string& key) {
    // Empty parts are skipped, so leading or doubled backslashes don't count: "\Software\A\B"
    // yields three parts and uses A and B.
    const QStringList parts = QString::fromStdString(key).split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() < 2) return false;
    settings_ = std::make_unique<QSettings>(parts[parts.size() - 2], parts.back());
    if (settings_->status() == QSettings::NoError) return true;
    settings_.reset();
    return false;
}

void QSettingsStore::closeKey() { settings_.reset(); }

StoredValue QSettingsStore::readValue(const std::string& name) {
    if (!settings_) return {};
    const QVariant value = settings_->value(QString::fromStdString(name));
    if (!value.isValid()) return {};
    // A non-string value is reported as Other with no text, unlike an absent name, which gives a
    // default StoredValue.
    if (value.typeId() != QMetaType::QString) return {StoredValue::Type::Other, {}};
    return {StoredValue::Type::String, value.toString().toStdString()};
}

// Each value is synced on its own, so a store that cannot be written fails at the first value.
bool QSettingsStore::writeString(const std::string& name, const std::string& text) {
    if (!settings_ || !settings_->isWritable()) return false;
    settings_->setValue(QString::fromStdString(name), QString::fromStdString(text));
    settings_->sync();
    // sync updates status, so the result reflects the actual write.
    return settings_->status() == QSettings::NoError;
}

}  // namespace celforge::ui
