// The stationery drawing tools (ruler, set square, protractor, compass) as the pen asks them, on
// a real canvas showing a page at half size: where they put the pen's points, what they answer,
// the ruler's scale layout, and whole strokes drawn along them into the page.

#include "PenCanvas.h"

#include "KelboPolygon.h"
#include "MvCompassView.h"
#include "MvPolylineModel.h"
#include "MvProtractorView.h"
#include "MvRulerLayout.h"
#include "MvRulerView.h"
#include "MvSetSquareView.h"

#include "PenTestPoints.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

using namespace PenTestPoints;

constexpr qreal Tolerance = 1e-6;
// The rig's pen: lineWidth 4 page units, drawn at half size, so 2 canvas units wide.
constexpr qreal PenOnCanvas = 2;

QList<MvItemModel *> stationeryPageItems(MvPageModel *page)
{
    QList<MvItemModel *> items;
    for (int i = 0; i < page->items()->count(); ++i)
        items << page->items()->at(i);
    return items;
}

// An item's points in page coordinates.
QPolygonF onPage(MvItemModel *item)
{
    QPolygonF points = item->property("points").value<KelboPolygon *>()->polygon();
    for (QPointF &p : points)
        p = item->mapToPage(p);
    return points;
}

QPointF onCircle(const QPointF &centre, qreal r, qreal angle)
{
    return centre + r * QPointF(std::cos(angle), std::sin(angle));
}

// Every point at distance r from the centre.
bool allOnCircle(const QPolygonF &points, const QPointF &centre, qreal r, qreal tolerance)
{
    return std::all_of(points.cbegin(), points.cend(), [&](const QPointF &p) {
        return std::abs(distance(p, centre) - r) <= tolerance;
    });
}

// A gesture of one contact through the canvas's pointer pipeline, closed as the canvas's
// pointer handler closes it.
void drawThroughCanvas(MvCanvasView *canvas, const QPolygonF &path, int deviceType = Touch)
{
    canvas->pointPressed(1, path.first(), 1, contextFor(1, path.first(), deviceType));
    for (qsizetype i = 1; i < path.size(); ++i)
        canvas->pointMoved(1, path[i], 1, 0);
    canvas->pointReleased(1, path.last(), 1, 0);
    canvas->finishTouch(true);
}

// What the compass's QML does on touchMoved: turns the pencil leg about the needle towards
// the pen, keeping the legs' opening.
void turnWithPen(MvCompassView *compass)
{
    QObject::connect(compass, &MvCompassView::touchMoved, compass, [compass](const QPointF &pos) {
        const QPointF needle = compass->needlePoint();
        const QPointF toPencil = compass->pencilPoint() - needle;
        const qreal r = std::hypot(toPencil.x(), toPencil.y());
        const QPointF local = compass->mapFromItem(compass->parentItem(), pos) - needle;
        compass->setPencilPoint(onCircle(needle, r, std::atan2(local.y(), local.x())));
    });
}

} // namespace

class TestStationeryTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- ruler ----

    // A press over the ruler snaps to the nearer long edge, half a pen width outside it; a
    // press above or below snaps only within the tolerance (a quarter of the height unless a
    // positive one is set); beyond the ends the pen draws raw. Positions in ruler coordinates.
    void rulerProjection_data()
    {
        QTest::addColumn<qreal>("rotation");
        QTest::addColumn<qreal>("tolerance");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("code");
        QTest::addColumn<QPointF>("drawn");

        const int snapped = MvDrawingTool::ResultConstrained;
        const int raw = MvDrawingTool::ResultNotHandled;
        const QPointF top(300, -PenOnCanvas / 2);
        const QPointF bottom(300, 161 + PenOnCanvas / 2);
        QTest::newRow("upper half") << 0.0 << 0.0 << QPointF(300, 40) << snapped << top;
        QTest::newRow("just above the middle") << 0.0 << 0.0 << QPointF(300, 80.4) << snapped << top;
        QTest::newRow("middle goes to the bottom") << 0.0 << 0.0 << QPointF(300, 80.5) << snapped << bottom;
        QTest::newRow("lower half") << 0.0 << 0.0 << QPointF(300, 150) << snapped << bottom;
        QTest::newRow("above, within the default") << 0.0 << 0.0 << QPointF(300, -30) << snapped << top;
        QTest::newRow("above, beyond the default") << 0.0 << 0.0 << QPointF(300, -45) << raw << QPointF();
        QTest::newRow("below, within the default") << 0.0 << 0.0 << QPointF(300, 190) << snapped << bottom;
        QTest::newRow("positive tolerance widens") << 0.0 << 50.0 << QPointF(300, -45) << snapped << top;
        QTest::newRow("positive tolerance narrows") << 0.0 << 10.0 << QPointF(300, -30) << raw << QPointF();
        QTest::newRow("negative restores the default") << 0.0 << -5.0 << QPointF(300, -30) << snapped << top;
        QTest::newRow("at the left end") << 0.0 << 0.0 << QPointF(0, 40) << snapped << QPointF(0, top.y());
        QTest::newRow("beyond the left end") << 0.0 << 0.0 << QPointF(-1, 40) << raw << QPointF();
        QTest::newRow("beyond the right end") << 0.0 << 0.0 << QPointF(661, 150) << raw << QPointF();
        QTest::newRow("turned, upper half") << 30.0 << 0.0 << QPointF(300, 40) << snapped << top;
        QTest::newRow("turned, below within") << 135.0 << 0.0 << QPointF(500, 190) << snapped
                                              << QPointF(500, bottom.y());
        QTest::newRow("turned, beyond the end") << 135.0 << 0.0 << QPointF(700, 100) << raw << QPointF();
    }

    void rulerProjection()
    {
        QFETCH(qreal, rotation);
        QFETCH(qreal, tolerance);
        QFETCH(QPointF, press);
        QFETCH(int, code);
        QFETCH(QPointF, drawn);

        PenCanvas rig;
        MvRulerView ruler(rig.window.contentItem());
        ruler.setPosition({100, 200});
        ruler.setSize({660, 161});
        ruler.setRotation(rotation);
        ruler.setSnapTolerance(tolerance);
        QSignalSpy drawing(&ruler, &MvRulerView::isDrawingChanged);

        QPolygonF points;
        const QPointF pos = ruler.mapToItem(rig.canvas, press);
        QCOMPARE(ruler.begin(rig.canvas, pos, points), code);
        QCOMPARE(ruler.isDrawing(), code == MvDrawingTool::ResultConstrained);
        if (code != MvDrawingTool::ResultConstrained) {
            QVERIFY(points.isEmpty());
            QCOMPARE(drawing.count(), 0);
            return;
        }
        QCOMPARE(points.size(), 1);
        QVERIFY2(distance(ruler.mapFromItem(rig.canvas, points.first()), drawn) < Tolerance,
                 describe(points).constData());
        QCOMPARE(drawing.count(), 1);
    }

    // The stroke keeps the edge picked at the press, across the middle and past the ends,
    // until the end lets it go.
    void rulerKeepsItsEdgeForTheStroke()
    {
        PenCanvas rig;
        MvRulerView ruler(rig.window.contentItem());
        ruler.setPosition({100, 200});
        ruler.setSize({660, 161});
        QSignalSpy drawing(&ruler, &MvRulerView::isDrawingChanged);
        QPolygonF points;
        QCOMPARE(ruler.move(rig.canvas, {300, 250}, points), int(MvDrawingTool::ResultNotHandled));
        QCOMPARE(ruler.begin(rig.canvas, ruler.mapToItem(rig.canvas, {50, 20}), points),
                 int(MvDrawingTool::ResultConstrained));
        points.clear();
        QCOMPARE(ruler.move(rig.canvas, ruler.mapToItem(rig.canvas, {900, 150}), points),
                 int(MvDrawingTool::ResultConstrained));
        QCOMPARE(points.size(), 1);
        QVERIFY(distance(ruler.mapFromItem(rig.canvas, points.first()), {900, -1}) < Tolerance);
        points.clear();
        QCOMPARE(ruler.end(rig.canvas, {0, 0}, points), int(MvDrawingTool::ResultNotHandled));
        QVERIFY(points.isEmpty());
        QVERIFY(!ruler.isDrawing());
        QCOMPARE(drawing.count(), 2);
        // Shown, it is in charge of every stroke; hidden, of none.
        rig.canvas->setTools({&ruler});
        QCOMPARE(rig.canvas->activeDrawingTool(), static_cast<MvDrawingTool *>(&ruler));
        ruler.setVisible(false);
        QVERIFY(!ruler.isActive());
        QVERIFY(!rig.canvas->activeDrawingTool());
    }

    // The scale's layout: margins and text gap follow the height, a hundred steps fit between
    // the margins of a ruler as first shown; a lengthened ruler keeps its step and shows more
    // ticks; a ruler no wider than its margins has no scale (and no step to divide by).
    void rulerLayout_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("keptStep");
        QTest::addColumn<qreal>("margin");
        QTest::addColumn<qreal>("gap");
        QTest::addColumn<qreal>("step");
        QTest::addColumn<int>("lastTick");

        QTest::newRow("as designed") << QSizeF(660, 161) << 0.0 << 29.999935 << 5.999987 << 6.0000013 << 100;
        QTest::newRow("lengthened") << QSizeF(780, 161) << 6.0000013 << 29.999935 << 5.999987 << 6.0000013 << 119;
        QTest::newRow("scaled down") << QSizeF(660 * 0.051, 161 * 0.051) << 0.0 << 29.999935 * 0.051
                                     << 5.999987 * 0.051 << 6.0000013 * 0.051 << 99;
        QTest::newRow("within its margins") << QSizeF(50, 161) << 0.0 << 29.999935 << 5.999987 << 0.0 << 0;
        QTest::newRow("exactly its margins") << QSizeF(2 * 29.999935, 161) << 0.0 << 29.999935 << 5.999987 << 0.0 << 0;
        QTest::newRow("narrowed below its margins") << QSizeF(40, 161) << 6.0000013 << 29.999935 << 5.999987 << 0.0 << 0;
    }

    void rulerLayout()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, keptStep);
        QFETCH(qreal, margin);
        QFETCH(qreal, gap);
        QFETCH(qreal, step);
        QFETCH(int, lastTick);

        const MvRulerLayout layout = MvRulerLayout::compute(size, keptStep);
        QVERIFY(std::abs(layout.leftMargin - margin) < Tolerance);
        QVERIFY(std::abs(layout.rightMargin - margin) < Tolerance);
        QVERIFY(std::abs(layout.textMargin - gap) < Tolerance);
        QVERIFY2(std::abs(layout.tickStep - step) < Tolerance, QByteArray::number(layout.tickStep, 'g', 12).constData());
        QCOMPARE(layout.tickCount, lastTick);
        QCOMPARE(layout.hasScale(), step > 0);
        const QList<double> ticks = layout.tickPositions();
        QCOMPARE(ticks.size(), layout.hasScale() ? lastTick + 1 : 0);
        if (!ticks.isEmpty()) {
            QVERIFY(std::abs(ticks.first() - margin) < Tolerance);
            QVERIFY(ticks.last() <= size.width() - margin + Tolerance);
        }
    }

    // The view keeps the step of its first paint after it was shown: lengthening shows more
    // ticks, hiding and showing spaces them anew. First shown within its margins, it paints
    // no scale and lays it out once it is wide enough.
    void rulerKeepsItsStepWhileShown()
    {
        PenCanvas rig;
        MvRulerView ruler(rig.window.contentItem());
        ruler.setSize({50, 161});
        QImage image(800, 161, QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&] {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            ruler.paint(&painter);
        };
        paint();
        QCOMPARE(ruler.tickStep(), 0.0);
        ruler.setWidth(660);
        paint();
        QVERIFY(std::abs(ruler.tickStep() - 6.0000013) < Tolerance);
        ruler.setWidth(780);
        paint();
        QCOMPARE(ruler.layout().tickCount, 119);
        ruler.setVisible(false);
        ruler.setVisible(true);
        QCOMPARE(ruler.tickStep(), 0.0);
        paint();
        QVERIFY(std::abs(ruler.tickStep() - (780 - 2 * 29.999935) / 100) < Tolerance);
    }

    // ---- set square ----

    // The stroke follows the pressed drawing area's edge, half a pen width outside the set
    // square: the top area's bottom, the turned leg areas' top. Without the drawing state, or
    // without an area to follow, the pen draws raw.
    void setSquareCodes_data()
    {
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<bool>("withArea");
        QTest::addColumn<int>("code");
        QTest::addColumn<qreal>("edgeY");

        const int along = MvDrawingTool::ResultConstrained;
        const int raw = MvDrawingTool::ResultNotHandled;
        QTest::newRow("top edge") << true << int(MvSetSquareView::TopLine) << true << along << 20 - PenOnCanvas / 2;
        QTest::newRow("right leg") << true << int(MvSetSquareView::RightLine) << true << along << PenOnCanvas / 2;
        QTest::newRow("left leg") << true << int(MvSetSquareView::LeftLine) << true << along << PenOnCanvas / 2;
        QTest::newRow("not drawing, area set") << false << int(MvSetSquareView::TopLine) << true << raw << 0.0;
        QTest::newRow("drawing, no area") << true << int(MvSetSquareView::TopLine) << false << raw << 0.0;
    }

    void setSquareCodes()
    {
        QFETCH(bool, drawing);
        QFETCH(int, lineType);
        QFETCH(bool, withArea);
        QFETCH(int, code);
        QFETCH(qreal, edgeY);

        PenCanvas rig;
        MvSetSquareView square(rig.window.contentItem());
        square.setPosition({200, 150});
        square.setSize({890, 445});
        square.setRotation(20);
        // The drawing area as the QML lays it: above the top edge, or turned along a leg.
        QQuickItem area(&square);
        area.setSize({600, 20});
        area.setTransformOrigin(QQuickItem::TopLeft);
        area.setPosition(lineType == MvSetSquareView::TopLine ? QPointF(0, -20) : QPointF(445, 445));
        area.setRotation(lineType == MvSetSquareView::RightLine ? -45 : lineType == MvSetSquareView::LeftLine ? 45 : 0);
        square.setLineType(lineType);
        if (withArea)
            square.setDrawItem(&area);
        square.setIsDrawing(drawing);
        QCOMPARE(square.isActive(), drawing);

        for (const QPointF &local : {QPointF(100, 5), QPointF(-50, 30), QPointF(700, -10)}) {
            QPolygonF points;
            const QPointF pos = area.mapToItem(rig.canvas, local);
            QCOMPARE(square.begin(rig.canvas, pos, points), code);
            if (code != MvDrawingTool::ResultConstrained) {
                QVERIFY(points.isEmpty());
                continue;
            }
            QCOMPARE(points.size(), 1);
            // Along the edge (not clamped to its length), at the offset line.
            QVERIFY2(distance(area.mapFromItem(rig.canvas, points.first()), {local.x(), edgeY}) < Tolerance,
                     describe(points).constData());
            points.clear();
            QCOMPARE(square.move(rig.canvas, pos, points), code);
        }
        QPolygonF points;
        QCOMPARE(square.end(rig.canvas, {}, points), int(MvDrawingTool::ResultNotHandled));
        QVERIFY(!square.isDrawing());
        QVERIFY(!square.isActive());
    }

    // Only a set square that can be widened paints a scale of its own.
    void setSquarePaintsItsScaleOnlyWhenStretchable()
    {
        MvSetSquareView square;
        square.setSize({890, 445});
        QImage image(890, 445, QImage::Format_ARGB32_Premultiplied);
        for (const bool stretchable : {false, true}) {
            square.setStretchable(stretchable);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            square.paint(&painter);
            painter.end();
            bool painted = false;
            for (int y = 0; y < image.height() && !painted; ++y) {
                for (int x = 0; x < image.width() && !painted; ++x)
                    painted = qAlpha(image.pixel(x, y)) != 0;
            }
            QCOMPARE(painted, stretchable);
        }
    }

    // ---- protractor ----

    // Free drawing from one angle to the next: the points run along the rim (the dial's
    // radius plus half the pen) the short way round, at least 16 and at most 160 segments a
    // turn, ending at the pen's angle; the press itself draws nothing.
    void protractorFreeArc_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<int>("count");

        QTest::newRow("quarter at r 100") << 99.0 << 0.0 << M_PI / 2 << 25;
        QTest::newRow("quarter back at r 100") << 99.0 << M_PI / 2 << 0.0 << 25;
        QTest::newRow("quarter at r 400") << 399.0 << 0.0 << M_PI / 2 << 40;
        QTest::newRow("quarter at r 10") << 9.0 << 0.0 << M_PI / 2 << 4;
        QTest::newRow("step under one segment") << 99.0 << 0.2 << 0.25 << 1;
        QTest::newRow("across the left, short way") << 99.0 << -M_PI + 0.01 << M_PI - 0.01 << 1;
        QTest::newRow("three quarters go the short way") << 99.0 << 0.0 << 1.5 * M_PI << 25;
    }

    void protractorFreeArc()
    {
        QFETCH(qreal, radius);
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        QFETCH(int, count);

        PenCanvas rig;
        MvProtractorView protractor(rig.window.contentItem());
        const QPointF centre(480, 270);
        protractor.setCenter(centre);
        protractor.setRadius(radius);
        protractor.setIsDrawing(true);
        const qreal rim = radius + PenOnCanvas / 2;

        QPolygonF points;
        QCOMPARE(protractor.begin(rig.canvas, onCircle(centre, 30, from), points),
                 int(MvDrawingTool::ResultSeparate));
        QVERIFY(points.isEmpty());
        QCOMPARE(protractor.move(rig.canvas, onCircle(centre, 500, to), points),
                 int(MvDrawingTool::ResultConstrained));
        QCOMPARE(points.size(), count);
        QVERIFY(allOnCircle(points, centre, rim, Tolerance));
        QVERIFY(distance(points.last(), onCircle(centre, rim, to)) < Tolerance);
        // Each step is at most one segment, so the arc never takes the long way round.
        const qreal segment = 2 * M_PI / std::clamp(rim, 16.0, 160.0) * rim;
        QPointF previous = onCircle(centre, rim, from);
        for (const QPointF &p : std::as_const(points)) {
            QVERIFY2(distance(previous, p) <= 2 * segment, describe(points).constData());
            previous = p;
        }
    }

    // A figure button draws the whole figure at the press and nothing while the pen moves:
    // the arc between the angle lines (from the smaller angle, growing), the angle as two rays
    // through the centre, and for the sector nothing (the sector is inserted on its own).
    void protractorFigures()
    {
        PenCanvas rig;
        MvProtractorView protractor(rig.window.contentItem());
        const QPointF centre(480, 270);
        protractor.setCenter(centre);
        protractor.setRadius(99);
        protractor.setHDegree(0);
        protractor.setVDegree(-90);

        struct Figure
        {
            MvProtractorView::DrawingType type;
            QPolygonF expected;
        };
        QPolygonF arc;
        for (int i = 0; i < 25; ++i)
            arc << onCircle(centre, 100, -M_PI / 2 + i * (M_PI / 2) / 25);
        arc << onCircle(centre, 100, 0);
        const QList<Figure> figures{
            {MvProtractorView::Arc, arc},
            {MvProtractorView::Angle, {onCircle(centre, 100, -M_PI / 2), centre, onCircle(centre, 100, 0)}},
            {MvProtractorView::Sector, {}},
        };
        for (const Figure &figure : figures) {
            protractor.setAutoDrawingType(figure.type);
            protractor.setIsDrawing(true);
            QPolygonF points;
            QCOMPARE(protractor.begin(rig.canvas, {10, 10}, points), int(MvDrawingTool::ResultConstrained));
            QVERIFY2(samePoints(points, figure.expected, Tolerance), describe(points).constData());
            points.clear();
            QCOMPARE(protractor.move(rig.canvas, {20, 30}, points), int(MvDrawingTool::ResultRefused));
            QVERIFY(points.isEmpty());
            QCOMPARE(protractor.end(rig.canvas, {20, 30}, points), int(MvDrawingTool::ResultNotHandled));
            QVERIFY(!protractor.isDrawing());
            QCOMPARE(protractor.autoDrawingType(), MvProtractorView::None);
        }
        // Not drawing: the pen draws raw, even with a figure chosen.
        protractor.setAutoDrawingType(MvProtractorView::Arc);
        QPolygonF points;
        QCOMPARE(protractor.begin(rig.canvas, {10, 10}, points), int(MvDrawingTool::ResultNotHandled));
    }

    // The sector to insert: along the arc, to the centre and back to its start, in the page's
    // coordinates (the canvas shows the page at half size).
    void protractorSectorIsClosedOnThePage()
    {
        PenCanvas rig;
        MvProtractorView protractor(rig.window.contentItem());
        const QPointF centre(480, 270);
        protractor.setCenter(centre);
        protractor.setRadius(99);
        protractor.setHDegree(-90);
        protractor.setVDegree(0);
        const QPolygonF sector = protractor.getSectorPoints(rig.canvas);
        QCOMPARE(sector.size(), 26 + 1 + 1);
        QVERIFY(KelboPolygon::isClosed(sector));
        QVERIFY(distance(sector.first(), 2 * onCircle(centre, 100, -M_PI / 2)) < Tolerance);
        QVERIFY(distance(sector[25], 2 * onCircle(centre, 100, 0)) < Tolerance);
        QVERIFY(distance(sector[26], 2 * centre) < Tolerance);
        QVERIFY(allOnCircle(sector.mid(0, 26), 2 * centre, 200, Tolerance));
    }

    // ---- compass ----

    // The press marks the needle with a small closed ring of its own; the first move starts
    // the arc at the pencil; a half turn then adds the points of that many segments (16 to 160
    // a turn) ending at the pencil; legs closed (r 0) draw single points at the needle.
    void compassArc_data()
    {
        QTest::addColumn<qreal>("r");
        QTest::addColumn<int>("halfTurnPoints");

        QTest::newRow("r 50") << 50.0 << 24 + 1;
        QTest::newRow("r 400") << 400.0 << 79 + 1;
        QTest::newRow("r 5") << 5.0 << 7 + 1;
        QTest::newRow("r 0, single points") << 0.0 << 1;
    }

    void compassArc()
    {
        QFETCH(qreal, r);
        QFETCH(int, halfTurnPoints);

        PenCanvas rig;
        MvCompassView compass(rig.window.contentItem());
        compass.setPosition({100, 50});
        const QPointF needle(380, 220);
        compass.setNeedlePoint(needle);
        compass.setPencilPoint(needle + QPointF(r, 0));
        compass.setIsDrawing(true);
        turnWithPen(&compass);
        const QPointF needleOnCanvas = compass.mapToItem(rig.canvas, needle);

        QPolygonF points;
        const QPointF press = needleOnCanvas + QPointF(100, 0);
        QCOMPARE(compass.begin(rig.canvas, press, points), int(MvDrawingTool::ResultSeparate));
        QCOMPARE(points.size(), 9);
        QVERIFY(KelboPolygon::isClosed(points));
        QVERIFY(allOnCircle(points, needleOnCanvas, 2, Tolerance));

        points.clear();
        QCOMPARE(compass.move(rig.canvas, press, points), int(MvDrawingTool::ResultConstrained));
        QCOMPARE(points.size(), 1);
        QVERIFY(distance(points.first(), needleOnCanvas + QPointF(r, 0)) < Tolerance);

        points.clear();
        QCOMPARE(compass.move(rig.canvas, needleOnCanvas - QPointF(100, 0), points),
                 int(MvDrawingTool::ResultConstrained));
        QVERIFY2(points.size() == halfTurnPoints, describe(points).constData());
        QVERIFY(allOnCircle(points, needleOnCanvas, r, Tolerance));
        QVERIFY(distance(points.last(), needleOnCanvas - QPointF(r, 0)) < Tolerance);

        points.clear();
        QCOMPARE(compass.end(rig.canvas, {}, points), int(MvDrawingTool::ResultNotHandled));
        QVERIFY(!compass.isDrawing());
    }

    // Not drawing, the compass still turns with the pen but leaves the stroke to it.
    void compassTurnsWhileNotDrawing()
    {
        PenCanvas rig;
        MvCompassView compass(rig.window.contentItem());
        QSignalSpy moved(&compass, &MvCompassView::touchMoved);
        QPolygonF points;
        QCOMPARE(compass.begin(rig.canvas, {10, 20}, points), int(MvDrawingTool::ResultNotHandled));
        QCOMPARE(compass.move(rig.canvas, {30, 40}, points), int(MvDrawingTool::ResultNotHandled));
        QVERIFY(points.isEmpty());
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.at(1).at(0).toPointF(), QPointF(30, 40));
    }

    // ---- every tool ----

    // A canvas without a page (or an item that is no canvas) gives no pen width to keep off
    // the edge: every tool leaves the stroke to the pen.
    void toolsLeaveThePenAloneWithoutAPage()
    {
        PenCanvas rig;
        MvRulerView ruler(rig.window.contentItem());
        ruler.setSize({660, 161});
        MvSetSquareView square(rig.window.contentItem());
        square.setSize({890, 445});
        QQuickItem area(&square);
        area.setSize({890, 20});
        square.setDrawItem(&area);
        square.setIsDrawing(true);
        MvProtractorView protractor(rig.window.contentItem());
        protractor.setRadius(100);
        protractor.setIsDrawing(true);
        MvCompassView compass(rig.window.contentItem());
        compass.setPencilPoint({50, 0});
        compass.setIsDrawing(true);
        QQuickItem notACanvas(rig.window.contentItem());

        rig.canvas->setSceneModel(nullptr);
        QVERIFY(!rig.canvas->pageContentLayer());
        const QList<MvDrawingTool *> tools{&ruler, &square, &protractor, &compass};
        for (QQuickItem *canvas : {static_cast<QQuickItem *>(rig.canvas), &notACanvas}) {
            for (MvDrawingTool *tool : tools) {
                QPolygonF points;
                QCOMPARE(tool->begin(canvas, {100, 20}, points), int(MvDrawingTool::ResultNotHandled));
                QCOMPARE(tool->move(canvas, {120, 20}, points), int(MvDrawingTool::ResultNotHandled));
                QVERIFY(points.isEmpty());
            }
        }
        QVERIFY(protractor.getSectorPoints(rig.canvas).isEmpty());
        QVERIFY(protractor.getSectorPoints(nullptr).isEmpty());
    }

    // A drawing-zone press makes a tool draw, but the pen never took that stroke (it was in
    // another mode, or another contact already held a tool, or the gesture was finished
    // early): when the gesture finishes the tool lets go, so the next stroke is free.
    void toolsLeftDrawingAreEndedWithTheGesture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("rulerHeldFirst");
        QTest::addColumn<bool>("finishedEarly");

        QTest::newRow("select mode") << int(MvCanvasView::ModeSelect) << false << false;
        QTest::newRow("pen held by the ruler") << int(MvCanvasView::ModePolyline) << true << false;
        QTest::newRow("finished mid-stroke") << int(MvCanvasView::ModePolyline) << false << true;
    }

    void toolsLeftDrawingAreEndedWithTheGesture()
    {
        QFETCH(int, mode);
        QFETCH(bool, rulerHeldFirst);
        QFETCH(bool, finishedEarly);

        PenCanvas rig;
        rig.canvas->setMode(mode);
        MvRulerView ruler(rig.window.contentItem());
        ruler.setPosition({100, 100});
        ruler.setSize({660, 161});
        MvProtractorView protractor(rig.window.contentItem());
        protractor.setCenter({480, 400});
        protractor.setRadius(80);
        rig.canvas->setTools({&protractor, &ruler});

        if (rulerHeldFirst)
            rig.canvas->pointPressed(1, {300, 120}, 1, contextFor(1, {300, 120}, Touch));
        // The zone press, falling through to the canvas.
        protractor.setIsDrawing(true);
        rig.canvas->pointPressed(2, {600, 400}, 1, contextFor(2, {600, 400}, Touch));
        rig.canvas->pointMoved(2, {600, 420}, 1, 0);
        if (finishedEarly) {
            rig.canvas->finishEditing(true);
            QVERIFY(!protractor.isDrawing());
        }
        rig.canvas->pointReleased(2, {600, 420}, 1, 0);
        if (rulerHeldFirst)
            rig.canvas->pointReleased(1, {320, 120}, 1, 0);
        rig.canvas->finishTouch(true);
        QVERIFY(!protractor.isDrawing());
        QVERIFY(!ruler.isDrawing());
        QCOMPARE(rig.canvas->activeDrawingTool(), static_cast<MvDrawingTool *>(&ruler));
    }

    // The finish that closes nothing before the next press must leave that press's tool
    // drawing: the pen then follows the tool.
    void aZonePressSurvivesTheFinishBeforeItsGesture()
    {
        PenCanvas rig;
        auto pen = rig.pen();
        QVERIFY(pen);
        MvSetSquareView square(rig.window.contentItem());
        square.setPosition({200, 200});
        square.setSize({890, 445});
        QQuickItem area(&square);
        area.setPosition({0, -20});
        area.setSize({890, 20});
        square.setDrawItem(&area);
        rig.canvas->setTools({&square});
        drawThroughCanvas(rig.canvas, {{10, 10}, {40, 10}});

        square.setIsDrawing(true);
        rig.canvas->finishTouch(true);
        QVERIFY(square.isDrawing());
        drawThroughCanvas(rig.canvas, {{300, 190}, {350, 185}, {400, 192}, {450, 188}});
        QVERIFY(!square.isDrawing());
        const QList<MvItemModel *> items = stationeryPageItems(rig.page());
        QCOMPARE(items.size(), 2);
        for (const QPointF &p : onPage(items.last()))
            QVERIFY2(std::abs(p.y() - 2 * (200 - PenOnCanvas / 2)) < 1e-3, describe(onPage(items.last())).constData());
    }

    // ---- whole strokes ----

    // A wavering stroke along the ruler becomes a straight line on the page, half a pen width
    // outside the edge it started on, as long as the hand drew it.
    void penStrokeAlongTheRulerIsStraight()
    {
        PenCanvas rig;
        MvRulerView ruler(rig.window.contentItem());
        ruler.setPosition({100, 200});
        ruler.setSize({660, 161});
        rig.canvas->setTools({&ruler});
        QVERIFY(rig.pen());

        QPolygonF path;
        for (int i = 0; i <= 40; ++i)
            path << QPointF(150 + 12 * i, 215 + 8 * std::sin(i * 0.7) + (i > 30 ? 60 : 0));
        drawThroughCanvas(rig.canvas, path, Mouse);

        const QList<MvItemModel *> items = stationeryPageItems(rig.page());
        QCOMPARE(items.size(), 1);
        QCOMPARE(rig.stack.undoTitle(), QStringLiteral("Insert items"));
        const QPolygonF line = onPage(items.first());
        QVERIFY(line.size() >= 2);
        // The page is shown at half size: the edge at y 400, the pen 4 wide.
        for (const QPointF &p : line)
            QVERIFY2(std::abs(p.y() - (400 - 2)) < 1e-3, describe(line).constData());
        QVERIFY(std::abs(line.first().x() - 2 * path.first().x()) < 1e-3);
        QVERIFY(std::abs(line.last().x() - 2 * path.last().x()) < 1e-3);
        QVERIFY(!ruler.isDrawing());
    }

    // A stroke with the compass: the needle's ring and the arc the pencil swept, grouped, in
    // one "Insert items".
    void compassStrokeIsRingAndArcGrouped()
    {
        PenCanvas rig;
        MvCompassView compass(rig.window.contentItem());
        const QPointF needle(480, 270);
        compass.setNeedlePoint(needle);
        compass.setPencilPoint(needle + QPointF(100, 0));
        turnWithPen(&compass);
        rig.canvas->setTools({&compass});
        QVERIFY(rig.pen());

        // The draw button's press at the pencil.
        compass.setIsDrawing(true);
        QPolygonF path;
        for (int i = 0; i <= 30; ++i)
            path << onCircle(needle, 100 + 10 * std::sin(i), i * 0.15);
        drawThroughCanvas(rig.canvas, path);

        QVERIFY(!compass.isDrawing());
        QCOMPARE(rig.stack.count(), 1);
        QCOMPARE(rig.stack.undoTitle(), QStringLiteral("Insert items"));
        const QList<MvItemModel *> items = stationeryPageItems(rig.page());
        QCOMPARE(items.size(), 2);
        QVERIFY(!items[0]->groupName().isEmpty());
        QCOMPARE(items[0]->groupName(), items[1]->groupName());
        QPolygonF ring = onPage(items[0]);
        QPolygonF arc = onPage(items[1]);
        if (ring.size() > arc.size())
            std::swap(ring, arc);
        QVERIFY2(allOnCircle(ring, 2 * needle, 4, 1e-3), describe(ring).constData());
        QVERIFY(KelboPolygon::isClosed(ring));
        QVERIFY2(allOnCircle(arc, 2 * needle, 200, 1e-3), describe(arc).constData());
        QVERIFY(distance(arc.first(), 2 * onCircle(needle, 100, 0)) < 1e-3);
        QVERIFY(distance(arc.last(), 2 * onCircle(needle, 100, 30 * 0.15)) < 1e-3);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestStationeryTools)
#include "tst_stationerytools.moc"
