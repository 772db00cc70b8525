#pragma once
// The picture-open dialog that Open Image and Add Cell share (MainForm::choosePicture).
#include <string>

namespace celforge {

inline constexpr const char* PictureDialogFilter =
    "All supported Files|*.bmp;*.mat;*.jpg;*.png;*.gif|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|*.bmp|"
    "Jpeg Image (*.jpg|*.jpg|PNG Image (*.png)|*.png|GIF Image (*.gif)|*.gif";

}  // namespace celforge
