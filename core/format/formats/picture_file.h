#pragma once
// The picture formats Celforge reads and writes, in one table: each format's name, extensions,
// the check of its first bytes, its header reader, its reader and its writer. A file is read as
// what its bytes are, whatever its name: a PNG named "x.bmp" is read as a PNG. The extension
// chooses the format of a file written, and which files a dialog or a batch offers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/system/fileio.h"

namespace celforge {

namespace msg {
// A file whose first bytes are none of the table's formats, and whose extension names none.
// GIF is read too, but only for its frames (an animation, a strip): the message lists the
// formats a texture is made from.
inline constexpr const char* NotAPicture = "not a picture Celforge reads (BMP, JPEG, PNG)";
}  // namespace msg

// What a file's headers say, read without decoding a pixel.
struct PictureHeader {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // the file's own: a BMP's bit count, all of a PNG's channels, 8 a JPEG channel
    bool alpha = false;    // the file holds transparency (PNG alpha or tRNS, a BMP alpha mask)
    int frames = 1;        // a GIF's frames; every other format holds one picture
};

struct PictureFormat {
    const char* name;                     // "BMP", "JPEG", "PNG", "GIF"
    std::vector<std::string> extensions;  // lower case with the dot, the usual one first
    // Whether the first bytes are this format's signature (all a reader checks before it reads).
    bool (*matches)(std::span<const std::uint8_t> start);
    // The headers, checked against the file's length; memory bounded by the headers.
    PictureHeader (*readHeader)(const std::string& path);
    // The picture (a GIF's first frame) and every frame (a GIF's; one of the others).
    Picture (*load)(const std::string& path);
    std::vector<Picture> (*loadFrames)(const std::string& path);
    // Writes the picture; null for a format Celforge does not write.
    void (*save)(const Picture& picture, const std::string& path, DeferredFlush* run);
};

// BMP, JPEG, PNG, GIF.
const std::vector<PictureFormat>& pictureFormats();
// The format the extension names, in any letter case (".jpg" and ".jpeg" both JPEG); null for
// any other.
const PictureFormat* pictureFormatNamed(const std::string& path);
// The format whose signature the bytes begin with; null for none.
const PictureFormat* pictureFormatOfBytes(std::span<const std::uint8_t> start);
// The format that reads the file: the one its first bytes show, else the one its extension
// names (whose reader then raises its own error for the damaged file). Raises the file errors,
// and Error(msg::NotAPicture) when neither shows a format.
const PictureFormat& pictureFormatOf(const std::string& path);
// "x.bmp: a PNG file, read as PNG" when the file's name does not name the format it is read
// as; empty when it does.
std::string misnamedPictureNote(const std::string& path, const PictureFormat& format);

// The file read as what its bytes are (a GIF's first frame).
Picture loadPictureFile(const std::string& path);
// Every frame of a GIF, composed; of any other format the one picture.
std::vector<Picture> loadPictureFrames(const std::string& path);
// The headers alone.
PictureHeader readPictureHeader(const std::string& path);

// True for the names of the table's extensions, in any letter case: the files a batch takes.
bool isPictureFile(const std::string& path);

// "*.jpg;*.jpeg": a format's extensions as a file dialog's patterns.
std::string pictureFilePatterns(const PictureFormat& format);
// The format's entry of the table, by name ("PNG").
const PictureFormat& pictureFormat(const std::string& name);

// The writer the extension names (PNG keeps alpha); any other name is written as a BMP.
void savePictureFile(const Picture& picture, const std::string& path, DeferredFlush* run = nullptr);

}  // namespace celforge
