/*
 * Checks two static functions of MvItemPicture on synthetic window pictures, without opening a
 * window. Qt Test runs `compose` and `showsOnly` once per row of the matching `_data` slot, and
 * the column names and types there must agree with the QFETCH lines. Items are given in window
 * units and pixels in device pixels, so rows with ratio 2 show whether the two are kept apart.
 */
#include "MvItemPicture.h"
#include "MvTestFamily.h"

#include <QColor>
#include <QImage>
#include <QTest>

namespace {

// A window picture whose every pixel tells where it is: red = x, green = y (in pixels).
QImage windowPicture(int width, int height, qreal ratio)
{
    // Both coordinates must stay below 256 to fit a colour channel; the largest picture used here
    // is 200 x 200, so no two pixels share a colour.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    }
    // The ratio changes no pixel data: a 200 x 200 picture at ratio 2 stands for a window of 100 x
    // 100 units.
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage underlay(const QColor &colour)
{
    // Smaller than the items in the rows, so a blue pixel expected at (25, 35) also shows that the
    // grab is spread over the item and not drawn at its own size.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

// An item's picture made from its window's picture, with what lies outside the window taken
// from the item's own grab.
class TestMvItemPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compose_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("item");       // in the window, in window units
        QTest::addColumn<QImage>("underlay");
        QTest::addColumn<QSize>("size");        // of the picture, in pixels
        QTest::addColumn<QPoint>("at");          // a pixel of the picture
        QTest::addColumn<QColor>("expected");

        const QImage blue = underlay(Qt::blue);
        // Picture pixel (5, 7) lies at (10 + 5, 20 + 7) = (15, 27) in the window, which is the
        // expected red and green.
        QTest::newRow("inside the window") << 1.0 << QRectF(10, 20, 30, 40) << blue << QSize(30, 40)
                                           << QPoint(5, 7) << QColor(15, 27, 0);
        QTest::newRow("out left and above: the window's part") << 1.0 << QRectF(-10, -20, 30, 40) << blue
                                                               << QSize(30, 40) << QPoint(12, 25) << QColor(2, 5, 0);
        // Pixel (5, 5) falls at (-5, -15), which no window pixel covers.
        QTest::newRow("out left and above: the grab's part") << 1.0 << QRectF(-10, -20, 30, 40) << blue
                                                             << QSize(30, 40) << QPoint(5, 5) << QColor(Qt::blue);
        QTest::newRow("out right and below: the grab's part") << 1.0 << QRectF(90, 90, 30, 40) << blue
                                                              << QSize(30, 40) << QPoint(25, 35) << QColor(Qt::blue);
        QTest::newRow("out right, no grab: white") << 1.0 << QRectF(90, 10, 30, 40) << QImage() << QSize(30, 40)
                                                   << QPoint(25, 5) << QColor(Qt::white);
        // The item starts at window pixel (20, 40), so (6, 8) reads (26, 48), and 30 x 40 units
        // give 60 x 80 pixels.
        QTest::newRow("high density: pixel for pixel") << 2.0 << QRectF(10, 20, 30, 40) << blue << QSize(60, 80)
                                                       << QPoint(6, 8) << QColor(26, 48, 0);
    }

    void compose()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRectF, item);
        QFETCH(QImage, underlay);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const QImage window = windowPicture(int(100 * ratio), int(100 * ratio), ratio);
        const QImage picture = MvItemPicture::compose(window, item, underlay);
        // Compared first because a failed QCOMPARE leaves the function, so no pixel is read from a
        // picture of the wrong size.
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.pixelColor(at), expected);
    }

    // Whether the item's part of the window is nothing but one colour: a white window with one
    // red pixel at `dot` (in window pixels; none when negative).
    void showsOnly_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("item");  // in the window, in window units
        QTest::addColumn<QPoint>("dot");
        QTest::addColumn<bool>("only");

        QTest::newRow("all white") << 1.0 << QRectF(10, 20, 30, 40) << QPoint(-1, -1) << true;
        // The item covers x 10 to 39 and y 20 to 59, so this dot is its last pixel and (40, 60) in
        // the next row is just past it.
        QTest::newRow("a dot inside") << 1.0 << QRectF(10, 20, 30, 40) << QPoint(39, 59) << false;
        QTest::newRow("a dot just outside") << 1.0 << QRectF(10, 20, 30, 40) << QPoint(40, 60) << true;
        QTest::newRow("partly out: a dot in the shown part") << 1.0 << QRectF(80, -10, 30, 40) << QPoint(99, 0)
                                                             << false;
        QTest::newRow("partly out: the shown part white") << 1.0 << QRectF(80, -10, 30, 40) << QPoint(70, 5)
                                                          << true;
        // With no pixel to look at the answer is false, even though the window is all white.
        QTest::newRow("wholly outside: nothing to tell") << 1.0 << QRectF(120, 10, 30, 40) << QPoint(-1, -1)
                                                         << false;
        // At ratio 2 the item covers pixels 20 to 79 across and 40 to 119 down.
        QTest::newRow("high density: a dot in the item's pixels") << 2.0 << QRectF(10, 20, 30, 40)
                                                                  << QPoint(79, 119) << false;
        QTest::newRow("high density: a dot beyond them") << 2.0 << QRectF(10, 20, 30, 40) << QPoint(80, 120)
                                                         << true;
    }

    void showsOnly()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRectF, item);
        QFETCH(QPoint, dot);
        QFETCH(bool, only);
        QImage window(int(100 * ratio), int(100 * ratio), QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::white);
        if (dot.x() >= 0)
            window.setPixel(dot, qRgb(255, 0, 0));
        window.setDevicePixelRatio(ratio);
        QCOMPARE(MvItemPicture::showsOnly(window, item, QColor(Qt::white)), only);
    }

    // One zero side is enough: the width is 0 while the height is 5.
    void itemOfNoSizeHasNoPicture()
    {
        QVERIFY(MvItemPicture::compose(windowPicture(10, 10, 1), QRectF(2, 2, 0, 5), QImage()).isNull());
    }
};

MV_TEST_MAIN(TestMvItemPicture)
#include "tst_mvitempicture.moc"
