/*
 * Pins down the preset outlines in two ways: broad checks over every listed name, and exact corner
 * points for a few chosen shapes. The broad checks feed rows of name, point count and rectangle to
 * the lookup by name, then hand each outline to a polygon model. The exact checks call the shape
 * functions directly and compare within 1e-6. Rectangles of zero width or with edges that are not
 * finite, and unknown names, get rows or tests of their own.
 */
#include <QtTest>

#include "MvPolygonModel.h"
#include "MvPresetOutlines.h"
#include "ShapeFixture.h"

class TestMvPresetOutlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot ending in _data first, then calls its partner once for each row added
    // there.
    void everyOutline_data();
    void everyOutline();
    void knownOutlines_data();
    void knownOutlines();
    void zeroWidthCollapsesOntoCentreLine_data();
    void zeroWidthCollapsesOntoCentreLine();
    void unknownNameGivesNothing();
};

void TestMvPresetOutlines::everyOutline_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("rect");

    const QList<QPair<QString, int>> counts{
        {"arrow", 7},        {"check", 4},          {"cross", 12}, {"direction", 6},
        {"doubleArrow", 10}, {"heart", 101},        {"lightning", 11}, {"minus", 4},
        {"moon", 101},       {"parallelogram", 4},  {"plus", 12},  {"rightTriangle", 3},
        {"roundRectangle", 56}, {"star", 10},       {"trapezoid", 4}};
    // The size check and the contains() check together tie this table to names(): a new preset
    // without an entry here fails before a single row is added, so it cannot go untested.
    QCOMPARE(MvPresetOutlines::names().size(), counts.size());
    for (const auto &[name, count] : counts) {
        QVERIFY(MvPresetOutlines::names().contains(name));
        QTest::addRow("%s square", qPrintable(name)) << name << count << QRectF(100, 200, 80, 80);
        // The cross turns about the centre, so it only keeps to a square.
        if (name != "cross")
            QTest::addRow("%s wide", qPrintable(name)) << name << count << QRectF(-50, 10, 400, 40);
    }
}

void TestMvPresetOutlines::everyOutline()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QRectF, rect);

    const QPolygonF outline = MvPresetOutlines::outline(name, rect);
    // Comes first because a mismatch ends the test here, so first() and last() below are not
    // reached with an empty polygon.
    QCOMPARE(outline.size(), count);
    // Open: the polygon model closes it.
    QVERIFY(outline.first() != outline.last());
    // Arithmetic in doubles can land a point a rounding error outside the edge; growing the
    // rectangle by 1e-9 on each side lets that through and nothing larger.
    const QRectF inside = rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
    for (const QPointF &p : outline)
        QVERIFY2(inside.contains(p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

    // The canvas turns it into a polygon item: closed, inset by half the line width.
    MvPolygonModel polygon;
    polygon.setLineWidth(2);
    polygon.fitToPoints(outline, QPointF(0, 0));
    // Closing repeats the first point at the end, so the 7 points of the arrow become 8.
    QCOMPARE(polygon.points()->count(), count + 1);
    QCOMPARE(polygon.points()->polygon().first(), polygon.points()->polygon().last());
    QVERIFY(polygon.boundingRect().contains(outline.boundingRect()));
}

void TestMvPresetOutlines::knownOutlines_data()
{
    QTest::addColumn<QPolygonF>("actual");
    QTest::addColumn<QPolygonF>("expected");

    // In 400 x 40 the bar keeps 50 clear at each end, an eighth of the width, and 16.7 above and
    // below, which leaves it 300 long and 6.6 thick.
    QTest::newRow("minus") << MvPresetOutlines::minusOutline(QRectF(0, 0, 400, 40))
                           << QPolygonF{{50, 16.7}, {350, 16.7}, {350, 23.3}, {50, 23.3}};
    QTest::newRow("parallelogram") << MvPresetOutlines::parallelogramOutline(QRectF(0, 0, 100, 50), false)
                                   << QPolygonF{{20, 0}, {0, 50}, {80, 50}, {100, 0}};
    // Mirroring takes x to 100 - x, so (20, 0) becomes (80, 0). The expected list starts with the
    // image of (100, 0), which is (0, 0).
    QTest::newRow("parallelogram mirrored") << MvPresetOutlines::parallelogramOutline(QRectF(0, 0, 100, 50), true)
                                            << QPolygonF{{0, 0}, {80, 0}, {100, 50}, {20, 50}};
    QTest::newRow("trapezoid") << MvPresetOutlines::trapezoidOutline(QRectF(0, 0, 100, 50))
                               << QPolygonF{{12, 0}, {0, 50}, {100, 50}, {88, 0}};
    // The rectangle starts at (10, 10) rather than at the origin, so a result that leaves out the
    // offset fails. Its far corner is (40, 30).
    QTest::newRow("right triangle") << MvPresetOutlines::rightTriangleOutline(QRectF(10, 10, 30, 20), false)
                                    << QPolygonF{{10, 10}, {10, 30}, {40, 30}};
    QTest::newRow("right triangle mirrored") << MvPresetOutlines::rightTriangleOutline(QRectF(10, 10, 30, 20), true)
                                             << QPolygonF{{40, 10}, {40, 30}, {10, 30}};
    // The arrow's table points down; fitted it points up.
    const QPolygonF arrow = MvPresetOutlines::arrowOutline(QRectF(0, 0, 40, 40));
    // y grows downwards, so a tip at 4.07 lies above the shaft's end at 36.07.
    QTest::newRow("arrow tip and shaft end") << QPolygonF{arrow[6], arrow[2]}
                                             << QPolygonF{{19.999431, 4.0680851}, {13.1712236, 36.06808511}};
    // The plus turned by 45 degrees: its top arm's corner (23.3, 5) about the centre (20, 20).
    const QPolygonF cross = MvPresetOutlines::crossOutline(QRectF(0, 0, 40, 40));
    // Sine and cosine of 45 degrees are the same number. The corner's offset (3.3, -15) turns into
    // (18.3 * s, -11.7 * s), which puts it at about (32.94, 11.73).
    const double s = std::sqrt(0.5);
    QTest::newRow("cross corner") << QPolygonF{cross[0]}
                                  << QPolygonF{{20 + (3.3 + 15) * s, 20 + (3.3 - 15) * s}};
    // Rectangles whose corners or centre overflow the double range, or are not numbers at all,
    // give no outline rather than infinite points.
    QTest::newRow("arrow of a rectangle past the largest double")
        << MvPresetOutlines::arrowOutline(QRectF(1e308, 0, 1.5e308, 40)) << QPolygonF();
    // Each number alone is finite, but 1e308 + 1e308 passes the largest double, about 1.8e308, so
    // the right edge becomes infinite.
    QTest::newRow("parallelogram of a rectangle past the largest double")
        << MvPresetOutlines::parallelogramOutline(QRectF(1e308, 0, 1e308, 50), false) << QPolygonF();
    QTest::newRow("trapezoid of a rectangle past the lowest double")
        << MvPresetOutlines::trapezoidOutline(QRectF(-1e308, 0, -1e308, 50)) << QPolygonF();
    // Here the bottom edge overflows, so y has to be guarded as well as x.
    QTest::newRow("mirrored right triangle of a rectangle past the largest double")
        << MvPresetOutlines::rightTriangleOutline(QRectF(0, 1e308, 10, 1e308), true) << QPolygonF();
    QTest::newRow("cross of a rectangle with a NaN edge")
        << MvPresetOutlines::crossOutline(QRectF(qQNaN(), 0, 40, 40)) << QPolygonF();
}

void TestMvPresetOutlines::knownOutlines()
{
    QFETCH(QPolygonF, actual);
    QFETCH(QPolygonF, expected);
    QVERIFY(samePoints(actual, expected, 1e-6));
}

void TestMvPresetOutlines::zeroWidthCollapsesOntoCentreLine_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : MvPresetOutlines::names()) {
        if (name != "cross") // turned, it leaves the centre line
            QTest::newRow(qPrintable(name)) << name;
    }
}

void TestMvPresetOutlines::zeroWidthCollapsesOntoCentreLine()
{
    QFETCH(QString, name);
    const QPolygonF outline = MvPresetOutlines::outline(name, QRectF(30, 0, 0, 50));
    // Checked before the positions, because dividing by the width of 0 would show up as NaN or
    // infinity.
    QVERIFY(allFinite(outline));
    for (const QPointF &p : outline)
        QCOMPARE(p.x(), 30.0);
}

void TestMvPresetOutlines::unknownNameGivesNothing()
{
    QVERIFY(MvPresetOutlines::outline(QStringLiteral("hexagon"), QRectF(0, 0, 10, 10)).isEmpty());
    QVERIFY(MvPresetOutlines::outline(QString(), QRectF(0, 0, 10, 10)).isEmpty());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvPresetOutlines)
#include "tst_mvpresetoutlines.moc"

#include <QtQml/qqmlextensionplugin.h>

// The registry of the fixtures is declared in QML with the model classes.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
