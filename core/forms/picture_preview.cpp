// The preview rules of the picture-open dialog.
#include "core/forms/picture_preview.h"

#include <new>
#include <optional>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/format/formats/picture_file.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

std::string sizeText(const Picture& picture) {
    return " (" + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + ")";
}

struct MatPreviewPicture {
    Picture picture;
    std::int32_t bitsPerPixel = 0;
};

// Level 0 of the first texture, 8-bit textures in the palette's colours. Gives nothing when the
// file is not a texture MAT of 8 or 16 bits or cannot be read; the decoders check every size
// against the file before they allocate.
std::optional<MatPreviewPicture> decodeFirstTexture(const std::string& path, const Palette768& palette) {
    try {
        InputFile file(path);
        const MatHeader header = readMatHeader(file);
        if (!header.hasMagic() || header.isColourMat()) return std::nullopt;
        if (header.BitsPerPixel != 16 && header.BitsPerPixel != 8) return std::nullopt;
        const MatTextureHeader texture = readMatTextureHeader(file, firstTextureOffset(header.RecordCount));
        // Level 0 follows its texture header directly.
        if (header.BitsPerPixel == 16) {
            Picture words = readWordLevel(file, texture.Width, texture.Height, header.GreenBits == 5);
            if (header.GreenBits == 4) words = pictureFrom4444(std::span(words.data(), words.byteSize()), words.width(), words.height());
            return MatPreviewPicture{std::move(words), 16};
        }
        return MatPreviewPicture{readIndexedLevel(file, texture.Width, texture.Height, pictureColours(palette)),
                                 8};
    } catch (const Error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

void PicturePreview::opening() {
    picture_ = Picture();
    ++revision_;
    keptName_.clear();
    caption_.clear();
    previewEnabled_ = false;
    invalid_ = false;
}

std::string PicturePreview::areaText() const {
    if (picture_.empty()) return msg::PreviewNone;
    return invalid_ ? msg::PreviewInvalid : "";
}

void PicturePreview::selectionChanged(const std::string& path) {
    const std::string ext = upperExtension(path);
    if (ext == ".MAT")
        matPreview(path);
    else if (isPictureFile(path))
        picturePreview(path);
}

void PicturePreview::matPreview(const std::string& path) {
    std::optional<MatPreviewPicture> decoded;
    if (fileExists(path)) decoded = decodeFirstTexture(path, palette_);
    if (!decoded) {
        // A caption naming the former picture with this file's depth would describe neither.
        keptName_.clear();
        showEmpty();
        return;
    }
    const std::string caption = "Picture:" + sizeText(decoded->picture) + " " +
                                std::to_string(decoded->bitsPerPixel) + "-Bit";
    show(std::move(decoded->picture), caption);
    keptName_ = path;
}

void PicturePreview::picturePreview(const std::string& path) {
    if (path == keptName_) return;  // the pane already shows this file
    keptName_ = path;
    if (fileExists(path)) {
        try {
            const PictureFormat& format = pictureFormatOf(path);
            Picture loaded = format.load(path);
            // A PNG names its kind, since the same dialog lists three kinds of picture.
            const std::string caption =
                &format == &pictureFormat("PNG") ? "Picture:" + sizeText(loaded) + " PNG" : sizeText(loaded);
            show(std::move(loaded), caption);
            return;
        } catch (const Error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    showEmpty();
}

void PicturePreview::showEmpty() {
    picture_ = Picture();
    ++revision_;
    caption_ = "Picture:";
    previewEnabled_ = false;
    invalid_ = false;
}

void PicturePreview::show(Picture picture, std::string caption) {
    picture_ = std::move(picture);
    ++revision_;
    caption_ = std::move(caption);
    previewEnabled_ = true;
    invalid_ = false;
}

}  // namespace celforge
