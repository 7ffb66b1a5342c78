/*
 * Checks how a path shape stores, lays out, simplifies and hit-tests its points, and how a line
 * shape derives its box and rotation from two end points. Editing tests use Stage: points go in as
 * canvas coordinates, are stored in the shape's own coordinates, and are mapped back out for
 * comparison. Simplification is checked against fixed examples and against plainlySimplified(), a
 * slow search written here as the reference. Tests of refused input register the expected warning
 * before the call, then check that the old value survived.
 */
#include "KelboLineShape.h"
#include "KelboPathShape.h"
#include "KelboPolygon.h"

#include <QQuickItem>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>  // for clamp
#include <cmath>
#include <memory>
#include <utility>  // for pair
#include <vector>

namespace {

// Order and count must match, but each coordinate may differ by 1e-9, because points that went
// through a scaled and moved item come back with rounding in their last digits.
bool samePathPoints(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-9 || std::abs(a[i].y() - b[i].y()) > 1e-9)
            return false;
    }
    return true;
}

// Used for failure messages only. Numbers are printed with six significant digits, so two paths
// that differ by less can look alike in the text.
QByteArray describePath(const QPolygonF &p)
{
    QByteArray text;
    for (const QPointF &q : p)
        text += QByteArray::number(q.x()) + ',' + QByteArray::number(q.y()) + ' ';
    return text;
}

// The plain search that the simplification must agree with point for point: every inner point
// of a run measured by its distance from the chord segment, the first of equals kept.
QPolygonF plainlySimplified(const QPolygonF &points, qreal tolerance)
{
    // Measures to the segment, not to the infinite line. For the chord (0, 0) to (10, 0) and the
    // point (20, 0), t is 200 / 100 = 2, clamped to 1, so the distance is 10 and not 0.
    auto distance = [](const QPointF &p, const QPointF &a, const QPointF &b) {
        const QPointF d = b - a;
        const qreal length2 = QPointF::dotProduct(d, d);
        // A closed run starts and ends at the same point. Its chord has no length to divide by, so
        // the distance to that one point is used instead.
        if (length2 <= 0)
            return std::hypot(p.x() - a.x(), p.y() - a.y());
        const qreal t = std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0);
        const QPointF q = a + t * d;
        return std::hypot(p.x() - q.x(), p.y() - q.y());
    };
    // Without an inner point there is nothing to drop; returning here also keeps front() and
    // back() below away from an empty vector.
    if (points.size() < 3)
        return points;
    std::vector<bool> keep(size_t(points.size()), false);
    keep.front() = keep.back() = true;
    // Runs waiting to be searched, as index pairs with both ends already kept. An explicit stack
    // avoids deep recursion on long strokes, and the order of processing does not matter because
    // the result is only a set of marks.
    std::vector<std::pair<qsizetype, qsizetype>> runs{{0, points.size() - 1}};
    while (!runs.empty()) {
        const auto [first, last] = runs.back();
        runs.pop_back();
        qsizetype index = -1;
        // Starting below zero lets an inner point at distance 0 still be chosen, so index stays -1
        // for a run that has no inner points.
        qreal farthest = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const qreal d = distance(points[i], points[first], points[last]);
            // The strict comparison is what keeps the first of equally distant points; with >= the
            // last one would win and the ties tested below would disagree.
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        // A point exactly at the tolerance is dropped, so tolerance 0 still removes points lying
        // on the chord. The split index is strictly between first and last, so both new runs are
        // shorter and the loop ends.
        if (index >= 0 && farthest > tolerance) {
            keep[size_t(index)] = true;
            runs.emplace_back(first, index);
            runs.emplace_back(index, last);
        }
    }
    QPolygonF kept;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (keep[size_t(i)])
            kept << points[i];
    }
    return kept;
}

// A hand's scribble: steps of 2 to 6 units, the direction turning smoothly.
QPolygonF pathScribble(int count, const QPointF &start, qreal scale = 1)
{
    // The fixed seed gives the same scribble on each run, so a failing row can be reproduced.
    QRandomGenerator random(77);
    QPolygonF points;
    QPointF p;
    qreal angle = 0;
    qreal turn = 0.2;
    for (int i = 0; i < count; ++i) {
        // Only the walked offset is scaled, not the start. The walk itself is the same for any
        // scale, so rows can move the same drawing far away or make it huge or tiny.
        points << start + p * scale;
        // The turn changes by less than about 0.08 radians per step and stays within 0.45, which
        // makes the direction drift instead of jumping.
        turn = std::clamp(turn + random.bounded(0.16) - 0.08, -0.45, 0.45);
        angle += turn;
        p += (2 + random.bounded(4.0)) * QPointF(std::cos(angle), std::sin(angle));
    }
    return points;
}

// A circle of `count` points walked `turns` times, ending where it began.
QPolygonF loops(int count, qreal radius, int turns)
{
    QPolygonF points;
    // Runs to count inclusive, giving count + 1 points. With 3000 points and 3 turns each lap
    // takes 1000 steps, so later laps pass over the positions of the first.
    for (int i = 0; i <= count; ++i) {
        const qreal a = 2 * M_PI * turns * i / count;
        points << QPointF(500 + radius * std::cos(a), 500 + radius * std::sin(a));
    }
    // The last angle is a whole number of turns, but its cosine and sine can be off in the last
    // bits; copying the first point makes the path truly closed, with a chord of length zero.
    points.last() = points.first();
    return points;
}

// A page layer with a path shape on it and, elsewhere on the page, the canvas-like item the
// tools give points in: scaled and moved, so every point must really be mapped.
struct Stage
{
    // Declared before the canvas, so it is destroyed after it and the canvas never outlives its
    // parent item.
    QQuickItem page;
    QQuickItem canvas;
    KelboPathShape *shape;

    explicit Stage(qreal strokeWidth = 4)
    {
        canvas.setParentItem(&page);
        canvas.setPosition(QPointF(30, 40));
        // With the origin at the top left, canvas point (x, y) lies at page point (30 + 2x, 40 +
        // 2y). The expected page numbers in the tests follow from this.
        canvas.setTransformOrigin(QQuickItem::TopLeft);
        canvas.setScale(2);
        shape = new KelboPathShape(&page);
        shape->setStrokeWidth(strokeWidth);
    }
    // The shape's points where the canvas sees them.
    QPolygonF pointsInCanvas() const
    {
        // The method is const, so the member canvas is const here, while mapPolygon is given a
        // non-const item pointer.
        return KelboPolygon::mapPolygon(shape, const_cast<QQuickItem *>(&canvas),
                                        shape->polygon()->polygon());
    }
    // The shape's box in page coordinates.
    QRectF box() const { return QRectF(shape->position(), shape->size()); }
};

} // namespace

// Holds no state of its own: each test builds the shapes it needs. Qt Test runs a slot once for
// each row of the table filled by the slot of the same name ending in _data.
class TestKelboPathShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacePolygonFrom_data();
    void replacePolygonFrom();
    void boxFollowsThePoints_data();
    void boxFollowsThePoints();
    void oneEditIsOneChange();
    void sourceMayBeTheShapeItself();
    void nonFinitePointsAreRefused();
    void clearAndSetPolygonFrom();
    void writingPointsKeepsTheGeometry();
    void simplifyPoints_data();
    void simplifyPoints();
    void simplifyRefusesBadTolerance();
    void simplifiedKeepsWhatThePlainSearchKeeps_data();
    void simplifiedKeepsWhatThePlainSearchKeeps();
    void hitTests_data();
    void hitTests();
    void endItemFollowsTheLastPoint();
    void lineLaysItselfOut_data();
    void lineLaysItselfOut();
    void badStyleInputIsRefused();
};

// Each row removes count points from index start and puts the new points there. A negative start,
// or one equal to the number of points, means the end. All coordinates are the canvas's.
void TestKelboPathShape::replacePolygonFrom_data()
{
    QTest::addColumn<QPolygonF>("initial");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QPolygonF>("expected");

    const QPolygonF abcd{{0, 0}, {10, 0}, {20, 5}, {30, 0}};
    QTest::newRow("negative start appends")
        << abcd << -1 << 0 << QPolygonF{{40, 5}, {50, 0}}
        << QPolygonF{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}, {50, 0}};
    QTest::newRow("start at the count appends")
        << abcd << 4 << 0 << QPolygonF{{40, 5}} << QPolygonF{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}};
    QTest::newRow("middle run replaced by a longer one")
        << abcd << 1 << 2 << QPolygonF{{10, 1}, {15, 2}, {20, 3}}
        << QPolygonF{{0, 0}, {10, 1}, {15, 2}, {20, 3}, {30, 0}};
    QTest::newRow("middle run replaced by a shorter one")
        << abcd << 1 << 2 << QPolygonF{{15, 9}} << QPolygonF{{0, 0}, {15, 9}, {30, 0}};
    QTest::newRow("empty replacement deletes the run")
        << abcd << 0 << 1 << QPolygonF{} << QPolygonF{{10, 0}, {20, 5}, {30, 0}};
    // A count below zero removes nothing, so -3 acts as 0 and the point goes in before index 2.
    QTest::newRow("negative count inserts")
        << abcd << 2 << -3 << QPolygonF{{15, -5}} << QPolygonF{{0, 0}, {10, 0}, {15, -5}, {20, 5}, {30, 0}};
    QTest::newRow("tail replaced as the pen does")
        << abcd << 2 << 2 << QPolygonF{{20, 6}, {25, 6}, {30, 1}}
        << QPolygonF{{0, 0}, {10, 0}, {20, 6}, {25, 6}, {30, 1}};
    QTest::newRow("equal points are all kept")
        << abcd << -1 << 0 << QPolygonF{{30, 0}, {30, 0}} << QPolygonF(abcd + QPolygonF{{30, 0}, {30, 0}});
    // Out-of-range calls are dropped whole, not cut to fit. Here 5 lies past the end index 4; in
    // the next row 3 + 2 reaches past it too, so even the valid point at index 3 stays.
    QTest::newRow("start beyond the count changes nothing")
        << abcd << 5 << 0 << QPolygonF{{1, 1}} << abcd;
    QTest::newRow("run past the end changes nothing")
        << abcd << 3 << 2 << QPolygonF{{1, 1}} << abcd;
    QTest::newRow("nothing removed, nothing given")
        << abcd << 1 << 0 << QPolygonF{} << abcd;
    // No old point survives to anchor the layout, so the box has to be built from the new points
    // alone.
    QTest::newRow("every point replaced")
        << abcd << 0 << 4 << QPolygonF{{-5, -5}, {5, 5}} << QPolygonF{{-5, -5}, {5, 5}};
    QTest::newRow("every point removed, none given: empty shape")
        << abcd << 0 << 4 << QPolygonF{} << QPolygonF{};
    QTest::newRow("laser tail: the only point removed")
        << QPolygonF{{7, 7}} << 0 << 1 << QPolygonF{} << QPolygonF{};
    QTest::newRow("dot rule: one point becomes two")
        << QPolygonF{{7, 7}} << 0 << 1 << QPolygonF{{7, 7}, {7.5, 7.5}} << QPolygonF{{7, 7}, {7.5, 7.5}};
    QTest::newRow("first points of an empty shape")
        << QPolygonF{} << -1 << 0 << QPolygonF{{3, 4}} << QPolygonF{{3, 4}};
}

void TestKelboPathShape::replacePolygonFrom()
{
    QFETCH(QPolygonF, initial);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QPolygonF, points);
    QFETCH(QPolygonF, expected);

    Stage stage;
    stage.shape->addPolygonFrom(&stage.canvas, initial);
    stage.shape->replacePolygonFrom(&stage.canvas, start, count, points);

    // Comparing on the canvas hides where the shape's box ended up: its local coordinates may
    // shift with the box, but the points the user sees may not.
    const QPolygonF seen = stage.pointsInCanvas();
    QVERIFY2(samePathPoints(seen, expected), describePath(seen).constData());
    // An empty shape has no stroke to pad for, so the box collapses to zero and not to the 4 by 4
    // a single point would get.
    if (expected.isEmpty())
        QCOMPARE(stage.shape->size(), QSizeF(0, 0));
}

void TestKelboPathShape::boxFollowsThePoints_data()
{
    QTest::addColumn<QPolygonF>("initial");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPolygonF>("points");

    const QPolygonF zigzag{{0, 0}, {10, 8}, {20, 0}, {30, 8}};
    // On the page the points then span x 30 to 150 and y 40 to 56, so with 2 units of padding the
    // box is 124 by 20 at (28, 38).
    QTest::newRow("grows right") << zigzag << -1 << 0 << QPolygonF{{60, 4}};
    QTest::newRow("grows left and up") << zigzag << -1 << 0 << QPolygonF{{-20, -9}};
    // Removing (30, 8) pulls the right edge in to 20, while (10, 8) still holds the bottom edge at
    // 8.
    QTest::newRow("shrinks when the rightmost point goes") << zigzag << 3 << 1 << QPolygonF{};
    QTest::newRow("shrinks when the leftmost point goes") << zigzag << 0 << 1 << QPolygonF{};
    // In this row and the next the box must stay as it was, because (30, 8) still reaches the
    // bottom edge after (10, 8) is replaced.
    QTest::newRow("inner point replaced inside the box") << zigzag << 1 << 1 << QPolygonF{{12, 4}};
    QTest::newRow("extreme point replaced by an inner one") << zigzag << 1 << 1 << QPolygonF{{10, 2}};
    // The point's bounds have no size, so the box is the stroke's padding alone: 4 by 4 at page
    // point (38, 48).
    QTest::newRow("single point") << QPolygonF{} << -1 << 0 << QPolygonF{{5, 5}};
}

void TestKelboPathShape::boxFollowsThePoints()
{
    QFETCH(QPolygonF, initial);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QPolygonF, points);

    // The width of 4 is what the adjustment by 2 below stands on. It counts in page units: the
    // canvas's scale of 2 does not widen the stroke.
    Stage stage(4);
    stage.shape->addPolygonFrom(&stage.canvas, initial);
    stage.shape->replacePolygonFrom(&stage.canvas, start, count, points);

    // As the item models fit a stroke: the points' page bounds grown by half the stroke width.
    const QPolygonF onPage = KelboPolygon::mapPolygon(stage.shape, &stage.page,
                                                      stage.shape->polygon()->polygon());
    const QRectF bounds = onPage.boundingRect();
    const QRectF want = bounds.adjusted(-2, -2, 2, 2);
    QCOMPARE(stage.box(), want);
    // The points stay where the canvas put them.
    QPolygonF expected = initial;
    // Repeats the rule for a negative start, so the expected list can be built with plain list
    // operations.
    const int from = start < 0 ? int(initial.size()) : start;
    expected.remove(from, count);
    for (qsizetype i = 0; i < points.size(); ++i)
        expected.insert(from + i, points[i]);
    QVERIFY(samePathPoints(stage.pointsInCanvas(), expected));
}

void TestKelboPathShape::oneEditIsOneChange()
{
    // Models record one undo step per polygon change: an edit that also shifts the existing
    // points must still be reported once, with the old points readable before it.
    Stage stage;
    stage.shape->addPolygonFrom(&stage.canvas, {{10, 10}, {20, 20}});
    QPolygonF before;
    // Copies the points while the signal is being delivered; reading them after the edit would
    // give the new ones.
    connect(stage.shape->polygon(), &KelboPolygon::aboutToChange, this,
            [&] { before = stage.shape->polygon()->polygon(); });
    // Both spies are attached after the first two points are in, so they count only the edit under
    // test.
    QSignalSpy changed(stage.shape->polygon(), &KelboPolygon::changed);
    QSignalSpy shapeChanged(stage.shape, &KelboPathShape::pointsChanged);

    // The box's corner moves from page (48, 58) to (28, 38), so the two old points each gain 20 in
    // local x and y. That shift and the new point have to arrive as one change.
    stage.shape->addPointFrom(&stage.canvas, QPointF(0, 0));  // grows left: shifts the others

    QCOMPARE(changed.count(), 1);
    QCOMPARE(shapeChanged.count(), 1);
    QCOMPARE(before.size(), 2);
    QCOMPARE(stage.shape->polygon()->count(), 3);
}

void TestKelboPathShape::sourceMayBeTheShapeItself()
{
    // The pen straightens a mouse stroke by giving the shape its own points, moved.
    Stage stage;
    stage.shape->addPolygonFrom(&stage.canvas, {{0, 0}, {10, 6}, {20, 0}});
    QPolygonF local = stage.shape->polygon()->polygon();
    local[1] += QPointF(0, -10);  // moves above the box: the box must move up
    // Has to be mapped before the edit: refitting the box changes what the shape's local
    // coordinates mean, so the same list would map elsewhere afterwards.
    const QPolygonF wantOnPage = KelboPolygon::mapPolygon(stage.shape, &stage.page, local);

    // The source item is also the item being moved and resized, so the points must be converted
    // before the geometry changes. The middle point goes from page (50, 52) to (50, 42), and the
    // box height from 16 to 6.
    stage.shape->replacePolygonFrom(stage.shape, 0, 3, local);

    const QPolygonF onPage = KelboPolygon::mapPolygon(stage.shape, &stage.page,
                                                      stage.shape->polygon()->polygon());
    QVERIFY2(samePathPoints(onPage, wantOnPage), describePath(onPage).constData());
}

void TestKelboPathShape::nonFinitePointsAreRefused()
{
    Stage stage;
    stage.shape->addPolygonFrom(&stage.canvas, {{0, 0}, {10, 0}});
    const QPolygonF before = stage.shape->polygon()->polygon();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*not finite"));
    // One bad coordinate refuses the whole list: the finite point (20, 0) in front of it is not
    // added either.
    stage.shape->addPolygonFrom(&stage.canvas, {{20, 0}, {qQNaN(), 1}});
    QCOMPARE(stage.shape->polygon()->polygon(), before);
}

void TestKelboPathShape::clearAndSetPolygonFrom()
{
    Stage stage;
    QSignalSpy changed(stage.shape->polygon(), &KelboPolygon::changed);
    stage.shape->clearPoints();
    QCOMPARE(changed.count(), 0);  // nothing to clear

    stage.shape->setPolygonFrom(&stage.canvas, {{0, 0}, {10, 10}});
    // The second call replaces the first call's points instead of adding to them, so three remain
    // and not five.
    stage.shape->setPolygonFrom(&stage.canvas, {{5, 5}, {6, 6}, {7, 7}});
    QVERIFY(samePathPoints(stage.pointsInCanvas(), {{5, 5}, {6, 6}, {7, 7}}));

    stage.shape->clearPoints();
    QVERIFY(stage.shape->polygon()->isEmpty());
    QCOMPARE(stage.shape->size(), QSizeF(0, 0));

    // After a clear the next stroke starts its own box.
    stage.shape->addPointFrom(&stage.canvas, QPointF(100, 100));
    // Canvas (100, 100) is page (230, 240), and half the stroke width of 4 is added on each side.
    // A leftover of the old box would make this one larger.
    QCOMPARE(stage.box(), QRectF(QPointF(230 - 2, 240 - 2), QSizeF(4, 4)));
}

void TestKelboPathShape::writingPointsKeepsTheGeometry()
{
    // A view copies its model's item-local points; the model places the view.
    KelboPathShape shape;
    shape.setPosition(QPointF(50, 60));
    // Deliberately unrelated to the points' bounds, so any refitting by setPoints would show.
    shape.setSize(QSizeF(200, 100));
    KelboPolygon modelPoints(QPolygonF{{2, 2}, {20, 30}});
    shape.setPoints(&modelPoints);
    QCOMPARE(shape.polygon()->polygon(), modelPoints.polygon());
    QCOMPARE(shape.position(), QPointF(50, 60));
    QCOMPARE(shape.size(), QSizeF(200, 100));
    // The shape copies the values into its own polygon. Keeping the pointer would tie it to an
    // object it does not own, here a local that is destroyed before the shape.
    QVERIFY(shape.polygon() != &modelPoints);
}

void TestKelboPathShape::simplifyPoints_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<qreal>("tolerance");
    QTest::addColumn<QPolygonF>("expected");

    QTest::newRow("collinear points removed")
        << QPolygonF{{0, 0}, {1, 1}, {2, 2}, {3, 3}} << 0.001 << QPolygonF{{0, 0}, {3, 3}};
    // The corner lies about 7.07 from the chord (0, 0) to (10, 10) and splits the run; the other
    // two inner points then lie on the new chords.
    QTest::newRow("corner kept")
        << QPolygonF{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}} << 0.001
        << QPolygonF{{0, 0}, {10, 0}, {10, 10}};
    // The middle point is 0.5 from the chord: more than 0.4, so it stays here, and less than 0.6,
    // so the next row drops it.
    QTest::newRow("deviation above the tolerance kept")
        << QPolygonF{{0, 0}, {5, 0.5}, {10, 0}} << 0.4 << QPolygonF{{0, 0}, {5, 0.5}, {10, 0}};
    QTest::newRow("deviation below the tolerance dropped")
        << QPolygonF{{0, 0}, {5, 0.5}, {10, 0}} << 0.6 << QPolygonF{{0, 0}, {10, 0}};
    QTest::newRow("repeated points dropped")
        << QPolygonF{{0, 0}, {0, 0}, {4, 4}, {4, 4}} << 0.0 << QPolygonF{{0, 0}, {4, 4}};
    // Both ends are (0, 0), so the first split is at the farthest corner, (10, 10), about 14.14
    // away. The other two corners are then about 7.07 from the diagonal and stay.
    QTest::newRow("closed outline stays closed")
        << QPolygonF{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << 0.01
        << QPolygonF{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    QTest::newRow("two points untouched") << QPolygonF{{0, 0}, {0, 0}} << 1.0 << QPolygonF{{0, 0}, {0, 0}};
    // (20, 0) is on the line through the chord (0, 0) to (10, 0) but 10 past its end. Dropping it
    // would cut off a stroke that doubles back.
    QTest::newRow("point beyond the segment's end kept")
        << QPolygonF{{0, 0}, {20, 0}, {10, 0}} << 0.5 << QPolygonF{{0, 0}, {20, 0}, {10, 0}};
}

void TestKelboPathShape::simplifyPoints()
{
    QFETCH(QPolygonF, points);
    QFETCH(qreal, tolerance);
    QFETCH(QPolygonF, expected);

    KelboPathShape shape;
    shape.polygon()->setPolygon(points);
    // Simplifying works on local points and must leave the geometry alone; this size could not
    // come from fitting the points.
    shape.setSize(QSizeF(33, 44));
    shape.simplifyPoints(tolerance);
    QCOMPARE(shape.polygon()->polygon(), expected);
    QCOMPARE(shape.size(), QSizeF(33, 44));
}

void TestKelboPathShape::simplifyRefusesBadTolerance()
{
    KelboPathShape shape;
    const QPolygonF line{{0, 0}, {1, 1}, {2, 2}};
    shape.polygon()->setPolygon(line);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*tolerance"));
    shape.simplifyPoints(-1);
    QCOMPARE(shape.polygon()->polygon(), line);
}

// The simplification skips measuring points that cannot be the farthest; where distances tie or
// differ only by rounding it must still pick the very point the plain search picks.
void TestKelboPathShape::simplifiedKeepsWhatThePlainSearchKeeps_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<qreal>("tolerance");

    QTest::newRow("scribble, pen bound") << pathScribble(4000, QPointF(800, 450)) << 0.01;
    QTest::newRow("scribble, commit bound") << pathScribble(4000, QPointF(800, 450)) << 0.001;
    // Doubles near 3e7 are about 4e-9 apart, so the coordinates are coarser and distances carry
    // more rounding than near the origin.
    QTest::newRow("scribble far from the origin") << pathScribble(4000, QPointF(3e7, -1e7)) << 0.05;
    QPolygonF line;
    for (int i = 0; i < 3000; ++i)
        line << QPointF(1e5 + i * 0.37, 2e5 + i * 0.111);
    // Every distance is rounding noise: which point is farthest is decided in the last bits.
    QTest::newRow("straight line, rounding noise") << line << 0.0;
    QPolygonF arc;
    for (int i = 0; i <= 400; ++i)
        arc << QPointF(100 * std::cos(M_PI * i / 400), 100 * std::sin(M_PI * i / 400));
    // Points mirrored about the chord's middle lie equally far: the first of them is kept.
    QTest::newRow("half circle, ties") << arc << 0.5;
    QTest::newRow("closed loops") << loops(3000, 40, 3) << 0.01;
    // Squared lengths in these two rows are near 1e200 and 1e-200, which a double can hold.
    // Multiplying two such squares would overflow to infinity or sink to zero and change which
    // point counts as farthest.
    QTest::newRow("huge coordinates") << pathScribble(500, QPointF(1e100, 1e100), 1e99) << 0.0;
    QTest::newRow("tiny coordinates") << pathScribble(500, QPointF(0, 0), 1e-100) << 0.0;
}

void TestKelboPathShape::simplifiedKeepsWhatThePlainSearchKeeps()
{
    QFETCH(QPolygonF, points);
    QFETCH(qreal, tolerance);
    const QPolygonF expected = plainlySimplified(points, tolerance);
    const QPolygonF kept = KelboPathShape::simplified(points, tolerance);
    // Compared first so that a wrong number of points is reported as such, before the lists are
    // compared point by point.
    QCOMPARE(kept.size(), expected.size());
    QCOMPARE(kept, expected);
}

void TestKelboPathShape::hitTests_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QPolygonF>("probe");
    QTest::addColumn<bool>("intersects");

    // Stroke width 4: the stroke reaches 2 units from the line.
    const QPolygonF bar{{0, 10}, {100, 10}};
    const QPolygonF square{{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
    const QPolygonF smallBox{{20, 20}, {30, 20}, {30, 30}, {20, 30}};
    // The bar's stroke covers y 8 to 12, so 11.9 hits and 12.1 in the next row misses. The probes
    // start at 11.5 and 12.5 in the same way.
    QTest::newRow("on the stroke") << bar << QColor(Qt::transparent) << QPointF(50, 11.9) << true
                                   << QPolygonF{{40, 11.5}, {60, 11.5}, {60, 30}} << true;
    QTest::newRow("just off the stroke") << bar << QColor(Qt::transparent) << QPointF(50, 12.1) << false
                                         << QPolygonF{{40, 12.5}, {60, 12.5}, {60, 30}} << false;
    // The probe's corners are all off the stroke and both ends of the bar are outside the probe,
    // so only their edges crossing can reveal the hit.
    QTest::newRow("probe crossing the stroke") << bar << QColor(Qt::transparent) << QPointF(-5, 10) << false
                                               << QPolygonF{{50, 0}, {51, 0}, {51, 40}, {50, 40}} << true;
    QTest::newRow("round the end of the stroke") << bar << QColor(Qt::transparent) << QPointF(101.9, 10)
                                                 << true << QPolygonF{{101.5, 5}, {110, 5}, {110, 15}, {101.5, 15}} << true;
    QTest::newRow("inside an unfilled outline") << square << QColor(Qt::transparent) << QPointF(25, 25)
                                                << false << smallBox << false;
    // Same outline and probe as the row above, with only the fill changed: the inside counts as
    // part of the shape once it is painted.
    QTest::newRow("inside a filled outline") << square << QColor(Qt::red) << QPointF(25, 25) << true
                                             << smallBox << true;
    QTest::newRow("empty probe") << bar << QColor(Qt::transparent) << QPointF(0, 10) << true
                                 << QPolygonF{} << false;
}

void TestKelboPathShape::hitTests()
{
    QFETCH(QPolygonF, points);
    QFETCH(QColor, fill);
    QFETCH(QPointF, point);
    QFETCH(bool, contains);
    QFETCH(QPolygonF, probe);
    QFETCH(bool, intersects);

    KelboPathShape shape;
    shape.setStrokeWidth(4);
    shape.setFillColor(fill);
    // The points are written directly in the shape's own coordinates, so the test points and
    // probes need no mapping.
    shape.polygon()->setPolygon(points);
    QCOMPARE(shape.contains(point), contains);
    KelboPolygon probeObject(probe);
    QCOMPARE(shape.intersectsPolygon(&probeObject), intersects);
}

void TestKelboPathShape::endItemFollowsTheLastPoint()
{
    Stage stage;
    auto *head = new QQuickItem;
    head->setSize(QSizeF(10, 6));
    stage.shape->setEndItem(head);
    QCOMPARE(head->parentItem(), stage.shape);
    // With no last point to sit on, the item stays hidden until points arrive.
    QVERIFY(!head->isVisible());

    stage.shape->addPolygonFrom(&stage.canvas, {{0, 0}, {20, 10}});
    QVERIFY(head->isVisible());
    // (5, 3) is the middle of the 10 by 6 item; it is the item's centre that must land on the last
    // point, not its corner.
    const QPointF centre = head->mapToItem(&stage.canvas, QPointF(5, 3));
    QCOMPARE(centre, QPointF(20, 10));

    // No point changes here, so the shape has to react to the item's own size change.
    head->setSize(QSizeF(20, 20));  // stays centred when it grows
    QCOMPARE(head->mapToItem(&stage.canvas, QPointF(10, 10)), QPointF(20, 10));

    stage.shape->clearPoints();
    QVERIFY(!head->isVisible());
    // Detaching gives the item back without deleting it, which is why the test deletes it itself.
    stage.shape->setEndItem(nullptr);
    QCOMPARE(head->parentItem(), nullptr);
    delete head;
}

void TestKelboPathShape::lineLaysItselfOut_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("rotation");

    QTest::newRow("horizontal") << QPointF(10, 10) << QPointF(110, 10) << QPointF(10, 10)
                                << QSizeF(100, 0) << 0.0;
    // The item is laid out flat and turned about its centre. The middle is (10, 60) and the length
    // 100, so the unrotated box starts at x = 10 - 50 = -40, y = 60.
    QTest::newRow("downwards") << QPointF(10, 10) << QPointF(10, 110) << QPointF(-40, 60)
                               << QSizeF(100, 0) << 90.0;
    QTest::newRow("backwards") << QPointF(110, 10) << QPointF(10, 10) << QPointF(10, 10)
                               << QSizeF(100, 0) << 180.0;
    // A line without length has no direction, so the rotation is set to 0 and does not keep its
    // earlier value.
    QTest::newRow("zero length") << QPointF(7, 8) << QPointF(7, 8) << QPointF(7, 8)
                                 << QSizeF(0, 0) << 0.0;
}

void TestKelboPathShape::lineLaysItselfOut()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QPointF, position);
    QFETCH(QSizeF, size);
    QFETCH(qreal, rotation);

    QQuickItem page;
    auto *line = new KelboLineShape(&page);
    // A stale angle shows whether the layout sets the rotation outright; adding to it would leave
    // 33 degrees in the result.
    line->setRotation(33);  // whatever it was before
    line->setStartPoint(start);
    line->setEndPoint(end);
    QCOMPARE(line->position(), position);
    QCOMPARE(line->size(), size);
    QCOMPARE(line->rotation(), rotation);
    // The stroke runs between the two points on the page.
    const QPolygonF stroke = KelboPolygon::mapPolygon(line, &page, line->polygon()->polygon());
    QCOMPARE(stroke.size(), 2);
    // The order matters: the stroke must run from start to end, which tells the backwards line
    // from the same segment drawn forwards.
    QVERIFY2(samePathPoints(stroke, QPolygonF{start, end}), describePath(stroke).constData());
}

void TestKelboPathShape::badStyleInputIsRefused()
{
    KelboPathShape shape;
    shape.setDashPattern({2, 1});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*dash pattern"));
    // One entry over the limit is refused whole, not shortened. The negative entry below is
    // refused as well, so the pattern {2, 1} survives both calls.
    shape.setDashPattern(QList<qreal>(KelboShape::MaxDashEntries + 1, 1.0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*dash pattern"));
    shape.setDashPattern({2, -1});
    QCOMPARE(shape.dashPattern(), QList<qreal>({2, 1}));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*stroke width"));
    shape.setStrokeWidth(qInf());
    // 1.0 is the default width, still there because infinity was refused.
    QCOMPARE(shape.strokeWidth(), 1.0);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\] .*line cap"));
    shape.setLineCap(7);
    shape.setLineCap(Qt::RoundCap);
    QCOMPARE(shape.lineCap(), int(Qt::RoundCap));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestKelboPathShape)
#include "tst_kelbopathshape.moc"
