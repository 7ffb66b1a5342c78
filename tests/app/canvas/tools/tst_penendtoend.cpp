// The pen from end to end: the program's root window (a canvas on a new scene in the pen mode,
// made by the program's registry) in an offscreen window, driven by synthetic mouse and touch
// events. A stroke becomes one freehand polyline in one "Insert items" command; undo and redo,
// by the command stack and by the window's keys, take it out and bring it back, and the scene
// coordinator hears of each. A finished stroke is drawn by a stand-in until a frame has been
// drawn, then by the page, whatever happens to it, its page or the window meanwhile.

#include "KelboPolygon.h"
#include "MvCanvasView.h"
#include "MvCreatePathHandler.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "RecordingCoordinator.h"
#include "RootCanvasTest.h"
#include "XCommandStack.h"

#include <QImage>
#include <QPointer>
#include <QPointingDevice>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QPolygonF wave(const QPointF &start, int count)
{
    QPolygonF points;
    for (int i = 0; i < count; ++i)
        points << start + QPointF(8 * i, 30 * std::sin(i * 0.35));
    return points;
}

// How many of the points the window shows ink at: a colour other than the page's 80 pixels
// further down, well clear of a wave's swing.
int inkedPoints(const QImage &shot, const QPolygonF &points)
{
    int inked = 0;
    for (const QPointF &p : points) {
        const QPoint at = p.toPoint();
        if (shot.pixel(at) != shot.pixel(at + QPoint(0, 80)))
            ++inked;
    }
    return inked;
}

}  // namespace

class TestPenEndToEnd : public RootCanvasTest
{
    Q_OBJECT

private:
    QPointingDevice *m_touchScreen = nullptr;

    void drawWithMouse(const QPolygonF &points)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, points.first().toPoint());
        for (qsizetype i = 1; i < points.size(); ++i)
            QTest::mouseMove(m_window, points[i].toPoint());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, points.last().toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_touchScreen = QTest::createTouchDevice();
        openWindow(Wait::Active);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_canvas->mode(), int(MvCanvasView::ModePolyline));
        attachToCanvas();
        if (QTest::currentTestFailed())
            return;
        // The pen mode's handler is the canvas's own, from its mode table.
        QVERIFY(std::dynamic_pointer_cast<MvCreatePathHandler>(m_canvas->currentHandler()));
    }

    void init()
    {
        m_stack->clear();
        m_coordinator.clear();
        removeAllItems();
    }

    void mouseStrokeBecomesOneFreehandPolyline()
    {
        const QPolygonF input = wave(QPointF(100, 200), 40);
        drawWithMouse(input);

        QTRY_COMPARE(items().size(), 1);
        auto *stroke = qobject_cast<MvPolylineModel *>(items().first());
        QVERIFY(stroke);
        QVERIFY(stroke->isFreehand());
        QVERIFY(stroke->points()->count() >= 2);
        QCOMPARE(m_stack->count(), 1);
        QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert items"));
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyInsertItems")});
        QCOMPARE(m_coordinator.calls().first().items.size(), 1);
        QCOMPARE(m_coordinator.calls().first().items.first().data(), stroke);
        // Drawn where the pointer went: the canvas shows the 1920 x 1080 page at half size.
        const QPointF first = stroke->mapToPage(stroke->points()->at(0));
        QVERIFY(std::hypot(first.x() - 2 * input.first().x(), first.y() - 2 * input.first().y()) < 2.5);
        // The view shows it among the page's items.
        QVERIFY(m_canvas->findItemView(stroke));
    }

    void undoAndRedoTakeTheStrokeOutAndBack()
    {
        drawWithMouse(wave(QPointF(150, 300), 25));
        QTRY_COMPARE(items().size(), 1);
        QPointer<MvItemModel> stroke = items().first();
        const QPolygonF points = stroke->property("points").value<KelboPolygon *>()->polygon();
        m_coordinator.clear();

        m_stack->undo();
        QCOMPARE(items().size(), 0);
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyDeleteItems")});

        m_stack->redo();
        QCOMPARE(items().size(), 1);
        QCOMPARE(items().first(), stroke.data());
        QCOMPARE(stroke->property("points").value<KelboPolygon *>()->polygon(), points);
        QCOMPARE(m_coordinator.hooks(),
                 (QStringList{QStringLiteral("notifyDeleteItems"), QStringLiteral("notifyInsertItems")}));
        QVERIFY(m_canvas->findItemView(stroke));
    }

    void keysUndoAndRedo_data()
    {
        QTest::addColumn<QKeySequence>("redo");
        QTest::newRow("Ctrl+Y") << QKeySequence(QStringLiteral("Ctrl+Y"));
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
    }
    void keysUndoAndRedo()
    {
        QFETCH(QKeySequence, redo);
        drawWithMouse(wave(QPointF(200, 150), 20));
        QTRY_COMPARE(items().size(), 1);

        QTest::keySequence(m_window, QKeySequence(QStringLiteral("Ctrl+Z")));
        QTRY_COMPARE(items().size(), 0);
        QTest::keySequence(m_window, redo);
        QTRY_COMPARE(items().size(), 1);
    }

    // Two fingers draw two strokes, inserted together in one command.
    void twoFingersDrawTwoStrokesInOneCommand()
    {
        const QPolygonF a = wave(QPointF(100, 100), 15);
        const QPolygonF b = wave(QPointF(100, 350), 15);
        QTest::touchEvent(m_window, m_touchScreen).press(0, a.first().toPoint()).press(1, b.first().toPoint());
        for (qsizetype i = 1; i < a.size(); ++i)
            QTest::touchEvent(m_window, m_touchScreen).move(0, a[i].toPoint()).move(1, b[i].toPoint());
        QTest::touchEvent(m_window, m_touchScreen).release(0, a.last().toPoint()).release(1, b.last().toPoint());

        QTRY_COMPARE(items().size(), 2);
        QCOMPARE(m_stack->count(), 1);
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyInsertItems")});
        QCOMPARE(m_coordinator.calls().first().items.size(), 2);
        for (MvItemModel *item : items())
            QVERIFY(qobject_cast<MvPolylineModel *>(item)->isFreehand());
    }

    // A stroke joins the page at once; a stand-in above the page shows it until a frame has
    // been drawn, and then the page itself draws it.
    void strokeIsHandedOverToThePageAfterAFrame()
    {
        const QPolygonF input = wave(QPointF(120, 220), 30);
        drawWithMouse(input);
        QCOMPARE(items().size(), 1);
        QQuickItem *view = m_canvas->findItemView(items().first());
        QVERIFY(view);
        QCOMPARE(view->parentItem(), m_canvas->pageContentLayer());
        QVERIFY(view->isVisible());
        QCOMPARE(m_canvas->pendingHandovers(), 1);
        const QList<QQuickItem *> staged = m_canvas->pageStagingLayer()->childItems();
        QCOMPARE(staged.size(), 1);
        QVERIFY(staged.first() != view);

        QTRY_COMPARE(m_canvas->pendingHandovers(), 0);
        QVERIFY(m_canvas->pageStagingLayer()->childItems().isEmpty());
        QCOMPARE(m_canvas->findItemView(items().first()), view);
        QVERIFY(view->isVisible());
        QVERIFY(inkedPoints(m_window->grabWindow(), input) >= input.size() / 2);
    }

    // Whatever comes before the frame the hand-over waits for, the stand-in goes at once and
    // the page ends up showing its items as they are.
    void handOverMeetsAChangeBeforeTheFrame_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("strokeStays");
        QTest::newRow("undo") << QStringLiteral("undo") << false;
        QTest::newRow("item removed") << QStringLiteral("remove") << false;
        QTest::newRow("other page shown") << QStringLiteral("page") << true;
    }
    void handOverMeetsAChangeBeforeTheFrame()
    {
        QFETCH(QString, change);
        QFETCH(bool, strokeStays);
        const QPolygonF input = wave(QPointF(120, 220), 30);
        drawWithMouse(input);
        QCOMPARE(items().size(), 1);
        QCOMPARE(m_canvas->pendingHandovers(), 1);
        QPointer<MvItemModel> stroke = items().first();
        QPointer<MvSceneModel> scene = m_canvas->sceneModel();

        if (change == QLatin1String("undo")) {
            m_stack->undo();
        } else if (change == QLatin1String("remove")) {
            m_canvas->pageModel()->items()->removeOne(stroke);
            m_canvas->refreshPage(m_canvas->pageModel());
        } else {
            QVERIFY(scene->insertPage(1));
            m_canvas->setPageIndex(1);
        }
        QCOMPARE(m_canvas->pendingHandovers(), 0);
        QVERIFY(m_canvas->pageStagingLayer()->childItems().isEmpty());

        if (change == QLatin1String("page")) {
            m_canvas->setPageIndex(0);
            scene->deletePage(1);
        }
        QTest::qWait(100);
        QCOMPARE(items().size(), strokeStays ? 1 : 0);
        QQuickItem *view = stroke ? m_canvas->findItemView(stroke) : nullptr;
        QCOMPARE(view != nullptr, strokeStays);
        if (view)
            QVERIFY(view->isVisible());
        QCOMPARE(inkedPoints(m_window->grabWindow(), input) >= input.size() / 2, strokeStays);
    }

    // Last, as it takes the window: the window closes while a stand-in still shows a stroke.
    void windowClosesDuringAHandOver()
    {
        drawWithMouse(wave(QPointF(120, 220), 30));
        QCOMPARE(m_canvas->pendingHandovers(), 1);
        closeWindow();
        m_canvas = nullptr;
        m_window = nullptr;
        // Whatever the hand-over left queued or deferred runs against nothing.
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        closeWindow();
        // The test made the device; the input system only lists it.
        delete m_touchScreen;
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestPenEndToEnd)
#include "tst_penendtoend.moc"
