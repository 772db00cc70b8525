// The main MAT reader: what the window shows of a MatFile.
#include "core/forms/mat_open.h"

#include <new>

#include "core/format/formats/colour_mat.h"
#include "core/format/formats/file_bytes.h"
#include "core/format/pixels/texture_alpha.h"
#include "core/forms/host.h"
#include "core/forms/main_form.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

// Side in pixels of every colour MAT swatch, both when the file is opened and when
// redecodeIndexedTexture redraws it.
constexpr int SwatchSide = 64;

// One swatch per colour index, in index order. Opening and redecoding both build their cels here,
// so a redraw gives the same cels as the first open.
std::vector<Picture> swatches(const std::vector<std::int32_t>& indices, const Palette768& palette) {
    std::vector<Picture> cels;
    for (std::int32_t index : indices) cels.push_back(colourSwatch(palette, index, SwatchSide, SwatchSide));
    return cels;
}

// A colour MAT: each cel a swatch of its entry of the colour map, which a new colour map redraws.
OpenedDocument colourMatDocument(const MatFile& mat, const Palette768& palette) {
    const std::vector<std::int32_t>& indices = mat.colourIndices();
    // A colour MAT with no records is refused before any cel is made, so the caller's cels.front()
    // always has a cel.
    if (indices.empty()) throw Error(MatFlatColour);
    OpenedDocument opened;
    opened.cels = swatches(indices, palette);
    opened.doc.facts.bitsPerPixel = 8;
    // The indices are kept in the document so that redecodeIndexedTexture can redraw the swatches
    // against a new colour map.
    opened.doc.colourIndices = indices;
    opened.addCellEnabled = false;
    opened.pasteEnabled = false;
    return opened;
}

OpenedDocument textureMatDocument(std::shared_ptr<const MatFile> mat, const Palette768& palette) {
    if (mat->textures().empty()) throw Error(MatNotValid);
    OpenedDocument opened;
    opened.cels = matCels(*mat, palette);
    // Paste needs a single texture; adding a cel also needs it to be 16-bit.
    const bool single = mat->textures().size() == 1;
    DocumentFacts& facts = opened.doc.facts;
    facts.bitsPerPixel = mat->sixteenBit() ? 16 : 8;
    // The layout is recorded only for 16-bit files, so saveAlphaEnabled can be true only for a
    // 16-bit "1555" file.
    facts.pixelFormat = mat->sixteenBit() ? mat->pixelLayout() : "";
    facts.mipLevelsDeclared = mat->mipCountDeclared();
    opened.addCellEnabled = single && mat->sixteenBit();
    opened.pasteEnabled = single;
    opened.saveAlphaEnabled = facts.pixelFormat == "1555";
    // Only 8-bit files keep the MatFile in memory, for redecodeIndexedTexture to decode again. The
    // move comes last because the lines above still read through mat.
    if (!mat->sixteenBit()) opened.doc.indexedMat = std::move(mat);
    return opened;
}

}  // namespace

std::vector<Picture> matCels(const MatFile& mat, const Palette768& palette) {
    // 16-bit words carry their own colours, so the palette stays empty; 8-bit texels take the
    // colour map's colours.
    const Palette colours = mat.sixteenBit() ? Palette{} : pictureColours(palette);
    std::vector<Picture> cels;
    for (int cel = 0; cel < static_cast<int>(mat.textures().size()); ++cel)
        cels.push_back(withAlphaFromBit15(mat.decode(cel, 0, colours)));
    return cels;
}

OpenedDocument readMatDocument(const std::string& path, const ColourMap& map) {
    try {
        // An allocation failure while reading or decoding becomes MatTooLarge; other Errors pass
        // through unchanged.
        auto mat = std::make_shared<const MatFile>(readFileAsNeeded(path, matBytesNeeded));
        OpenedDocument opened =
            mat->isColourMaterial() ? colourMatDocument(*mat, map.palette) : textureMatDocument(mat, map.palette);
        opened.doc.origin = {DocumentOrigin::Kind::File, path, ""};
        // Several cels are shown as the cel list holds them; one keeps its own depth (8 or 16 bits).
        opened.shown = opened.cels.front();
        if (opened.cels.size() > 1 && !opened.shown.hasAlpha()) opened.shown.convertTo(PixelFormat::Bgr24);
        return opened;
    } catch (const std::bad_alloc&) {
        throw Error(MatTooLarge);
    }
}

std::string loadmat(Workspace& ws, const std::string& FileName) {
    try {
        OpenedDocument opened = readMatDocument(FileName, ws.doc.colourMap);
        // Reached only when the read and decode succeeded, so a failure leaves the workspace as it
        // was.
        ws.openDocument(std::move(opened), ws.StatusBar1[1]);
    } catch (const Error& e) {
        // Only Error is caught, and its message is the reason given back; a successful load
        // returns the empty string.
        return e.what();
    }
    return {};
}

void matopen(Workspace& ws, Host& host, const std::string& FileName) {
    const std::string failure = loadmat(ws, FileName);
    if (!failure.empty()) host.showMessage(namedFailure(FileName, failure));
}

void redecodeIndexedTexture(Workspace& ws) {
    const Document& doc = ws.doc;
    std::vector<Picture> cels;
    // indexedMat is set only for 8-bit texture MATs and colourIndices only for colour MATs; for
    // any other document nothing is rebuilt.
    if (doc.indexedMat)
        cels = matCels(*doc.indexedMat, doc.colourMap.palette);
    else if (!doc.colourIndices.empty())
        cels = swatches(doc.colourIndices, doc.colourMap.palette);
    else
        return;
    // The slider position is taken before the image list is cleared and refilled.
    const int cel = ws.TrackBar1.position();
    ws.ImageList1.clear();
    for (const Picture& picture : cels) ws.ImageList1.insert(ws.ImageList1.count(), picture);
    // The picture shown keeps its depth: an 8-bit texture stays 8-bit.
    if (cel >= 0 && static_cast<std::size_t>(cel) < cels.size()) ws.Image1 = cels[static_cast<std::size_t>(cel)];
    ws.showDocument();
    ws.notify(Change::Picture | Change::Cels);
}

}  // namespace celforge
