#include "core/format/quantise/quantise.h"

#include <algorithm>
#include <vector>

#include "core/system/errors.h"

namespace celforge {

namespace {

Rgb entryColour(std::span<const std::uint8_t, 768> colours, int index) {
    const std::size_t at = static_cast<std::size_t>(3 * index);
    return {colours[at], colours[at + 1], colours[at + 2]};
}

Palette paletteOf(std::span<const std::uint8_t, 768> colours) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        const Rgb c = entryColour(colours, i);
        palette[static_cast<std::size_t>(i)] = {c.b, c.g, c.r, 0};
    }
    return palette;
}

Rgb pixelAt(const std::uint8_t* bgr, int x) {
    const std::size_t at = static_cast<std::size_t>(3 * x);
    return {bgr[at + 2], bgr[at + 1], bgr[at]};
}

// Which pixels of a row are transparent: those whose alpha is below 128 in a picture with alpha
// (unless the settings ask for the key), else those the key covers.
class TransparencyRule {
public:
    TransparencyRule(const Picture& picture, const QuantiseSettings& settings)
        : picture_(picture), settings_(settings), byAlpha_(picture.hasAlpha() && !settings.keyOverAlpha) {}

    bool operator()(int x, int y, Rgb colour) const {
        if (!settings_.transparency) return false;
        if (byAlpha_) return picture_.row(y)[static_cast<std::size_t>(x) * 4 + 3] < 128;
        return settings_.transparency->covers(colour);
    }

private:
    const Picture& picture_;
    const QuantiseSettings& settings_;
    bool byAlpha_;
};

// Each row through findAll; transparent pixels then take entry 0. A picture already in 24-bit
// blue, green, red is read in place.
void quantiseRows(const Picture& picture, NearestEntry& search, const QuantiseSettings& settings, Picture& out) {
    const TransparencyRule transparent(picture, settings);
    const bool inPlace = picture.format() == PixelFormat::Bgr24;
    std::vector<std::uint8_t> row(inPlace ? 0 : static_cast<std::size_t>(picture.width()) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* bgr = inPlace ? picture.row(y) : row.data();
        if (!inPlace) rowToBgr24(picture, y, row.data());
        std::uint8_t* indices = out.row(y);
        search.findAll(bgr, static_cast<std::size_t>(picture.width()), indices);
        if (!settings.transparency) continue;
        for (int x = 0; x < picture.width(); ++x)
            if (transparent(x, y, pixelAt(bgr, x))) indices[x] = TransparentIndex;
    }
}

// Floyd-Steinberg in 8-bit sRGB units: each pixel takes the error its neighbours passed on,
// is clamped to 0..255 and rounded half up, and passes on what its entry misses by, 7/16 ahead,
// 3/16 behind on the next row, 5/16 below and 1/16 ahead below. Rows run alternately left to
// right and right to left. Transparent pixels neither take error nor pass any on.
class Diffusion {
public:
    explicit Diffusion(int width) : current_(static_cast<std::size_t>(width + 2) * 3), next_(current_.size()) {}

    // The colour to look up for pixel x, with the error it received.
    Rgb adjusted(const std::uint8_t* bgr, int x, float value[3]) const {
        const float* err = at(current_, x);
        const Rgb source = pixelAt(bgr, x);
        const std::uint8_t channel[3] = {source.r, source.g, source.b};
        std::uint8_t rounded[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = std::clamp(static_cast<float>(channel[c]) + err[c], 0.0f, 255.0f);
            rounded[c] = static_cast<std::uint8_t>(value[c] + 0.5f);
        }
        return {rounded[0], rounded[1], rounded[2]};
    }

    void spread(int x, int step, const float value[3], Rgb chosen) {
        const std::uint8_t channel[3] = {chosen.r, chosen.g, chosen.b};
        float* ahead = at(current_, x + step);
        float* behindBelow = at(next_, x - step);
        float* below = at(next_, x);
        float* aheadBelow = at(next_, x + step);
        for (int c = 0; c < 3; ++c) {
            const float e = value[c] - static_cast<float>(channel[c]);
            ahead[c] += e * (7.0f / 16.0f);
            behindBelow[c] += e * (3.0f / 16.0f);
            below[c] += e * (5.0f / 16.0f);
            aheadBelow[c] += e * (1.0f / 16.0f);
        }
    }

    void nextRow() {
        std::swap(current_, next_);
        std::fill(next_.begin(), next_.end(), 0.0f);
    }

private:
    // One column of padding on each side takes the error that falls off the row.
    float* at(std::vector<float>& row, int x) const { return row.data() + static_cast<std::size_t>(x + 1) * 3; }
    const float* at(const std::vector<float>& row, int x) const { return row.data() + static_cast<std::size_t>(x + 1) * 3; }

    std::vector<float> current_, next_;
};

void ditherRows(const Picture& picture, std::span<const std::uint8_t, 768> colours, NearestEntry& search,
                const QuantiseSettings& settings, Picture& out) {
    const int width = picture.width();
    const TransparencyRule transparent(picture, settings);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    Diffusion diffusion(width);
    for (int y = 0; y < picture.height(); ++y) {
        rowToBgr24(picture, y, row.data());
        std::uint8_t* indices = out.row(y);
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            if (transparent(x, y, pixelAt(row.data(), x))) {
                indices[x] = TransparentIndex;
                continue;
            }
            float value[3];
            const int entry = search.find(diffusion.adjusted(row.data(), x, value));
            indices[x] = static_cast<std::uint8_t>(entry);
            diffusion.spread(x, step, value, entryColour(colours, entry));
        }
        diffusion.nextRow();
    }
}

}  // namespace

EntrySet selfLitEntries(std::span<const std::uint8_t, 768> colours, const LightTables& light) {
    constexpr std::size_t Darkest = 0, Brightest = 63 * 256;
    EntrySet glowing;
    for (std::size_t i = 0; i < 256; ++i) {
        const bool black = entryColour(colours, static_cast<int>(i)) == Rgb{0, 0, 0};
        if (!black && light[Darkest + i] == light[Brightest + i]) glowing.set(i);
    }
    return glowing;
}

EntrySet usableEntries(std::span<const std::uint8_t, 768> colours, const LightTables* light,
                       const QuantiseSettings& settings) {
    EntrySet usable = settings.allowed;
    if (settings.excludeSelfLit && light) usable &= ~selfLitEntries(colours, *light);
    if (settings.transparency) usable.reset(TransparentIndex);
    if (usable.none()) throw Error("No colour of the colour map may be used");
    return usable;
}

Picture quantise(const Picture& picture, std::span<const std::uint8_t, 768> colours, NearestEntry& search,
                 const QuantiseSettings& settings) {
    Picture out(picture.width(), picture.height(), PixelFormat::Pal8);
    out.palette() = paletteOf(colours);
    if (settings.dither)
        ditherRows(picture, colours, search, settings, out);
    else
        quantiseRows(picture, search, settings, out);
    return out;
}

Picture quantise(const Picture& picture, std::span<const std::uint8_t, 768> colours, const LightTables* light,
                 const QuantiseSettings& settings) {
    NearestEntry search(colours, usableEntries(colours, light, settings));
    return quantise(picture, colours, search, settings);
}

}  // namespace celforge
