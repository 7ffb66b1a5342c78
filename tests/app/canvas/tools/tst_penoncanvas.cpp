// The pen on a real canvas: staged views from the program's registry, commits into the page,
// the canvas's drawing-point switch, and stationery tools scripted through the drawing-tool
// interface.

#include "PenCanvas.h"

#include "../CanvasFixture.h"

#include "KelboPolygon.h"
#include "MvItemModelList.h"
#include "MvPathShape.h"
#include "MvPathStroke.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"

#include "PenTestPoints.h"

#include <QtTest>

#include <cmath>

namespace {

using namespace PenTestPoints;
using PenTestPoints::samePoints;

// Polygons compared to this precision are the same.
constexpr qreal CanvasPointsTolerance = 1e-6;

bool sameCanvasPoints(const QPolygonF &a, const QPolygonF &b)
{
    return PenTestPoints::samePoints(a, b, CanvasPointsTolerance);
}

// A view's points in the canvas's coordinates.
QPolygonF onCanvas(MvCanvasView *canvas, QQuickItem *view)
{
    auto *shape = qobject_cast<MvPathShape *>(view);
    return KelboPolygon::mapPolygon(view, canvas, shape->polygon()->polygon());
}

// An item's points in page coordinates.
QPolygonF onPage(MvItemModel *item)
{
    QPolygonF points = item->property("points").value<KelboPolygon *>()->polygon();
    for (QPointF &p : points)
        p = item->mapToPage(p);
    return points;
}

QList<MvItemModel *> pageItems(MvPageModel *page)
{
    QList<MvItemModel *> items;
    for (int i = 0; i < page->items()->count(); ++i)
        items << page->items()->at(i);
    return items;
}

MvPathShape *strokeView(const MvCreatePathHandler &pen, int id)
{
    const MvPathStroke *stroke = pen.stroke(id);
    return stroke ? stroke->view.data() : nullptr;
}

}  // namespace

class TestPenOnCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A stroke becomes one freehand polyline on the page, in one "Insert items" command that the
    // coordinator hears of, where the hand drew it.
    void strokeIsInsertedAsOneFreehandPolyline()
    {
        PenCanvas rig;
        auto pen = rig.pen();
        QVERIFY(pen);
        QPolygonF input;
        for (int i = 0; i < 30; ++i)
            input << QPointF(100 + 6 * i, 200 + 25 * std::sin(i * 0.3));
        QVERIFY(pen->touchBegin(1, input.first(), 1, contextFor(1, input.first(), Touch)));
        for (qsizetype i = 1; i < input.size(); ++i)
            QVERIFY(pen->touchUpdate(1, input[i], 1, 0));
        QVERIFY(pen->touchEnd(1, input.last(), 1, 0));
        const QPolygonF drawn = onCanvas(rig.canvas, pen->finishedViews().first());
        QVERIFY(pen->finish(true));

        const QList<MvItemModel *> items = pageItems(rig.page());
        QCOMPARE(items.size(), 1);
        auto *stroke = qobject_cast<MvPolylineModel *>(items.first());
        QVERIFY(stroke);
        QVERIFY(stroke->isFreehand());
        QCOMPARE(stroke->lineWidth(), 4.0);
        QCOMPARE(rig.stack.count(), 1);
        QCOMPARE(rig.stack.undoTitle(), QStringLiteral("Insert items"));
        QCOMPARE(rig.coordinator.hooks(), QStringList{QStringLiteral("notifyInsertItems")});

        // Where it was drawn: the canvas shows the page at half size.
        const QPolygonF stored = onPage(stroke);
        QVERIFY(stored.size() >= 2 && stored.size() <= drawn.size());
        QVERIFY(distance(stored.first(), 2 * input.first()) < 1e-6);
        QVERIFY(distance(stored.last(), 2 * drawn.last()) < 1e-6);
        // The box holds the stroke with half the line width to spare.
        const QRectF bounds = stored.boundingRect();
        QVERIFY(std::abs(stroke->x() - (bounds.x() - 2)) < 1e-6);
        QVERIFY(std::abs(stroke->width() - (bounds.width() + 4)) < 1e-6);
    }

    // The polygon mode draws into the polygon view; its model closes the outline.
    void polygonModeInsertsAPolygon()
    {
        PenCanvas rig;
        auto pen = rig.pen(MvCanvasView::ModePolygon);
        QVERIFY(pen);
        const QPolygonF input{{100, 100}, {140, 100}, {140, 140}, {100, 140}};
        QVERIFY(pen->touchBegin(1, input.first(), 1, contextFor(1, input.first(), Touch)));
        for (qsizetype i = 1; i < input.size(); ++i)
            pen->touchUpdate(1, input[i], 1, 0);
        QVERIFY(!pen->touchBegin(2, {300, 300}, 1, contextFor(2, {300, 300}, Touch)));
        pen->touchEnd(1, input.last(), 1, 0);
        pen->finish(true);
        const QList<MvItemModel *> items = pageItems(rig.page());
        QCOMPARE(items.size(), 1);
        auto *polygon = qobject_cast<MvPolygonModel *>(items.first());
        QVERIFY(polygon);
        const QPolygonF stored = onPage(polygon);
        QVERIFY(KelboPolygon::isClosed(stored));
    }

    void tapLeavesADotOnlyWithDrawingPointEnabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void tapLeavesADotOnlyWithDrawingPointEnabled()
    {
        QFETCH(bool, enabled);
        PenCanvas rig;
        rig.canvas->setIsDrawingPointEnabled(enabled);
        auto pen = rig.pen();
        QVERIFY(pen);
        const QPointF at(300, 200);
        QVERIFY(pen->touchBegin(1, at, 1, contextFor(1, at, Touch)));
        QPointer<MvPathShape> view = strokeView(*pen, 1);
        QVERIFY(pen->touchEnd(1, at, 1, 0));
        if (enabled) {
            const QPolygonF dot = onCanvas(rig.canvas, view);
            QVERIFY2(sameCanvasPoints(dot, {at, at + QPointF(0.5, 0.5)}), describe(dot).constData());
        }
        pen->finish(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rig.page()->items()->count(), enabled ? 1 : 0);
        QCOMPARE(rig.stack.count(), enabled ? 1 : 0);
        QCOMPARE(bool(view), enabled);
    }

    // The mode table: each drawing mode of the pen gets the built-in pen, with its own item type
    // and settings, seen in what two fingers draw under an active stationery tool. The table
    // mode's item has no path view, so its pen draws nothing.
    void modeTableGivesThePen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("itemType");  // -1: nothing is drawn
        QTest::addColumn<bool>("freehand");
        QTest::addColumn<bool>("followsTools");
        QTest::addColumn<bool>("multiStroke");
        QTest::newRow("polyline") << int(MvCanvasView::ModePolyline)
                                  << int(MvModuleItem::TypePolyline) << true << true << true;
        QTest::newRow("polygon") << int(MvCanvasView::ModePolygon)
                                 << int(MvModuleItem::TypePolygon) << false << false << false;
        QTest::newRow("table") << int(MvCanvasView::ModeTable) << -1 << false << false << false;
    }
    void modeTableGivesThePen()
    {
        QFETCH(int, mode);
        QFETCH(int, itemType);
        QFETCH(bool, freehand);
        QFETCH(bool, followsTools);
        QFETCH(bool, multiStroke);
        PenCanvas rig;
        // A tool that takes no point: the pen draws raw, and the calls show whether it asked.
        ScriptedTool tool;
        rig.canvas->setTools({&tool});
        rig.canvas->setMode(mode);
        const auto pen = std::dynamic_pointer_cast<MvCreatePathHandler>(rig.canvas->currentHandler());
        QVERIFY(pen);

        const bool draws = itemType >= 0;
        const QPolygonF a{{100, 100}, {140, 110}, {180, 100}};
        const QPolygonF b{{100, 300}, {140, 310}, {180, 300}};
        QCOMPARE(pen->touchBegin(1, a[0], 1, contextFor(1, a[0], Touch)), draws);
        QCOMPARE(pen->touchBegin(2, b[0], 1, contextFor(2, b[0], Touch)), draws && multiStroke);
        QCOMPARE(tool.calls.contains(QStringLiteral("begin")), followsTools);
        for (qsizetype i = 1; i < a.size(); ++i) {
            pen->touchUpdate(1, a[i], 1, 0);
            pen->touchUpdate(2, b[i], 1, 0);
        }
        pen->touchEnd(1, a.last(), 1, 0);
        pen->touchEnd(2, b.last(), 1, 0);
        QVERIFY(pen->finish(true));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QList<MvItemModel *> items = pageItems(rig.page());
        QCOMPARE(items.size(), draws ? (multiStroke ? 2 : 1) : 0);
        for (MvItemModel *item : items) {
            QCOMPARE(int(item->type()), itemType);
            auto *polyline = qobject_cast<MvPolylineModel *>(item);
            QCOMPARE(polyline && polyline->isFreehand(), freehand);
        }
        QVERIFY(rig.canvas->pageStagingLayer()->childItems().isEmpty());
        QCOMPARE(rig.stack.count(), draws ? 1 : 0);
    }

    // The table mode's factory stages a view that is no path shape: the pen refuses the touch
    // and leaves nothing staged.
    void tableModeDrawsNothing()
    {
        CanvasFixture fixture;
        fixture.canvas->setMode(MvCanvasView::ModeTable);
        const auto pen = std::dynamic_pointer_cast<MvCreatePathHandler>(fixture.canvas->currentHandler());
        QVERIFY(pen);
        QVERIFY(!pen->touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(!pen->touchUpdate(1, {150, 120}, 1, 0));
        QVERIFY(!pen->touchEnd(1, {150, 120}, 1, 0));
        QVERIFY(pen->finish(true));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fixture.canvas->pageStagingLayer()->childItems().isEmpty());
        QCOMPARE(fixture.page()->items()->count(), 0);
    }

    // A ruler: the points are drawn exactly as the tool gives them, without smoothing, and a
    // mouse stroke on it is not relaxed.
    void constrainedPointsAreDrawnAsGiven()
    {
        PenCanvas rig;
        ScriptedTool ruler;
        rig.canvas->setTools({&ruler});
        ruler.onBegin = {MvDrawingTool::ResultConstrained, {{100, 300}}};
        ruler.onMove = {MvDrawingTool::ResultConstrained, {{0, 0}}};
        ruler.moveFollowsPointer = true;
        auto pen = rig.pen();
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, {100, 300}, 1, contextFor(1, {100, 300}, Mouse)));
        // The tool snaps each point onto its edge (y = 300) and gives one extra point under 1.5.
        const QList<QPointF> moves{{112, 311}, {125, 296}, {141, 305}, {142, 300}};
        QPolygonF expected{{100, 300}};
        for (const QPointF &p : moves) {
            ruler.onMove.points = {{0, 300 - p.y()}};
            QVERIFY(pen->touchUpdate(1, p, 1, 0));
            if (distance(QPointF(p.x(), 300), expected.last()) >= 1.5)
                expected << QPointF(p.x(), 300);
        }
        MvPathShape *view = strokeView(*pen, 1);
        QVERIFY(view);
        QVERIFY(!view->autoSmoothDrawing());
        QVERIFY(pen->touchEnd(1, moves.last(), 1, 0));
        QCOMPARE(ruler.calls.last(), QStringLiteral("end"));
        QVERIFY(!pen->drawingTool());
        const QPolygonF drawn = onCanvas(rig.canvas, view);
        QVERIFY2(sameCanvasPoints(drawn, expected), describe(drawn).constData());
    }

    // A compass: the needle mark from begin becomes a figure of its own, grouped with the arc;
    // the press is at once handled as a move; a mouse-drawn arc stays an arc.
    void separateFigureIsGroupedWithTheStroke()
    {
        PenCanvas rig;
        ScriptedTool compass;
        rig.canvas->setTools({&compass});
        const QPointF press(400, 250);
        compass.onBegin = {MvDrawingTool::ResultSeparate, {{395, 250}, {405, 250}}};
        QPolygonF arc;
        for (int i = 0; i <= 12; ++i)
            arc << press + 80 * QPointF(std::cos(i * 0.12), std::sin(i * 0.12)) - QPointF(80, 0);
        compass.onMove = {MvDrawingTool::ResultConstrained, {arc.first()}};
        auto pen = rig.pen();
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, press, 1, contextFor(1, press, Mouse)));
        QCOMPARE(compass.calls, (QStringList{"begin", "move"}));
        QCOMPARE(compass.positions.last(), press);
        for (qsizetype i = 1; i < arc.size(); ++i) {
            compass.onMove.points = {arc[i]};
            QVERIFY(pen->touchUpdate(1, press + QPointF(i, i), 1, 0));
        }
        MvPathShape *view = strokeView(*pen, 1);
        QVERIFY(pen->touchEnd(1, press, 1, 0));
        const QPolygonF drawn = onCanvas(rig.canvas, view);
        QVERIFY2(sameCanvasPoints(drawn, arc), describe(drawn).constData());
        QVERIFY(pen->finish(true));

        const QList<MvItemModel *> items = pageItems(rig.page());
        QCOMPARE(items.size(), 2);
        QVERIFY(!items[0]->groupName().isEmpty());
        QCOMPARE(items[0]->groupName(), items[1]->groupName());
        QCOMPARE(rig.stack.count(), 1);
    }

    void separateWithoutPointsAddsNoFigure()
    {
        PenCanvas rig;
        ScriptedTool compass;
        rig.canvas->setTools({&compass});
        compass.onBegin = {MvDrawingTool::ResultSeparate, {}};
        compass.onMove = {MvDrawingTool::ResultConstrained, {{400, 250}}};
        auto pen = rig.pen();
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, {400, 250}, 1, contextFor(1, {400, 250}, Touch)));
        QCOMPARE(compass.calls, (QStringList{"begin", "move"}));
        QVERIFY(pen->finishedViews().isEmpty());
        QCOMPARE(strokeView(*pen, 1)->polygon()->count(), 1);
    }

    // Codes that draw nothing for a step, or refuse the touch.
    void codesThatDrawNothing_data()
    {
        QTest::addColumn<int>("beginCode");
        QTest::addColumn<int>("moveCode");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("points");
        QTest::newRow("refused at begin") << int(MvDrawingTool::ResultRefused)
                                          << int(MvDrawingTool::ResultConstrained) << false << 0;
        QTest::newRow("discarded moves") << int(MvDrawingTool::ResultConstrained)
                                         << int(MvDrawingTool::ResultDiscard) << true << 1;
        QTest::newRow("refused moves") << int(MvDrawingTool::ResultConstrained)
                                       << int(MvDrawingTool::ResultRefused) << true << 1;
        QTest::newRow("unknown code") << int(MvDrawingTool::ResultConstrained) << 9 << true << 1;
    }
    void codesThatDrawNothing()
    {
        QFETCH(int, beginCode);
        QFETCH(int, moveCode);
        QFETCH(bool, accepted);
        QFETCH(int, points);
        PenCanvas rig;
        ScriptedTool tool;
        rig.canvas->setTools({&tool});
        tool.onBegin = {beginCode, beginCode == MvDrawingTool::ResultRefused
                                       ? QPolygonF{}
                                       : QPolygonF{{200, 200}}};
        tool.onMove = {moveCode, moveCode == MvDrawingTool::ResultDiscard ? QPolygonF{{260, 230}}
                                                                          : QPolygonF{}};
        if (moveCode == 9)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*unknown result 9.*"));
        auto pen = rig.pen();
        QVERIFY(pen);
        QCOMPARE(pen->touchBegin(1, {200, 200}, 1, contextFor(1, {200, 200}, Touch)), accepted);
        if (!accepted) {
            QVERIFY(!pen->stroke(1));
            QVERIFY(rig.canvas->pageStagingLayer()->childItems().isEmpty());
            return;
        }
        QVERIFY(pen->touchUpdate(1, {260, 230}, 1, 0));
        QCOMPARE(strokeView(*pen, 1)->polygon()->count(), points);
    }

    // The tool follows the contact that began while it was active; a second finger draws raw.
    void secondContactDrawsRaw()
    {
        PenCanvas rig;
        ScriptedTool ruler;
        rig.canvas->setTools({&ruler});
        ruler.onBegin = {MvDrawingTool::ResultConstrained, {{100, 100}}};
        ruler.onMove = {MvDrawingTool::ResultConstrained, {{0, 0}}};
        ruler.moveFollowsPointer = true;
        auto pen = rig.pen();
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(pen->touchBegin(2, {100, 300}, 1, contextFor(2, {100, 300}, Touch)));
        const QPolygonF second{{100, 300}, {110, 307}, {121, 300}, {133, 309}};
        for (qsizetype i = 1; i < second.size(); ++i) {
            pen->touchUpdate(1, {100.0 + 10 * i, 100}, 1, 0);
            pen->touchUpdate(2, second[i], 1, 0);
        }
        QCOMPARE(ruler.calls.count(QStringLiteral("begin")), 1);
        QCOMPARE(ruler.calls.count(QStringLiteral("move")), 3);
        MvPathStroke replay;
        QPolygonF expected;
        replay.extend(second, true, 0, expected);
        const QPolygonF drawn = onCanvas(rig.canvas, strokeView(*pen, 2));
        QVERIFY2(sameCanvasPoints(drawn, expected), describe(drawn).constData());
    }

    // A tool deleted in the middle of its stroke counts as none: the stroke goes on raw.
    void deletedToolCountsAsNone()
    {
        PenCanvas rig;
        auto *ruler = new ScriptedTool;
        rig.canvas->setTools({ruler});
        ruler->onBegin = {MvDrawingTool::ResultConstrained, {{100, 100}}};
        auto pen = rig.pen();
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Mouse)));
        QVERIFY(pen->drawingTool());
        delete ruler;
        QVERIFY(!pen->drawingTool());
        const QPolygonF moves{{110, 106}, {121, 100}, {133, 108}};
        for (const QPointF &p : moves)
            QVERIFY(pen->touchUpdate(1, p, 1, 0));
        MvPathShape *view = strokeView(*pen, 1);
        QVERIFY(view->autoSmoothDrawing());
        QVERIFY(pen->touchEnd(1, moves.last(), 1, 0));
        QVERIFY(pen->finish(true));
        QCOMPARE(rig.page()->items()->count(), 1);
    }

    // Without tools (the polygon mode) an active tool is never asked.
    void polygonModeIgnoresTools()
    {
        PenCanvas rig;
        ScriptedTool ruler;
        rig.canvas->setTools({&ruler});
        auto pen = rig.pen(MvCanvasView::ModePolygon);
        QVERIFY(pen);
        QVERIFY(pen->touchBegin(1, {100, 100}, 1, contextFor(1, {100, 100}, Touch)));
        QVERIFY(pen->touchUpdate(1, {130, 120}, 1, 0));
        QVERIFY(pen->touchEnd(1, {130, 120}, 1, 0));
        QVERIFY(ruler.calls.isEmpty());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestPenOnCanvas)
#include "tst_penoncanvas.moc"
