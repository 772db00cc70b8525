// The tiled view: the displayed picture repeated from (0, 0) until the window is covered.
#include <QTest>

#include "ui/tiled_view.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

struct FakeSource : TiledSource {
    Picture picture;
    bool transparent = false;
    // This grey is what the tests look for to find any part of the window that no tile covered.
    QColor background{128, 128, 128};
    ColourKey key;  // black
    const Picture& displayedPicture() const override { return picture; }
    bool transparentDisplay() const override { return transparent; }
    ColourKey transparentKey() const override { return key; }
    QColor backgroundColour() const override { return background; }
};

// Blue everywhere, with marked corners, so every tile's position can be seen.
Picture marked(int w, int h) {
    // Every colour used has components of only 0 or 255, so the tests can compare the RGB565
    // picture's pixels exactly.
    Picture picture(w, h, PixelFormat::Rgb565);
    picture.fill(Rgb{0, 0, 255});
    // The top-left pixel is red, the top-right green and the bottom-right white, and the rest
    // stays blue. A red pixel marks where a tile starts, and the other marks show whether that
    // tile is whole.
    picture.setPixel(0, 0, Rgb{255, 0, 0});
    picture.setPixel(w - 1, 0, Rgb{0, 255, 0});
    picture.setPixel(w - 1, h - 1, Rgb{255, 255, 255});
    return picture;
}

// Renders the widget at its current size into an image.
QImage render(TiledView& view) { return view.grab().toImage(); }

// The tiled view of one picture, drawn once.
QImage tiled(const Picture& picture) {
    // The source is declared before the view, so it is destroyed after it. The view holds only the
    // pointer given to setSource.
    FakeSource source;
    source.picture = picture;
    TiledView view;
    view.setSource(&source);
    return render(view);
}

}  // namespace

class TestTiledView : public QObject {
    Q_OBJECT
private slots:
    void smallPictureCoversTheWholeWindow() {
        // The window is expected to start at 640 x 480. A 64 x 32 picture fills it with 10 columns
        // of 15 rows of tiles, and the loops check all four marks of each tile.
        const QImage shown = tiled(marked(64, 32));
        QCOMPARE(shown.size(), QSize(640, 480));
        for (int y = 0; y < 480; y += 32)
            for (int x = 0; x < 640; x += 64) {
                QCOMPARE(shown.pixel(x, y), qRgb(255, 0, 0));
                QCOMPARE(shown.pixel(x + 63, y), qRgb(0, 255, 0));
                QCOMPARE(shown.pixel(x + 63, y + 31), qRgb(255, 255, 255));
                QCOMPARE(shown.pixel(x + 10, y + 10), qRgb(0, 0, 255));
            }
        // Scans every pixel, so a gap of even one pixel between tiles or at an edge fails the
        // test.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) QVERIFY(shown.pixel(x, y) != qRgb(128, 128, 128));
    }

    void unevenPictureIsCutAtTheEdges() {
        // Tiles start at multiples of 100 and 70. The seventh tile in each direction starts at
        // (600, 420) and is cut to 40 x 60.
        const QImage shown = tiled(marked(100, 70));
        QCOMPARE(shown.pixel(600, 420), qRgb(255, 0, 0));  // the last, cut tile starts there
        // (639, 479) is pixel (39, 59) of the cut tile, which is plain blue. The white mark at
        // (99, 69) is never reached, so the tile was cut rather than squeezed to fit.
        QCOMPARE(shown.pixel(639, 479), qRgb(0, 0, 255));
    }

    void largePictureIsDrawnOnce() {
        const QImage shown = tiled(marked(1000, 1000));
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
        // Pixel 639 of the picture is blue, while its green mark at x = 999 lies outside the
        // window. The picture is drawn at full size, not shrunk.
        QCOMPARE(shown.pixel(639, 0), qRgb(0, 0, 255));
    }

    void transparentDisplayShowsTheBackground() {
        FakeSource source;
        source.picture = Picture(8, 8, PixelFormat::Bgr24);
        source.picture.fill(Rgb{0, 0, 0});
        // A red square inside a black picture. The default key in FakeSource is black, so the
        // black pixels are left out.
        source.picture.fill(2, 2, 2, 2, Rgb{255, 0, 0});
        source.transparent = true;
        source.background = QColor(255, 255, 0);
        TiledView view;
        view.setSource(&source);
        const QImage shown = render(view);
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 255, 0));
        // (42, 59) falls in tile column 5 and row 7, at picture pixel (2, 3), which is inside the
        // red square. The square is drawn on every tile, not only on the first.
        QCOMPARE(shown.pixel(8 * 5 + 2, 8 * 7 + 3), qRgb(255, 0, 0));
        source.transparent = false;
        // With transparency off, the black pixels are drawn again.
        QCOMPARE(render(view).pixel(0, 0), qRgb(0, 0, 0));
    }

    void transparentDisplayLeavesOutWhatTheKeyCovers() {
        FakeSource source;
        source.picture = Picture(4, 4, PixelFormat::Bgr24);
        source.picture.fill(Rgb{40, 200, 90});
        // The top-left 2 x 2 block is magenta, and that colour is made the key below.
        source.picture.fill(0, 0, 2, 2, Rgb{255, 0, 255});
        source.transparent = true;
        source.background = QColor(255, 255, 0);
        source.key = colourKeyOf({255, 0, 255}, 0);
        TiledView view;
        view.setSource(&source);
        const QImage shown = render(view);
        // (13, 9) is tile (3, 2) at picture pixel (1, 1), which is inside the magenta block. The
        // background shows through there.
        QCOMPARE(shown.pixel(4 * 3 + 1, 4 * 2 + 1), qRgb(255, 255, 0));  // magenta: the key
        QCOMPARE(shown.pixel(4 * 3 + 3, 4 * 2 + 3), qRgb(40, 200, 90));
        source.key = colourKeyOf({0, 0, 0}, 0);
        // Once the key is black, the magenta block is drawn as it is.
        QCOMPARE(render(view).pixel(4 * 3 + 1, 4 * 2 + 1), qRgb(255, 0, 255));
    }

    // The window grows like any other, and the tiles follow it to its new edges.
    void grownWindowIsCoveredToItsEdges() {
        FakeSource source;
        source.picture = marked(64, 32);
        TiledView view;
        view.setSource(&source);
        // Different minimum and maximum sizes show that the view is not fixed-size.
        QVERIFY(view.minimumSize() != view.maximumSize());
        view.resize(1000, 700);
        const QImage shown = render(view);
        QCOMPARE(shown.size(), QSize(1000, 700));
        // 960 = 15 × 64 and 672 = 21 × 32, so a new tile's red mark starts there.
        QCOMPARE(shown.pixel(960, 672), qRgb(255, 0, 0));  // a tile starts at every 64 x 32 step
        // (999, 699) is pixel (39, 27) of the last tile, which is blue, so that tile is cut at the
        // window's new edge.
        QCOMPARE(shown.pixel(999, 699), qRgb(0, 0, 255));
        // Samples every seventh pixel, which is enough to catch a strip that no tile covers.
        for (int y = 0; y < 700; y += 7)
            for (int x = 0; x < 1000; x += 7) QVERIFY(shown.pixel(x, y) != qRgb(128, 128, 128));
    }

    void noPictureDrawsNoTile() {
        FakeSource source;
        source.picture = marked(64, 32);
        TiledView view;
        view.setSource(&source);
        // The first render draws tiles, so the next render must not keep them.
        render(view);
        source.picture.clear();
        const QImage shown = render(view);
        // With the picture cleared, both far corners show only the background.
        QCOMPARE(shown.pixel(0, 0), qRgb(128, 128, 128));
        QCOMPARE(shown.pixel(639, 479), qRgb(128, 128, 128));
    }
};

QTEST_MAIN(TestTiledView)
#include "test_tiled_view.moc"
