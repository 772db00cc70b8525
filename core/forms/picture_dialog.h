#pragma once
// The picture-open dialog that Open Image and Add Cell share (MainForm::choosePicture), and the
// title once a file is chosen.
#include <string>

namespace celforge {

class Workspace;

inline constexpr const char* PictureDialogFilter =
    "All supported Files|*.bmp;*.mat;*.jpg;*.png;*.gif|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|*.bmp|"
    "Jpeg Image (*.jpg|*.jpg|PNG Image (*.png)|*.png|GIF Image (*.gif)|*.gif";

// The title after a file was chosen: "Celforge - " and the path.
void showFileInTitle(Workspace& ws, const std::string& path);

}  // namespace celforge
