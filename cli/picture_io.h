#pragma once
// Picture input for the command line through the format library's table: a file is read as what
// its bytes are, and a file whose name says otherwise is read with a note on standard error.
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"

namespace celforge::cli {

// The picture of a BMP, JPEG, PNG or GIF file (its first frame), whatever its name; raises Error
// for a file that is none of them or that fails. A misnamed file is read with the note
// "x.bmp: a PNG file, read as PNG" on standard error.
Picture loadInputPicture(const std::string& path);
// Every frame of an animated GIF; of any other format the one picture.
std::vector<Picture> loadInputFrames(const std::string& path);

// One line describing a file from its headers alone, no pixel decoded: kind, size and the file's
// own bits per pixel, as "BMP 127x64 8-bit" (a PNG's bits are those of all its channels). The
// headers are checked against the file: lengths beyond it, a JPEG without its end marker, a
// PNG's image data too short or too long for its size raise their Error. A GIF is
// "GIF 64x32, frames 5": its screen and frames, every frame's data walked but not decoded.
// Misnamed files are noted as loadInputPicture notes them.
std::string describePictureFile(const std::string& path);

}  // namespace celforge::cli
