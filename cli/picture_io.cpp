/*
 * Picks each input's format by its content and prints a misnaming note first. The file is then
 * loaded or described through that format's entry in the table.
 */
#include "cli/picture_io.h"

#include <iostream>

#include "cli/commands.h"
#include "core/format/formats/picture_file.h"

namespace celforge::cli {

namespace {

// The format the file is read as, its misnaming noted on standard error.
const PictureFormat& inputFormat(const std::string& path) {
    const PictureFormat& format = pictureFormatOf(path);
    const std::string note = misnamedPictureNote(path, format);
    if (!note.empty()) {
        // Standard output is flushed first, so the note comes after any lines already printed when
        // both streams share a terminal.
        std::cout.flush();
        std::cerr << printable(note) << "\n";
    }
    return format;
}

}  // namespace

Picture loadInputPicture(const std::string& path) { return inputFormat(path).load(path); }

std::vector<Picture> loadInputFrames(const std::string& path) { return inputFormat(path).loadFrames(path); }

std::string describePictureFile(const std::string& path) {
    const PictureFormat& format = inputFormat(path);
    const PictureHeader header = format.readHeader(path);
    const std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    // The GIF entry is recognised by its address in the format table; every other format gets the
    // bit-depth form.
    if (&format == &pictureFormat("GIF")) return "GIF " + size + ", frames " + std::to_string(header.frames);
    return std::string(format.name) + " " + size + " " + std::to_string(header.bitsPerPixel) + "-bit";
}

}  // namespace celforge::cli
