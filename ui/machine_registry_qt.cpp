#include "ui/machine_registry_qt.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSettings>
#include <QString>
#endif

namespace celforge::ui {

#ifdef Q_OS_WIN
namespace {

// HKEY_LOCAL_MACHINE, read only. The games' installers are 32-bit programs, so their keys are
// looked for in the 32-bit view first (WOW6432Node on 64-bit Windows), then in the 64-bit one.
class WindowsRegistry : public MachineRegistry {
public:
    std::optional<std::string> readString(const std::string& key, const std::string& valueName) const override {
        for (QSettings::Format view : {QSettings::Registry32Format, QSettings::Registry64Format}) {
            QSettings settings("HKEY_LOCAL_MACHINE" + QString::fromStdString(key), view);
            if (settings.childKeys().isEmpty() && settings.childGroups().isEmpty()) continue;
            const QVariant value = settings.value(QString::fromStdString(valueName));
            if (value.typeId() != QMetaType::QString) return std::string();
            return value.toString().toStdString();
        }
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<MachineRegistry> platformMachineRegistry() { return std::make_unique<WindowsRegistry>(); }
#else
std::unique_ptr<MachineRegistry> platformMachineRegistry() {
    return std::make_unique<WineRegistry>(WineRegistry::defaultPrefix());
}
#endif

}  // namespace celforge::ui
