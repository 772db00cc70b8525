#include "ui/picture_image.h"

#include <cstring>
#include <vector>

namespace celforge::ui {
namespace {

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

}  // namespace

QImage toQImage(const Picture& picture) {
    if (picture.empty()) return {};
    return picture.format() == PixelFormat::Pal8 ? indexedImage(picture) : bgrImage(picture);
}

QImage toQImageKeyed(const Picture& picture) {
    if (picture.empty()) return {};
    const int w = picture.width();
    QImage image(w, picture.height(), QImage::Format_ARGB32);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * 3);
    rowToBgr24(picture, picture.height() - 1, bgr.data());
    const QRgb key = qRgb(bgr[2], bgr[1], bgr[0]);
    for (int y = 0; y < picture.height(); ++y) {
        rowToBgr24(picture, y, bgr.data());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb colour = qRgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
            out[x] = colour == key ? 0u : colour;
        }
    }
    return image;
}

Picture fromQImage(const QImage& image) {
    if (image.isNull()) return {};
    Picture picture(image.width(), image.height(), PixelFormat::Bgr24);
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < picture.height(); ++y) std::memcpy(picture.row(y), bgr.constScanLine(y), picture.rowBytes());
    return picture;
}

}  // namespace celforge::ui
