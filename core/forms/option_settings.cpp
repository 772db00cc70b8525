/*
 * Turns the options window's fields into the format library's settings and wraps the MAT writers,
 * the fit and the mask so callers pass Options. Each writer first builds settings without the key,
 * asks whether the key is needed, and builds them again with it only then. This way the key boxes
 * are parsed only when the key is used.
 */
#include "core/forms/option_settings.h"

#include <algorithm>
#include <memory>

#include "core/format/pixels/alpha.h"
#include "core/format/jobs/batch_convert.h"
#include "core/forms/host.h"
#include "core/system/fileio.h"

namespace celforge {

Filter resizeFilter(const Options& options) {
    // The slider is held to the filter table. With a 7-entry table, 9 gives 6 and -1 gives 0.
    return static_cast<Filter>(std::clamp(options.TrackBar2, 0, static_cast<int>(filtertable.size()) - 1));
}

std::optional<Filter> batchFit(const Options& options) {
    return options.CheckBox2 ? std::optional(resizeFilter(options)) : std::nullopt;
}

MatWriteSettings matWriteSettings(const Options& options, bool withKey) {
    MatWriteSettings settings;
    settings.transparent = options.CheckBox3;
    settings.alphaUse = options.alphaUse();
    settings.mipmaps = options.CheckBox1;
    settings.mipLevels = options.TrackBar1;
    if (withKey) settings.key = options.colourKey();
    return settings;
}

MipLevelsMade debugLevels(const Options& options, Host& host) {
    if (!options.debugbox) return {};
    // The callable holds the host by reference, so it must not outlive that host.
    return [&host](const std::vector<Picture>& levels) {
        saveDebugLevels(levels);
        host.showMessage(debugLevelsText(levels.size()));
    };
}

Picture fitToPowerOfTwo(Picture picture, const Options& options) {
    return fitToPowerOfTwo(std::move(picture), resizeFilter(options));
}

void write1555(Picture& picture, ByteWriter& stream, const Options& options) {
    const MatWriteSettings keyless = matWriteSettings(options, false);
    // Only alphaUse from the key-less settings feeds the question of whether the key is used.
    write1555(picture, stream, matWriteSettings(options, writingUsesKey(picture, {true, {}, keyless.alphaUse})));
}

void saveMat(Picture& picture, const std::string& FileName, const Options& options, Host& host, DeferredFlush* run) {
    const MatWriteSettings settings = matWriteSettings(options, writingUsesKey(picture, matWriteSettings(options, false)));
    writeFileAtomic(FileName, encodeMat(picture, settings, debugLevels(options, host)), run);
}

void saveMatCels(Picture& picture, const std::vector<Picture>& cels, const std::string& FileName,
                 const Options& options, Host& host) {
    const MatWriteSettings settings = matWriteSettings(options, celsUseKey(cels, matWriteSettings(options, false)));
    writeFileAtomic(FileName, encodeMatCels(picture, cels, settings, debugLevels(options, host)));
}

Picture alphaMask(Picture& picture, const Options& options) {
    // When the picture's own alpha makes the mask, the picture is neither converted nor are the
    // key boxes parsed.
    if (!maskUsesKey(picture, options.alphaUse())) return alphaMask(picture, ColourKey{}, options.alphaUse());
    picture.convertTo(PixelFormat::Bgr24);
    // The boxes are read for the pixels, so an empty picture never reads them.
    const ColourKey key = picture.empty() ? ColourKey{} : options.colourKey();
    return alphaMask(picture, key, options.alphaUse());
}

BatchFileSettings batchFileSettings(const Options& options, const ColourMap& colourMap) {
    BatchFileSettings settings;
    settings.fit = batchFit(options);
    settings.mat = matWriteSettings(options, false);
    // The options are captured by copy and the key is parsed only when the batch calls this, so
    // unused key boxes never raise.
    settings.key = [options] { return options.colourKey(); };
    settings.debugLevels = options.debugbox;
    // eightBit stays null unless the box is checked; otherwise it holds a copy of the colour map
    // as it is now.
    if (options.BatchIndexedBox) settings.eightBit = std::make_shared<const ColourMap>(colourMap);
    settings.dither = options.DitherBox;
    settings.excludeSelfLit = options.SelfLitBox;
    return settings;
}

}  // namespace celforge
