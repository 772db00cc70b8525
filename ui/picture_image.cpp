/*
 * Converts between the core's Picture and QImage in both directions. Paletted pictures become
 * Indexed8 images with a 256-entry colour table, and other formats are widened row by row through
 * rowToBgr24 into BGR888. The keyed variant builds ARGB32, either copying a picture's own alpha or
 * zeroing the pixels the colour key covers. Going back, a QImage whose alpha leaves some pixel
 * below 255 becomes a Bgra32 picture, and any other image becomes Bgr24.
 */
#include "ui/picture_image.h"

#include <cstring>
#include <vector>

namespace celforge::ui {
namespace {

// The colour table always has 256 entries, so every index byte maps to a colour. Rows are copied
// one at a time because QImage pads each scan line to four bytes.
QImage indexedImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = picture.palette()[static_cast<std::size_t>(i)];
        table[i] = qRgb(e.red, e.green, e.blue);
    }
    image.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y) std::memcpy(image.scanLine(y), picture.row(y), picture.rowBytes());
    return image;
}

// Every non-paletted format goes through the core's own widening, so what is shown is the
// colour the readout and the writers see.
QImage bgrImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y) rowToBgr24(picture, y, image.scanLine(y));
    return image;
}

// Its own alpha, as stored.
QImage alphaImage(const Picture& picture) {
    // Reads four bytes per pixel, taking byte 2 as red, 1 as green, 0 as blue and 3 as alpha, the
    // order fromQImage writes.
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, in += 4) out[x] = qRgba(in[2], in[1], in[0], in[3]);
    }
    return image;
}

// Qt gives many opaque images an alpha channel; only one that hides something keeps it.
bool hidesAnything(const QImage& argb) {
    // Stops at the first pixel below 255. An image that is opaque everywhere costs a scan of every
    // pixel before returning false.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return true;
    }
    return false;
}

}  // namespace

QImage toQImage(const Picture& picture) {
    if (picture.empty()) return {};
    // Pal8 is the only format drawn through a colour table; every other format goes through
    // bgrImage.
    return picture.format() == PixelFormat::Pal8 ? indexedImage(picture) : bgrImage(picture);
}

QImage toQImageKeyed(const Picture& picture, ColourKey key) {
    if (picture.empty()) return {};
    // A picture's own alpha wins, and the key is not applied to it at all.
    if (picture.hasAlpha()) return alphaImage(picture);
    const int w = picture.width();
    QImage image(w, picture.height(), QImage::Format_ARGB32);
    // One row buffer of w * 3 bytes is reused for every scan line; a 100-pixel row needs 300
    // bytes.
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        rowToBgr24(picture, y, bgr.data());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const Rgb colour{bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]};
            // Bytes 3x+2, 3x+1 and 3x are red, green and blue of pixel x. A keyed pixel becomes 0
            // (fully transparent), and every other pixel gets alpha 255 from qRgb.
            out[x] = key.covers(colour) ? 0u : qRgb(colour.r, colour.g, colour.b);
        }
    }
    return image;
}

Picture fromQImage(const QImage& image) {
    if (image.isNull()) return {};
    if (image.hasAlphaChannel()) {
        // The test runs on an ARGB32 copy so that every source format is read the same way. If no
        // pixel is below 255, the copy is dropped and the image takes the 24-bit path without its
        // alpha.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        if (hidesAnything(argb)) {
            Picture picture(image.width(), image.height(), PixelFormat::Bgra32);
            for (int y = 0; y < picture.height(); ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                std::uint8_t* out = picture.row(y);
                // Each ARGB32 word is unpacked into bytes in the order blue, green, red, alpha.
                for (int x = 0; x < picture.width(); ++x, out += 4)
                    out[0] = static_cast<std::uint8_t>(qBlue(in[x])), out[1] = static_cast<std::uint8_t>(qGreen(in[x])),
                    out[2] = static_cast<std::uint8_t>(qRed(in[x])), out[3] = static_cast<std::uint8_t>(qAlpha(in[x]));
            }
            return picture;
        }
    }
    Picture picture(image.width(), image.height(), PixelFormat::Bgr24);
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    // After conversion each BGR888 scan line already has Bgr24's byte order, so only the padding
    // differs and each row is copied whole.
    for (int y = 0; y < picture.height(); ++y) std::memcpy(picture.row(y), bgr.constScanLine(y), picture.rowBytes());
    return picture;
}

}  // namespace celforge::ui
