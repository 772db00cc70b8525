#pragma once
// The pictures of the main window's four tool bar buttons, drawn rather than loaded.
#include <QIcon>

namespace celforge::ui {

enum class ToolPicture { Open, Save, Batch, About };

QIcon toolIcon(ToolPicture which);

}  // namespace celforge::ui
