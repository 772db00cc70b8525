/*
 * Resolves the colour map that 8-bit output is written against, checks that it leaves entries to
 * use, and drives two writers: pictures packed into a new indexed MAT (writeIndexedMatOutput) and
 * an existing MAT's cels remapped to another colour map (remapMatOutput). Both follow one order:
 * MAT flags resolved (status 2 on failure), target map loaded, map checked, source read, then
 * output written, each failure reported against the file it concerns with status 1. The unnamed
 * helpers decode a source MAT's levels and carry its entry-0 key over.
 */
#include "cli/indexed_output.h"

#include <algorithm>

#include "cli/commands.h"
#include "cli/picture_io.h"
#include "core/format/formats/gob.h"
#include "core/format/formats/mat.h"
#include "core/format/resample/resample.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge::cli {

// The excludes and needs rules mean toName is always present when toGob is, which
// loadTargetColourMap depends on.
void addIndexedOptions(CLI::App& command, IndexedFlags& flags) {
    auto* cmp = command.add_option("--to-cmp", flags.toCmp, "With --depth 8: the colour map written against (a CMP file)");
    auto* gob = command.add_option("--to-gob", flags.toGob, "With --depth 8: a GOB or GOO holding that colour map");
    auto* name = command.add_option("--to-name", flags.toName, "With --to-gob: the colour map's file name inside it");
    cmp->excludes(gob);
    gob->needs(name);
    name->needs(gob);
    command.add_flag("--dither", flags.dither, "With --depth 8: Floyd-Steinberg error diffusion");
    command.add_flag("--allow-self-lit", flags.allowSelfLit,
                     "With --depth 8: also use the colours that stay bright in the dark");
}

// Precedence is --to-cmp, then --to-gob, then the built-in palette.
ColourMap loadTargetColourMap(const IndexedFlags& flags) {
    if (flags.toCmp) return readCmp(*flags.toCmp);
    if (flags.toGob) {
        if (auto map = readgobcmp(*flags.toGob, *flags.toName)) return *map;
        throw Error("no entry named " + *flags.toName);
    }
    return ColourMap{DefaultPalette()};
}

// Uses the same precedence as loadTargetColourMap, so a message names the file the map actually
// came from.
std::string targetColourMapSource(const IndexedFlags& flags) {
    return flags.toCmp ? *flags.toCmp : flags.toGob ? *flags.toGob : std::string("built-in colour map");
}

std::optional<ColourMap> loadTargetColourMapOrReport(const IndexedFlags& flags) {
    try {
        return loadTargetColourMap(flags);
    } catch (const Error& e) {
        reportFailure(targetColourMapSource(flags), e.what());
        return std::nullopt;
    }
}

bool colourMapUsableOrReport(const ColourMap& map, const QuantiseSettings& settings, const IndexedFlags& flags) {
    try {
        // Called only for the Error it raises when no entry is left; its result is discarded.
        usableEntries(map.palette, map.lightTables(), settings);
        return true;
    } catch (const Error& e) {
        reportFailure(targetColourMapSource(flags), e.what());
        return false;
    }
}

// The key is copied only when the output is transparent; self-lit colours are excluded unless
// --allow-self-lit is given.
IndexedMatSettings indexedSettings(const MatOutput& output, const IndexedFlags& flags) {
    MatWriteSettings written = output.settings;
    if (written.transparent) written.key = output.key.key();
    return indexedMatSettings(written, flags.dither, !flags.allowSelfLit);
}

Picture quantiseForBmp(const Picture& picture, const ColourMap& map, const IndexedFlags& flags) {
    QuantiseSettings settings;
    settings.dither = flags.dither;
    settings.excludeSelfLit = !flags.allowSelfLit;
    return quantise(picture, map.palette, map.lightTables(), settings);
}

int writeIndexedMatOutput(const std::vector<std::string>& inputs, const std::string& output,
                          const MatOutputFlags& flags, const IndexedFlags& indexed) {
    const std::optional<MatOutput> resolved = matOutput(flags);
    if (!resolved) return ExitUsage;
    const std::optional<ColourMap> map = loadTargetColourMapOrReport(indexed);
    if (!map) return ExitFailure;
    // The map is checked before any input is loaded, so an unusable map fails without reading the
    // pictures.
    if (!colourMapUsableOrReport(*map, indexedSettings(*resolved, indexed).quantise, indexed)) return ExitFailure;
    const LoadedCels loaded = loadCels(inputs, *resolved);
    // A non-zero status from loading is passed on unchanged.
    if (loaded.status) return loaded.status;
    const std::vector<Picture>& pictures = loaded.cels;
    try {
        writeIndexedMat(output, pictures, indexedTarget(*map),
                        indexedSettings(*resolved, indexed));
    } catch (const Error& e) {
        reportFailure(output, e.what());
        return ExitFailure;
    }
    return 0;
}

namespace {

// The levels of every cel, from level 0 on, while they have the game's sizes (a file written by
// another rule keeps the levels that fit it), at most 4.
// A file cut inside a level it declares is refused, as convert refuses it.
std::vector<std::vector<Picture>> texturesOf(const MatFile& mat, const Palette768& from) {
    const Palette colours = pictureColours(from);
    // At most 4 levels are kept, however many the file holds.
    int levels = std::min(mat.levelsPresent(), 4);
    // The declared count is clamped to 1..4: declared 4 with only 2 present gives 2 < 4 and the
    // file is refused; declared 0 still needs level 0.
    if (levels < std::clamp(mat.mipCountDeclared(), 1, 4)) throw Error(msg::ReadBeyondEnd);
    std::vector<std::vector<Picture>> textures;
    for (int cel = 0; cel < static_cast<int>(mat.textures().size()); ++cel) {
        std::vector<Picture> texture;
        for (int k = 0; k < levels; ++k) {
            Picture level = mat.decode(cel, k, colours);
            // Level k must be the base size shifted right by k. For a 64x32 texture level 2 must
            // be 16x8; the first mismatch lowers the level count for this cel and every later one.
            if (level.width() != mat.width() >> k || level.height() != mat.height() >> k) {
                levels = k;
                break;
            }
            texture.push_back(std::move(level));
        }
        textures.push_back(std::move(texture));
    }
    // Cels decoded before the count dropped are cut back, so every cel ends up with the same
    // number of levels.
    for (std::vector<Picture>& texture : textures) texture.resize(static_cast<std::size_t>(levels));
    return textures;
}

// Whether the source keys its 8-bit textures on entry 0 (a texture header says Transparent).
bool keyedOnEntryZero(const MatFile& mat) {
    // A 16-bit texture has no palette entries, so it is never keyed on entry 0.
    if (mat.sixteenBit()) return false;
    return std::any_of(mat.textures().begin(), mat.textures().end(),
                       [](const MatTextureLocation& t) { return t.header.Transparent != 0; });
}

// An 8-bit level as 32-bit colour whose pixels of entry 0, and those the key covers when one
// is given, are transparent.
Picture withEntryZeroClear(const Picture& level, const std::optional<ColourKey>& key) {
    Picture out = level.converted(PixelFormat::Bgra32);
    for (int y = 0; y < level.height(); ++y)
        for (int x = 0; x < level.width(); ++x) {
            // Entry 0 is tested on the 8-bit index, the colour key on the converted BGRA pixel;
            // byte 3 of each 4-byte pixel is alpha.
            const bool clear = level.row(y)[x] == TransparentIndex || (key && key->covers(out.pixel(x, y)));
            if (clear) out.row(y)[4 * static_cast<std::size_t>(x) + 3] = 0;
        }
    return out;
}

// A keyed source stays keyed: its entry-0 pixels stay 0 and no other pixel takes 0; --trans
// adds the key on top.
void keepEntryZero(std::vector<std::vector<Picture>>& textures, QuantiseSettings& settings) {
    for (std::vector<Picture>& texture : textures)
        for (Picture& level : texture) level = withEntryZeroClear(level, settings.transparency);
    // The key is now held in the alpha channel, so it is cleared from the settings and is not
    // applied a second time.
    settings.transparency = ColourKey{};
    settings.keyOverAlpha = false;
}

}  // namespace

int remapMatOutput(const std::string& input, const std::string& output, const Palette768& from,
                   const MatOutputFlags& flags, const IndexedFlags& indexed) {
    const std::optional<MatOutput> resolved = matOutput(flags);
    if (!resolved) return ExitUsage;
    const std::optional<ColourMap> map = loadTargetColourMapOrReport(indexed);
    if (!map) return ExitFailure;
    std::vector<std::vector<Picture>> textures;
    QuantiseSettings settings = indexedSettings(*resolved, indexed).quantise;
    try {
        const MatFile mat = readMat(input);
        // A flat-colour material has no pixels to remap.
        if (mat.isColourMaterial()) throw Error(MatFlatColour);
        textures = texturesOf(mat, from);
        if (keyedOnEntryZero(mat)) keepEntryZero(textures, settings);
    } catch (const Error& e) {
        reportFailure(input, e.what());
        return ExitFailure;
    }
    // The map is checked only after the source is read, because keepEntryZero may have changed the
    // settings the check uses.
    if (!colourMapUsableOrReport(*map, settings, indexed)) return ExitFailure;
    try {
        const IndexedTarget target = indexedTarget(*map);
        writeFileAtomic(output, encodeIndexedMatLevels(textures, target, settings));
    } catch (const Error& e) {
        reportFailure(output, e.what());
        return ExitFailure;
    }
    return 0;
}

}  // namespace celforge::cli
