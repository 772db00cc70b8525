#include "core/forms/light_view.h"

#include "core/format/pixels/light_levels.h"
#include "core/format/formats/mat.h"
#include "core/forms/workspace.h"
#include "core/system/errors.h"

namespace celforge {

namespace {

// The displayed picture is a cel of an 8-bit MAT file kept at 24 bits (not a colour MAT's swatch).
bool showsIndexedFileCel(const Workspace& ws, const Picture& shown) {
    return &shown == &ws.Image1 && shown.format() != PixelFormat::Pal8 && ws.doc.indexedMat &&
           ws.doc.colourIndices.empty() && ws.ImageList1.count() > 1;
}

}  // namespace

std::string lightUnavailableReason(const Workspace& ws, const Picture& shown, const ColourMap& map) {
    if (shown.format() != PixelFormat::Pal8 && !showsIndexedFileCel(ws, shown))
        return "Light levels show 8-bit textures and the 8-bit output";
    if (!map.light) return "The colour map in force is a bare palette: it has no light tables";
    return {};
}

const Picture* LitDisplay::lit(const Workspace& ws, const Picture& shown, const ColourMap& map, int level) {
    if (!map.light || lightRowIsIdentity(map, level)) return nullptr;
    const Picture* indexed = &shown;
    if (shown.format() != PixelFormat::Pal8) {
        if (!showsIndexedFileCel(ws, shown)) return nullptr;
        indexed = indexedCel(ws);
        if (!indexed) return nullptr;
    }
    lit_ = atLightLevel(*indexed, map, level);
    return &lit_;
}

const Picture* LitDisplay::indexedCel(const Workspace& ws) {
    try {
        const MatFile& mat = *ws.doc.indexedMat;
        if (mat.sixteenBit()) return nullptr;
        lit_ = mat.decode(ws.TrackBar1.position(), 0, Palette{});
        // Only a cel of the size shown is the one on display.
        if (lit_.width() != ws.Image1.width() || lit_.height() != ws.Image1.height()) return nullptr;
        return &lit_;
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace celforge
