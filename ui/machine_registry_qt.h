#pragma once
// The machine registry this platform has: HKEY_LOCAL_MACHINE through QSettings on Windows, the
// registry of the Wine prefix ($WINEPREFIX, else ~/.wine) elsewhere.
#include <memory>

#include "core/system/machine_registry.h"

namespace celforge::ui {

std::unique_ptr<MachineRegistry> platformMachineRegistry();

}  // namespace celforge::ui
