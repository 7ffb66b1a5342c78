/*
 * Checks polygon code from two sides: static geometry, such as building outlines, reading points
 * from variants, mapping between items and hit tests, and an object that holds points and signals
 * its edits. Data functions supply rows to the slot of the same name, and callables travel through
 * the tables as values, so one slot can run many builders or edits. Geometric results are compared
 * with separate arithmetic, Qt's own mapping or hand-computed rows, and several cases run through
 * both the static and the object form. An expected warning has to be announced before the
 * operation that logs it.
 */
#include <QtTest>

#include <QQuickItem>

#include <cmath>
#include <functional>
#include <limits>

#include "KelboPolygon.h"

using Edit = std::function<void(KelboPolygon &)>;
// Test table columns need a registered metatype, so the callable types are declared here before
// addColumn<Edit>() and addColumn<Build>() use them.
Q_DECLARE_METATYPE(Edit)
using Build = std::function<QPolygonF()>;
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

constexpr qreal NaN = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal Inf = std::numeric_limits<qreal>::infinity();
// The largest finite double: Max / 2 + Max / 2 is still finite, while Max + Max is infinite. The
// range tests are built around that boundary.
constexpr qreal Max = std::numeric_limits<qreal>::max();

// Projects p onto the line through a and b and clamps the fraction t to 0..1, so beyond an end the
// distance is measured to that end, as for a round cap. For (0, 0) to (10, 0) and p = (13, 4), t
// is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5. Equal ends take t = 0, which avoids
// dividing by zero.
qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const qreal length2 = QPointF::dotProduct(ab, ab);
    const qreal t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// An empty polygon passes, since there is no point to object to.
bool allFinite(const QPolygonF &polygon)
{
    for (const QPointF &p : polygon) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

// The tolerance is absolute for each coordinate, so it also works for values near 0, where a
// relative comparison breaks down. The lists must have the same length and start at the same
// vertex.
bool fuzzyEqual(const QPolygonF &a, const QPolygonF &b, qreal tolerance = 1e-9)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > tolerance || std::abs(a[i].y() - b[i].y()) > tolerance)
            return false;
    }
    return true;
}

// Signed area (shoelace); positive means clockwise on screen, where y grows downwards.
qreal signedArea(const QPolygonF &p)
{
    qreal sum = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF &a = p[i];
        // The modulo joins the last point to the first, so open lists need no closing point. For
        // (0, 0), (10, 0), (10, 10), (0, 10) the terms are 0, 100, 100 and 0, which gives an area
        // of 100.
        const QPointF &b = p[(i + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2;
}

// half is half the side: square({50, 0}, 20) spans x from 30 to 70 and y from -20 to 20.
QPolygonF square(const QPointF &centre, qreal half)
{
    return KelboPolygon::polygonFromRect(
        QRectF(centre - QPointF(half, half), centre + QPointF(half, half)));
}

// Announces a single warning and has to run before the code that logs it. Qt Test fails the test
// function if the warning does not come, so this also asserts that the problem is reported.
void expectFailWarning()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] KelboPolygon")));
}

} // namespace

// Has no fields: each test function builds the polygons it needs, so the functions can run singly
// and in any order.
class TestKelboPolygon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- closing ------------------------------------------------------------------------

    void makeClosed_data()
    {
        // The rule behind the rows: fewer than two points stay as they are, and longer lists get
        // their first point appended unless the last one already matches it.
        QTest::addColumn<QPolygonF>("input");
        QTest::addColumn<QPolygonF>("expected");
        QTest::newRow("empty stays empty") << QPolygonF() << QPolygonF();
        QTest::newRow("one point stays") << QPolygonF({{1, 2}}) << QPolygonF({{1, 2}});
        QTest::newRow("two points get the first again")
            << QPolygonF({{0, 0}, {10, 0}}) << QPolygonF({{0, 0}, {10, 0}, {0, 0}});
        QTest::newRow("open triangle gets a fourth point")
            << QPolygonF({{0, 0}, {10, 0}, {10, 10}}) << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        QTest::newRow("closed stays closed")
            << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
            << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        // The ends differ by 1e-14, which is rounding noise. The list counts as closed and must
        // not get a fifth point.
        QTest::newRow("closed within rounding stays")
            << QPolygonF({{1, 1}, {10, 0}, {10, 10}, {1 + 1e-14, 1}})
            << QPolygonF({{1, 1}, {10, 0}, {10, 10}, {1 + 1e-14, 1}});
    }

    void makeClosed()
    {
        QFETCH(QPolygonF, input);
        QFETCH(QPolygonF, expected);
        QCOMPARE(KelboPolygon::makeClosed(input), expected);
        // Closing twice must give the same list as closing once.
        QCOMPARE(KelboPolygon::makeClosed(KelboPolygon::makeClosed(input)), expected);

        KelboPolygon object(input);
        object.makeClosed();
        QCOMPARE(object.polygon(), expected);
    }

    // ---- outline builders ---------------------------------------------------------------

    void polygonFromLine_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("coveredRadius"); // every point this close to a-b is inside
        QTest::newRow("horizontal") << QPointF(0, 0) << QPointF(100, 0) << 10.0 << 5.0;
        QTest::newRow("vertical") << QPointF(5, -20) << QPointF(5, 60) << 4.0 << 2.0;
        QTest::newRow("diagonal backwards") << QPointF(30, 40) << QPointF(-10, 7) << 6.0 << 3.0;
        QTest::newRow("equal points make a dot") << QPointF(3, 3) << QPointF(3, 3) << 8.0 << 4.0;
        QTest::newRow("zero width") << QPointF(0, 0) << QPointF(10, 10) << 0.0 << 0.0;
        QTest::newRow("negative width reads 0") << QPointF(0, 0) << QPointF(10, 0) << -5.0 << 0.0;
        QTest::newRow("NaN width reads 0") << QPointF(0, 0) << QPointF(10, 0) << NaN << 0.0;
        QTest::newRow("infinite width reads 0") << QPointF(0, 0) << QPointF(10, 0) << Inf << 0.0;
    }

    // The outline approximates a round-capped stroke by an octagon drawn around it, so it has to
    // cover the stroke without straying far. The corners of a regular octagon around a circle of
    // radius r lie at r / cos(22.5°), about 1.0824 r, hence the factor below: a radius of 5 allows
    // vertices up to 5.412 away.
    void polygonFromLine()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(qreal, width);
        QFETCH(qreal, coveredRadius);
        const QPolygonF outline = KelboPolygon::polygonFromLine(a, b, width);
        // Eight points are promised even for a dot or a zero width, where several of them
        // coincide, so callers can rely on the count.
        QCOMPARE(outline.size(), 8);
        QVERIFY(allFinite(outline));

        // No vertex strays beyond the circumscribing octagon of the round-capped stroke.
        for (const QPointF &v : outline)
            QVERIFY(distanceToSegment(v, a, b) <= coveredRadius * 1.0824 + 1e-9);

        // Every point of the round-capped stroke is covered: probe a ring of directions around
        // both ends and along the sides, just inside the half width.
        if (coveredRadius > 0) {
            // Sixty-four directions are 5.625 degrees apart, close enough to fall both on the
            // octagon's sides and near its corners.
            for (int k = 0; k < 64; ++k) {
                const qreal angle = 2 * M_PI * k / 64;
                const QPointF offset(std::cos(angle), std::sin(angle));
                for (const QPointF &centre : {a, b, (a + b) / 2}) {
                    // The factor 0.999 keeps the probe just off the boundary, where rounding would
                    // decide the answer: for a radius of 5 it sits at 4.995.
                    const QPointF probe = centre + offset * coveredRadius * 0.999;
                    // Uses Qt's own containsPoint, so the outline is not judged by the class that
                    // made it.
                    QVERIFY2(outline.containsPoint(probe, Qt::OddEvenFill),
                             qPrintable(QStringLiteral("(%1, %2)").arg(probe.x()).arg(probe.y())));
                }
            }
        }
    }

    // Unlike a bad width, which reads as 0, an end that is not finite leaves nothing to draw
    // around: the result is empty and a warning is logged.
    void polygonFromLineRejectsNonFiniteEnds()
    {
        expectFailWarning();
        QVERIFY(KelboPolygon::polygonFromLine(QPointF(NaN, 0), QPointF(1, 1), 2).isEmpty());
    }

    void polygonFromRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPolygonF>("expected");
        // The corners run from the top left clockwise on screen, and the first one is not repeated
        // at the end.
        QTest::newRow("plain") << QRectF(10, 20, 30, 40)
                               << QPolygonF({{10, 20}, {40, 20}, {40, 60}, {10, 60}});
        // A width of -30 from x = 40 and a height of -40 from y = 60 describe the same area as the
        // plain row, so the corners and their order must match it.
        QTest::newRow("negative size is normalised")
            << QRectF(40, 60, -30, -40) << QPolygonF({{10, 20}, {40, 20}, {40, 60}, {10, 60}});
        QTest::newRow("zero size collapses to the point")
            << QRectF(5, 5, 0, 0) << QPolygonF({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
    }

    void polygonFromRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPolygonF, expected);
        QCOMPARE(KelboPolygon::polygonFromRect(rect), expected);
    }

    void polygonFromOval_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("count");
        QTest::newRow("24 on a wide ellipse") << QRectF(0, 0, 200, 100) << 24;
        QTest::newRow("8 on the compass ring") << QRectF(48, 48, 4, 4) << 8;
        QTest::newRow("3 is the least") << QRectF(-10, -10, 20, 20) << 3;
    }

    void polygonFromOval()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, count);
        const QPolygonF outline = KelboPolygon::polygonFromOval(rect, count);
        QCOMPARE(outline.size(), count);
        const QPointF c = rect.center();
        const qreal rx = rect.width() / 2;
        const qreal ry = rect.height() / 2;
        for (const QPointF &p : outline) {
            // The ellipse equation: the squared offsets from the centre, each divided by its
            // radius, add up to 1 for a point on the curve.
            const qreal e = std::pow((p.x() - c.x()) / rx, 2) + std::pow((p.y() - c.y()) / ry, 2);
            QVERIFY(std::abs(e - 1) < 1e-9);
        }
        // The outline starts at the rightmost point of the ellipse and runs clockwise on screen,
        // as the positive area confirms.
        QVERIFY(fuzzyEqual({outline[0]}, {QPointF(rect.right(), c.y())}));
        QVERIFY(signedArea(outline) > 0); // clockwise on screen
        // A quarter turn lands on a vertex only when the count divides by four. With 24 points,
        // index 6 is the lowest point.
        if (count % 4 == 0)
            QVERIFY(fuzzyEqual({outline[count / 4]}, {QPointF(c.x(), rect.bottom())}));
    }

    void generatedOutlinesRefuseBadRequests_data()
    {
        QTest::addColumn<bool>("regular");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("count");
        // Both generators have to keep the same limits, so each bad request is listed for both.
        // The kind goes into the row name to tell the twelve rows apart.
        for (bool regular : {false, true}) {
            const char *kind = regular ? "regular" : "oval";
            QTest::addRow("%s with 2 points", kind) << regular << QRectF(0, 0, 10, 10) << 2;
            QTest::addRow("%s with 0 points", kind) << regular << QRectF(0, 0, 10, 10) << 0;
            QTest::addRow("%s with -5 points", kind) << regular << QRectF(0, 0, 10, 10) << -5;
            // One more than the largest count allowed, so it probes the upper limit exactly.
            QTest::addRow("%s with too many points", kind)
                << regular << QRectF(0, 0, 10, 10) << KelboPolygon::MaxGeneratedPoints + 1;
            QTest::addRow("%s in a NaN rect", kind) << regular << QRectF(NaN, 0, 10, 10) << 24;
            QTest::addRow("%s in an infinite rect", kind) << regular << QRectF(0, 0, Inf, 10) << 24;
        }
    }

    void generatedOutlinesRefuseBadRequests()
    {
        QFETCH(bool, regular);
        QFETCH(QRectF, rect);
        QFETCH(int, count);
        expectFailWarning();
        const QPolygonF outline = regular ? KelboPolygon::polygonFromRegular(rect, count)
                                          : KelboPolygon::polygonFromOval(rect, count);
        QVERIFY(outline.isEmpty());
    }

    // A rect without width, height or both flattens the outline to a segment or a point. It is
    // still accepted, and no coordinate may turn into NaN.
    void degenerateRectsGiveFinitePoints()
    {
        for (const QRectF &rect : {QRectF(5, 5, 0, 0), QRectF(5, 5, 0, 10), QRectF(5, 5, 10, 0)}) {
            QVERIFY(allFinite(KelboPolygon::polygonFromOval(rect, 24)));
            QVERIFY(allFinite(KelboPolygon::polygonFromRegular(rect, 5)));
        }
    }

    // Finite input close to the largest double: a line's outline keeps its 8 points, clamped
    // where they would overflow; a rectangle whose far edge overflows is refused.
    void outlinesNearTheRangeOfADoubleStayFinite_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<int>("count"); // 0: refused with "[FAIL]"
        // Points the outline must cover. The exact region tests multiply coordinates, so
        // probes stay where those products are finite.
        QTest::addColumn<QPolygonF>("inside");
        // The difference of the ends, 2 × Max, already overflows, and so do the caps beyond them.
        // With a half width of Max / 2, the probes at a height of Max / 4 still lie well inside.
        QTest::newRow("line across the whole range, widest")
            << Build([] { return KelboPolygon::polygonFromLine({-Max, 0}, {Max, 0}, Max); }) << 8
            << QPolygonF({{0, 0}, {0, Max / 4}, {-Max / 2, -Max / 4}});
        QTest::newRow("line at the top corner, widest")
            << Build([] { return KelboPolygon::polygonFromLine({Max, Max}, {Max / 2, Max}, Max); })
            << 8 << QPolygonF();
        QTest::newRow("dot at the top corner, huge width")
            << Build([] { return KelboPolygon::polygonFromLine({Max, Max}, {Max, Max}, 1e300); })
            << 8 << QPolygonF({{Max, Max}});
        QTest::newRow("dot at the bottom corner, huge width")
            << Build([] { return KelboPolygon::polygonFromLine({-Max, -Max}, {-Max, -Max}, 1e300); })
            << 8 << QPolygonF({{-Max, -Max}});
        // The difference of the ends overflows when squared: the outline must still run along
        // the diagonal, covering points beside its middle.
        QTest::newRow("diagonal whose length overflows")
            << Build([] { return KelboPolygon::polygonFromLine({-1e300, -1e300}, {1e300, 1e300}, 1e300); })
            << 8 << QPolygonF({{-3e299, 3e299}, {3e299, -3e299}});
        // Here the subtraction of the ends is infinite by itself, before any squaring, whereas the
        // ends of the row above differ by a finite 2e300.
        QTest::newRow("diagonal across the whole range")
            << Build([] { return KelboPolygon::polygonFromLine({-Max, -Max}, {Max, Max}, 10); })
            << 8 << QPolygonF();
        // The right edge is Max + Max, which is infinite. Clamping it would change the shape, so a
        // rect is refused where a line would be clamped.
        QTest::newRow("rect whose right edge overflows")
            << Build([] { return KelboPolygon::polygonFromRect(QRectF(Max, 0, Max, 10)); }) << 0
            << QPolygonF();
        // The negative width makes the left edge -Max - Max once normalised, so checking only the
        // values as given would miss the overflow.
        QTest::newRow("rect normalised past the range")
            << Build([] { return KelboPolygon::polygonFromRect(QRectF(-Max, 0, -Max, 10)); }) << 0
            << QPolygonF();
        // The right and bottom edges are -Max + Max = 0, so all four corners are finite and the
        // rect is accepted.
        QTest::newRow("rect spanning the whole range")
            << Build([] { return KelboPolygon::polygonFromRect(QRectF(-Max, -Max, Max, Max)); })
            << 4 << QPolygonF();
        QTest::newRow("oval whose bottom edge overflows")
            << Build([] { return KelboPolygon::polygonFromOval(QRectF(0, Max, 10, Max)); }) << 0
            << QPolygonF();
        QTest::newRow("oval beyond the top corner")
            << Build([] { return KelboPolygon::polygonFromOval(QRectF(Max, Max, Max, Max)); }) << 0
            << QPolygonF();
        // The centre and both radii are Max / 2, so the far edge reaches Max without passing it.
        QTest::newRow("oval as large as can be")
            << Build([] { return KelboPolygon::polygonFromOval(QRectF(0, 0, Max, Max), 360); })
            << 360 << QPolygonF({{Max / 2, Max / 2}});
        // No count is passed, so this row also fixes the default of 24 points.
        QTest::newRow("oval at the bottom corner")
            << Build([] { return KelboPolygon::polygonFromOval(QRectF(-Max, -Max, Max, Max)); })
            << 24 << QPolygonF({{-Max / 2, -Max / 2}});
        // The right edge would be Max / 2 + Max, half as much again as the largest double.
        QTest::newRow("regular polygon whose right edge overflows")
            << Build([] { return KelboPolygon::polygonFromRegular(QRectF(Max / 2, 0, Max, 1), 6); })
            << 0 << QPolygonF();
        QTest::newRow("regular polygon normalised past the range")
            << Build([] { return KelboPolygon::polygonFromRegular(QRectF(0, -Max, 1, -Max), 5); })
            << 0 << QPolygonF();
        QTest::newRow("regular polygon as large as can be")
            << Build([] { return KelboPolygon::polygonFromRegular(QRectF(0, -Max, Max, Max), 7); })
            << 7 << QPolygonF();
    }

    void outlinesNearTheRangeOfADoubleStayFinite()
    {
        QFETCH(Build, build);
        QFETCH(int, count);
        QFETCH(QPolygonF, inside);
        // Only refused rows may announce a warning; an announcement that nothing answers would
        // fail the accepted ones.
        if (count == 0)
            expectFailWarning();
        const QPolygonF outline = build();
        QCOMPARE(outline.size(), count);
        for (const QPointF &p : outline)
            QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()),
                     qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        // The probes fix the course of the outline and not just its size. On the 1e300 diagonal
        // with a width of 1e300, the point (3e299, -3e299) lies about 4.24e299 from the axis,
        // within the half width of 5e299, so an outline turned the wrong way would miss it.
        for (const QPointF &p : inside)
            QVERIFY2(KelboPolygon::containsPoint(outline, p),
                     qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }

    void polygonFromRegular_data()
    {
        QTest::addColumn<int>("sides");
        QTest::addColumn<QPolygonF>("knownVertices"); // a subset that must be present
        const QRectF r(0, 0, 120, 60);
        // The polygon is stretched to fill the rect and not merely placed on the inscribed
        // ellipse. On that ellipse the base would lie at y = 45, while here it has to reach 60.
        QTest::newRow("triangle stands on its base")
            << 3 << QPolygonF({{60, 0}, {120, 60}, {0, 60}});
        QTest::newRow("square is the rect") << 4 << QPolygonF({{0, 0}, {120, 0}, {120, 60}, {0, 60}});
        QTest::newRow("pentagon has its apex on top") << 5 << QPolygonF({{60, 0}});
        QTest::newRow("hexagon has side vertices") << 6 << QPolygonF({{0, 30}, {120, 30}});
        QTest::newRow("octagon is flat on all four sides") << 8 << QPolygonF();
        QTest::newRow("many sides") << 40 << QPolygonF();
    }

    void polygonFromRegular()
    {
        QFETCH(int, sides);
        QFETCH(QPolygonF, knownVertices);
        // The known vertices in the data function were worked out for this same rect, so the two
        // must change together.
        const QRectF rect(0, 0, 120, 60);
        const QPolygonF outline = KelboPolygon::polygonFromRegular(rect, sides);
        QCOMPARE(outline.size(), sides);
        // The bounding box has to match the rect on all four sides, which checks the stretching
        // for each number of sides, also for rows without known vertices.
        const QRectF box = outline.boundingRect();
        QVERIFY(std::abs(box.left()) < 1e-9 && std::abs(box.top()) < 1e-9);
        QVERIFY(std::abs(box.right() - 120) < 1e-9 && std::abs(box.bottom() - 60) < 1e-9);
        QVERIFY(signedArea(outline) > 0);
        // Convex: every turn goes the same way.
        for (int i = 0; i < sides; ++i) {
            // The cross product of two successive edges is positive for a clockwise turn on
            // screen. Being strict, it also rules out repeated vertices and straight joints. For
            // the square the first value is 120 × 60 = 7200.
            const QPointF e1 = outline[(i + 1) % sides] - outline[i];
            const QPointF e2 = outline[(i + 2) % sides] - outline[(i + 1) % sides];
            QVERIFY(e1.x() * e2.y() - e1.y() * e2.x() > 0);
        }
        // The known vertices may appear anywhere in the outline, because the table lists them
        // without regard to its order.
        for (const QPointF &known : knownVertices) {
            const bool found = std::any_of(outline.cbegin(), outline.cend(), [&](const QPointF &v) {
                return QLineF(v, known).length() < 1e-9;
            });
            QVERIFY2(found, qPrintable(QStringLiteral("(%1, %2)").arg(known.x()).arg(known.y())));
        }
        if (sides % 2 == 0) {
            // Even counts start with the left end of a horizontal top edge.
            QVERIFY(std::abs(outline[0].y()) < 1e-9 && std::abs(outline[1].y()) < 1e-9);
            QVERIFY(outline[0].x() < outline[1].x());
        } else {
            // Odd counts start at the apex, in the middle of the top edge: 120 / 2 = 60.
            QVERIFY(fuzzyEqual({outline[0]}, {QPointF(60, 0)}));
        }
    }

    // ---- reading point data -------------------------------------------------------------

    void polygonFromVariant_data()
    {
        // The ok column separates data that is validly empty from data that cannot be read, since
        // both give an empty polygon.
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPolygonF>("expected");
        const QPolygonF two({{1, 2}, {3.5, -4}});
        QTest::newRow("QPolygonF") << QVariant::fromValue(two) << true << two;
        QTest::newRow("QList<QPointF>")
            << QVariant::fromValue(QList<QPointF>({{1, 2}, {3.5, -4}})) << true << two;
        QTest::newRow("list of QPointF")
            << QVariant(QVariantList{QPointF(1, 2), QPointF(3.5, -4)}) << true << two;
        QTest::newRow("list of x/y maps")
            << QVariant(QVariantList{QVariantMap{{"x", 1}, {"y", 2}},
                                     QVariantMap{{"x", 3.5}, {"y", -4}}})
            << true << two;
        QTest::newRow("list of pairs")
            << QVariant(QVariantList{QVariantList{1, 2}, QVariantList{3.5, -4}}) << true << two;
        // Numbers without nesting are taken two at a time as x and y: 1, 2, 3.5, -4 gives (1, 2)
        // and (3.5, -4).
        QTest::newRow("flat numbers") << QVariant(QVariantList{1, 2, 3.5, -4}) << true << two;
        QTest::newRow("JSON array of objects")
            << QVariant(QJsonDocument::fromJson(R"([{"x":1,"y":2},{"x":3.5,"y":-4}])").array())
            << true << two;
        // Commas and blanks separate numbers alike, so the pairing comes from the order of the
        // numbers and not from the punctuation.
        QTest::newRow("text with commas and blanks") << QVariant("1,2  3.5,-4") << true << two;
        QTest::newRow("text with blanks only") << QVariant("1 2 3.5 -4") << true << two;
        QTest::newRow("invalid is empty") << QVariant() << true << QPolygonF();
        QTest::newRow("empty list is empty") << QVariant(QVariantList()) << true << QPolygonF();
        QTest::newRow("empty text is empty") << QVariant(QString()) << true << QPolygonF();
        // A bad coordinate removes its whole pair: (NaN, 0) and (0, Inf) go, and the remaining
        // numbers stay aligned as pairs. The read still counts as successful, though it warns.
        QTest::newRow("non-finite points dropped")
            << QVariant(QVariantList{1, 2, NaN, 0, 3.5, -4, 0, Inf}) << true << two;

        // A number without a partner makes the whole list unreadable; the complete pair before it
        // is not returned.
        QTest::newRow("odd number count") << QVariant(QVariantList{1, 2, 3}) << false << QPolygonF();
        QTest::newRow("text with odd count") << QVariant("1,2 3") << false << QPolygonF();
        QTest::newRow("text with a word") << QVariant("1,2 x,4") << false << QPolygonF();
        QTest::newRow("map without y")
            << QVariant(QVariantList{QVariantMap{{"x", 1}}}) << false << QPolygonF();
        // Coordinates inside a map have to be numbers. Text is refused here, although QVariant
        // could convert it.
        QTest::newRow("map with text coordinates")
            << QVariant(QVariantList{QVariantMap{{"x", "1"}, {"y", "2"}}}) << false << QPolygonF();
        QTest::newRow("pair of three")
            << QVariant(QVariantList{QVariantList{1, 2, 3}}) << false << QPolygonF();
        QTest::newRow("mixed numbers and points")
            << QVariant(QVariantList{1, QPointF(1, 2)}) << false << QPolygonF();
        QTest::newRow("a rectangle is no point list") << QVariant(QRectF(0, 0, 1, 1)) << false
                                                      << QPolygonF();
        // The test object itself serves as a QObject that is no polygon. A KelboPolygon passed the
        // same way can be read, as the next test shows.
        QTest::newRow("another object") << QVariant::fromValue<QObject *>(this) << false
                                        << QPolygonF();
    }

    void polygonFromVariant()
    {
        QFETCH(QVariant, data);
        QFETCH(bool, ok);
        QFETCH(QPolygonF, expected);
        if (QTest::currentDataTag() == QByteArray("non-finite points dropped"))
            expectFailWarning();
        // Starts as the opposite of the expected value, so the check passes only if the function
        // really writes its result.
        bool read = !ok;
        QCOMPARE(KelboPolygon::polygonFromVariant(data, &read), expected);
        QCOMPARE(read, ok);
    }

    void polygonFromVariantReadsAnotherPolygonObject()
    {
        KelboPolygon source(QPolygonF({{1, 1}, {2, 2}}));
        QCOMPARE(KelboPolygon::polygonFromVariant(QVariant::fromValue<QObject *>(&source)),
                 source.polygon());
    }

    // Unreadable data must leave both the points and the listeners alone. An invalid QVariant is
    // different: it reads as an empty list, so setData() succeeds and clears the polygon.
    void setDataRejectsUnreadableDataAndKeepsPoints()
    {
        KelboPolygon polygon(QPolygonF({{1, 1}, {2, 2}}));
        QSignalSpy changed(&polygon, &KelboPolygon::changed);
        expectFailWarning();
        QVERIFY(!polygon.setData(QVariantList{1, 2, 3}));
        QCOMPARE(polygon.polygon(), QPolygonF({{1, 1}, {2, 2}}));
        QCOMPARE(changed.count(), 0);

        QVERIFY(polygon.setData(QVariant()));
        QVERIFY(polygon.isEmpty());
    }

    void dataRoundTrips()
    {
        const QPolygonF points({{0.125, 7}, {1e6, -3}, {0, 0}});
        KelboPolygon a(points);
        KelboPolygon b;
        QVERIFY(b.setData(a.data()));
        QCOMPARE(b.polygon(), points);
        // data() hands out the point list itself rather than a text form, so the coordinates
        // cannot lose digits on the way.
        QCOMPARE(a.data().metaType(), QMetaType::fromType<QPolygonF>());
    }

    // ---- mapping between items ----------------------------------------------------------

    void mapPolygon_data()
    {
        // Items are given by object name because the tree is built only inside the test. An empty
        // name stands for the scene.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("child to parent") << "child" << "root";
        QTest::newRow("parent to child") << "root" << "child";
        QTest::newRow("between cousins") << "grandchild" << "other";
        QTest::newRow("item to scene") << "grandchild" << "";
        QTest::newRow("scene to item") << "" << "grandchild";
        QTest::newRow("same item") << "child" << "child";
    }

    void mapPolygon()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // A small tree with offsets, rotation and scale, so that each step of the chain matters.
        QQuickItem root;
        root.setObjectName("root");
        root.setPosition({7, -3});
        QQuickItem child(&root);
        child.setObjectName("child");
        child.setParentItem(&root);
        child.setPosition({100, 50});
        // The size matters: an item turns and scales about its centre by default, so this child
        // rotates about (20, 10). The grandchild has no size and therefore scales about its own
        // origin.
        child.setSize({40, 20});
        child.setRotation(30);
        QQuickItem grandchild;
        grandchild.setObjectName("grandchild");
        grandchild.setParentItem(&child);
        grandchild.setPosition({5, 5});
        grandchild.setScale(2);
        QQuickItem other;
        other.setObjectName("other");
        other.setParentItem(&root);
        other.setPosition({-20, 10});
        other.setSize({10, 10});
        other.setRotation(-45);
        auto find = [&](const QString &name) -> QQuickItem * {
            for (QQuickItem *item : {&root, &child, &grandchild, &other}) {
                if (item->objectName() == name)
                    return item;
            }
            // The empty name ends up here, and a null item is how the scene is passed to
            // mapPolygon().
            return nullptr;
        };
        QQuickItem *fromItem = find(from);
        QQuickItem *toItem = find(to);

        const QPolygonF polygon({{0, 0}, {10, 0}, {10, 10}, {-3, 4.5}});
        QPolygonF reference;
        // The reference maps point by point with Qt's own functions. mapFromItem() accepts a null
        // source as the scene, so only a null target needs the other branch; no row leaves both
        // empty.
        for (const QPointF &p : polygon) {
            if (toItem)
                reference.append(toItem->mapFromItem(fromItem, p));
            else
                reference.append(fromItem->mapToScene(p));
        }
        QVERIFY(fuzzyEqual(KelboPolygon::mapPolygon(fromItem, toItem, polygon), reference, 1e-9));
    }

    // ---- region tests -------------------------------------------------------------------

    void intersectsRect_data()
    {
        // The sloping side of the triangle is the line x + y = 100, which decides the rows below.
        // The cup has a notch at x from 30 to 70 and y from 0 to 70.
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("expected");
        const QPolygonF triangle({{0, 0}, {100, 0}, {0, 100}});
        // A U shape: the notch between the arms is outside the polygon.
        const QPolygonF cup({{0, 0}, {30, 0}, {30, 70}, {70, 70}, {70, 0}, {100, 0},
                             {100, 100}, {0, 100}});
        QTest::newRow("rect overlapping an edge") << triangle << QRectF(40, 40, 30, 30) << true;
        // The nearest corner, (60, 60), adds up to 120 and lies beyond the sloping side, although
        // the rect is within the triangle's bounding box. Comparing boxes alone would answer
        // wrongly.
        QTest::newRow("rect beyond the hypotenuse") << triangle << QRectF(60, 60, 30, 30) << false;
        QTest::newRow("rect inside") << triangle << QRectF(10, 10, 5, 5) << true;
        QTest::newRow("rect around") << triangle << QRectF(-10, -10, 200, 200) << true;
        // The rect's lower left corner is exactly the vertex (100, 0): a shared point counts as an
        // intersection.
        QTest::newRow("rect touching a corner") << triangle << QRectF(100, -10, 10, 10) << true;
        QTest::newRow("rect in the notch of a cup") << cup << QRectF(40, 10, 20, 20) << false;
        QTest::newRow("rect across a cup's arm") << cup << QRectF(20, 10, 20, 20) << true;
        QTest::newRow("negative-size rect is normalised") << triangle << QRectF(15, 15, -5, -5)
                                                          << true;
        // A rect of zero size is treated as a point. QRectF's own intersects() would answer false
        // for it.
        QTest::newRow("zero-size rect inside") << triangle << QRectF(10, 10, 0, 0) << true;
        QTest::newRow("one-point polygon inside") << QPolygonF({{5, 5}}) << QRectF(0, 0, 10, 10)
                                                  << true;
        QTest::newRow("segment crossing the rect")
            << QPolygonF({{-5, 5}, {15, 5}}) << QRectF(0, 0, 10, 10) << true;
        QTest::newRow("segment missing the rect")
            << QPolygonF({{-5, 15}, {15, 15}}) << QRectF(0, 0, 10, 10) << false;
        QTest::newRow("empty polygon") << QPolygonF() << QRectF(0, 0, 10, 10) << false;
        QTest::newRow("NaN rect") << triangle << QRectF(NaN, 0, 10, 10) << false;
        // Without the NaN vertex the shape is the triangle again, so the answer has to match the
        // row beyond the hypotenuse.
        QTest::newRow("non-finite vertex ignored")
            << QPolygonF({{0, 0}, {NaN, 3}, {100, 0}, {0, 100}}) << QRectF(60, 60, 30, 30) << false;
    }

    void intersectsRect()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QRectF, rect);
        QFETCH(bool, expected);
        QCOMPARE(KelboPolygon::intersectsRect(polygon, rect), expected);
        // The rect test must agree with the general polygon test on the same four corners. The row
        // with a NaN rect is left out, since it has no usable corners.
        if (std::isfinite(rect.x()))
            QCOMPARE(KelboPolygon::intersects(polygon, KelboPolygon::polygonFromRect(rect)), expected);
        // The static calls take the list as it is, while the constructor drops the vertex that is
        // not finite and warns, so the announcement belongs directly before it.
        if (!allFinite(polygon))
            expectFailWarning();
        KelboPolygon object(polygon);
        QCOMPARE(object.intersectsRect(rect), expected);
    }

    void containsPoint_data()
    {
        // The region includes its boundary: points on an edge or a vertex are inside. (60, 60) is
        // outside because 60 + 60 exceeds 100.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("expected");
        QTest::newRow("inside") << QPointF(10, 10) << true;
        QTest::newRow("on an edge") << QPointF(50, 0) << true;
        QTest::newRow("on a vertex") << QPointF(100, 0) << true;
        QTest::newRow("outside") << QPointF(60, 60) << false;
        QTest::newRow("NaN") << QPointF(NaN, 1) << false;
    }

    void containsPoint()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, expected);
        KelboPolygon triangle(QPolygonF({{0, 0}, {100, 0}, {0, 100}}));
        QCOMPARE(triangle.containsPoint(point), expected);
    }

    // ---- widened polyline hit tests ----------------------------------------------------

    void pathIntersects_data()
    {
        QTest::addColumn<QPolygonF>("path");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<bool>("expected");
        // A stroke from (0, 0) to (100, 0) of width 10 covers |y| <= 5 and the round caps.
        const QPolygonF stroke({{0, 0}, {50, 0}, {100, 0}});
        auto thinLine = [](QPointF a, QPointF b) { return KelboPolygon::polygonFromLine(a, b, 0.5); };
        QTest::newRow("thin line crossing") << stroke << 10.0 << thinLine({50, -20}, {50, 20}) << true;
        // The probe covers y from 4.85 to 5.35, so it overlaps the stroke's edge at 5 although its
        // centre line is outside. At y = 6 it starts at 5.75 and misses.
        QTest::newRow("thin line along the edge, inside")
            << stroke << 10.0 << thinLine({0, 5.1}, {100, 5.1}) << true;
        QTest::newRow("thin line along the edge, outside")
            << stroke << 10.0 << thinLine({0, 6}, {100, 6}) << false;
        // The cap reaches x = 105. The probe at 104 cuts it, while the one at 106 begins at
        // 105.75.
        QTest::newRow("thin line at the round cap")
            << stroke << 10.0 << thinLine({104, -20}, {104, 20}) << true;
        QTest::newRow("thin line past the round cap")
            << stroke << 10.0 << thinLine({106, -20}, {106, 20}) << false;
        // Seen from the end (100, 0), the speck is hypot(3.4, 3.4), about 4.81, away and inside
        // the radius of 5. The next one, at about 5.37, is outside. A square cap would contain
        // both, so the pair shows that the cap is round.
        QTest::newRow("speck inside the cap's diagonal")
            << stroke << 10.0 << square({103.4, 3.4}, 0.05) << true;
        QTest::newRow("speck outside the cap's diagonal")
            << stroke << 10.0 << square({103.8, 3.8}, 0.05) << false;
        // Here no edges cross, and in the next row one shape again contains the other, the other
        // way round. Testing edges alone would miss both, so containment has to be checked in each
        // direction.
        QTest::newRow("polygon around the whole stroke")
            << stroke << 10.0 << square({50, 0}, 500) << true;
        QTest::newRow("stroke around a small polygon")
            << stroke << 10.0 << square({30, 1}, 1) << true;
        QTest::newRow("stroke crossing a polygon with no vertex near it")
            << QPolygonF({{-50, 0}, {150, 0}}) << 2.0 << square({50, 0}, 20) << true;
        // The stroke covers x from 38 to 62 and y from 18 to 22, which is entirely between the
        // arms at 30 and 70.
        QTest::newRow("stroke inside a concave notch misses")
            << QPolygonF({{40, 20}, {60, 20}}) << 4.0
            << QPolygonF({{0, 0}, {30, 0}, {30, 70}, {70, 70}, {70, 0}, {100, 0}, {100, 100}, {0, 100}})
            << false;
        // The dot has a radius of 5 and the square begins at y = 7 - 2.5 = 4.5, so they overlap.
        // In the next row it begins at 6.5 and they do not.
        QTest::newRow("dot within reach") << QPolygonF({{0, 0}}) << 10.0 << square({0, 7}, 2.5)
                                          << true;
        QTest::newRow("dot out of reach") << QPolygonF({{0, 0}}) << 10.0 << square({0, 9}, 2.5)
                                          << false;
        QTest::newRow("zero width still crosses")
            << stroke << 0.0 << thinLine({50, -20}, {50, 20}) << true;
        // The probe begins at y = 0.75, and a stroke of zero width reaches nothing but its own
        // line.
        QTest::newRow("zero width misses what is near")
            << stroke << 0.0 << thinLine({0, 1}, {100, 1}) << false;
        QTest::newRow("negative width reads 0") << stroke << -10.0 << thinLine({0, 1}, {100, 1})
                                                << false;
        QTest::newRow("NaN width reads 0") << stroke << NaN << thinLine({0, 1}, {100, 1}) << false;
        // A point that is not finite splits the path into separate runs. The two ends become dots
        // of radius 1 with no line between them, so the square from 48 to 52 is not touched.
        QTest::newRow("gap at a non-finite point")
            << QPolygonF({{0, 0}, {NaN, NaN}, {100, 0}}) << 2.0 << square({50, 0}, 2) << false;
        QTest::newRow("lone point after a gap is a dot")
            << QPolygonF({{0, 0}, {NaN, NaN}, {100, 0}}) << 2.0 << square({100, 2}, 1.5) << true;
        // The second run lies wholly inside the square and crosses none of its edges. Containment
        // therefore has to be checked for each run and not just for the start of the path.
        QTest::newRow("run after a gap lying inside")
            << QPolygonF({{-500, -500}, {NaN, NaN}, {50, 0}, {51, 0}}) << 2.0 << square({50, 0}, 20)
            << true;
        QTest::newRow("one-point polygon is a point")
            << stroke << 10.0 << QPolygonF({{70, 4}}) << true;
        QTest::newRow("empty path") << QPolygonF() << 10.0 << square({0, 0}, 5) << false;
        QTest::newRow("empty polygon") << stroke << 10.0 << QPolygonF() << false;
    }

    void pathIntersects()
    {
        QFETCH(QPolygonF, path);
        QFETCH(qreal, width);
        QFETCH(QPolygonF, polygon);
        QFETCH(bool, expected);
        QCOMPARE(KelboPolygon::pathIntersects(path, width, polygon), expected);

        // The piece form agrees wherever the answer is clear of its 8 % corner margin.
        const bool byPieces = KelboPolygon::pathIntersects(
            path, width, [&](const QPolygonF &piece) { return KelboPolygon::intersects(piece, polygon); },
            polygon.boundingRect());
        // This form hands one octagonal piece per segment to a callback, and the polygon's
        // bounding box lets it skip distant pieces. Neither shortcut may change an answer in the
        // table.
        QCOMPARE(byPieces, expected);
    }

    void pathIntersectsWithLargePolygonsNeedsNoFallback()
    {
        // More edges than the stack buffer holds: the candidate list grows on the heap.
        const QPolygonF ring = KelboPolygon::polygonFromOval(QRectF(-100, -100, 200, 200), 1000);
        // The ring has a radius of 100, so its leftmost point is (-100, 0). A path ending at -99
        // crosses it, while one ending at -103 reaches only -102 with its cap. The last path
        // touches no edge but lies inside the ring, which counts as a hit.
        QVERIFY(KelboPolygon::pathIntersects(QPolygonF({{-200, 0}, {-99, 0}}), 2, ring));
        QVERIFY(!KelboPolygon::pathIntersects(QPolygonF({{-200, 0}, {-103, 0}}), 2, ring));
        QVERIFY(KelboPolygon::pathIntersects(QPolygonF({{0, 0}, {1, 1}}), 2, ring));
    }

    void piecesAreOneCapsulePerSegment()
    {
        const QPolygonF path({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
        QList<QPolygonF> pieces;
        const bool hit = KelboPolygon::pathIntersects(path, 4, [&](const QPolygonF &piece) {
            pieces.append(piece);
            // Returning false reports no hit, so the walk goes on and the remaining segments are
            // collected as well.
            return false;
        });
        QVERIFY(!hit);
        QCOMPARE(pieces.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pieces[i], KelboPolygon::polygonFromLine(path[i], path[i + 1], 4));
    }

    void piecesStopAtTheFirstHit()
    {
        const QPolygonF path({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
        int calls = 0;
        QVERIFY(KelboPolygon::pathIntersects(path, 2, [&](const QPolygonF &piece) {
            ++calls;
            // The probe (15, 0) lies on the second segment, and the first piece ends near x = 11.
            // Exactly two calls therefore show that the third and last segment was not visited
            // after the hit.
            return piece.containsPoint(QPointF(15, 0), Qt::OddEvenFill);
        }));
        QCOMPARE(calls, 2);
    }

    void piecesFarFromTheTargetAreNotTested_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<int>("tested");
        QTest::newRow("far away") << QRectF(500, 500, 10, 10) << 0;
        // The target spans x from 14 to 16. The first piece ends near 11 and the third starts near
        // 19, so only the middle one is close enough to be tested.
        QTest::newRow("near the middle segment only") << QRectF(14, 0.5, 2, 2) << 1;
        // The target has no size but still counts: it sits on the joint at x = 10, so both
        // segments that meet there are tested.
        QTest::newRow("a point at the shared end") << QRectF(10, 0, 0, 0) << 2;
        // The last segment ends at 30 with a half width of 1. The corner factor extends its reach
        // to about 31.08, so a target at 31.05 must not be filtered out even though it lies beyond
        // 31.
        QTest::newRow("just inside the corner reach") << QRectF(31.05, 0, 1, 1) << 1;
    }

    void piecesFarFromTheTargetAreNotTested()
    {
        QFETCH(QRectF, target);
        QFETCH(int, tested);
        const QPolygonF path({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
        int calls = 0;
        KelboPolygon::pathIntersects(
            path, 2,
            [&](const QPolygonF &) {
                ++calls;
                // Returning false keeps the walk going, so the count depends on the target filter
                // alone.
                return false;
            },
            target);
        QCOMPARE(calls, tested);
    }

    void pathContains_data()
    {
        QTest::addColumn<QPolygonF>("path");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("expected");
        const QPolygonF bend({{0, 0}, {100, 0}, {100, 100}});
        QTest::newRow("on the line") << bend << QPointF(40, 0) << true;
        QTest::newRow("inside the band") << bend << QPointF(40, 4.9) << true;
        QTest::newRow("outside the band") << bend << QPointF(40, 5.1) << false;
        // The joint is rounded: (103.5, -3.5) is about 4.95 from the corner (100, 0), inside the
        // radius of 5. The next point, (104, -4), is about 5.66 away and outside.
        QTest::newRow("outer corner of the bend") << bend << QPointF(103.5, -3.5) << true;
        QTest::newRow("beyond the outer corner") << bend << QPointF(104, -4) << false;
        QTest::newRow("inside the bend") << bend << QPointF(60, 40) << false;
        QTest::newRow("dot") << QPolygonF({{7, 7}}) << QPointF(10, 10) << true;
        QTest::newRow("empty path") << QPolygonF() << QPointF(0, 0) << false;
        QTest::newRow("NaN point") << bend << QPointF(NaN, 0) << false;
    }

    void pathContains()
    {
        QFETCH(QPolygonF, path);
        QFETCH(QPointF, point);
        QFETCH(bool, expected);
        // The width of 10 is fixed here, and the rows are worked out for the resulting reach of 5.
        QCOMPARE(KelboPolygon::pathContains(path, 10, point), expected);
    }

    // ---- edits and their signals --------------------------------------------------------

    void editsSignalAroundTheChange_data()
    {
        // Each edit starts from (1, 1), (2, 3), (5, 5), the list set up in the test function, and
        // the after column is derived from it.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QPolygonF>("after");
        QTest::addColumn<bool>("countChanges");
        QTest::newRow("setPolygon") << Edit([](KelboPolygon &p) { p.setPolygon({{{0, 0}, {9, 9}}}); })
                                    << QPolygonF({{0, 0}, {9, 9}}) << true;
        // QPointF's == is fuzzy and would call 1 and 1 + 1e-13 equal. The edit must still be seen
        // as a change, so detection cannot rest on that operator.
        QTest::newRow("setPolygon with a change below fuzzy comparison")
            << Edit([](KelboPolygon &p) { p.setPolygon({{{1 + 1e-13, 1}, {2, 3}, {5, 5}}}); })
            << QPolygonF({{1 + 1e-13, 1}, {2, 3}, {5, 5}}) << false;
        QTest::newRow("setPoints same count")
            << Edit([](KelboPolygon &p) { p.setPoints({{0, 0}, {9, 9}, {4, 4}}); })
            << QPolygonF({{0, 0}, {9, 9}, {4, 4}}) << false;
        QTest::newRow("setData") << Edit([](KelboPolygon &p) { p.setData(QVariantList{0, 0, 1, 1}); })
                                 << QPolygonF({{0, 0}, {1, 1}}) << true;
        QTest::newRow("append") << Edit([](KelboPolygon &p) { p.append(QPointF(8, 8)); })
                                << QPolygonF({{1, 1}, {2, 3}, {5, 5}, {8, 8}}) << true;
        QTest::newRow("append list")
            << Edit([](KelboPolygon &p) { p.append(QPolygonF({{8, 8}, {9, 9}})); })
            << QPolygonF({{1, 1}, {2, 3}, {5, 5}, {8, 8}, {9, 9}}) << true;
        // The arguments are the first index, the number of points to remove and the points to put
        // there: 3 - 1 + 2 leaves 4 points.
        QTest::newRow("replace the tail by more")
            << Edit([](KelboPolygon &p) { p.replace(2, 1, QPolygonF({{6, 6}, {7, 7}})); })
            << QPolygonF({{1, 1}, {2, 3}, {6, 6}, {7, 7}}) << true;
        QTest::newRow("replace the middle by fewer")
            << Edit([](KelboPolygon &p) { p.replace(0, 2, QPolygonF({{0, 0}})); })
            << QPolygonF({{0, 0}, {5, 5}}) << true;
        QTest::newRow("replace in place")
            << Edit([](KelboPolygon &p) { p.replace(1, 1, QPolygonF({{0, 0}})); })
            << QPolygonF({{1, 1}, {0, 0}, {5, 5}}) << false;
        QTest::newRow("replace by nothing removes")
            << Edit([](KelboPolygon &p) { p.replace(1, 2, QPolygonF()); }) << QPolygonF({{1, 1}})
            << true;
        // Removing zero points turns replace() into an insertion before the given index.
        QTest::newRow("insert at the front")
            << Edit([](KelboPolygon &p) { p.replace(0, 0, QPolygonF({{0, 0}})); })
            << QPolygonF({{0, 0}, {1, 1}, {2, 3}, {5, 5}}) << true;
        QTest::newRow("clear") << Edit([](KelboPolygon &p) { p.clear(); }) << QPolygonF() << true;
        QTest::newRow("translate") << Edit([](KelboPolygon &p) { p.translate(1, -1); })
                                   << QPolygonF({{2, 0}, {3, 2}, {6, 4}}) << false;
        // The third argument is subtracted from both coordinates before scaling and the fourth is
        // added afterwards. For (5, 5) that is (5 - 1) × 2 + 4 = 12 and (5 - 1) × 3 + 4 = 16.
        QTest::newRow("scale about offsets")
            << Edit([](KelboPolygon &p) { p.scale(2, 3, 1, 4); })
            << QPolygonF({{4, 4}, {6, 10}, {12, 16}}) << false;
        QTest::newRow("makeClosed") << Edit([](KelboPolygon &p) { p.makeClosed(); })
                                    << QPolygonF({{1, 1}, {2, 3}, {5, 5}, {1, 1}}) << true;
        QTest::newRow("direct edit")
            << Edit([](KelboPolygon &p) {
                   // Writing through editablePolygon() emits nothing by itself. The surrounding
                   // beginChange() and endChange() supply the signals, once for both
                   // modifications.
                   p.beginChange();
                   p.editablePolygon().append(QPointF(7, 7));
                   p.editablePolygon()[0] = QPointF(0, 0);
                   p.endChange();
               })
            << QPolygonF({{0, 0}, {2, 3}, {5, 5}, {7, 7}}) << true;
    }

    void editsSignalAroundTheChange()
    {
        QFETCH(Edit, edit);
        QFETCH(QPolygonF, after);
        QFETCH(bool, countChanges);
        const QPolygonF before({{1, 1}, {2, 3}, {5, 5}});
        KelboPolygon polygon(before);
        QStringList order;
        QPolygonF seenBefore, seenAfter;
        // Reading the polygon inside the slots proves the timing: aboutToChange must come while
        // the old points are still in place, and changed only once the new ones are. Connections
        // within one thread run during the edit itself.
        connect(&polygon, &KelboPolygon::aboutToChange, this, [&] {
            order << "aboutToChange";
            seenBefore = polygon.polygon();
        });
        connect(&polygon, &KelboPolygon::changed, this, [&] {
            order << "changed";
            seenAfter = polygon.polygon();
        });
        connect(&polygon, &KelboPolygon::countChanged, this, [&] { order << "countChanged"; });

        edit(polygon);

        // countChanged comes last, and only when the number of points differs; replacing points
        // one for one does not send it.
        QStringList expectedOrder{"aboutToChange", "changed"};
        if (countChanges)
            expectedOrder << "countChanged";
        QCOMPARE(order, expectedOrder);
        QCOMPARE(seenBefore, before);
        QCOMPARE(seenAfter, after);
        QCOMPARE(polygon.polygon(), after);
    }

    void editsThatChangeNothingAreSilent_data()
    {
        QTest::addColumn<QPolygonF>("start");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("warns");
        const QPolygonF closed({{1, 1}, {2, 3}, {1, 1}});
        QTest::newRow("set the same list") << closed << Edit([closed](KelboPolygon &p) { p.setPolygon(closed); })
                                           << false;
        QTest::newRow("clear an empty list") << QPolygonF() << Edit([](KelboPolygon &p) { p.clear(); })
                                             << false;
        QTest::newRow("close a closed list") << closed << Edit([](KelboPolygon &p) { p.makeClosed(); })
                                             << false;
        QTest::newRow("translate by nothing")
            << closed << Edit([](KelboPolygon &p) { p.translate(0, 0); }) << false;
        // The offsets are equal and the factors are 1, so x - 2 + 2 gives each coordinate back.
        QTest::newRow("identity scale") << closed << Edit([](KelboPolygon &p) { p.scale(1, 1, 2, 2); })
                                        << false;
        // Index 3 is one past the last point of a three-point list. It is still a legal position
        // for an insertion, so an empty one there is silent and not an error.
        QTest::newRow("empty replace") << closed
                                       << Edit([](KelboPolygon &p) { p.replace(3, 0, QPolygonF()); })
                                       << false;
        // Two points from index 2 would need four in the list, which has three. The request is
        // refused as a whole and not cut down to the points that exist.
        QTest::newRow("replace out of range")
            << closed << Edit([](KelboPolygon &p) { QVERIFY(!p.replace(2, 2, QPolygonF({{0, 0}}))); })
            << true;
        QTest::newRow("negative replace")
            << closed << Edit([](KelboPolygon &p) { QVERIFY(!p.replace(-1, 1, QPolygonF())); }) << true;
        QTest::newRow("append a NaN point")
            << closed << Edit([](KelboPolygon &p) { p.append(QPointF(NaN, 0)); }) << true;
        QTest::newRow("scale by infinity")
            << closed << Edit([](KelboPolygon &p) { p.scale(Inf, 1); }) << true;
        QTest::newRow("scale by NaN offset")
            << closed << Edit([](KelboPolygon &p) { p.scale(2, 2, NaN, 0); }) << true;
        // 1e300 × 1e10 would be 1e310, beyond the largest double of about 1.8e308. The edit is
        // refused as a whole, so no infinite coordinate enters the list.
        QTest::newRow("scale past the largest double")
            << QPolygonF({{1e300, 1}}) << Edit([](KelboPolygon &p) { p.scale(1e10, 1); }) << true;
        QTest::newRow("translate by NaN")
            << closed << Edit([](KelboPolygon &p) { p.translate(NaN, 0); }) << true;
        QTest::newRow("unreadable data")
            << closed << Edit([](KelboPolygon &p) { QVERIFY(!p.setData(QVariant("1 2 3"))); }) << true;
    }

    void editsThatChangeNothingAreSilent()
    {
        QFETCH(QPolygonF, start);
        QFETCH(Edit, edit);
        QFETCH(bool, warns);
        KelboPolygon polygon(start);
        // Both signals are watched, because an aboutToChange without a following changed would
        // leave listeners waiting for an edit that never happens.
        QSignalSpy about(&polygon, &KelboPolygon::aboutToChange);
        QSignalSpy changed(&polygon, &KelboPolygon::changed);
        if (warns)
            expectFailWarning();
        edit(polygon);
        QCOMPARE(about.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(polygon.polygon(), start);
    }

    void nonFinitePointsNeverEnterTheList()
    {
        KelboPolygon polygon;
        expectFailWarning();
        // Only the bad points are dropped. The finite ones are stored in their order, and the call
        // is not refused.
        polygon.setPolygon(QPolygonF({{0, 0}, {NaN, 1}, {2, Inf}, {3, 3}}));
        QCOMPARE(polygon.polygon(), QPolygonF({{0, 0}, {3, 3}}));
        expectFailWarning();
        // The filter runs on the new points before they go in: of the two given, only (4, 4) is
        // left to take the place of (3, 3), and the call still reports success.
        QVERIFY(polygon.replace(1, 1, QPolygonF({{NaN, NaN}, {4, 4}})));
        QCOMPARE(polygon.polygon(), QPolygonF({{0, 0}, {4, 4}}));
    }

    void nestedDirectEditsSignalOnce()
    {
        KelboPolygon polygon;
        QSignalSpy about(&polygon, &KelboPolygon::aboutToChange);
        QSignalSpy changed(&polygon, &KelboPolygon::changed);
        // Frames nest: only the outermost beginChange() announces the edit and only its matching
        // endChange() reports it, so several edits reach listeners as one.
        polygon.beginChange();
        polygon.append(QPointF(1, 1)); // an edit inside the outer frame
        polygon.beginChange();
        polygon.editablePolygon().append(QPointF(2, 2));
        polygon.endChange();
        // The inner frame is closed but the outer one is still open, so nothing may have been
        // reported yet.
        QCOMPARE(changed.count(), 0);
        polygon.endChange();
        QCOMPARE(about.count(), 1);
        QCOMPARE(changed.count(), 1);

        expectFailWarning();
        polygon.endChange(); // unbalanced: warns, signals nothing
        QCOMPARE(changed.count(), 1);
    }

    void atOutOfRangeWarnsAndGivesOrigin()
    {
        KelboPolygon polygon(QPolygonF({{3, 4}}));
        QCOMPARE(polygon.at(0), QPointF(3, 4));
        // Index 1 is the first invalid one for a single point. The fallback (0, 0) could also be a
        // real point, so the warning is what marks the mistake.
        expectFailWarning();
        QCOMPARE(polygon.at(1), QPointF());
        expectFailWarning();
        QCOMPARE(polygon.at(-1), QPointF());
    }

    void intersectsPolygonWithNoObjectIsFalse()
    {
        KelboPolygon polygon(QPolygonF({{0, 0}, {10, 0}, {0, 10}}));
        KelboPolygon other(QPolygonF({{1, 1}, {2, 1}, {1, 2}}));
        // The second triangle lies wholly inside the first, so they intersect without any edges
        // crossing. A null object is answered with false.
        QVERIFY(polygon.intersectsPolygon(&other));
        QVERIFY(!polygon.intersectsPolygon(nullptr));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestKelboPolygon)
#include "tst_kelbopolygon.moc"
