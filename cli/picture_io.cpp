#include "cli/picture_io.h"

#include "core/format/formats/bmp.h"
#include "core/format/formats/file_bytes.h"
#include "core/format/formats/gif.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/format/formats/jpeg.h"
#include "core/format/formats/png.h"
#include "core/system/paths.h"
#include "core/format/formats/picture_file.h"

namespace celforge::cli {

namespace {

std::string sizeAndDepth(int width, int height, int bits) {
    return std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(bits) + "-bit";
}

}  // namespace

InputKind inputKind(const std::string& path) {
    const std::string ext = upperExtension(path);
    if (ext == ".BMP") return InputKind::Bmp;
    if (ext == ".JPG" || ext == ".JPEG") return InputKind::Jpeg;
    if (ext == ".PNG") return InputKind::Png;
    if (ext == ".GIF") return InputKind::Gif;
    return InputKind::Unsupported;
}

Picture loadInputPicture(const std::string& path) {
    // The windows read ".jpeg" names as nothing; scripts may name their files so.
    if (upperExtension(path) == ".JPEG") return loadjpeg(path);
    return loadPictureFile(path);
}

std::vector<Picture> loadInputFrames(const std::string& path) {
    if (inputKind(path) == InputKind::Gif) return loadGifFrames(path);
    std::vector<Picture> frames;
    frames.push_back(loadInputPicture(path));
    return frames;
}

std::string describePictureFile(const std::string& path) {
    const InputKind kind = inputKind(path);
    if (kind == InputKind::Unsupported) throw Error(UnsupportedInput);
    if (kind == InputKind::Bmp) {
        const FileStart file = readFileStart(path, bmpBytesNeeded);
        const BmpHeader header = readbmpheader(file.bytes, file.fileLength);
        return "BMP " + sizeAndDepth(header.width, header.height, header.bitCount);
    }
    if (kind == InputKind::Png) {
        const std::vector<std::uint8_t> bytes = readFileAsNeeded(path, pngBytesNeeded);
        const PngHeader header = readpngheader(bytes);
        decodepng(bytes);
        return "PNG " + sizeAndDepth(header.width, header.height, header.bitsPerPixel());
    }
    if (kind == InputKind::Gif) {
        const GifInfo info = readGifInfo(readFileAsNeeded(path, gifBytesNeeded));
        return "GIF " + std::to_string(info.width) + "x" + std::to_string(info.height) + ", frames " +
               std::to_string(info.frames);
    }
    const JpegHeader header = readjpegfileheader(path);
    return "JPEG " + sizeAndDepth(header.width, header.height, header.components * 8);
}

}  // namespace celforge::cli
