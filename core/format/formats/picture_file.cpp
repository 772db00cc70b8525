/*
 * Keeps one table of the picture formats (BMP, JPEG, PNG, GIF) and answers every lookup from it:
 * by a file's leading bytes, by its extension, or by the format's name. Each entry bundles a
 * signature check, a header reader, a one-picture loader, a frames loader and a writer, which may
 * be null. Reading picks the format from the bytes first and from the extension only when no
 * signature matches. Writing picks the format from the extension and falls back to BMP.
 */
#include "core/format/formats/picture_file.h"

#include <algorithm>
#include <cstring>

#include "core/format/formats/bmp.h"
#include "core/format/formats/file_bytes.h"
#include "core/format/formats/gif.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// The longest signature: PNG's eight bytes.
constexpr std::size_t SignatureBytes = 8;

// A span shorter than the signature never matches, so a 2-byte file "BM" is a BMP but a 1-byte "B"
// is nothing.
bool startsWith(std::span<const std::uint8_t> start, std::initializer_list<std::uint8_t> signature) {
    return start.size() >= signature.size() && std::equal(signature.begin(), signature.end(), start.begin());
}

// Each check is the one its reader makes first, so every file a reader takes is recognised.
bool isBmp(std::span<const std::uint8_t> s) { return startsWith(s, {'B', 'M'}); }
bool isJpeg(std::span<const std::uint8_t> s) { return startsWith(s, {0xFF, 0xD8, 0xFF}); }
bool isPng(std::span<const std::uint8_t> s) { return startsWith(s, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); }
bool isGif(std::span<const std::uint8_t> s) { return startsWith(s, {'G', 'I', 'F'}); }

PictureHeader bmpHeader(const std::string& path) {
    const BmpHeader h = readbmpfileheader(path);
    // Any nonzero alpha mask counts as transparency; the BMP's own bit count is passed on
    // unchanged.
    return {h.width, h.height, h.bitCount, h.alphaMask != 0};
}

PictureHeader jpegHeader(const std::string& path) {
    const JpegHeader h = readjpegfileheader(path);
    // JPEG samples are 8 bits, so 3 components give 24 bits per pixel and 1 gives 8.
    return {h.width, h.height, h.components * 8, false};
}

PictureHeader pngHeader(const std::string& path) {
    // The image data's length is checked against the size the header states; nothing of it is
    // read, nothing inflated.
    const PngHeader h = readpngfileheader(path);
    return {h.width, h.height, h.bitsPerPixel(), h.hasAlpha()};
}

PictureHeader gifHeader(const std::string& path) {
    const GifInfo info = readGifInfo(readFileAsNeeded(path, gifBytesNeeded));
    // Only as many bytes as gifBytesNeeded asks for are read, and the frame count comes from that
    // scan.
    return {info.width, info.height, 8, false, info.frames};
}

// Lets a single-picture loader fill the loadFrames slot by wrapping its result in a vector of one.
template <Picture (*Load)(const std::string&)>
std::vector<Picture> onePicture(const std::string& path) {
    std::vector<Picture> frames;
    frames.push_back(Load(path));
    return frames;
}

}  // namespace

const std::vector<PictureFormat>& pictureFormats() {
    // Built once on first call; the returned pointers stay valid for the program's life. The first
    // signature bytes ('B', 0xFF, 0x89, 'G') all differ, so at most one entry matches any file.
    static const std::vector<PictureFormat> formats = {
        {"BMP", {".bmp"}, isBmp, bmpHeader, loadbmp, onePicture<loadbmp>, savebmp},
        {"JPEG", {".jpg", ".jpeg"}, isJpeg, jpegHeader, loadjpeg, onePicture<loadjpeg>, nullptr},
        {"PNG", {".png"}, isPng, pngHeader, loadpng, onePicture<loadpng>, savepng},
        {"GIF", {".gif"}, isGif, gifHeader, loadgif, loadGifFrames, nullptr},
    };
    return formats;
}

const PictureFormat* pictureFormatNamed(const std::string& path) {
    const std::string extension = lowerAscii(extensionOf(path));
    for (const PictureFormat& format : pictureFormats())
        if (std::find(format.extensions.begin(), format.extensions.end(), extension) != format.extensions.end())
            return &format;
    return nullptr;
}

const PictureFormat* pictureFormatOfBytes(std::span<const std::uint8_t> start) {
    for (const PictureFormat& format : pictureFormats())
        if (format.matches(start)) return &format;
    return nullptr;
}

const PictureFormat& pictureFormatOf(const std::string& path) {
    InputFile file(path);
    std::uint8_t start[SignatureBytes] = {};
    // A file shorter than the longest signature yields a shorter span; a 3-byte "GIF" still
    // matches.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), SignatureBytes));
    file.read(start, length);
    if (const PictureFormat* format = pictureFormatOfBytes(std::span(start, length))) return *format;
    // The extension is tried only after no signature matched, so the named format's reader reports
    // the damage.
    if (const PictureFormat* format = pictureFormatNamed(path)) return *format;
    throw Error(msg::NotAPicture);
}

std::string misnamedPictureNote(const std::string& path, const PictureFormat& format) {
    // Pointers into the one static table are compared, so equal pointers mean the name already
    // names this format.
    if (pictureFormatNamed(path) == &format) return "";
    return path + ": a " + format.name + " file, read as " + format.name;
}

Picture loadPictureFile(const std::string& path) { return pictureFormatOf(path).load(path); }

std::vector<Picture> loadPictureFrames(const std::string& path) { return pictureFormatOf(path).loadFrames(path); }

PictureHeader readPictureHeader(const std::string& path) { return pictureFormatOf(path).readHeader(path); }

bool isPictureFile(const std::string& path) { return pictureFormatNamed(path) != nullptr; }

std::string pictureFilePatterns(const PictureFormat& format) {
    std::string patterns;
    // {".jpg", ".jpeg"} yields "*.jpg;*.jpeg": only the first pattern has no leading separator.
    for (const std::string& extension : format.extensions) patterns += (patterns.empty() ? "*" : ";*") + extension;
    return patterns;
}

const PictureFormat& pictureFormat(const std::string& name) {
    for (const PictureFormat& format : pictureFormats())
        if (name == format.name) return format;
    throw Error("No picture format " + name);
}

void savePictureFile(const Picture& picture, const std::string& path, DeferredFlush* run) {
    const PictureFormat* format = pictureFormatNamed(path);
    // Unknown extensions and formats without a writer (JPEG, GIF) both fall back to BMP, so
    // "x.jpg" receives BMP bytes under its own name.
    if (format == nullptr || format->save == nullptr) format = &pictureFormat("BMP");
    format->save(picture, path, run);
}

}  // namespace celforge
