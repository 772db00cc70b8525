#pragma once
// The picture-open dialog that Open Image and Add Cell share, and what both do with its answer.
#include <functional>
#include <optional>
#include <string>

#include "core/forms/host.h"

namespace celforge {

class Workspace;

inline constexpr const char* PictureDialogFilter =
    "All supported Files|*.bmp;*.mat;*.jpg;*.png|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|*.bmp|"
    "Jpeg Image (*.jpg|*.jpg|PNG Image (*.png)|*.png";

// Runs the dialog with its fixed settings; its memory (the last file name, type and folder) is
// left as the last use left it. When the user accepts, the busy cursor is shown and the path
// becomes the current file, read or not; empty when the user cancels.
// The dialog runs through `run`.
std::optional<std::string> choosePictureFile(FileDialog& dialog, Workspace& ws, Host& host,
                                             const std::function<bool(FileDialog&)>& run);

// The title after a file was chosen: "Celforge - " and the path.
void showFileInTitle(Workspace& ws, const std::string& path);

}  // namespace celforge
