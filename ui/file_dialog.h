#pragma once
// The file dialogs of the program, as Qt's own (non-native) QFileDialog.
#include <QStringList>

#include "core/forms/host.h"

class QWidget;

namespace celforge::ui {

// "Desc|*.a;*.b|Other|*.c" as Qt's name filters: "Desc (*.a *.b)", "Other (*.c)".
QStringList qtNameFilters(const std::string& filter);

// The path with the default extension added when its file name has no extension of its own.
std::string withDefaultExtension(const std::string& path, const std::string& defaultExt);

// Runs the dialog modally over the parent; true when the user accepted. The dialog's file name,
// type and folder are kept in `dialog` for the next use; onTypeChange runs on every change of type.
bool runFileDialog(QWidget* parent, FileDialog& dialog);

}  // namespace celforge::ui
