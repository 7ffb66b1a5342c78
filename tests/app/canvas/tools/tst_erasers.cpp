// The wiping eraser, the stroke-deleting eraser (deathray) and the laser pointer on a real
// canvas: the mode table's own handlers, real stroke views and models, the recording
// coordinator with grants given at once, later or never, and the command stack.

#include "KelboOvalShape.h"
#include "KelboRectShape.h"
#include "MvDeathrayHandler.h"
#include "MvEraserHandler.h"
#include "MvLaserPointerHandler.h"
#include "ToolCanvas.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// The page's strokes as text, lowest first: kind, z and page points rounded to units.
QStringList document(const ToolCanvas &c)
{
    QStringList lines;
    for (MvItemModel *item : c.page()->items()->toZOrderList()) {
        QString line = QStringLiteral("%1 z%2:").arg(item->type()).arg(item->z(), 0, 'f', 3);
        QPolygonF points;
        if (auto *stroke = qobject_cast<MvPolylineModel *>(item))
            points = ToolCanvas::pagePoints(stroke);
        else if (auto *brush = qobject_cast<MvCalligraphyModel *>(item)) {
            for (int i = 0; i < brush->points()->count(); ++i)
                points << brush->mapToPage(brush->points()->at(i));
        }
        for (const QPointF &p : points)
            line += QStringLiteral(" %1,%2").arg(qRound(p.x())).arg(qRound(p.y()));
        lines << line;
    }
    return lines;
}

const QPolygonF Line{QPointF(100, 200), QPointF(500, 200)};
const QPolygonF Zigzag{QPointF(100, 400), QPointF(200, 300), QPointF(300, 400), QPointF(400, 300),
                       QPointF(500, 400)};

} // namespace

class TestErasers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- wiping eraser ----

    void headRadius_data()
    {
        QTest::addColumn<bool>("oval");
        QTest::addColumn<double>("radius");
        QTest::newRow("oval 32") << true << 16.0;
        QTest::newRow("square 32") << false << (16 + 16 * std::sqrt(2.0)) / 2;
    }
    void headRadius()
    {
        QFETCH(bool, oval);
        QFETCH(double, radius);
        std::unique_ptr<QQuickItem> head(oval ? static_cast<QQuickItem *>(new KelboOvalShape)
                                              : static_cast<QQuickItem *>(new KelboRectShape));
        head->setSize(QSizeF(32, 32));
        QCOMPARE(MvEraserHandler::headRadius(head.get()), radius);
    }

    // Stroke -> item count, piece end points, z values and coordinator calls. The oval head
    // of 32 canvas units cuts 32 page units around its path, widened by half the width (2).
    void wipe_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QPolygonF>("path");
        QTest::addColumn<bool>("calligraphyOption");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("cut in the middle, topmost")
            << "line" << QPolygonF{QPointF(300, 200)} << false
            << QStringList{"1 z0.000: 100,200 266,200", "1 z1.000: 334,200 500,200"};
        QTest::newRow("cut below another item")
            << "line zigzag" << QPolygonF{QPointF(300, 200)} << false
            << QStringList{"1 z0.000: 100,200 266,200", "1 z0.500: 334,200 500,200",
                           "1 z1.000: 100,400 200,300 300,400 400,300 500,400"};
        QTest::newRow("whole stroke wiped by a fast move")
            << "line" << QPolygonF{QPointF(60, 200), QPointF(560, 200)} << false << QStringList{};
        QTest::newRow("zigzag cut four times, topmost")
            << "zigzag" << QPolygonF{QPointF(0, 350), QPointF(600, 350)} << false
            << QStringList{"1 z0.000: 100,400 116,384", "1 z1.000: 184,316 200,300 216,316",
                           "1 z2.000: 284,384 300,400 316,384",
                           "1 z3.000: 384,316 400,300 416,316", "1 z4.000: 484,384 500,400"};
        QTest::newRow("locked and grouped strokes stay")
            << "locked grouped" << QPolygonF{QPointF(300, 100), QPointF(300, 300)} << false
            << QStringList{"1 z0.000: 100,200 500,200", "1 z1.000: 100,200 500,200"};
        QTest::newRow("calligraphy without the option stays")
            << "brush" << QPolygonF{QPointF(300, 200)} << false
            << QStringList{"2 z0.000: 100,200 200,200 300,200 400,200 500,200"};
        QTest::newRow("calligraphy with the option is cut")
            << "brush" << QPolygonF{QPointF(300, 200)} << true
            << QStringList{"2 z0.000: 100,200", "2 z1.000: 500,200"};
    }
    void wipe()
    {
        QFETCH(QString, setup);
        QFETCH(QPolygonF, path);
        QFETCH(bool, calligraphyOption);
        QFETCH(QStringList, expected);

        ToolCanvas c(MvCanvasView::ModeEraser);
        const QStringList kinds = setup.split(QLatin1Char(' '));
        for (const QString &kind : kinds) {
            if (kind == QLatin1String("line"))
                c.addStroke(kind, Line);
            else if (kind == QLatin1String("zigzag"))
                c.addStroke(kind, Zigzag);
            else if (kind == QLatin1String("locked"))
                c.addStroke(kind, Line)->setIsLocked(true);
            else if (kind == QLatin1String("grouped"))
                c.addStroke(kind, Line)->setGroupName(QStringLiteral("g"));
            else if (kind == QLatin1String("brush"))
                c.addBrush(kind, {QPointF(100, 200), QPointF(200, 200), QPointF(300, 200), QPointF(400, 200),
                                  QPointF(500, 200)});
        }
        auto eraser = std::dynamic_pointer_cast<MvEraserHandler>(c.canvas->currentHandler());
        QVERIFY(eraser);
        eraser->setUsesCalligraphyEraser(calligraphyOption);
        const QStringList before = document(c);

        c.drag(path);

        const QStringList after = document(c);
        QCOMPARE(after, expected);
        // The pieces of a cut stroke are stacked in place, as a full reconcile would.
        QCOMPARE(differenceFromFullRefresh(c.canvas->pageView()), QString());
        if (before == after) {
            QCOMPARE(c.stack.count(), 0);
            QVERIFY(c.coordinator.hooks().isEmpty());
            return;
        }
        QCOMPARE(c.stack.count(), 1);
        QCOMPARE(c.stack.undoTitle(), QStringLiteral("Wipe polyline"));
        QCOMPARE(c.coordinator.hooks(),
                 (QStringList{"tryAcquireItems", "notifyInsertItems", "notifyDeleteItems", "notifyUpdateItems"}));
        // The views show the models again, not the pieces of the wipe.
        for (MvItemModel *item : c.items()) {
            if (auto *view = qobject_cast<MvPathShape *>(c.canvas->findItemView(item)))
                QVERIFY(!view->erasePieces());
        }

        c.stack.undo();
        QCOMPARE(document(c), before);
        QCOMPARE(differenceFromFullRefresh(c.canvas->pageView()), QString());
        c.stack.redo();
        QCOMPARE(document(c), after);
        QCOMPARE(differenceFromFullRefresh(c.canvas->pageView()), QString());
    }

    // A fast move is wiped every max(0.25, one canvas unit) page units from the new position
    // back: a stroke shorter than the gap between two steps is missed, one at a step is hit.
    void fastMoveStepsBackFromTheNewPosition()
    {
        ToolCanvas c(MvCanvasView::ModeEraser);
        // Steps are 2 page units apart, radius 32 + 2: dots between steps still fall in a circle,
        // so every stroke crossed is wiped; one beyond the start is not.
        c.addStroke("crossed", {QPointF(300, 150), QPointF(300, 250)});
        c.addStroke("behind", {QPointF(50, 150), QPointF(50, 250)});
        c.drag({QPointF(120, 200), QPointF(700, 200)});
        QCOMPARE(c.items().size(), 3);  // "crossed" cut in two, "behind" untouched
        QVERIFY(c.page()->items()->findObject("behind"));
        QCOMPARE(ToolCanvas::pagePoints(qobject_cast<MvPolylineModel *>(c.page()->items()->findObject("behind"))),
                 (QPolygonF{QPointF(50, 150), QPointF(50, 250)}));
    }

    void finishWithoutCommitStillCommitsTheWipe()
    {
        ToolCanvas c(MvCanvasView::ModeEraser);
        c.addStroke("line", Line);
        c.drag({QPointF(300, 200)}, 0, false);
        QCOMPARE(c.items().size(), 2);
        QCOMPARE(c.stack.count(), 1);
    }

    // Refusals: a missing head must not start the trail (its dot would renew itself for ever
    // and refuse every later contact); a read-only or acquiring coordinator refuses the wipe.
    void refusedWipesLeaveNothingOpen()
    {
        ToolCanvas c(MvCanvasView::ModeEraser);
        c.addStroke("line", Line);
        auto eraser = std::dynamic_pointer_cast<MvEraserHandler>(c.canvas->currentHandler());
        QPointer<QQuickItem> head = c.canvas->eraser()->endItem();
        c.canvas->eraser()->setEndItem(nullptr);
        c.drag({QPointF(300, 200)});
        QVERIFY(!eraser->trail()->isActive());
        QVERIFY(!c.canvas->eraser()->isVisible());
        QCOMPARE(c.items().size(), 1);

        c.canvas->eraser()->setEndItem(head);
        c.coordinator.setIsReadOnly(true);
        c.drag({QPointF(300, 200)});
        QCOMPARE(c.items().size(), 1);
        c.coordinator.setIsReadOnly(false);

        // A pending room request: the eraser waits for it.
        c.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
        c.canvas->tryDeselectAll();
        QVERIFY(c.coordinator.isAcquiring());
        c.drag({QPointF(300, 200)});
        QCOMPARE(c.items().size(), 1);
        c.coordinator.answerPending(true);

        // With the head back and the room idle, the same contact wipes.
        c.coordinator.setAnswer(RecordingCoordinator::Answer::Grant);
        c.drag({QPointF(300, 200)});
        QCOMPARE(c.items().size(), 2);
    }

    // The wiped strokes are acquired before the commit: a late grant commits then, a refusal
    // drops the wipe and shows the strokes whole again.
    void wipeWaitsForTheRoom_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted later") << true;
        QTest::newRow("refused") << false;
    }
    void wipeWaitsForTheRoom()
    {
        QFETCH(bool, granted);
        ToolCanvas c(MvCanvasView::ModeEraser);
        MvPolylineModel *line = c.addStroke("line", Line);
        c.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
        c.drag({QPointF(300, 200)});
        QCOMPARE(c.items().size(), 1);
        QCOMPARE(c.coordinator.hooks(), QStringList{"tryAcquireItems"});
        QCOMPARE(c.coordinator.calls().first().items.first().data(), line);
        // Until the answer the view shows the wipe.
        auto *view = qobject_cast<MvPathShape *>(c.canvas->findItemView(line));
        QVERIFY(view->erasePieces());

        c.canvas->setMode(MvCanvasView::ModeSelect);  // the handler may be gone by then
        c.coordinator.setAnswer(RecordingCoordinator::Answer::Grant);
        c.coordinator.answerPending(granted);
        QCOMPARE(c.items().size(), granted ? 2 : 1);
        QCOMPARE(c.stack.count(), granted ? 1 : 0);
        QVERIFY(!view->erasePieces());
        if (!granted)
            QCOMPARE(ToolCanvas::pagePoints(line), Line);
    }

    // Without a transaction nothing may change: the wipe is dropped with a "[FAIL]" log.
    void noTransactionChangesNoModel()
    {
        ToolCanvas c(MvCanvasView::ModeEraser);
        MvPolylineModel *line = c.addStroke("line", Line);
        c.press(QPointF(300, 200));
        c.canvas->pointReleased(1, c.toCanvas(QPointF(300, 200)), 1, 0);
        XTransactionStub *link = c.page()->transactionStub();
        XTransactionHost *source = c.page()->transactionSource();
        c.page()->setTransactionStub(nullptr);
        c.page()->setTransactionSource(nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] the wipe"));
        c.canvas->finishTouch(true);
        c.page()->setTransactionStub(link);
        c.page()->setTransactionSource(source);

        QCOMPARE(c.items().size(), 1);
        QCOMPARE(ToolCanvas::pagePoints(line), Line);
        QCOMPARE(c.stack.count(), 0);
        QVERIFY(!qobject_cast<MvPathShape *>(c.canvas->findItemView(line))->erasePieces());
    }

    // ---- deathray ----

    void deathrayMarksStrokesOnly()
    {
        ToolCanvas c(MvCanvasView::ModeDeathray);
        c.addStroke("line", Line);
        c.addStroke("locked", {QPointF(100, 300), QPointF(500, 300)})->setIsLocked(true);
        c.addStroke("grouped", {QPointF(100, 400), QPointF(500, 400)})->setGroupName("g");
        c.addItem("rect", MvModuleItem::TypeRect, QRectF(100, 500, 400, 50));
        c.addItem("text", MvModuleItem::TypeText, QRectF(100, 600, 400, 50));
        auto ray = std::dynamic_pointer_cast<MvDeathrayHandler>(c.canvas->currentHandler());
        QVERIFY(ray);

        // Down across everything, back up across the line: the line is marked once.
        const QPolygonF path{QPointF(300, 150), QPointF(300, 700), QPointF(320, 150)};
        c.press(path[0]);
        for (int i = 1; i < path.size(); ++i)
            c.canvas->pointMoved(1, c.toCanvas(path[i]), 1, 0);
        QCOMPARE(ray->hitNames(), QSet<QString>{"line"});
        QCOMPARE(c.canvas->findItemView(c.page()->items()->findObject("line"))->state(), QStringLiteral("active"));
        QVERIFY(c.canvas->deathray()->isVisible());

        c.canvas->pointReleased(1, c.toCanvas(path.last()), 1, 0);
        c.canvas->finishTouch(true);
        QCOMPARE(c.items().size(), 4);
        QVERIFY(!c.page()->items()->findObject("line"));
        QCOMPARE(c.stack.undoTitle(), QStringLiteral("Delete items"));
        QVERIFY(!c.canvas->deathray()->isVisible());
        QVERIFY(ray->hitNames().isEmpty());
    }

    void deathrayThinTrailStillHits()
    {
        ToolCanvas c(MvCanvasView::ModeDeathray);
        c.canvas->deathray()->setStrokeWidth(0);
        c.addStroke("line", Line);
        auto ray = std::dynamic_pointer_cast<MvDeathrayHandler>(c.canvas->currentHandler());
        c.press(QPointF(300, 150));
        c.canvas->pointMoved(1, c.toCanvas(QPointF(300, 250)), 1, 0);
        QCOMPARE(ray->hitNames(), QSet<QString>{"line"});
        c.canvas->finishTouch(false);
    }

    // Refused grants, gestures finished without commit and strokes gone before a late grant.
    void deathrayDeletesOnlyWhatIsGrantedAndStillThere_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("granted") << int(RecordingCoordinator::Answer::Grant) << true << false << QStringList{};
        QTest::newRow("refused") << int(RecordingCoordinator::Answer::Refuse) << true << false
                                 << QStringList{"a", "b"};
        QTest::newRow("no commit") << int(RecordingCoordinator::Answer::Grant) << false << false
                                   << QStringList{"a", "b"};
        QTest::newRow("one deleted before a late grant")
            << int(RecordingCoordinator::Answer::Later) << true << true << QStringList{};
    }
    void deathrayDeletesOnlyWhatIsGrantedAndStillThere()
    {
        QFETCH(int, answer);
        QFETCH(bool, commit);
        QFETCH(bool, removeFirst);
        QFETCH(QStringList, left);
        ToolCanvas c(MvCanvasView::ModeDeathray);
        QPointer<MvItemModel> a = c.addStroke("a", Line);
        c.addStroke("b", {QPointF(100, 300), QPointF(500, 300)});
        c.coordinator.setAnswer(RecordingCoordinator::Answer(answer));
        c.drag({QPointF(300, 150), QPointF(300, 350)}, 0, commit);
        for (MvItemModel *item : c.items())
            QCOMPARE(c.canvas->findItemView(item)->state(), QString());
        if (removeFirst) {
            c.canvas->setMode(MvCanvasView::ModeSelect);  // the handler goes
            c.page()->items()->removeOne(a);  // a peer's edit, outside any transaction
            delete a.data();
            c.coordinator.setAnswer(RecordingCoordinator::Answer::Grant);
            c.coordinator.answerPending(true);
        }
        QStringList names;
        for (MvItemModel *item : c.items())
            names << item->objectName();
        QCOMPARE(names, left);
    }

    void deathrayRefusesWhileAcquiring()
    {
        ToolCanvas c(MvCanvasView::ModeDeathray);
        c.addStroke("line", Line);
        c.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
        c.canvas->tryDeselectAll();
        c.drag({QPointF(300, 150), QPointF(300, 250)});
        QVERIFY(!c.canvas->deathray()->isVisible());
        c.coordinator.answerPending(true);
        QCOMPARE(c.items().size(), 1);
        QCOMPARE(c.coordinator.hooks().count("tryAcquireItems"), 0);
    }

    // ---- laser pointer ----

    // Each point leaves after the tail delay; a contact at rest keeps a highlighted dot that
    // renews itself, and moving again clears the highlight. The tasks run on the event loop,
    // here with no delay, one turn at a time.
    void laserTrailFadesToARestingDot()
    {
        ToolCanvas c(MvCanvasView::ModeLaserPointer);
        auto laser = std::dynamic_pointer_cast<MvLaserPointerHandler>(c.canvas->currentHandler());
        QVERIFY(laser);
        laser->setTailDelay(0);
        MvPathShape *trail = c.canvas->laserPointer();
        c.press(QPointF(100, 100));
        QVERIFY(trail->isVisible());
        QCOMPARE(trail->polygon()->count(), 2);
        QVERIFY(trail->highlighted());
        c.canvas->pointMoved(1, c.toCanvas(QPointF(200, 100)), 1, 0);
        c.canvas->pointMoved(1, c.toCanvas(QPointF(300, 100)), 1, 0);
        QCOMPARE(trail->polygon()->count(), 4);
        QVERIFY(!trail->highlighted());

        // The three tails: two points leave, the last brings the dot back at the contact.
        QTRY_VERIFY(trail->highlighted());
        QCOMPARE(trail->polygon()->count(), 2);
        const QPointF dot = trail->mapToItem(c.canvas, trail->polygon()->at(1));
        QVERIFY(QLineF(dot, c.toCanvas(QPointF(300, 100))).length() < 1e-6);
        // The dot renews itself turn after turn.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            QVERIFY(trail->highlighted());
            QVERIFY(trail->polygon()->count() <= 2);
        }
        c.canvas->pointMoved(1, c.toCanvas(QPointF(400, 100)), 1, 0);
        QVERIFY(!trail->highlighted());

        c.canvas->pointReleased(1, c.toCanvas(QPointF(400, 100)), 1, 0);
        c.canvas->finishTouch(true);
        QVERIFY(!trail->isVisible());
        QCOMPARE(trail->polygon()->count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(trail->polygon()->count(), 0);  // no task outlives the gesture
        // A second contact of the same gesture is refused; the next gesture draws again.
        c.press(QPointF(100, 100));
        MvTouchContext second;
        second.points.insert(2, QPointF(10, 10));
        QVERIFY(!laser->touchBegin(2, QPointF(10, 10), 1, second));
        c.canvas->finishTouch(true);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestErasers)
#include "tst_erasers.moc"
