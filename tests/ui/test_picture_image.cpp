// Picture <-> QImage conversion for display and the clipboard.
#include <QTest>

#include "core/system/errors.h"
#include "ui/picture_image.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

// qRgb makes the colour fully opaque, so it can be compared with pixels of opaque images.
QRgb rgbOf(Rgb c) { return qRgb(c.r, c.g, c.b); }

// A picture of the format with a different colour at every pixel: each pixel of a 7 x 5
// picture set from a colour ramp, stored through the format's own narrowing.
Picture ramp(PixelFormat format) {
    // Every pixel gets a different colour. Red is x*36 (0..216), green is y*60 (0..240) and blue
    // is 200 - x*20 (200..80); for example, (3, 2) gives (108, 120, 140).
    Picture picture(7, 5, format);
    // All 256 palette entries are filled so that a Pal8 picture has colours to store. The third
    // component wraps at 8 bits: i = 40 gives 280, which is stored as 24.
    for (int i = 0; i < 256; ++i)
        picture.palette()[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                          static_cast<std::uint8_t>(i * 7), 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, Rgb{static_cast<std::uint8_t>(x * 36), static_cast<std::uint8_t>(y * 60),
                                       static_cast<std::uint8_t>(200 - x * 20)});
    return picture;
}

}  // namespace

class TestPictureImage : public QObject {
    Q_OBJECT
private slots:
    // The format is passed as an int so that PixelFormat needs no metatype declaration for the
    // data column.
    void everyFormatShowsThePixelColours_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("8-bit") << int(PixelFormat::Pal8);
        QTest::newRow("5-5-5") << int(PixelFormat::Rgb555);
        QTest::newRow("5-6-5") << int(PixelFormat::Rgb565);
        QTest::newRow("24-bit") << int(PixelFormat::Bgr24);
    }
    void everyFormatShowsThePixelColours() {
        QFETCH(int, format);
        const Picture picture = ramp(static_cast<PixelFormat>(format));
        // Each pixel is compared with picture.pixel, the colour after the format's narrowing, and
        // not with the ramp input, so the check also holds for lossy formats.
        const QImage image = toQImage(picture);
        QCOMPARE(image.size(), QSize(7, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) QCOMPARE(image.pixel(x, y), rgbOf(picture.pixel(x, y)));
    }

    void bit15OfA555WordIsNotShown() {
        Picture picture(2, 1, PixelFormat::Rgb555);
        // 0x7FFF sets all three 5-bit channels with bit 15 clear, which is white. 0xFC00 is bit 15
        // plus the red bits 10..14, which shows as pure red.
        const std::uint16_t words[2] = {0x7FFF, 0xFC00};  // white without bit 15; red with it
        std::memcpy(picture.data(), words, sizeof words);
        const QImage image = toQImage(picture);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(1, 0), qRgb(255, 0, 0));
    }

    void eightBitUsesThePicturesOwnPalette() {
        Picture picture(1, 1, PixelFormat::Pal8);
        // The entry {10, 20, 30} shows as qRgb(30, 20, 10), so the first component is blue.
        // Changing the entry changes the next conversion, so the palette is read on each call.
        picture.palette()[0] = {10, 20, 30, 0};
        QCOMPARE(toQImage(picture).pixel(0, 0), qRgb(30, 20, 10));
        picture.palette()[0] = {200, 100, 50, 0};
        QCOMPARE(toQImage(picture).pixel(0, 0), qRgb(50, 100, 200));
    }

    void keyedImageLeavesOutWhatTheKeyCovers() {
        Picture picture(3, 2, PixelFormat::Rgb565);
        picture.fill(Rgb{255, 0, 0});
        picture.setPixel(1, 0, Rgb{0, 0, 255});
        picture.setPixel(2, 1, Rgb{0, 255, 0});
        // With tolerance 0 only exact matches go. The red fill survives 565 unchanged, so (0, 1)
        // and (0, 0) become transparent while the blue and green pixels stay opaque.
        const QImage image = toQImageKeyed(picture, colourKeyOf({255, 0, 0}, 0));
        QCOMPARE(qAlpha(image.pixel(0, 1)), 0);  // the key itself
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(2, 1), qRgb(0, 255, 0));
    }

    // Within the tolerance on every channel: magenta and near-magenta go, black stays.
    void keyedImageWithAToleranceLeavesOutWhatLiesWithinIt() {
        Picture picture(3, 1, PixelFormat::Bgr24);
        picture.setPixel(0, 0, Rgb{255, 0, 255});
        picture.setPixel(1, 0, Rgb{250, 5, 250});
        picture.setPixel(2, 0, Rgb{0, 0, 0});
        // (250, 5, 250) is within 5 of (255, 0, 255) on every channel, which is inside 10; black
        // differs by 255.
        const QImage image = toQImageKeyed(picture, colourKeyOf({255, 0, 255}, 10));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(1, 0)), 0);
        QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 0));
    }

    void keyComparesShownColoursSoBit15DoesNotMatter() {
        Picture picture(2, 1, PixelFormat::Rgb555);
        // 0x001F is full blue in the low five bits, and 0x8000 adds only bit 15. Both pixels are
        // keyed out because the shown colours match.
        const std::uint16_t words[2] = {0x8000 | 0x001F, 0x001F};  // the same blue, bit 15 differs
        std::memcpy(picture.data(), words, sizeof words);
        const QImage image = toQImageKeyed(picture, colourKeyOf({0, 0, 255}, 0));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(1, 0)), 0);
    }

    // An empty input gives a null or empty output in each direction, including with a default
    // ColourKey.
    void emptyPictureGivesNullImageAndBack() {
        QVERIFY(toQImage(Picture()).isNull());
        QVERIFY(toQImageKeyed(Picture(), ColourKey{}).isNull());
        QVERIFY(fromQImage(QImage()).empty());
    }

    // A fully opaque ARGB32 image becomes Bgr24. The OR with 0xFF000000 matches rgbOf's opaque
    // alpha, and it changes nothing here because every alpha is already 255.
    void imageBecomesA24BitPicture() {
        QImage image(5, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgba(x * 50, y * 100, 7 * x + y, 255));
        const Picture picture = fromQImage(image);
        QCOMPARE(picture.format(), PixelFormat::Bgr24);
        QCOMPARE(picture.width(), 5);
        QCOMPARE(picture.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) QCOMPARE(rgbOf(picture.pixel(x, y)), image.pixel(x, y) | 0xFF000000u);
    }

    // Alpha below 255 makes the picture Bgra32 with alpha kept per pixel. The keyed display draws
    // that alpha even with a default key, while toQImage gives an image with no alpha channel.
    void imageThatHidesPixelsKeepsItsAlphaAndThePictureShowsIt() {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(10, 20, 30, 0));
        image.setPixel(1, 0, qRgba(40, 50, 60, 128));
        image.setPixel(2, 0, qRgba(70, 80, 90, 255));
        const Picture picture = fromQImage(image);
        QCOMPARE(picture.format(), PixelFormat::Bgra32);
        QCOMPARE(int(picture.alpha(0, 0)), 0);
        QCOMPARE(int(picture.alpha(1, 0)), 128);
        QCOMPARE(rgbOf(picture.pixel(2, 0)), qRgb(70, 80, 90));
        // The transparent display draws that alpha; the ordinary one ignores it.
        const QImage keyed = toQImageKeyed(picture, ColourKey{});
        QCOMPARE(qAlpha(keyed.pixel(1, 0)), 128);
        QCOMPARE(qAlpha(keyed.pixel(2, 0)), 255);
        QCOMPARE(toQImage(picture).hasAlphaChannel(), false);
    }

    // The whole Picture is compared with ==, so format, size and every pixel must survive the
    // round trip.
    void roundTripKeeps24BitPixels() {
        const Picture picture = ramp(PixelFormat::Bgr24);
        QVERIFY(fromQImage(toQImage(picture)) == picture);
    }
};

QTEST_MAIN(TestPictureImage)
#include "test_picture_image.moc"
