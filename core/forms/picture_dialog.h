#pragma once
// The picture-open dialog that Open Image and Add Cell share (MainForm::choosePicture). Its
// patterns are the picture table's extensions, so the dialog offers every name the readers take.
#include <string>

#include "core/format/formats/picture_file.h"

namespace celforge {

inline std::string pictureDialogFilter() {
    const std::string bmp = pictureFilePatterns(pictureFormat("BMP"));
    const std::string jpeg = pictureFilePatterns(pictureFormat("JPEG"));
    const std::string png = pictureFilePatterns(pictureFormat("PNG"));
    const std::string gif = pictureFilePatterns(pictureFormat("GIF"));
    return "All supported Files|" + bmp + ";*.mat;" + jpeg + ";" + png + ";" + gif +
           "|Jedi Knight Texture (*.mat)|*.mat|Windows Bitmaps (*.bmp)|" + bmp + "|Jpeg Image (*.jpg|" + jpeg +
           "|PNG Image (*.png)|" + png + "|GIF Image (*.gif)|" + gif;
}

}  // namespace celforge
