// The main MAT reader: what the window shows of a MatFile.
#include "core/forms/mat_open.h"

#include <new>

#include "core/format/colour_mat.h"
#include "core/format/file_bytes.h"
#include "core/format/mat_file.h"
#include "core/forms/active_palette.h"
#include "core/forms/host.h"
#include "core/forms/workspace.h"
#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* MultiCelRefusal = "error : Can not Add Multi-Celled Mats to new cell";

// One call of the reader: the workspace, the host and the bytes of the file.
struct MatReading {
    Workspace& ws;
    Host& host;
    const std::string& path;
    std::vector<std::uint8_t> bytes;

    // The pixel-format label of a 16-bit file; "1555" also offers the alpha export.
    void takePixelFormat(const MatFile& mat) {
        std::string label = mat.pixelLayout();
        if (!label.empty()) ws.Label18 = label;
        if (label == "1555") ws.SaveAlphaChannel1Enabled = true;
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
    void readColourMat(const MatFile& mat);
    void refuseMultiTexture();
    void readMultiTexture(const MatFile& mat);
    void readSingleTexture(const MatFile& mat);
    void readSingle16(const MatFile& mat);
    void readSingle8(const MatFile& mat);
};

void MatReading::read() {
    const MatHeader start = parseMatHeader(bytes);
    if (start.hasMagic() && start.isColourMat() && !ws.AddCellMode) return readColourMat(MatFile(std::move(bytes)));
    const MatHeader header = checkTextureMatHeader(bytes);
    // Refused before the textures are looked for, so even a damaged file gets this answer.
    if (header.RecordCount > 1 && ws.AddCellMode) return refuseMultiTexture();
    // Every texture is found, and checked against the file, before anything changes.
    const MatFile mat(std::move(bytes));
    if (header.RecordCount > 1)
        readMultiTexture(mat);
    else if (header.RecordCount == 1)
        readSingleTexture(mat);
}

// A colour MAT: each cel a 64 x 64 swatch of its entry of the colour map in force, which a new
// colour map redraws.
void MatReading::readColourMat(const MatFile& mat) {
    const std::vector<std::int32_t>& indices = mat.colourIndices();
    if (indices.empty()) throw Error(MatFlatColour);
    std::vector<Picture> swatches;
    for (std::int32_t index : indices) swatches.push_back(colourSwatch(ActivePalette(), index, 64, 64));
    ws.AddCellEnabled = false;
    ws.PasteEnabled = false;
    ws.ImageList1.setCelSize(64, 64);
    for (const Picture& swatch : swatches) ws.ImageList1.insert(ws.ImageList1.count(), swatch);
    if (indices.size() > 1) showSlider(static_cast<int>(indices.size()) - 1);
    showSizeLabels(MatTextureHeader{64, 64, 0, 0, 0, 1}, "8");
    ws.Label3 = std::to_string(indices.size());
    ws.ColourIndices = indices;
    ws.ImageList1.copyTo(ws.TrackBar1.position(), ws.Image1);
    ws.showColourCel(ws.TrackBar1.position());
    ws.IndexedTexture = path;
}

void MatReading::refuseMultiTexture() {
    ws.AddCellEnabled = true;
    ws.TrackBar1.setVisible(true);
    ws.TrackBar1.setMax(ws.ImageList1.count() - 1);
    ws.notify(Change::All);
    host.showMessage(MultiCelRefusal);
}

void MatReading::readMultiTexture(const MatFile& mat) {
    ws.AddCellEnabled = false;
    ws.PasteEnabled = false;
    ws.ImageList1.clear();
    showSlider(mat.textureCount() - 1);
    // 8-bit cels take the colours of the colour map in force, as a single 8-bit texture does.
    const bool indexed = !mat.sixteenBit();
    const Palette colours = indexed ? pictureColours(ActivePalette()) : Palette{};
    const MatTextureHeader& first = mat.firstTexture();
    if (!indexed) takePixelFormat(mat);
    showSizeLabels(first, indexed ? "8" : "16");
    ws.Label3 = std::to_string(mat.textureCount());
    if (first.MipCount != 1) ws.Label17 = std::to_string(first.MipCount);
    ws.ImageList1.setCelSize(first.Width, first.Height);
    for (int cel = 0; cel < static_cast<int>(mat.textures().size()); ++cel)
        ws.ImageList1.insert(ws.ImageList1.count(), mat.decode(cel, 0, colours));
    ws.ImageList1.copyTo(ws.TrackBar1.position(), ws.Image1);
    if (indexed) ws.IndexedTexture = path;
}

void MatReading::readSingleTexture(const MatFile& mat) {
    ws.ComboBox1.enabled = true;
    ws.AddCellEnabled = true;
    ws.PasteEnabled = true;
    ws.TrackBar1.setEnabled(false);
    if (mat.sixteenBit())
        readSingle16(mat);
    else
        readSingle8(mat);
}

void MatReading::readSingle16(const MatFile& mat) {
    const MatTextureHeader& t = mat.firstTexture();
    takePixelFormat(mat);
    ws.Label17 = t.MipCount == 1 ? "0" : std::to_string(t.MipCount);
    showSizeLabels(t, "16");
    Picture picture = mat.decode(0, 0, Palette{});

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

void MatReading::readSingle8(const MatFile& mat) {
    ws.AddCellEnabled = false;
    ws.Label3 = std::to_string(mat.textureCount());
    showSizeLabels(mat.firstTexture(), "8");
    ws.Image1 = mat.decode(0, 0, pictureColours(ActivePalette()));
    ws.IndexedTexture = path;
}

// The file's bytes into `bytes`, and why they would not be read as a MAT, empty when they would.
std::string unreadableMat(const std::string& path, std::vector<std::uint8_t>& bytes) {
    try {
        bytes = readFileAsNeeded(path, matBytesNeeded);
        const MatFile mat(bytes);
    } catch (const Error& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return MatTooLarge;
    }
    return {};
}

// loadmat with the file's bytes from `readBytes`.
template <typename ReadBytes>
std::string loadMatBytes(Workspace& ws, Host& host, const std::string& path, ReadBytes readBytes) {
    ws.TrackBar1.setPosition(0);
    ws.TrackBar1.setVisible(false);
    ws.IndexedTexture.clear();
    if (!ws.ColourIndices.empty()) {
        ws.ColourIndices.clear();
        ws.Label18.clear();
    }
    ws.notify(Change::Picture);
    std::string failure;
    try {
        MatReading reading{ws, host, path, readBytes()};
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

}  // namespace

std::string loadmat(Workspace& ws, Host& host, const std::string& FileName) {
    return loadMatBytes(ws, host, FileName, [&] { return readFileAsNeeded(FileName, matBytesNeeded); });
}

void matopen(Workspace& ws, Host& host, const std::string& FileName) {
    const std::string failure = loadmat(ws, host, FileName);
    if (!failure.empty()) host.showMessage(failure);
}

void redecodeIndexedTexture(Workspace& ws, Host& host) {
    if (ws.IndexedTexture.empty() || ws.IndexedTexture != ws.CurrentFile) return;
    const int cel = ws.TrackBar1.position();
    // A copy: the read clears the workspace's own before it sets it again.
    const std::string path = ws.IndexedTexture;
    // The file may have been deleted or spoilt since it was opened. Reading it would hide the
    // cel slider and leave a bare file error the user takes for the colour map's, so the texture
    // stays as it is, no longer tied to the file, and the message names the file. The bytes
    // checked are the bytes shown.
    std::vector<std::uint8_t> bytes;
    const std::string failure = unreadableMat(path, bytes);
    if (!failure.empty()) {
        ws.IndexedTexture.clear();
        host.showMessage(fileNamePart(path) + ": " + failure);
        return;
    }
    const std::string reading = loadMatBytes(ws, host, path, [&] { return std::move(bytes); });
    if (!reading.empty()) host.showMessage(reading);
    ws.TrackBar1.setPosition(cel);
}

}  // namespace celforge
