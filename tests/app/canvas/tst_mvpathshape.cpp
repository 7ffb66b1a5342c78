/*
 * Checks how MvPathShape wipes a stroke with a circle, what it paints afterwards, and when it
 * smooths a point list into curves. The wiping cases set a stroke width and points, call eraseAt()
 * and compare the pieces it leaves. The painting cases let the shape add its geometry to a
 * NanoPainter and read the recorded commands back from the tessellator as a string of letters, so
 * no pixels are compared. Null pieces mean the shape was not wiped and paints its points; an empty
 * list means it was wiped away and paints nothing.
 */
#include "MvPathShape.h"
#include "NanoPainter.h"
#include "NanoTessellator.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using Pieces = QList<QPolygonF>;

namespace {

bool samePoints(const QPolygonF &a, const QPolygonF &b)
{
    // The sizes are compared first, so that b[i] below stays inside b. Cut points come out of a
    // square root, so each coordinate may differ by 1e-6 instead of having to match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-6 || std::abs(a[i].y() - b[i].y()) > 1e-6)
            return false;
    }
    return true;
}

bool samePieces(const Pieces &a, const Pieces &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!samePoints(a[i], b[i]))
            return false;
    }
    return true;
}

QByteArray describePieces(const Pieces &pieces)
{
    QByteArray text;
    for (const QPolygonF &piece : pieces) {
        text += '[';
        for (const QPointF &p : piece)
            text += QByteArray::number(p.x()) + ',' + QByteArray::number(p.y()) + ' ';
        text += "] ";
    }
    return text;
}

// The path commands as letters: M move, L line, B curve (quadratic segments arrive as cubics),
// Z close.
QString shapeCommandLetters(const NanoTessellator &tess)
{
    QStringList out;
    const float *c = tess.commands();
    // commandCount() counts floats, not commands: each command is its code followed by its
    // coordinates. A move or line takes 1 + 2 = 3 slots, a curve 1 + 6 = 7, a close 1. A wrong
    // step would read a coordinate as a code and spoil every letter after it.
    for (int i = 0; i < tess.commandCount();) {
        switch (int(c[i])) {
        case NanoTessellator::CmdMoveTo: out << QStringLiteral("M"); i += 3; break;
        case NanoTessellator::CmdLineTo: out << QStringLiteral("L"); i += 3; break;
        case NanoTessellator::CmdBezierTo: out << QStringLiteral("B"); i += 7; break;
        case NanoTessellator::CmdClose: out << QStringLiteral("Z"); i += 1; break;
        default: out << QStringLiteral("W"); i += 2; break;
        }
    }
    return out.join(QString());
}

// The end point of the last curve command.
QPointF lastCurveEnd(const NanoTessellator &tess)
{
    const float *c = tess.commands();
    QPointF end;
    for (int i = 0; i < tess.commandCount();) {
        switch (int(c[i])) {
        // The code sits at i, the two control points fill i + 1 to i + 4, and the end point is the
        // last pair. Without a curve the result stays (0, 0), so callers ask only when they expect
        // one.
        case NanoTessellator::CmdBezierTo: end = QPointF(c[i + 5], c[i + 6]); i += 7; break;
        case NanoTessellator::CmdClose: i += 1; break;
        case NanoTessellator::CmdMoveTo:
        case NanoTessellator::CmdLineTo: i += 3; break;
        default: i += 2; break;
        }
    }
    return end;
}

// A zig-zag of n points.
QPolygonF zigzag(int n)
{
    QPolygonF points;
    // The height alternates between 0 and 10, so zigzag(3) is (0, 0), (10, 10), (20, 0).
    for (int i = 0; i < n; ++i)
        points << QPointF(10.0 * i, (i % 2) * 10.0);
    return points;
}

// Opens the path-building hook to the test.
class OpenPathShape : public MvPathShape
{
public:
    using MvPathShape::addGeometry;
    using MvPathShape::hasGeometry;
};

QString paintedCommands(OpenPathShape &shape)
{
    // Each call uses a fresh painter and path, so the letters hold this shape's commands alone and
    // two calls in one test do not add up.
    NanoPainter painter(nullptr, 1.0f);
    painter.beginPath(QStringLiteral("shape"));
    shape.addGeometry(&painter);
    return shapeCommandLetters(*painter.tessellator());
}

} // namespace

class TestMvPathShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eraseAt_data();
    void eraseAt();
    void wipingSteps();
    void wipedAwayShapePaintsNothing();
    void smoothing_data();
    void smoothing();
    void piecesArePaintedInsteadOfThePoints();
    void propertySignals();
};

void TestMvPathShape::eraseAt_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<qreal>("strokeWidth");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Pieces>("pieces");

    const QPolygonF line{{0, 0}, {100, 0}};
    QTest::newRow("circle across the middle cuts the stroke in two")
        << line << 0.0 << QPointF(50, 0) << 10.0 << true
        << Pieces{{{0, 0}, {40, 0}}, {{60, 0}, {100, 0}}};
    // The circle reaches 0 + 10 / 2 = 5 and its centre lies 3 off the line. Half the chord is
    // sqrt(25 - 9) = 4, hence the cuts at 46 and 54.
    QTest::newRow("radius widened by half the stroke width")
        << line << 10.0 << QPointF(50, 3) << 0.0 << true
        << Pieces{{{0, 0}, {46, 0}}, {{54, 0}, {100, 0}}};
    QTest::newRow("miss keeps a copy of the points")
        << line << 4.0 << QPointF(50, 30) << 5.0 << false << Pieces{line};
    // The reach is 5 + 4 / 2 = 7, exactly the distance to the line. A tangent must count as a
    // miss, or a stroke would be split at a single point.
    QTest::newRow("touching only the widened edge is a miss")
        << line << 4.0 << QPointF(50, 7) << 5.0 << false << Pieces{line};

    const QPolygonF five{{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}};
    // The circle spans 35 to 65. It swallows the segment from 40 to 60 with both its points and
    // shortens the segment on either side.
    QTest::newRow("covered segment reaching into its neighbours")
        << five << 0.0 << QPointF(50, 0) << 15.0 << true
        << Pieces{{{0, 0}, {20, 0}, {35, 0}}, {{65, 0}, {80, 0}}};
    QTest::newRow("cut at the start drops the first point")
        << five << 0.0 << QPointF(0, 0) << 5.0 << true
        << Pieces{{{5, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}}};
    QTest::newRow("cut at the end drops the last point")
        << five << 0.0 << QPointF(80, 0) << 5.0 << true
        << Pieces{{{0, 0}, {20, 0}, {40, 0}, {60, 0}, {75, 0}}};

    const QPolygonF four{{0, 0}, {10, 0}, {20, 0}, {100, 0}};
    // The circle spans 10.1 to 49.9. The entry at 10.1 is 0.1 past the point (10, 0), so the run
    // ends at that point and gets no extra one beside it. The exit at 49.9 is far from any point
    // and is added.
    QTest::newRow("entry within 0.2 of the segment start is not added")
        << four << 0.0 << QPointF(30, 0) << 19.9 << true
        << Pieces{{{0, 0}, {10, 0}}, {{49.9, 0}, {100, 0}}};
    const QPolygonF mirrored{{100, 0}, {20, 0}, {10, 0}, {0, 0}};
    QTest::newRow("exit within 0.2 of the segment end is not added")
        << mirrored << 0.0 << QPointF(30, 0) << 19.9 << true
        << Pieces{{{100, 0}, {49.9, 0}}, {{10, 0}, {0, 0}}};

    // A U-turn crosses the circle twice: three runs survive.
    const qreal o = std::sqrt(12.0 * 12.0 - 10.0 * 10.0);
    // Both legs pass 10 from the centre of a circle of radius 12, so o is sqrt(44), about 6.63,
    // and each leg is cut near 43.37 and 56.63. The middle run goes round the turn and keeps its
    // two corners.
    QTest::newRow("stroke crossing the circle twice leaves three pieces")
        << QPolygonF{{0, 0}, {100, 0}, {100, 20}, {0, 20}} << 0.0 << QPointF(50, 10) << 12.0
        << true
        << Pieces{{{0, 0}, {50 - o, 0}},
                  {{50 + o, 0}, {100, 0}, {100, 20}, {50 + o, 20}},
                  {{50 - o, 20}, {0, 20}}};

    QTest::newRow("circle over the whole stroke leaves no piece")
        << QPolygonF{{0, 0}, {10, 0}} << 2.0 << QPointF(5, 0) << 20.0 << true << Pieces{};

    // Repeated points (a pen resting) give segments of zero length: they must neither divide
    // by zero nor count as touched when the circle is elsewhere.
    QTest::newRow("zero-length segment away from the circle is untouched")
        << QPolygonF{{0, 0}, {0, 0}, {50, 0}} << 0.0 << QPointF(25, 0) << 5.0 << true
        << Pieces{{{0, 0}, {0, 0}, {20, 0}}, {{30, 0}, {50, 0}}};
    QTest::newRow("zero-length segment inside the circle is wiped")
        << QPolygonF{{0, 0}, {50, 0}, {50, 0}, {100, 0}} << 0.0 << QPointF(50, 0) << 10.0 << true
        << Pieces{{{0, 0}, {40, 0}}, {{60, 0}, {100, 0}}};
    QTest::newRow("zero-length segment at the start under the circle")
        << QPolygonF{{0, 0}, {0, 0}, {50, 0}} << 0.0 << QPointF(0, 0) << 5.0 << true
        << Pieces{{{5, 0}, {50, 0}}};
    QTest::newRow("stroke of two equal points under the circle is wiped")
        << QPolygonF{{7, 7}, {7, 7}} << 2.0 << QPointF(8, 7) << 1.0 << true << Pieces{};
    QTest::newRow("stroke of two equal points beside the circle stays")
        << QPolygonF{{7, 7}, {7, 7}} << 2.0 << QPointF(20, 7) << 1.0 << false
        << Pieces{{{7, 7}, {7, 7}}};

    // The reach is 1.5 + 1 = 2.5 and the point is 2 away. In the next row it is 4 away and stays.
    QTest::newRow("one-point stroke under the circle is wiped")
        << QPolygonF{{5, 5}} << 2.0 << QPointF(5, 7) << 1.5 << true << Pieces{};
    QTest::newRow("one-point stroke beside the circle stays")
        << QPolygonF{{5, 5}} << 2.0 << QPointF(5, 9) << 1.5 << false << Pieces{{{5, 5}}};
}

void TestMvPathShape::eraseAt()
{
    QFETCH(QPolygonF, points);
    QFETCH(qreal, strokeWidth);
    QFETCH(QPointF, centre);
    QFETCH(qreal, radius);
    QFETCH(bool, changed);
    QFETCH(Pieces, pieces);

    MvPathShape shape;
    shape.setStrokeWidth(strokeWidth);
    shape.polygon()->setPolygon(points);
    // Pieces exist only once a wipe has been tried. A miss makes them too, as one copy of the
    // points, so the check after eraseAt() holds for either result.
    QVERIFY(!shape.erasePieces());
    QCOMPARE(shape.eraseAt(centre, radius), changed);
    QVERIFY(shape.erasePieces());
    QVERIFY2(samePieces(*shape.erasePieces(), pieces), describePieces(*shape.erasePieces()).constData());
    // Wiping never touches the shape's own points: the eraser commits the pieces itself.
    QCOMPARE(shape.polygon()->polygon(), points);
}

void TestMvPathShape::wipingSteps()
{
    MvPathShape shape;
    shape.setStrokeWidth(0);
    shape.polygon()->setPolygon({{0, 0}, {100, 0}});

    // Pieces made by a step are cut again by the next.
    QVERIFY(shape.eraseAt(QPointF(50, 0), 10));
    // This circle spans 75 to 85 and so cuts the second piece, 60 to 100, left by the first step.
    QVERIFY(shape.eraseAt(QPointF(80, 0), 5));
    QVERIFY2(samePieces(*shape.erasePieces(),
                        {{{0, 0}, {40, 0}}, {{60, 0}, {75, 0}}, {{85, 0}, {100, 0}}}),
             describePieces(*shape.erasePieces()).constData());
    // A step over a gap changes nothing.
    QVERIFY(!shape.eraseAt(QPointF(50, 0), 5));
    QCOMPARE(shape.erasePieces()->size(), 3);

    shape.clearErasePieces();
    QVERIFY(!shape.erasePieces());
    // The next wipe starts again from the points.
    QVERIFY(!shape.eraseAt(QPointF(50, 50), 1));
    QCOMPARE(shape.erasePieces()->size(), 1);
    QCOMPARE(shape.erasePieces()->first(), shape.polygon()->polygon());
}

void TestMvPathShape::wipedAwayShapePaintsNothing()
{
    OpenPathShape shape;
    shape.polygon()->setPolygon({{0, 0}, {10, 0}});
    QVERIFY(shape.hasGeometry());
    QVERIFY(shape.eraseAt(QPointF(5, 0), 50));
    // The list is empty but not null. hasGeometry() must go by that list and not fall back to the
    // points, which are still there.
    QVERIFY(shape.erasePieces()->isEmpty());
    QVERIFY(!shape.hasGeometry());
    QCOMPARE(paintedCommands(shape), QString());
    // Nothing is left to wipe.
    QVERIFY(!shape.eraseAt(QPointF(5, 0), 50));

    shape.clearErasePieces();
    QVERIFY(shape.hasGeometry());
    QCOMPARE(paintedCommands(shape), QStringLiteral("ML"));
}

void TestMvPathShape::smoothing_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<QString>("commands");

    // A curve leaves each of the first 15 points and ends halfway to the next, so a last line is
    // needed to reach point 16.
    QTest::newRow("16 points are smoothed")
        << zigzag(16) << true << QStringLiteral("M") + QString(15, u'B') + QStringLiteral("L");
    QTest::newRow("15 points stay a polyline")
        << zigzag(15) << true << QStringLiteral("M") + QString(14, u'L');
    QTest::newRow("16 points without smoothing stay a polyline")
        << zigzag(16) << false << QStringLiteral("M") + QString(15, u'L');
    // Sixteen points with the last equal to the first: the path is closed instead of getting the
    // last line.
    QPolygonF loop = zigzag(15);
    loop << loop.first();
    QTest::newRow("smoothed stroke whose ends meet is closed")
        << loop << true << QStringLiteral("M") + QString(15, u'B') + QStringLiteral("Z");
}

void TestMvPathShape::smoothing()
{
    QFETCH(QPolygonF, points);
    QFETCH(bool, smooth);
    QFETCH(QString, commands);

    NanoPainter painter(nullptr, 1.0f);
    painter.beginPath();
    MvPathShape::addPointList(&painter, points, smooth);
    QCOMPARE(shapeCommandLetters(*painter.tessellator()), commands);
    if (commands.contains(u'B')) {
        // Each curve ends halfway between its control point and the next point.
        const qsizetype n = points.size();
        // For zigzag(16) the last two points are (140, 0) and (150, 10), so the last curve must
        // end at (145, 5).
        QCOMPARE(lastCurveEnd(*painter.tessellator()), (points[n - 2] + points[n - 1]) / 2);
    }
}

void TestMvPathShape::piecesArePaintedInsteadOfThePoints()
{
    OpenPathShape shape;
    shape.setStrokeWidth(0);
    QPolygonF points;
    // 41 points, 5 apart, from 0 to 200. The wipe below spans 157.5 to 177.5 and leaves 32 points
    // and a cut point on the left, 33 in all, and a cut point and 5 points on the right, 6 in all.
    for (int i = 0; i <= 40; ++i)
        points << QPointF(5.0 * i, 0);
    shape.polygon()->setPolygon(points);
    shape.setAutoSmoothDrawing(true);
    QCOMPARE(paintedCommands(shape), QStringLiteral("M") + QString(40, u'B') + QStringLiteral("L"));

    // Cut into a long run (smoothed) and a short one (a polyline).
    QVERIFY(shape.eraseAt(QPointF(167.5, 0), 10));
    QCOMPARE(shape.erasePieces()->size(), 2);
    const int longRun = int(shape.erasePieces()->at(0).size());
    const int shortRun = int(shape.erasePieces()->at(1).size());
    QVERIFY(longRun >= MvPathShape::SmoothMinPoints);
    QVERIFY(shortRun < MvPathShape::SmoothMinPoints);
    // Each piece starts with its own move and is smoothed or not by its own length: here M, 32
    // curves and a line, then M and 5 lines.
    QCOMPARE(paintedCommands(shape), QStringLiteral("M") + QString(longRun - 1, u'B')
                                         + QStringLiteral("LM") + QString(shortRun - 1, u'L'));
}

void TestMvPathShape::propertySignals()
{
    MvPathShape shape;
    QSignalSpy smooth(&shape, &MvPathShape::autoSmoothDrawingChanged);
    QSignalSpy highlighted(&shape, &MvPathShape::highlightedChanged);
    QSignalSpy colour(&shape, &MvPathShape::highlightedColorChanged);

    // The default is checked first, because yellow must be a real change for the count of 1 below
    // to mean anything. The second call of each pair sets the same value and must stay silent.
    QCOMPARE(shape.highlightedColor(), QColor(Qt::black));
    shape.setAutoSmoothDrawing(true);
    shape.setAutoSmoothDrawing(true);
    shape.setHighlighted(true);
    shape.setHighlighted(true);
    shape.setHighlightedColor(Qt::yellow);
    shape.setHighlightedColor(Qt::yellow);
    QCOMPARE(smooth.count(), 1);
    QCOMPARE(highlighted.count(), 1);
    QCOMPARE(colour.count(), 1);
}

#include "MvTestFamily.h"
// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
MV_TEST_MAIN(TestMvPathShape)
#include "tst_mvpathshape.moc"
