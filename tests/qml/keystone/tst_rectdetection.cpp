// The rectangle detection as a pure function: edge maps drawn here, sides and corners checked.

#include "MvTestFamily.h"

#include "keystone/MvRectDetection.h"

#include <QPainter>
#include <QPolygon>
#include <QRandomGenerator>
#include <QtMath>

#include <functional>

namespace {

using Drawing = std::function<void(QImage &)>;

// A transparent edge map with opaque edges drawn by `draw`.
QImage edgeMap(int width, int height, const Drawing &draw = {})
{
    // QImage leaves its pixels uninitialised when built from a size, so the map must be filled
    // before anything is drawn on it.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The default Drawing is an empty std::function, and calling that would throw; without a
    // drawing the map stays fully transparent.
    if (draw)
        draw(image);
    return image;
}

// Points outside the map are dropped, so callers may follow a line past the border. The colour is
// opaque, so its premultiplied form is the same value and can go in directly.
void setEdge(QImage &image, int x, int y)
{
    if (image.rect().contains(x, y))
        image.setPixel(x, y, qRgba(255, 0, 0, 255));
}

// Lines of single pixels, as the painter rasterises them without antialiasing.
Drawing lines(const QList<QLine> &segments, int penWidth = 1, const QList<qreal> &dashes = {})
{
    // The captures are copies because the drawing runs later, inside edgeMap, when the caller's
    // temporary lists may be gone.
    return [=](QImage &image) {
        QPainter painter(&image);
        QPen pen(QColor(255, 0, 0), penWidth);
        // Dash lengths count in pen widths: {12, 4} with a pen of 2 means 24 pixels on and 8 off,
        // before the pen's caps.
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        painter.setPen(pen);
        for (const QLine &segment : segments)
            painter.drawLine(segment);
    };
}

// The pixels nearest the line x·cos θ + y·sin θ = ρ, one per column.
Drawing flatLine(double angle, double rho)
{
    // Solves the line equation for y, so sin θ must not be zero. One pixel per column leaves no
    // gaps only while the line climbs less than one row per column. At 46 degrees with ρ = 100,
    // column 0 gets row 139, and from column 145 on the rows are negative and setEdge drops them.
    return [=](QImage &image) {
        const double radians = qDegreesToRadians(angle);
        for (int x = 0; x < image.width(); ++x)
            setEdge(image, x, int(std::lround((rho - x * std::cos(radians)) / std::sin(radians))));
    };
}

// Scattered edge pixels that belong to no side.
void addNoise(QImage &image, double fraction, quint32 seed)
{
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    // A fraction of 0.01 on 640 x 480 gives 3072 draws. Points may coincide or land on a side, so
    // this is an upper limit on the added pixels; 0 adds none.
    const int count = int(image.width() * image.height() * fraction);
    for (int i = 0; i < count; ++i)
        setEdge(image, random.bounded(image.width()), random.bounded(image.height()));
}

double distance(const QPoint &a, const QPoint &b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

} // namespace

class TestRectDetection : public QObject
{
    Q_OBJECT

private slots:
    void rangeAndThresholdFollowTheMapSize_data();
    void rangeAndThresholdFollowTheMapSize();
    void emptyMapKeepsTheBorders();
    void axisAlignedOutlineGivesItsOwnCorners();
    void lineTakesItsSide_data();
    void lineTakesItsSide();
    void perspectiveBoardCorners_data();
    void perspectiveBoardCorners();
    void weakSideStaysAtTheBorder();
};

void TestRectDetection::rangeAndThresholdFollowTheMapSize_data()
{
    // The expected range is the map's diagonal as a whole number, and the threshold a tenth of its
    // shorter side: 1000 x 1500 has a diagonal of 1802.8, hence 1803, and 1000 / 10 = 100 votes.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxRho");
    QTest::addColumn<int>("threshold");
    QTest::newRow("640 x 480") << QSize(640, 480) << 800 << 48;
    QTest::newRow("1000 x 1500") << QSize(1000, 1500) << 1803 << 100;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 2203 << 108;
}

void TestRectDetection::rangeAndThresholdFollowTheMapSize()
{
    QFETCH(QSize, size);
    QFETCH(int, maxRho);
    QFETCH(int, threshold);
    // Both values depend on the size alone, so a blank map is enough.
    const MvRectDetection detection = MvRectDetection::detect(edgeMap(size.width(), size.height()), size);
    QCOMPARE(detection.maxRho, maxRho);
    QCOMPARE(detection.voteThreshold, threshold);
}

void TestRectDetection::emptyMapKeepsTheBorders()
{
    const MvRectDetection detection = MvRectDetection::detect(edgeMap(200, 150), QSize(200, 150));
    // The lists run left, top, right, bottom. Angle 0 is a vertical line at x = ρ, angle 90 a
    // level one at y = ρ.
    QCOMPARE(detection.lineAngles, QList<double>({ 0, 90, 0, 90 }));
    // The far borders lie at the width and height, 200 and 150, not at the last pixels 199 and
    // 149.
    QCOMPARE(detection.lineRhos, QList<double>({ 0, 0, 200, 150 }));
    // Corners run clockwise from the top left, the order the board polygons below use too.
    QCOMPARE(detection.corners, QList<QPoint>({ { 0, 0 }, { 200, 0 }, { 200, 150 }, { 0, 150 } }));
}

void TestRectDetection::axisAlignedOutlineGivesItsOwnCorners()
{
    const QImage edges = edgeMap(200, 150, [](QImage &image) {
        // The temporary painter ends with this statement, which leaves the image free for the next
        // painter; two cannot be active on one image.
        QPainter(&image).fillRect(QRect(40, 30, 121, 91), QColor(255, 0, 0));
        QPainter painter(&image);
        // With the default mode a transparent fill would change nothing; Clear erases the inside
        // and leaves a ring one pixel wide, columns 40 to 160 and rows 30 to 120.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(41, 31, 119, 89), Qt::transparent);
    });
    const MvRectDetection detection = MvRectDetection::detect(edges, edges.size());
    QCOMPARE(detection.lineAngles, QList<double>({ 0, 90, 0, 90 }));
    QCOMPARE(detection.lineRhos, QList<double>({ 40, 30, 160, 120 }));
    QCOMPARE(detection.corners, QList<QPoint>({ { 40, 30 }, { 160, 30 }, { 160, 120 }, { 40, 120 } }));
}

// Which side a single line becomes: steep lines left or right, flat ones top or bottom, by where
// they cross the picture's middle; a line through the middle itself is the far side.
void TestRectDetection::lineTakesItsSide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Drawing>("draw");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("rho");

    // The line x + y = 150 lies 150 / √2 = 106.07 from the origin and crosses the middle row 100
    // at x = 50, left of the centre.
    QTest::newRow("steep at 45 degrees: left") << QSize(200, 200) << lines({ { 0, 150, 150, 0 } })
                                               << int(MvRectDetection::Left) << 45.0 << 106.0;
    QTest::newRow("flat at 46 degrees: top") << QSize(200, 200) << flatLine(46, 100)
                                             << int(MvRectDetection::Top) << 46.0 << 100.0;
    // The normal of this line points at 167 degrees, where the cosine is negative: 40 · cos 167° +
    // 10 · sin 167° is about -36.7. It still crosses the middle row at x = 55, so a negative
    // distance must not decide the side.
    QTest::newRow("steep leaning back, negative distance: left")
        << QSize(200, 150) << lines({ { 40, 10, 70, 140 } }) << int(MvRectDetection::Left) << 167.0 << -37.0;
    // The crossing at x = 100 is exactly half the width, which counts as the far side.
    QTest::newRow("vertical through the middle: right") << QSize(200, 150) << lines({ { 100, 0, 100, 149 } })
                                                        << int(MvRectDetection::Right) << 0.0 << 100.0;
    QTest::newRow("level through the middle: bottom") << QSize(200, 150) << lines({ { 0, 75, 199, 75 } })
                                                      << int(MvRectDetection::Bottom) << 90.0 << 75.0;
    QTest::newRow("level near the bottom of a wide picture: bottom")
        << QSize(1920, 1080) << lines({ { 200, 1000, 1700, 1000 } }) << int(MvRectDetection::Bottom) << 90.0
        << 1000.0;
    // Both lines have 150 pixels, so a later line with the same votes must not replace the one at
    // distance 20.
    QTest::newRow("equal votes: the nearer line stays")
        << QSize(200, 150) << lines({ { 20, 0, 20, 149 }, { 40, 0, 40, 149 } }) << int(MvRectDetection::Left)
        << 0.0 << 20.0;
}

void TestRectDetection::lineTakesItsSide()
{
    QFETCH(QSize, size);
    QFETCH(Drawing, draw);
    QFETCH(int, side);
    QFETCH(double, angle);
    QFETCH(double, rho);
    const MvRectDetection detection = MvRectDetection::detect(edgeMap(size.width(), size.height(), draw), size);
    // Angles are expected in whole degrees and get no tolerance, unlike the distance.
    QCOMPARE(detection.lineAngles[side], angle);
    // A line between whole pixels splits its votes between two neighbouring distances.
    QVERIFY2(std::abs(detection.lineRhos[side] - rho) <= 1.0,
             qPrintable(QStringLiteral("distance %1, expected %2").arg(detection.lineRhos[side]).arg(rho)));
}

// Boards in perspective, drawn as the edge shader leaves them (two pixels wide), some with gaps
// and scattered noise: the corners come within 1 % of the picture's diagonal.
void TestRectDetection::perspectiveBoardCorners_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPolygon>("board");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<double>("noise");

    // Each polygon starts at the top left and goes clockwise, so that board[i] can be compared
    // with corners[i].
    const QPolygon leaningOut({ { 100, 80 }, { 520, 50 }, { 580, 430 }, { 60, 400 } });
    const QPolygon leaningIn({ { 60, 40 }, { 600, 90 }, { 540, 440 }, { 120, 420 } });
    const QPolygon wide({ { 300, 150 }, { 1650, 220 }, { 1560, 980 }, { 380, 1000 } });
    const QPolygon wideTilted({ { 150, 260 }, { 1500, 90 }, { 1780, 1010 }, { 240, 840 } });
    QTest::newRow("640 x 480, sides leaning out") << QSize(640, 480) << leaningOut << false << 0.0;
    QTest::newRow("640 x 480, sides leaning in") << QSize(640, 480) << leaningIn << false << 0.0;
    QTest::newRow("640 x 480, broken and noisy") << QSize(640, 480) << leaningOut << true << 0.01;
    QTest::newRow("640 x 480, leaning in, broken and noisy") << QSize(640, 480) << leaningIn << true << 0.01;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << wide << false << 0.0;
    QTest::newRow("1920 x 1080, broken and noisy") << QSize(1920, 1080) << wide << true << 0.01;
    QTest::newRow("1920 x 1080, tilted, broken and noisy") << QSize(1920, 1080) << wideTilted << true << 0.01;
}

void TestRectDetection::perspectiveBoardCorners()
{
    QFETCH(QSize, size);
    QFETCH(QPolygon, board);
    QFETCH(bool, broken);
    QFETCH(double, noise);

    QList<QLine> sides;
    // The modulo closes the outline: the fourth side runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        sides.append(QLine(board[i], board[(i + 1) % 4]));
    QImage edges = edgeMap(size.width(), size.height(),
                           lines(sides, 2, broken ? QList<qreal>({ 12, 4 }) : QList<qreal>()));
    addNoise(edges, noise, 7);

    const MvRectDetection detection = MvRectDetection::detect(edges, size);
    // One percent of the diagonal is 8 pixels at 640 x 480 and about 22 at 1920 x 1080.
    const double tolerance = std::hypot(size.width(), size.height()) / 100;
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(distance(detection.corners[i], board[i]) <= tolerance,
                 qPrintable(QStringLiteral("corner %1 at (%2, %3), board corner at (%4, %5)")
                                .arg(i)
                                .arg(detection.corners[i].x())
                                .arg(detection.corners[i].y())
                                .arg(board[i].x())
                                .arg(board[i].y())));
    }
}

// A bottom side too short to reach the threshold leaves the bottom border in its place.
void TestRectDetection::weakSideStaysAtTheBorder()
{
    const QPolygon board({ { 100, 80 }, { 520, 50 }, { 580, 430 }, { 60, 400 } });
    // The bottom side is replaced by a stub about 31 columns long, against a threshold of 48 votes
    // for this size.
    const QImage edges = edgeMap(640, 480, lines({ { board[0], board[1] }, { board[1], board[2] },
                                                   { board[3], board[0] }, { 300, 410, 330, 411 } }, 2));
    const MvRectDetection detection = MvRectDetection::detect(edges, edges.size());
    QCOMPARE(detection.lineAngles[MvRectDetection::Bottom], 90.0);
    QCOMPARE(detection.lineRhos[MvRectDetection::Bottom], 480.0);
    // The top corners touch only detected sides, so the usual 1 % of the diagonal, 8 pixels,
    // applies.
    QVERIFY(distance(detection.corners[0], board[0]) <= 8);
    QVERIFY(distance(detection.corners[1], board[1]) <= 8);
    // The lower corners are where the slanted sides meet the border, for example near x = 588 on
    // the right, so only their height is fixed.
    QCOMPARE(detection.corners[2].y(), 480);
    QCOMPARE(detection.corners[3].y(), 480);
}

MV_TEST_MAIN(TestRectDetection)
#include "tst_rectdetection.moc"
