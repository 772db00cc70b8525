// The main MAT reader and the search for a file's textures.
#include <algorithm>
#include <new>
#include <optional>

#include "core/system/errors.h"
#include "core/forms/host.h"
#include "core/format/mat_read.h"
#include "core/forms/workspace.h"

namespace celforge {

std::uint64_t mipTailBytes(MatLevelLayout layout, std::int32_t width, std::int32_t height, std::int32_t mipCount,
                           int bytesPerPixel) {
    if (mipCount <= 1 || width <= 0 || height <= 0) return 0;
    const std::uint64_t levels = static_cast<std::uint64_t>(mipCount) - 1;
    const std::uint64_t bpp = static_cast<std::uint64_t>(bytesPerPixel);
    std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    std::uint64_t sum = 0;
    switch (layout) {
    case MatLevelLayout::Game:
        // Once a side reaches 0 every later level is empty.
        for (std::uint64_t k = 1; k <= levels && (w >> k) > 0 && (h >> k) > 0; ++k) sum += (w >> k) * (h >> k) * bpp;
        return sum;
    case MatLevelLayout::HalvedMinimumTwo: {
        std::uint64_t k = 0;
        while (k < levels) {
            w = std::max<std::uint64_t>(2, w / 2);
            h = std::max<std::uint64_t>(2, h / 2);
            sum += w * h * bpp;
            ++k;
            if (w == 2 && h == 2) break;
        }
        return sum + (levels - k) * 4 * bpp;  // the remaining levels all stay 2 x 2
    }
    case MatLevelLayout::QuarterSkip:
    {
        std::uint64_t size = w * h * bpp;
        for (std::uint64_t k = 1; k <= levels; ++k) {
            size /= 4;
            if (size == 0) break;
            sum += size;
        }
        return sum;
    }
    }
    return sum;
}

namespace {

// Walks the textures by one layout, checking each header and level 0 against the file.
// Gives the textures and the offset just after the last texture's levels.
std::pair<std::vector<MatTextureLocation>, std::uint64_t> walkTextures(const MatHeader& header, int bytesPerPixel,
                                                                       MatLevelLayout layout) {
    const std::uint64_t fileSize = SharedFile().size();
    std::vector<MatTextureLocation> textures;
    std::uint64_t offset = firstTextureOffset(header.RecordCount);
    for (std::int32_t i = 0; i < header.RecordCount; ++i) {
        MatTextureHeader t = readMatTextureHeader(SharedFile(), offset);
        const std::uint64_t level0 = levelPixels(t.Width, t.Height) * static_cast<std::uint64_t>(bytesPerPixel);
        if (!textures.empty() && (t.Width != textures[0].header.Width || t.Height != textures[0].header.Height))
            throw Error("The textures differ in size");
        if (level0 > fileSize - offset - MatTextureHeader::Size) throw Error(msg::ReadBeyondEnd);
        textures.push_back({offset, t});
        offset += MatTextureHeader::Size + level0 + mipTailBytes(layout, t.Width, t.Height, t.MipCount, bytesPerPixel);
    }
    return {std::move(textures), offset};
}

}  // namespace

MatTextureMap locateTextures(const MatHeader& header, int bytesPerPixel) {
    const std::uint64_t fileSize = SharedFile().size();
    for (MatLevelLayout layout : {MatLevelLayout::Game, MatLevelLayout::HalvedMinimumTwo, MatLevelLayout::QuarterSkip}) {
        try {
            auto [textures, end] = walkTextures(header, bytesPerPixel, layout);
            if (end == fileSize) return {layout, std::move(textures)};
        } catch (const Error&) {
            // Not this layout; the game's is tried again below and its error is the one raised.
        }
    }
    return {MatLevelLayout::Game, walkTextures(header, bytesPerPixel, MatLevelLayout::Game).first};
}

namespace {

constexpr const char* MultiCelRefusal = "error : Can not Add Multi-Celled Mats to new cell";

// One call of the reader: the workspace, the host and the header of the open file.
struct MatReading {
    Workspace& ws;
    Host& host;
    MatHeader header;
    bool is1555 = false;

    // The pixel-format label and the 1555 flag of a 16-bit file.
    void takePixelFormat() {
        std::string label = pixelFormatLabel(header.GreenBits);
        if (!label.empty()) ws.Label18 = label;
        if (header.GreenBits == 5) {
            is1555 = true;
            ws.SaveAlphaChannel1Enabled = true;
        }
    }

    void showSizeLabels(const MatTextureHeader& t, const char* bits) {
        ws.Label5 = std::to_string(t.Height);
        ws.Label6 = std::to_string(t.Width);
        ws.Label8 = bits;
    }

    void showSlider(int max) {
        ws.TrackBar1.setVisible(true);
        ws.TrackBar1.setEnabled(true);
        ws.TrackBar1.setMax(max);
    }

    void read();
    void readMultiTexture();
    void readSingleTexture();
    void readSingle16(const MatTextureHeader& t);
    void readSingle8(const MatTextureHeader& t);
};

void MatReading::read() {
    if (!header.hasMagic()) throw Error(MatNotValid);
    if (header.isColourMat()) throw Error(MatFlatColour);
    readMatTextureHeader(SharedFile(), firstTextureOffset(header.RecordCount));
    if (header.RecordCount > 1)
        readMultiTexture();
    else if (header.RecordCount == 1)
        readSingleTexture();
}

void MatReading::readMultiTexture() {
    if (ws.AddCellMode) {
        ws.AddCellEnabled = true;
        ws.TrackBar1.setVisible(true);
        ws.TrackBar1.setMax(ws.ImageList1.count() - 1);
        ws.notify(Change::All);
        host.showMessage(MultiCelRefusal);
        return;
    }
    const bool sixteen = header.BitsPerPixel == 16;
    // Before anything changes or is allocated. 8-bit cels are not decoded, but a file that lacks
    // them is still a damaged file.
    const MatTextureMap map = locateTextures(header, sixteen ? 2 : 1);

    ws.AddCellEnabled = false;
    ws.PasteEnabled = false;
    ws.ImageList1.clear();
    showSlider(header.RecordCount - 1);
    if (!sixteen) return;  // 8-bit cels are not decoded

    const MatTextureHeader& first = map.textures.front().header;
    takePixelFormat();
    showSizeLabels(first, "16");
    ws.Label3 = std::to_string(header.RecordCount);
    if (first.MipCount != 1) ws.Label17 = std::to_string(first.MipCount);
    ws.ImageList1.setCelSize(first.Width, first.Height);
    for (const MatTextureLocation& texture : map.textures) {
        SharedFile().seek(texture.offset + MatTextureHeader::Size);
        Picture cel = tex16tobitmap(texture.header.Width, texture.header.Height, is1555);
        ws.ImageList1.insert(ws.ImageList1.count(), cel);
    }
    ws.ImageList1.copyTo(ws.TrackBar1.position(), ws.Image1);
}

void MatReading::readSingleTexture() {
    const bool sixteen = header.BitsPerPixel == 16;
    const MatTextureHeader t = locateTextures(header, sixteen ? 2 : 1).textures.front().header;
    SharedFile().seek(firstTextureOffset(header.RecordCount) + MatTextureHeader::Size);

    ws.ComboBox1.enabled = true;
    ws.AddCellEnabled = true;
    ws.PasteEnabled = true;
    ws.TrackBar1.setEnabled(false);
    if (sixteen)
        readSingle16(t);
    else
        readSingle8(t);
}

void MatReading::readSingle16(const MatTextureHeader& t) {
    takePixelFormat();
    ws.Label17 = t.MipCount == 1 ? "0" : std::to_string(t.MipCount);
    showSizeLabels(t, "16");
    Picture picture = tex16tobitmap(t.Width, t.Height, is1555);

    CelList& cels = ws.ImageList1;
    if (cels.count() == 0) {
        cels.setCelSize(picture.width(), picture.height());
        cels.insert(0, picture);
    }
    if (ws.AddCellMode && cels.count() >= 1) {
        // A picture of the displayed size that lacks the cel size cannot be a cel either.
        const bool sameSize = picture.height() == ws.Image1.height() && picture.width() == ws.Image1.width();
        const bool appended = sameSize && cels.insert(cels.count(), picture);
        showSlider(cels.count() - 1);
        if (!appended) {
            ws.notify(Change::All);
            host.showMessage(msg::CelSizeRefusal);
            return;
        }
    }
    ws.AddCellMode = false;
    ws.Label3 = std::to_string(cels.count());
    ws.Image1 = std::move(picture);
}

void MatReading::readSingle8(const MatTextureHeader& t) {
    ws.AddCellEnabled = false;
    ws.Label3 = std::to_string(header.RecordCount);
    showSizeLabels(t, "8");
    palettetodib();
    ws.Image1 = tex8tobitmap(t.Width, t.Height);
}

}  // namespace

std::string loadmat(Workspace& ws, Host& host, const std::string& FileName) {
    ws.TrackBar1.setPosition(0);
    ws.TrackBar1.setVisible(false);
    ws.notify(Change::Picture);
    std::string failure;
    try {
        SharedFileSession session(FileName);
        MatReading reading{ws, host, readMatHeader(SharedFile())};
        reading.read();
    } catch (const Error& e) {
        // The file is abandoned; what changed before the failure stays changed.
        failure = e.what();
    } catch (const std::bad_alloc&) {
        failure = MatTooLarge;
    }
    ws.notify(Change::All);
    return failure;
}

void matopen(Workspace& ws, Host& host, const std::string& FileName) {
    const std::string failure = loadmat(ws, host, FileName);
    if (!failure.empty()) host.showMessage(failure);
}

}  // namespace celforge
