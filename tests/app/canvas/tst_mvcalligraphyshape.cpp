/*
 * Checks a pen stroke item whose points each carry a radius: editing, resizing, outline building,
 * hit tests, stepwise wiping and background simplification. A function ending in _data fills a
 * table, and the test of the same name runs once per row. Most tests draw on a fresh Stage in page
 * coordinates, then compare the item's box with its stored points, which count from the box's
 * top-left corner. Wiping is judged by the pieces kept beside the stroke, not by the stroke's own
 * points. The simplification tests also depend on when the event loop runs and when the global
 * thread pool is idle.
 */
#include "KelboPolygon.h"
#include "MvCalligraphyShape.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

using Radii = QList<qreal>;

namespace {

// Order counts: the same points listed backwards do not match. The sizes are compared first so
// that the loop cannot read past the end of b.
bool sameOutline(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-9 || std::abs(a[i].y() - b[i].y()) > 1e-9)
            return false;
    }
    return true;
}

// Edges are compared instead of sizes, so a wrong width shows up as a wrong right edge. The
// default tolerance suits bounds taken from curves; pointOperations passes 1e-9 because its boxes
// are plain sums of coordinates and radii.
bool nearRect(const QRectF &a, const QRectF &b, qreal tolerance = 1e-3)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance
        && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Used for failure messages. number() prints six significant digits by default, so a mismatch
// smaller than that fails a check yet reads as equal in the message.
QByteArray describeOutline(const QPolygonF &p)
{
    QByteArray text;
    for (const QPointF &q : p)
        text += QByteArray::number(q.x()) + ',' + QByteArray::number(q.y()) + ' ';
    return text;
}

// QRectF(-2, -2, 24, 4) reads as "-2,-2 24x4".
QByteArray describeOutline(const QRectF &r)
{
    return QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ' '
        + QByteArray::number(r.width()) + 'x' + QByteArray::number(r.height());
}

// Sub-paths of a path, each as its own path (a lone move, as an empty path may hold, is none).
QList<QPainterPath> subpaths(const QPainterPath &path)
{
    QList<QPainterPath> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // The first element of a painter path is a move, so out has an entry before the branches
        // below call last().
        if (e.isMoveTo()) {
            out.append(QPainterPath(e));
        } else if (e.isLineTo()) {
            out.last().lineTo(e);
        } else if (e.isCurveTo()) {
            out.last().cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            // A cubic takes three elements: this one holds the first control point, the next two
            // the second control point and the end. Without the skip the loop would visit those
            // two as elements of their own.
            i += 2;
        }
    }
    out.removeIf([](const QPainterPath &p) { return p.elementCount() < 2; });
    return out;
}

// A page with a stroke on it and, elsewhere, the canvas-like item the pen gives points in:
// moved and scaled, so every point must really be mapped.
struct Stage
{
    // Members are destroyed in reverse order, so the canvas goes before the page it sits on.
    QQuickItem page;
    QQuickItem canvas;
    MvCalligraphyShape *shape;

    Stage()
    {
        // This sets the visual parent, which coordinate mapping needs. It does not hand over
        // ownership, so the page will not try to delete a member of this struct.
        canvas.setParentItem(&page);
        canvas.setPosition(QPointF(100, 50));
        // Items scale about their centre by default. From the top-left, canvas (x, y) is page (100
        // + 2x, 50 + 2y) whatever size the canvas has.
        canvas.setTransformOrigin(QQuickItem::TopLeft);
        canvas.setScale(2);
        shape = new MvCalligraphyShape(&page);
        // Off, so that no background result replaces an outline in the middle of a test.
        // onlyTheLatestSimplificationLands turns it on for itself.
        shape->setAutoSimplifyPath(false);
    }
    // In page coordinates, since the shape sits directly on the page.
    QRectF box() const { return QRectF(shape->position(), shape->size()); }
    // In the shape's own coordinates: add the box's top-left to get page coordinates.
    QPolygonF points() const { return shape->points()->polygon(); }
};

// The points of a horizontal stroke at x = 0, 10, 20, ... with radius 1.
QPolygonF row(int n, qreal y = 0)
{
    // Only the centres are made here; callers pass the radii separately, one for each point.
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points << QPointF(10.0 * i, y);
    return points;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and pairs each test with its
// _data slot by name, so both must be renamed together. The class has no fields: each test builds
// what it needs and leaves nothing for the next.
class TestMvCalligraphyShape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointOperations_data();
    void pointOperations();
    void pointsAreMappedFromTheSource();
    void oneEditIsOneChange();
    void badInputIsRefused();
    void resizeScalesPointsAndRadiuses_data();
    void resizeScalesPointsAndRadiuses();
    void outline_data();
    void outline();
    void nearlyCollinearJoinsAreNudged();
    void hitTests_data();
    void hitTests();
    void eraseAt_data();
    void eraseAt();
    void pieceMetOnlyByItsNudgedOutlineIsMissed();
    void wipingSteps();
    void onlyTheLatestSimplificationLands();
    void shapeDeletedWhileSimplifying();
};

// ---- point operations --------------------------------------------------------------------------

// Each row starts from a stroke drawn with addPolygonFrom in the page's coordinates, then runs
// one operation, also in page coordinates.
void TestMvCalligraphyShape::pointOperations_data()
{
    // Values in a row must follow the order and types of these columns, and QFETCH must name the
    // same types. "from" and "count" matter to "replace" alone, and "add" reads just the first
    // point and radius. "box" is in page coordinates, "stored" counts from the box's corner.
    QTest::addColumn<QPolygonF>("start");
    QTest::addColumn<Radii>("startRadii");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<Radii>("radii");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QPolygonF>("stored");
    QTest::addColumn<Radii>("storedRadii");

    // Drawn alone, these discs fill a box from (-2, -2) to (22, 2), so the points are stored 2
    // further right and down: (2, 2), (12, 2), (22, 2).
    const QPolygonF three{{0, 0}, {10, 0}, {20, 0}};
    const Radii twos{2, 2, 2};

    // The disc is 0.6 wide, but the item is at least 1 x 1. The extra room goes to the right and
    // bottom: the corner stays at 10 - 0.3 = 9.7 and the point at 0.3.
    QTest::newRow("first point of radius 0.3 makes a 1 x 1 item")
        << QPolygonF() << Radii() << "add" << 0 << 0 << QPolygonF{{10, 10}} << Radii{0.3}
        << QRectF(9.7, 9.7, 1, 1) << QPolygonF{{0.3, 0.3}} << Radii{0.3};
    // The first disc puts the left edge at 45 and the new one moves it to 15. The old point must
    // shift by those 30, from 5 to 35, to stay in place on the page.
    QTest::newRow("point added left moves the item and shifts the stored points")
        << QPolygonF{{50, 50}} << Radii{5} << "add" << 0 << 0 << QPolygonF{{20, 50}} << Radii{5}
        << QRectF(15, 45, 40, 10) << QPolygonF{{35, 5}, {5, 5}} << Radii{5, 5};
    QTest::newRow("point added inside keeps the box")
        << QPolygonF{{0, 0}, {20, 20}} << Radii{2, 2} << "add" << 0 << 0
        << QPolygonF{{10, 10}} << Radii{1} << QRectF(-2, -2, 24, 24)
        << QPolygonF{{2, 2}, {22, 22}, {12, 12}} << Radii{2, 2, 1};
    // The new discs span x 29 to 31 and 37 to 43, y -11 to -9 and 7 to 13. Joined with the old box
    // that gives x -2 to 43 and y -11 to 13, so 45 x 24.
    QTest::newRow("polygon appended grows the box by its discs")
        << three << twos << "polygon" << 0 << 0 << QPolygonF{{30, -10}, {40, 10}} << Radii{1, 3}
        << QRectF(-2, -11, 45, 24)
        << QPolygonF{{2, 11}, {12, 11}, {22, 11}, {32, 1}, {42, 21}} << Radii{2, 2, 2, 1, 3};
    // The box must be able to shrink. Without points 1 and 2 the old right edge at 22 no longer
    // counts, and the new disc ends at 13, so the width is 15.
    QTest::newRow("tail replaced: the box holds the remaining discs and the new ones")
        << three << twos << "replace" << 1 << 2 << QPolygonF{{10, 10}} << Radii{3}
        << QRectF(-2, -2, 15, 15) << QPolygonF{{2, 2}, {12, 12}} << Radii{2, 3};
    // A count of 0 removes nothing, and the new point goes before index 1. Its disc reaches up to
    // y = -6, so every stored y becomes 6 more than its page y.
    QTest::newRow("inserted in the middle")
        << three << twos << "replace" << 1 << 0 << QPolygonF{{5, -5}} << Radii{1}
        << QRectF(-2, -6, 24, 8) << QPolygonF{{2, 6}, {7, 1}, {12, 6}, {22, 6}}
        << Radii{2, 1, 2, 2};
    QTest::newRow("negative start appends")
        << three << twos << "replace" << -1 << 0 << QPolygonF{{30, 0}} << Radii{2}
        << QRectF(-2, -2, 34, 4) << QPolygonF{{2, 2}, {12, 2}, {22, 2}, {32, 2}}
        << Radii{2, 2, 2, 2};
    // If (40, 0) were taken without a radius, the box would end beyond 32.
    QTest::newRow("only as many points as radii are taken")
        << three << twos << "replace" << -1 << 0 << QPolygonF{{30, 0}, {40, 0}} << Radii{2}
        << QRectF(-2, -2, 34, 4) << QPolygonF{{2, 2}, {12, 2}, {22, 2}, {32, 2}}
        << Radii{2, 2, 2, 2};
    QTest::newRow("start beyond the count changes nothing")
        << three << twos << "replace" << 4 << 0 << QPolygonF{{30, 0}} << Radii{2}
        << QRectF(-2, -2, 24, 4) << QPolygonF{{2, 2}, {12, 2}, {22, 2}} << twos;
    // 2 + 2 exceeds the three points. The whole call is refused: the run is not cut to the last
    // point, and the new point is not added.
    QTest::newRow("run past the end changes nothing")
        << three << twos << "replace" << 2 << 2 << QPolygonF{{30, 0}} << Radii{2}
        << QRectF(-2, -2, 24, 4) << QPolygonF{{2, 2}, {12, 2}, {22, 2}} << twos;
    QTest::newRow("nothing to remove and nothing to add changes nothing")
        << three << twos << "replace" << 1 << 0 << QPolygonF() << Radii()
        << QRectF(-2, -2, 24, 4) << QPolygonF{{2, 2}, {12, 2}, {22, 2}} << twos;
    // The size falls to zero, below the 1 x 1 that a single tiny point gets, while the position
    // stays where the stroke was.
    QTest::newRow("every point removed and none given leaves an empty shape")
        << three << twos << "replace" << 0 << 3 << QPolygonF() << Radii()
        << QRectF(-2, -2, 0, 0) << QPolygonF() << Radii();
    // The old corner at (-2, -2) must not stretch the new box, which starts at 100 - 4 = 96.
    QTest::newRow("every point replaced starts the box afresh")
        << three << twos << "replace" << 0 << 3 << QPolygonF{{100, 100}} << Radii{4}
        << QRectF(96, 96, 8, 8) << QPolygonF{{4, 4}} << Radii{4};
    QTest::newRow("clear")
        << three << twos << "clear" << 0 << 0 << QPolygonF() << Radii()
        << QRectF(-2, -2, 0, 0) << QPolygonF() << Radii();
}

void TestMvCalligraphyShape::pointOperations()
{
    QFETCH(QPolygonF, start);
    QFETCH(Radii, startRadii);
    QFETCH(QString, operation);
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(QPolygonF, points);
    QFETCH(Radii, radii);
    QFETCH(QRectF, box);
    QFETCH(QPolygonF, stored);
    QFETCH(Radii, storedRadii);

    Stage stage;
    // The first row draws an empty stroke here, so this call also checks that empty input leaves
    // the shape ready for its first point.
    stage.shape->addPolygonFrom(&stage.page, start, startRadii);
    // Words other than these three run clearPoints(), so a new operation needs its own branch.
    if (operation == "add")
        stage.shape->addPointFrom(&stage.page, points.first(), radii.first());
    else if (operation == "polygon")
        stage.shape->addPolygonFrom(&stage.page, points, radii);
    else if (operation == "replace")
        stage.shape->replacePolygonFrom(&stage.page, from, count, points, radii);
    else
        stage.shape->clearPoints();

    QVERIFY2(nearRect(stage.box(), box, 1e-9), describeOutline(stage.box()).constData());
    QVERIFY2(sameOutline(stage.points(), stored), describeOutline(stage.points()).constData());
    QCOMPARE(stage.shape->radiuses(), storedRadii);
}

void TestMvCalligraphyShape::pointsAreMappedFromTheSource()
{
    Stage stage;
    // Canvas (0, 0) and (5, 0) are page (100, 50) and (110, 50).
    stage.shape->addPointFrom(&stage.canvas, QPointF(0, 0), 2);
    stage.shape->addPolygonFrom(&stage.canvas, {{5, 0}}, {3});
    // The points are mapped but the radii are not scaled by the canvas: discs of 2 and 3 at page x
    // 100 and 110 span 98 to 113, and y runs from 47 to 53.
    QVERIFY2(nearRect(stage.box(), QRectF(98, 47, 15, 6)), describeOutline(stage.box()).constData());
    QVERIFY2(sameOutline(stage.points(), {{2, 3}, {12, 3}}), describeOutline(stage.points()).constData());

    // The shape as its own source: its points are read before the box moves.
    stage.shape->addPointFrom(stage.shape, QPointF(-10, 3), 1);
    // The new point is page (88, 50), so its disc moves the left edge from 98 to 87. Everything
    // shifts by 11: 2 becomes 13, 12 becomes 23 and -10 becomes 1.
    QVERIFY2(sameOutline(stage.points(), {{13, 3}, {23, 3}, {1, 3}}),
             describeOutline(stage.points()).constData());
    QCOMPARE(stage.shape->position(), QPointF(87, 47));

    // A null source is the scene; the page is the scene root here.
    stage.shape->clearPoints();
    stage.shape->addPointFrom(nullptr, QPointF(30, 30), 5);
    QCOMPARE(stage.shape->position(), QPointF(25, 25));
}

void TestMvCalligraphyShape::oneEditIsOneChange()
{
    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, row(3), {1, 1, 1});
    // The spies are attached after the first stroke is drawn, so its signals are not counted.
    QSignalSpy points(stage.shape, &MvCalligraphyShape::pointsChanged);
    QSignalSpy radii(stage.shape, &MvCalligraphyShape::radiusesChanged);
    QSignalSpy count(stage.shape->points(), &KelboPolygon::countChanged);

    // Growing left moves the item and shifts every point: still one change.
    stage.shape->addPointFrom(&stage.page, QPointF(-50, 0), 1);
    QCOMPARE(points.count(), 1);
    QCOMPARE(radii.count(), 1);
    QCOMPARE(count.count(), 1);
    // Three points go and two come, yet listeners hear of it once, not once per removal and
    // insertion.
    stage.shape->replacePolygonFrom(&stage.page, 1, 3, {{5, 5}, {6, 6}}, {1, 1});
    QCOMPARE(points.count(), 2);
    QCOMPARE(radii.count(), 2);
    stage.shape->clearPoints();
    // The second clear finds nothing to remove and must stay silent, so the totals are 3 and not
    // 4.
    stage.shape->clearPoints();
    QCOMPARE(points.count(), 3);
    QCOMPARE(radii.count(), 3);
}

void TestMvCalligraphyShape::badInputIsRefused()
{
    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, row(2), {1, 1});
    const QRectF box = stage.box();
    const qreal nan = std::nan("");

    // An expected message must be announced before the call that logs it, and one that never comes
    // fails the test. So each refusal has its own line here and must log its own warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\]"));
    stage.shape->addPointFrom(&stage.page, QPointF(nan, 0), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\]"));
    stage.shape->addPointFrom(&stage.page, QPointF(0, 0), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\]"));
    // The point is valid, so the infinite radius alone must stop the call.
    stage.shape->addPolygonFrom(&stage.page, {{1, 1}}, {qInf()});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[FAIL\\]"));
    // One bad value refuses the whole list; the valid first radius is not applied by itself.
    stage.shape->setRadiuses({1, nan});
    QCOMPARE(stage.box(), box);
    QCOMPARE(stage.points().size(), 2);
    QCOMPARE(stage.shape->radiuses(), Radii({1, 1}));
}

void TestMvCalligraphyShape::resizeScalesPointsAndRadiuses_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<QSizeF>("newSize");
    QTest::addColumn<QPolygonF>("stored");
    QTest::addColumn<Radii>("storedRadii");

    // The stroke (10, 10) r 10 and (30, 10) r 10 fills a 40 x 20 box.
    QTest::newRow("double width scales x by 2 and radii by 1.5")
        << true << QSizeF(80, 20) << QPolygonF{{20, 10}, {60, 10}} << Radii{15, 15};
    QTest::newRow("without autoUpdatePoints nothing is scaled")
        << false << QSizeF(80, 20) << QPolygonF{{10, 10}, {30, 10}} << Radii{10, 10};
    // Scaling by 0 would put every x at 0, and no later resize could bring the stroke back.
    QTest::newRow("an empty new size is no resize")
        << true << QSizeF(0, 20) << QPolygonF{{10, 10}, {30, 10}} << Radii{10, 10};
}

void TestMvCalligraphyShape::resizeScalesPointsAndRadiuses()
{
    QFETCH(bool, autoUpdate);
    QFETCH(QSizeF, newSize);
    QFETCH(QPolygonF, stored);
    QFETCH(Radii, storedRadii);

    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, {{10, 10}, {30, 10}}, {10, 10});
    // The factors in the table hold only for this starting size: 80 / 40 is 2 across, 20 / 20 is 1
    // down, and radii take the mean, (2 + 1) / 2 = 1.5.
    QCOMPARE(stage.shape->size(), QSizeF(40, 20));
    // Set before the resize, since the resize is what triggers the scaling.
    stage.shape->setAutoUpdatePoints(autoUpdate);
    stage.shape->setSize(newSize);
    QVERIFY2(sameOutline(stage.points(), stored), describeOutline(stage.points()).constData());
    QCOMPARE(stage.shape->radiuses(), storedRadii);
}

// ---- outline -----------------------------------------------------------------------------------

void TestMvCalligraphyShape::outline_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<Radii>("radii");
    QTest::addColumn<int>("subpaths");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QPolygonF>("inside");
    QTest::addColumn<QPolygonF>("outside");

    QTest::newRow("one point is one circle")
        << QPolygonF{{5, 5}} << Radii{0.3} << 1 << QRectF(4.7, 4.7, 0.6, 0.6)
        << QPolygonF{{5, 5}} << QPolygonF{{5.4, 5}};
    // The three sub-paths are two discs and their join. The discs end at x = 5 and start again at
    // x = 15, so (10, 4.9) is covered by the join alone. (-3.6, 3.6) is within the bounds but
    // about 5.09 from the centre, so it is outside.
    QTest::newRow("two discs joined by a quadrilateral")
        << QPolygonF{{0, 0}, {20, 0}} << Radii{5, 5} << 3 << QRectF(-5, -5, 30, 10)
        << QPolygonF{{10, 4.9}, {10, -4.9}, {-4.9, 0}, {24.9, 0}}
        << QPolygonF{{10, 5.1}, {-3.6, 3.6}};
    QTest::newRow("join of discs of different radii is covered")
        << QPolygonF{{0, 0}, {20, 0}} << Radii{2, 6} << 3 << QRectF(-2, -6, 28, 12)
        << QPolygonF{{10, 0}, {20, 5.9}} << QPolygonF{{0, 2.5}, {20, 6.1}};
    // The smaller circle would be hidden whole under the first, so it is not drawn. In the next
    // row the larger one is drawn too, and two circles on one centre need no join.
    QTest::newRow("equal point with a smaller radius adds nothing")
        << QPolygonF{{0, 0}, {0, 0}} << Radii{5, 3} << 1 << QRectF(-5, -5, 10, 10)
        << QPolygonF{{0, 4.9}} << QPolygonF{{0, 5.1}};
    QTest::newRow("equal point with a larger radius adds its circle")
        << QPolygonF{{0, 0}, {0, 0}} << Radii{3, 5} << 2 << QRectF(-5, -5, 10, 10)
        << QPolygonF{{0, 4.9}} << QPolygonF{{0, 5.1}};
    // The second disc reaches 2 + 1 = 3 from the first centre, well within 10. It still gets its
    // own circle, so the count is 2, but there is no edge to join.
    QTest::newRow("disc inside the previous one adds no join")
        << QPolygonF{{0, 0}, {2, 0}} << Radii{10, 1} << 2 << QRectF(-10, -10, 20, 20)
        << QPolygonF{{0, 9.9}} << QPolygonF{{0, 10.1}};
    // Without a radius the third point adds neither disc nor join: the bounds end at 25.
    QTest::newRow("points without a radius are left out")
        << QPolygonF{{0, 0}, {20, 0}, {40, 0}} << Radii{5, 5} << 3 << QRectF(-5, -5, 30, 10)
        << QPolygonF{{20, 0}} << QPolygonF{{40, 0}};
    QTest::newRow("no radius, no outline")
        << QPolygonF{{0, 0}} << Radii() << 0 << QRectF() << QPolygonF() << QPolygonF{{0, 0}};
}

void TestMvCalligraphyShape::outline()
{
    QFETCH(QPolygonF, points);
    QFETCH(Radii, radii);
    QFETCH(int, subpaths);
    QFETCH(QRectF, bounds);
    QFETCH(QPolygonF, inside);
    QFETCH(QPolygonF, outside);

    const QPainterPath path = MvCalligraphyShape::buildOutline(points, radii);
    // Discs and joins overlap. Under the odd-even rule the overlaps would turn into holes, both
    // when filled and for contains().
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    // The leading :: picks the helper function, which the fetched int of the same name hides here.
    QCOMPARE(::subpaths(path).size(), subpaths);
    QVERIFY2(nearRect(path.boundingRect(), bounds), describeOutline(path.boundingRect()).constData());
    for (const QPointF &p : inside)
        QVERIFY2(path.contains(p), describeOutline(QPolygonF{p}).constData());
    for (const QPointF &p : outside)
        QVERIFY2(!path.contains(p), describeOutline(QPolygonF{p}).constData());
}

void TestMvCalligraphyShape::nearlyCollinearJoinsAreNudged()
{
    // The third point continues the slope of the first join: its disc (the last sub-path) is
    // moved by 0.01 to 0.05 in x and y. A horizontal run (slope 0) is never moved.
    const QPolygonF diagonal{{0, 0}, {10, 10}, {20, 20}};
    const QPolygonF horizontal{{0, 0}, {10, 0}, {20, 0}};
    // The offset is checked against a range, so many builds give a varying offset more chances to
    // leave it.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QPainterPath path = MvCalligraphyShape::buildOutline(diagonal, {1, 1, 1});
        const QPointF centre = ::subpaths(path).last().boundingRect().center();
        const QPointF moved = centre - diagonal.last();
        const QByteArray text = describeOutline(QPolygonF{moved});
        // The slack absorbs rounding from subtracting 20 from a value just above it.
        QVERIFY2(moved.x() >= 0.01 - 1e-9 && moved.x() < 0.05 + 1e-9, text.constData());
        QVERIFY2(moved.y() >= 0.01 - 1e-9 && moved.y() < 0.05 + 1e-9, text.constData());
        // The second point starts the slope and is not moved.
        QCOMPARE(::subpaths(path).at(2).boundingRect().center(), QPointF(10, 10));

        const QPainterPath flat = MvCalligraphyShape::buildOutline(horizontal, {1, 1, 1});
        QCOMPARE(::subpaths(flat).last().boundingRect().center(), QPointF(20, 0));
    }

    // The stored points stay as they were.
    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, diagonal, {1, 1, 1});
    const QPolygonF stored = stage.points();
    // Called for its effect of building the outline: the nudge belongs to the drawn path and must
    // not leak back into the points.
    stage.shape->outline();
    QCOMPARE(stage.points(), stored);
}

// ---- hit tests ---------------------------------------------------------------------------------

void TestMvCalligraphyShape::hitTests_data()
{
    QTest::addColumn<QString>("test");
    // "contains" uses the first point, "rect" takes two points as its top-left and bottom-right
    // corners, and "polygon" uses all of them.
    QTest::addColumn<QPolygonF>("probe");  // page coordinates
    QTest::addColumn<bool>("hit");

    // The stroke: page (10, 10) r 5 to (50, 10) r 5, a box from (5, 5) to (55, 15).
    QTest::newRow("point on the stroke") << "contains" << QPolygonF{{30, 14}} << true;
    // (6, 6) is about 5.66 from the centre (10, 10), more than the radius 5, so a test against the
    // box alone would answer wrongly.
    QTest::newRow("point in the box beside the disc") << "contains" << QPolygonF{{6, 6}} << false;
    QTest::newRow("point outside the box") << "contains" << QPolygonF{{30, 16}} << false;
    // This lies between the two discs, which end at x = 15 and start at x = 45, so it can meet
    // only the join, whose upper edge is at y = 5.
    QTest::newRow("rect over the join") << "rect" << QPolygonF{{28, 0}, {32, 6}} << true;
    QTest::newRow("rect in the box corner") << "rect" << QPolygonF{{5, 5}, {6, 6}} << false;
    // QRectF::intersects() answers false for a rect without height, so such a drag needs more than
    // a comparison of boxes.
    QTest::newRow("flat rect across the stroke") << "rect" << QPolygonF{{0, 10}, {70, 10}} << true;
    // No edge of this rect crosses the outline; holding the stroke whole must count as a hit too.
    QTest::newRow("rect around the whole stroke") << "rect" << QPolygonF{{0, 0}, {70, 30}} << true;
    QTest::newRow("rect far away") << "rect" << QPolygonF{{100, 100}, {110, 110}} << false;
    QTest::newRow("eraser band crossing the stroke")
        << "polygon" << KelboPolygon::polygonFromLine({30, 0}, {30, 30}, 2) << true;
    QTest::newRow("eraser band beside the stroke")
        << "polygon" << KelboPolygon::polygonFromLine({0, 20}, {60, 20}, 2) << false;
    // A single point has no edges or area to cross with, so it must be tested as a point: it is 2
    // from the end centre, within the radius 5.
    QTest::newRow("one-point polygon on the stroke") << "polygon" << QPolygonF{{50, 12}} << true;
}

void TestMvCalligraphyShape::hitTests()
{
    QFETCH(QString, test);
    QFETCH(QPolygonF, probe);
    QFETCH(bool, hit);

    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, {{10, 10}, {50, 10}}, {5, 5});
    const QPolygonF local = KelboPolygon::mapPolygon(&stage.page, stage.shape, probe);
    // The same probe, as the canvas sees it.
    const QPolygonF inCanvas = KelboPolygon::mapPolygon(&stage.page, &stage.canvas, probe);
    if (test == "contains") {
        QCOMPARE(stage.shape->contains(local.first()), hit);
    } else if (test == "rect") {
        const QRectF box = QRectF(probe[0], probe[1]);
        QCOMPARE(stage.shape->intersectsRectFrom(&stage.page, box), hit);
        // Page (28, 0) is (-36, -25) in the canvas, so an answer reached without mapping would
        // differ.
        QCOMPARE(stage.shape->intersectsRectFrom(&stage.canvas,
                                                 QRectF(inCanvas[0], inCanvas[1])), hit);
        QCOMPARE(stage.shape->intersectsRect(QRectF(local[0], local[1])), hit);
    } else {
        KelboPolygon inPage(probe);
        KelboPolygon seenByCanvas(inCanvas);
        KelboPolygon own(local);
        QCOMPARE(stage.shape->intersectsPolygonFrom(&stage.page, &inPage), hit);
        QCOMPARE(stage.shape->intersectsPolygonFrom(&stage.canvas, &seenByCanvas), hit);
        // With the shape as its own source the mapping must change nothing, so this has to agree
        // with the calls below that take local coordinates.
        QCOMPARE(stage.shape->intersectsPolygonFrom(stage.shape, &own), hit);
        QCOMPARE(stage.shape->intersectsPolygon(&own), hit);
        QCOMPARE(stage.shape->intersectsLocalPolygon(local), hit);
    }
}

// ---- wiping ------------------------------------------------------------------------------------

void TestMvCalligraphyShape::eraseAt_data()
{
    QTest::addColumn<QPolygonF>("points");  // radius 1 each, page = item coordinates + (1, 1)
    QTest::addColumn<QPolygonF>("centres");  // one step each, item coordinates
    QTest::addColumn<Radii>("radii");
    QTest::addColumn<bool>("changed");  // the last step's answer
    QTest::addColumn<QList<QPolygonF>>("pieces");

    // A pair of neighbours that meets the circle loses both its points. In the first row the
    // circle spans x 13 to 37, so points 1 to 4 go, although 10 and 40 lie outside it. The ends
    // are left as pieces of one point each.
    const QPolygonF six = row(6);
    // Pairs (1, 2), (2, 3) and (3, 4) meet the circle, (0, 1) and (4, 5) do not.
    QTest::newRow("circle over the middle pairs of six points keeps the end points")
        << six << QPolygonF{{25, 0}} << Radii{12} << true
        << QList<QPolygonF>{{{0, 0}}, {{50, 0}}};
    // Only the pair (0, 1) meets the circle, which ends at x = 3, but point 1 goes with it, so the
    // piece starts at 20.
    QTest::newRow("circle at the start drops the first pair")
        << six << QPolygonF{{0, 0}} << Radii{3} << true
        << QList<QPolygonF>{{{20, 0}, {30, 0}, {40, 0}, {50, 0}}};
    QTest::newRow("circle at the end drops the points from the first pair it meets")
        << six << QPolygonF{{50, 0}} << Radii{3} << true
        << QList<QPolygonF>{{{0, 0}, {10, 0}, {20, 0}, {30, 0}}};
    // The answer is false, yet the pieces are filled with the whole stroke: a wipe has begun even
    // if it has removed nothing.
    QTest::newRow("miss keeps a copy") << six << QPolygonF{{25, 20}} << Radii{5} << false
                                       << QList<QPolygonF>{six};
    QTest::newRow("whole stroke wiped") << six << QPolygonF{{25, 0}} << Radii{40} << true
                                        << QList<QPolygonF>();
    // There are no pairs here, so the disc itself is tested: the centres are 2 apart, less than 1
    // + 1.5. In the next row they are 4 apart.
    QTest::newRow("one-point stroke under the circle is removed")
        << QPolygonF{{5, 5}} << QPolygonF{{5, 7}} << Radii{1.5} << true << QList<QPolygonF>();
    QTest::newRow("one-point stroke beside the circle stays")
        << QPolygonF{{5, 5}} << QPolygonF{{5, 9}} << Radii{1.5} << false
        << QList<QPolygonF>{{{5, 5}}};

    // A U-turn meets the circle with both arms: after the first part is cut off, the rest is
    // tested again in the same step and loses its run too.
    const QPolygonF u{{-20, 0}, {-10, 0}, {0, 0},   {10, 0},   {20, 0},  {30, 0},
                      {30, 20}, {20, 20}, {10, 20}, {0, 20},  {-10, 20}};
    // On both arms the discs at x = 0 and 10 are about 11.18 from the circle's centre, less than
    // 10.5 + 1. So three pairs are hit on each arm, and points 1 to 4 and 7 to 10 go.
    QTest::newRow("stroke meeting the circle twice loses both runs")
        << u << QPolygonF{{5, 10}} << Radii{10.5} << true
        << QList<QPolygonF>{{{-20, 0}}, {{30, 0}, {30, 20}}};

    // The first step leaves [0 .. 30] and [70 .. 100]; the second covers the first piece whole
    // and reaches into the next, which must still be cut in that step.
    QTest::newRow("a piece wiped whole does not shield the next piece")
        << row(11) << QPolygonF{{50, 0}, {20, 0}} << Radii{3, 52} << true
        << QList<QPolygonF>{{{90, 0}, {100, 0}}};
    // The first step drops 40, 50 and 60. The second circle, x 47 to 53, falls in that gap, so
    // both pieces stay as they were.
    QTest::newRow("a later step over a gap answers false")
        << row(11) << QPolygonF{{50, 0}, {50, 0}} << Radii{3, 3} << false
        << QList<QPolygonF>{{{0, 0}, {10, 0}, {20, 0}, {30, 0}},
                            {{70, 0}, {80, 0}, {90, 0}, {100, 0}}};
}

void TestMvCalligraphyShape::eraseAt()
{
    QFETCH(QPolygonF, points);
    QFETCH(QPolygonF, centres);
    QFETCH(Radii, radii);
    QFETCH(bool, changed);
    QFETCH(QList<QPolygonF>, pieces);

    // Radii differ per point so that the pieces' radii can be checked against their points.
    Radii pointRadii;
    for (int i = 0; i < points.size(); ++i)
        pointRadii << 1.0 + 0.001 * i;
    Stage stage;
    QPolygonF inPage = points;
    inPage.translate(1, 1);  // the first disc's top-left is the box's
    stage.shape->addPolygonFrom(&stage.page, inPage, pointRadii);
    QPolygonF local = KelboPolygon::mapPolygon(&stage.page, stage.shape, inPage);
    // Measured instead of assumed to be (1, 1): the largest radius along the top sets the box's
    // upper edge. For the six-point row that is 1.005, so the y offset is 1.005.
    const QPointF offset = local.first() - points.first();

    bool answer = false;
    // Each step works on what the last one left. With centres 50 and 20, the first step leaves 0
    // to 30 and 70 to 100. The second reaches x = 72, meets the pair (70, 80) and leaves 90 and
    // 100.
    for (int i = 0; i < centres.size(); ++i)
        answer = stage.shape->eraseAt(centres[i] + offset, radii[i]);
    QCOMPARE(answer, changed);

    const auto &got = stage.shape->erasePieces();
    // QVERIFY leaves the test when it fails, so got is set wherever it is dereferenced below.
    QVERIFY(got);
    QCOMPARE(got->size(), pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        QPolygonF expected = pieces[i];
        expected.translate(offset);
        QVERIFY2(sameOutline(got->at(i).points, expected), describeOutline(got->at(i).points).constData());
        QCOMPARE(got->at(i).radiuses.size(), expected.size());
        // The point's index in the stroke is looked up by value, so the points within a row must
        // be distinct.
        for (int j = 0; j < expected.size(); ++j)
            QCOMPARE(got->at(i).radiuses[j], pointRadii[local.indexOf(expected[j])]);
        QVERIFY(!got->at(i).outline.isEmpty());
    }
    // The stroke itself keeps its points until the eraser commits the pieces.
    QCOMPARE(stage.points(), local);
}

void TestMvCalligraphyShape::pieceMetOnlyByItsNudgedOutlineIsMissed()
{
    // The third point continues the slope of the first join, so the stroke's outline draws its
    // disc nudged by 0.01 to 0.05 along both axes. A small circle just beyond the unmoved disc,
    // but inside the moved one, meets the outline while no pair of points does: no hit.
    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, {{0, 0}, {10, 10}, {20, 20}}, {1, 1, 1});
    const QPointF last = stage.points().last();
    // The probe starts 1.006 from the unmoved centre, just beyond radius 1. A nudge of at least
    // 0.01 on both axes brings its centre within about 0.993 of the moved one, so the drawn disc
    // covers it.
    const QPointF probe = last + QPointF(1.007, 1.007) / std::sqrt(2.0);
    // Proves first that the drawn outline is met. Otherwise the false from eraseAt() below could
    // simply mean that the probe touched nothing.
    QVERIFY(stage.shape->outline().intersects([&] {
        QPainterPath circle;
        circle.addEllipse(probe, 0.001, 0.001);
        return circle;
    }()));
    QVERIFY(!stage.shape->eraseAt(probe, 0.001));
    QCOMPARE(stage.shape->erasePieces()->size(), 1);
    QCOMPARE(stage.shape->erasePieces()->first().points, stage.points());
}

void TestMvCalligraphyShape::wipingSteps()
{
    Stage stage;
    stage.shape->addPolygonFrom(&stage.page, row(6), Radii(6, 1.0));
    // In item coordinates the points run from x = 1 to 51 at y = 1, so a circle from -14 to 66
    // covers them all.
    QVERIFY(stage.shape->eraseAt(QPointF(26, 1), 40));
    QVERIFY(stage.shape->erasePieces()->isEmpty());
    // An empty list of pieces means that all is wiped. It must not be taken for a wipe not yet
    // begun, which would start again from the full stroke and answer true.
    QVERIFY(!stage.shape->eraseAt(QPointF(26, 1), 40));

    stage.shape->clearErasePieces();
    QVERIFY(!stage.shape->erasePieces());
    // After the clear, a miss starts a new wipe from the stroke's own points, so all six are back
    // in one piece.
    QVERIFY(!stage.shape->eraseAt(QPointF(26, 50), 1));
    QCOMPARE(stage.shape->erasePieces()->size(), 1);
    QCOMPARE(stage.shape->erasePieces()->first().radiuses, Radii(6, 1.0));
}

// ---- background simplification -----------------------------------------------------------------

namespace {

// A wavy stroke of n points whose outline takes the simplification a while.
void drawWave(MvCalligraphyShape *shape, QQuickItem *page, int n, qreal y)
{
    QPolygonF points;
    Radii radii;
    for (int i = 0; i < n; ++i) {
        // Points are 0.7 apart in x and radii run from 1 to 3, so neighbouring discs overlap
        // heavily and the raw outline has much to merge.
        points << QPointF(i * 0.7, y + 5 * std::sin(i * 0.1));
        radii << 2 + std::sin(i * 0.05);
    }
    shape->addPolygonFrom(page, points, radii);
}

} // namespace

void TestMvCalligraphyShape::onlyTheLatestSimplificationLands()
{
    Stage stage;
    drawWave(stage.shape, &stage.page, 400, 0);
    // Connected before simplification is turned on, so an extra signal from the first task would
    // be counted too.
    QSignalSpy simplified(stage.shape, &MvCalligraphyShape::outlineSimplified);
    stage.shape->setAutoSimplifyPath(true);  // rebuilds and starts a task

    // A second stroke replaces the first before the event loop runs: the first result is void.
    stage.shape->clearPoints();
    drawWave(stage.shape, &stage.page, 400, 1000);
    // No event loop has run since the second stroke was drawn, so this is still the raw outline.
    // The copy serves as the yardstick for the simplified one.
    const QPainterPath raw = stage.shape->outline();  // rebuilds and starts a second task
    QVERIFY(raw.elementCount() > 0);

    QTRY_COMPARE(simplified.count(), 1);
    // The first task may finish after the second. Waiting for the pool and then running the event
    // loop gives its void result every chance to arrive before the count is checked again.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QCOMPARE(simplified.count(), 1);
    const QPainterPath landed = stage.shape->outline();
    // The first stroke lies around y = 0 and the second around y = 1000, so matching bounds show
    // whose result has landed.
    QVERIFY2(nearRect(landed.boundingRect(), raw.boundingRect(), 0.1),
             (describeOutline(landed.boundingRect()) + " vs " + describeOutline(raw.boundingRect())).constData());
    QVERIFY(landed.elementCount() < raw.elementCount());
    // A change after the result landed rebuilds the raw outline again.
    stage.shape->setRadiuses(Radii(400, 1.0));
    // Read before the event loop runs again, so a simplified result for the new radii cannot have
    // taken the raw outline's place.
    QVERIFY(stage.shape->outline().elementCount() > landed.elementCount());
}

void TestMvCalligraphyShape::shapeDeletedWhileSimplifying()
{
    // Long strokes keep the tasks busy while their shapes go away (undo, page change). Nothing
    // may touch a deleted shape: the tasks finish and their results are dropped. Run under a
    // sanitizer, this is the check for use after free.
    QQuickItem page;
    for (int i = 0; i < 8; ++i) {
        // Made without Stage, which would turn simplification off.
        auto *shape = new MvCalligraphyShape(&page);
        drawWave(shape, &page, 3000, 0);
        // Building the outline starts the task, and the shape is deleted at once, while the task
        // may still be waiting or running.
        shape->outline();
        delete shape;
    }
    // The pool is drained first so that whatever the tasks post is already queued when the events
    // are processed. The other way round, a late result could slip past the test.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(page.childItems().isEmpty());
}

#include "MvTestFamily.h"
// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file; without it the class's meta-object code would be missing at link time.
MV_TEST_MAIN(TestMvCalligraphyShape)
#include "tst_mvcalligraphyshape.moc"
