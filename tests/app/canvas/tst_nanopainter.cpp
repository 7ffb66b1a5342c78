/*
 * Drives the painter with paths, styles, transforms and variants, then compares the plain data
 * that comes out: tessellator commands, cached points, the number of recorded draws and the fields
 * of a paint. No pixels are rendered. The helpers turn the raw buffers into short strings and
 * points, so a failed comparison prints something readable. The stroke tests set width and dashes
 * first, then build the path and call stroke(), and only then read the cache. The far-reaching
 * fills also go straight to the triangulator, since a draw count does not tell which area is
 * covered.
 */
#include "NanoShapePainter.h"
#include "NanoTessellator.h"
#include "NanoTriangulator.h"

#include <QtTest>

#include <cmath>

namespace {

// Spans along x of the drawn pieces of a horizontal stroke ("0-5 7-13").
QString strokeSpans(const NanoTessellator &tess)
{
    // Only the first and last point of each cached path are read. That is enough for a straight
    // horizontal line, whose ends carry the extreme x values, but not for a bent stroke.
    const NanoPathCache &cache = tess.cache();
    QStringList out;
    for (int i = 0; i < cache.paths.count(); ++i) {
        const NanoPath &path = cache.paths[i];
        if (path.count < 2)
            continue;
        const NanoPoint *pts = cache.points.data() + path.first;
        const float a = std::min(pts[0].x, pts[path.count - 1].x);
        const float b = std::max(pts[0].x, pts[path.count - 1].x);
        out << QStringLiteral("%1-%2").arg(std::round(a * 100) / 100).arg(std::round(b * 100) / 100);
    }
    return out.join(QLatin1Char(' '));
}

QString painterCommandLetters(const NanoTessellator &tess)
{
    // The buffer is one flat run of floats, each code followed by its arguments, so a case must
    // step over exactly its own: 1 + 2 for a move or line, 1 + 6 for a curve, 1 for a close, 1 + 1
    // for the rest. A wrong step would read a coordinate as a code.
    QStringList out;
    const float *c = tess.commands();
    for (int i = 0; i < tess.commandCount();) {
        switch (int(c[i])) {
        case NanoTessellator::CmdMoveTo: out << QStringLiteral("M"); i += 3; break;
        case NanoTessellator::CmdLineTo: out << QStringLiteral("L"); i += 3; break;
        case NanoTessellator::CmdBezierTo: out << QStringLiteral("B"); i += 7; break;
        case NanoTessellator::CmdClose: out << QStringLiteral("Z"); i += 1; break;
        default: out << QStringLiteral("W"); i += 2; break;
        }
    }
    return out.join(QLatin1Char(' '));
}

QPointF lastCommandPoint(const NanoTessellator &tess)
{
    // Needs a last command that ends in a point: for "M B" the last two floats are the end of the
    // curve. After a close, or with an empty buffer, n - 2 is not the place of an x.
    const float *c = tess.commands();
    const int n = tess.commandCount();
    return QPointF(c[n - 2], c[n - 1]);
}

// Whether a triangle of the set covers the point.
bool covers(const NanoTriangleSet &set, const QPointF &p)
{
    auto vertex = [&](int k) {
        const quint32 i = set.indices.at(k);
        return QPointF(set.vertices.at(2 * i), set.vertices.at(2 * i + 1));
    };
    auto side = [](const QPointF &a, const QPointF &b, const QPointF &c) {
        return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    };
    for (int k = 0; k + 2 < set.indices.size(); k += 3) {
        const QPointF a = vertex(k), b = vertex(k + 1), c = vertex(k + 2);
        const double s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
        // Triangles may wind either way, so the signs must agree but can be all positive or all
        // negative, and zero counts a point on an edge as covered. For (0, 0), (10, 0), (0, 10)
        // the point (2, 2) gives 20, 60, 20 and is covered; (9, 9) gives 90, -80, 90 and is not.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
            return true;
    }
    return false;
}

// The pattern as a real file on disk, copied out of the test's resources.
QString localPatternFile()
{
    // The static directory lives until the program ends and then removes itself with the file, so
    // the returned path stays valid between rows.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pattern4x4.png"));
    if (!QFileInfo::exists(path))
        QFile::copy(QStringLiteral(":/nanotest/data/pattern4x4.png"), path);
    return path;
}

} // namespace

// Qt Test runs the private slots in declared order, once per row added by the matching _data slot.
// No painter is shared between slots, so none relies on state left by another.
class TestNanoPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dashesAreInStrokeWidths_data();
    void dashesAreInStrokeWidths();
    void dashPatternOfEarlierFrameNeedsSettingAgain();
    void addPolygon_data();
    void addPolygon();
    void polygonFromVariant_data();
    void polygonFromVariant();
    void transformsComposeInOrder_data();
    void transformsComposeInOrder();
    void fiveArgumentArcIsClockwise();
    void imagePattern_data();
    void imagePattern();
    void degenerateLinearGradientPointsDown();
    void brushFromVariant_data();
    void brushFromVariant();
    void emptyPathRecordsNothing();
    void concaveFillReachingFarOut_data();
    void concaveFillReachingFarOut();
    void paintFollowsTransformAtStyleTime();
};

void TestNanoPainter::dashesAreInStrokeWidths_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<qreal>>("pattern");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("spans");

    // Lengths are multiplied by the width: 3 and 1 become a dash of 6 and a gap of 2, and the
    // offset 0.5 becomes 1. The first dash has thus 5 units left, the next runs 7-13 and the third
    // 15-21.
    QTest::newRow("width 2, [3, 1], offset 0.5") << 2.0 << QList<qreal>{3, 1} << 0.5
                                                 << QStringLiteral("0-5 7-13 15-21");
    // Dashes of 6 and gaps of 3: the third dash would run 18-24 but is cut at the line's end.
    QTest::newRow("width 3, [2, 1]") << 3.0 << QList<qreal>{2, 1} << 0.0
                                     << QStringLiteral("0-6 9-15 18-21");
    QTest::newRow("empty pattern strokes solid") << 2.0 << QList<qreal>{} << 0.0
                                                 << QStringLiteral("0-21");
    // A pattern that sums to 0 would never advance along the line, so it has to act like an empty
    // one.
    QTest::newRow("pattern [0, 0] from a document strokes solid") << 2.0 << QList<qreal>{0, 0}
                                                                  << 0.0 << QStringLiteral("0-21");
}

void TestNanoPainter::dashesAreInStrokeWidths()
{
    QFETCH(double, width);
    QFETCH(QList<qreal>, pattern);
    QFETCH(double, offset);
    QFETCH(QString, spans);

    NanoPainter painter(nullptr, 1.0f);
    painter.setStrokeWidth(width);
    painter.setDashPattern(pattern);
    painter.setDashOffset(offset);
    painter.beginPath(QStringLiteral("line"));
    painter.moveTo(QPointF(0, 0));
    painter.lineTo(QPointF(21, 0));
    painter.stroke();
    QCOMPARE(strokeSpans(*painter.tessellator()), spans);
    QCOMPARE(painter.recordedDrawCount(), 1);
}

void TestNanoPainter::dashPatternOfEarlierFrameNeedsSettingAgain()
{
    NanoPainter painter(nullptr, 1.0f);
    auto strokeLine = [&] {
        painter.beginPath();
        painter.moveTo(QPointF(0, 0));
        painter.lineTo(QPointF(20, 0));
        painter.stroke();
        return strokeSpans(*painter.tessellator());
    };
    // No width has been set yet and the dashes come out 4 units long, so the painter starts with
    // width 1.
    painter.setDashPattern({4, 4});
    QCOMPARE(strokeLine(), QStringLiteral("0-4 8-12 16-20"));

    // The reset keeps the pattern but stops applying it, so the same line now comes out in one
    // piece.
    painter.reset(nullptr, true);
    QCOMPARE(strokeLine(), QStringLiteral("0-20"));

    painter.setStrokeWidth(1);  // a width makes the kept pattern current again
    QCOMPARE(strokeLine(), QStringLiteral("0-4 8-12 16-20"));
}

void TestNanoPainter::addPolygon_data()
{
    QTest::addColumn<QPolygonF>("polygon");
    QTest::addColumn<QString>("commands");

    // The repeated first point becomes a close instead of a third line, so four points give only M
    // L L Z.
    QTest::newRow("closing point gives a closed triangle")
        << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}}) << QStringLiteral("M L L Z");
    QTest::newRow("open polyline") << QPolygonF({{0, 0}, {10, 0}, {10, 10}})
                                   << QStringLiteral("M L L");
    QTest::newRow("two points give one segment") << QPolygonF({{0, 0}, {10, 0}})
                                                 << QStringLiteral("M L");
    QTest::newRow("one point gives nothing") << QPolygonF({{3, 3}}) << QString();
}

void TestNanoPainter::addPolygon()
{
    QFETCH(QPolygonF, polygon);
    QFETCH(QString, commands);

    NanoPainter painter(nullptr, 1.0f);
    painter.beginPath();
    painter.addPolygon(polygon);
    QCOMPARE(painterCommandLetters(*painter.tessellator()), commands);
}

void TestNanoPainter::polygonFromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QPolygonF>("points");

    const QPolygonF triangle({{0, 0}, {10, 0}, {10, 10}});
    QTest::newRow("polygon") << QVariant::fromValue(triangle) << triangle;
    QTest::newRow("point list") << QVariant::fromValue(QList<QPointF>(triangle.begin(), triangle.end()))
                                << triangle;
    QTest::newRow("variant list of points")
        << QVariant(QVariantList{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}) << triangle;
    QTest::newRow("flat numbers, odd tail ignored")
        << QVariant(QVariantList{0, 0, 10, 0, 10, 10, 99}) << triangle;
    QTest::newRow("a single number gives no point") << QVariant(QVariantList{5}) << QPolygonF();
    QTest::newRow("nothing") << QVariant() << QPolygonF();
}

void TestNanoPainter::polygonFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(QPolygonF, points);
    QCOMPARE(NanoShapePainter::polygonFromVariant(value), points);
}

void TestNanoPainter::transformsComposeInOrder_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<QPointF>("mapped");

    // A pre call acts before the transform already there: 1 is scaled to 2, then moved to 12. With
    // post calls 1 is moved to 11, then scaled to 22.
    QTest::newRow("pre: scale acts first") << false << QPointF(12, 0);
    QTest::newRow("post: translation acts first") << true << QPointF(22, 0);
}

void TestNanoPainter::transformsComposeInOrder()
{
    QFETCH(bool, post);
    QFETCH(QPointF, mapped);

    NanoShapePainter painter(nullptr);
    if (post) {
        painter.postTranslate(10, 0);
        painter.postScale(2, 2);
    } else {
        painter.preTranslate(10, 0);
        painter.preScale(2, 2);
    }
    QCOMPARE(painter.transform().map(QPointF(1, 0)), mapped);
    // The tessellator maps path points with the same transform.
    painter.beginPath();
    painter.moveTo(1, 0);
    QCOMPARE(lastCommandPoint(*painter.tessellator()), mapped);
}

void TestNanoPainter::fiveArgumentArcIsClockwise()
{
    // Clockwise from 0 to 90 degrees is a quarter circle (one segment) ending below the centre;
    // counter-clockwise would take the long way round in three.
    NanoShapePainter painter(nullptr);
    painter.beginPath();
    painter.addArc(0, 0, 10, 0, 90);
    QCOMPARE(painterCommandLetters(*painter.tessellator()), QStringLiteral("M B"));
    const QPointF end = lastCommandPoint(*painter.tessellator());
    // The end point (0, 10) is compared with a margin, because the cosine of 90 degrees does not
    // come out as exactly 0 in floating point.
    QVERIFY(std::fabs(end.x()) < 1e-4 && std::fabs(end.y() - 10) < 1e-4);
}

void TestNanoPainter::imagePattern_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("isBrush");

    QTest::newRow("local file") << QUrl::fromLocalFile(localPatternFile()) << true;
    QTest::newRow("qrc with leading slash") << QUrl(QStringLiteral("qrc:/nanotest/data/pattern4x4.png"))
                                            << true;
    QTest::newRow("qrc without leading slash") << QUrl(QStringLiteral("qrc:nanotest/data/pattern4x4.png"))
                                               << true;
    QTest::newRow("missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/x.png")) << false;
    QTest::newRow("ftp scheme") << QUrl(QStringLiteral("ftp://example.org/x.png")) << false;
    QTest::newRow("http scheme") << QUrl(QStringLiteral("http://example.org/x.png")) << false;
}

void TestNanoPainter::imagePattern()
{
    QFETCH(QUrl, url);
    QFETCH(bool, isBrush);

    NanoShapePainter painter(nullptr);
    const QVariant value = painter.imagePattern(url);
    if (!isBrush) {
        // The type is checked before the value, because value<QColor>() also converts from other
        // types and would hide a wrong one.
        QCOMPARE(value.metaType().id(), QMetaType::QColor);
        QCOMPARE(value.value<QColor>(), QColor(Qt::black));
        return;
    }
    QCOMPARE(value.metaType(), QMetaType::fromType<NanoBrush>());
    const NanoBrush brush = value.value<NanoBrush>();
    QCOMPARE(brush.image().size(), QSize(4, 4));
    // Without a part the pattern spans the whole image.
    QCOMPARE(brush.paint().extent[0], 4.0f);
    QCOMPARE(brush.paint().extent[1], 4.0f);
    QCOMPARE(brush.paint().image, 1);
}

void TestNanoPainter::degenerateLinearGradientPointsDown()
{
    // Equal points give the gradient neither length nor direction, so a fixed direction has to
    // stand in for a division by 0.
    const NanoBrush brush = NanoBrush::linearGradient(Qt::red, Qt::blue, QPointF(5, 5), QPointF(5, 5));
    const NanoPaint &p = brush.paint();
    // Direction (0, 1): the transform's first column is (dy, -dx) = (1, 0).
    QCOMPARE(p.xform[0], 1.0f);
    QCOMPARE(p.xform[1], 0.0f);
    QCOMPARE(p.xform[2], 0.0f);
    QCOMPARE(p.xform[3], 1.0f);
    QCOMPARE(p.feather, 1.0f);
}

void TestNanoPainter::brushFromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<NanoBrush>("brush");

    const NanoBrush gradient = NanoBrush::radialGradient(Qt::red, Qt::blue, QPointF(1, 2), 3, 9);
    QTest::newRow("brush") << QVariant::fromValue(gradient) << gradient;
    QTest::newRow("colour") << QVariant::fromValue(QColor(Qt::green)) << NanoBrush(Qt::green);
    QTest::newRow("colour name") << QVariant(QStringLiteral("red")) << NanoBrush(Qt::red);
    QTest::newRow("hex name") << QVariant(QStringLiteral("#0000ff")) << NanoBrush(Qt::blue);
}

void TestNanoPainter::brushFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(NanoBrush, brush);
    QVERIFY(NanoBrush::fromVariant(value) == brush);
}

void TestNanoPainter::emptyPathRecordsNothing()
{
    NanoPainter painter(nullptr, 1.0f);
    painter.beginPath(QStringLiteral("nothing"));
    painter.fill();
    painter.stroke();
    painter.beginPath(QStringLiteral("lone point"));
    painter.moveTo(QPointF(3, 3));
    painter.fill();
    painter.stroke();
    QCOMPARE(painter.recordedDrawCount(), 0);
}

void TestNanoPainter::paintFollowsTransformAtStyleTime()
{
    // A gradient set under a translation stays where it was set, whatever transform follows.
    NanoPainter painter(nullptr, 1.0f);
    painter.preTranslate(100, 0);
    // The box is centred on (5, 5) and the translation of 100 in force at this call goes into the
    // paint, so its x translation is 105. The resetTransform() that follows must not pull it back
    // to 5.
    painter.setFillStyle(NanoBrush::boxGradient(Qt::red, Qt::blue, QRectF(0, 0, 10, 10), 0, 1));
    painter.resetTransform();
    QCOMPARE(painter.tessellator()->state().fill.xform[4], 105.0f);
}

void TestNanoPainter::concaveFillReachingFarOut_data()
{
    // The first polygon is solid, the others are holes in it.
    QTest::addColumn<QList<QPolygonF>>("polygons");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");

    // The corner (50, 50) points inward. (60, 80) lies in the notch it leaves, since the edge from
    // (50, 50) to (0, 100) is at x = 20 when y = 80.
    QTest::newRow("concave polygon with a vertex at 1e9")
        << QList<QPolygonF>{QPolygonF({{0, 0}, {1e9, 0}, {50, 50}, {0, 100}})}
        << QPointF(10, 10) << QPointF(60, 80);
    QTest::newRow("square with a hole, corners at 1e12")
        << QList<QPolygonF>{QPolygonF({{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}}),
                            QPolygonF({{10, 10}, {20, 10}, {20, 20}, {10, 20}})}
        << QPointF(5, 5) << QPointF(15, 15);
    // The null point leaves out the inside check. The outside point does lie within the polygon as
    // given, but far beyond the range that the triangles keep, so nothing may cover it there.
    QTest::newRow("concave polygon wholly beyond 1e10")
        << QList<QPolygonF>{QPolygonF({{1e10, 1e10}, {3e10, 1e10}, {2e10, 1.5e10}, {2e10, 3e10}})}
        << QPointF() << QPointF(2e10, 1.2e10);

    // Found by the painter's fuzz target: well inside the range, yet Qt's triangulator crashed
    // on this cusp a million units long when given it at full size.
    QPainterPath cusp;
    cusp.moveTo(150, -1044330);
    cusp.lineTo(150, 225);
    cusp.cubicTo(150, 266.421356, 597.715210, 300, 1150, 300);
    cusp.cubicTo(1702.284790, 300, 2150, 266.421356, 2150, 225);
    cusp.cubicTo(2150, 183.578648, 1702.284790, 150, 1150, 150);
    cusp.lineTo(-1044330, 150);
    cusp.cubicTo(-467479.59375, 150, 150, -467479.59375, 150, -1044330);
    QTest::newRow("cusp a million units long") << cusp.toSubpathPolygons() << QPointF(0, 0)
                                               << QPointF(1e5, 1e5);
}

void TestNanoPainter::concaveFillReachingFarOut()
{
    QFETCH(QList<QPolygonF>, polygons);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);

    // Through the painter: the fill takes the triangulator route and must come back.
    NanoPainter painter(nullptr, 1.0f);
    painter.beginPath(QStringLiteral("far"));
    // asInverted() follows the polygon it turns into a hole, before the next one is added. The
    // first polygon is left solid.
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        painter.addPolygon(polygons.at(i));
        painter.closeSubpath();
        if (i > 0)
            painter.asInverted();
    }
    painter.fill();
    QCOMPARE(painter.recordedDrawCount(), 1);

    // The triangles keep what a view can show, within the triangulator's range.
    QPainterPath path;
    // The default odd-even rule of QPainterPath leaves the inner polygon open, so no counterpart
    // of asInverted() is needed here.
    for (const QPolygonF &polygon : std::as_const(polygons))
        path.addPolygon(polygon);
    const NanoTriangleSet set = nanoTriangulate(path);
    // 1 << 24 is 16777216, up to which a float holds every whole number exactly. Corners given at
    // 1e12 must come back cut to this range.
    for (const qreal v : set.vertices)
        QVERIFY2(std::abs(v) <= (1 << 24), qPrintable(QString::number(v)));
    // A point at (0, 0) counts as null, so this check runs only for rows with another inside
    // point.
    if (!inside.isNull())
        QVERIFY(covers(set, inside));
    QVERIFY(!covers(set, outside));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNanoPainter)
#include "tst_nanopainter.moc"
