#pragma once
// The picture-open dialog that Open Image and Add Cell share.
#include "core/host.h"

namespace celforge {

inline constexpr const char* PictureDialogFilter =
    "All supported Files|*.bmp;*.mat;*.jpg|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|*.bmp|"
    "Jpeg Image (*.jpg|*.jpg";

// Gives the dialog its fixed settings before each use; its memory (the last file name, type and
// folder) is left as the last use left it.
inline void preparePictureDialog(FileDialog& dialog) {
    dialog.kind = FileDialog::Kind::OpenPicture;
    dialog.filter = PictureDialogFilter;
}

}  // namespace celforge
