// The erasers and the select mode from end to end: the program's root window (its canvas with
// the selection, its handles and the trails) driven by synthetic mouse events. A wipe across
// two strokes, a lasso and a resize by a handle, each one undo step.

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "MvSelectionView.h"
#include "RecordingCoordinator.h"
#include "RootCanvasTest.h"
#include "XCommandStack.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// All tests share one window and one canvas, opened once in initTestCase(). init() resets mode,
// items and undo stack before each test, so the tests can compare absolute counts. Gestures go in
// as window mouse events, which is why page points pass through at() first.
class TestSelectEndToEnd : public RootCanvasTest
{
    Q_OBJECT

private:
    MvPageModel *page() const { return m_canvas->pageModel(); }

    // Window point of a page point.
    QPoint at(const QPointF &pagePoint) const
    {
        // Page to canvas, canvas to scene, then rounded to whole pixels: a gesture lands near its
        // page point, not exactly on it.
        return m_canvas->mapToScene(m_canvas->pageContentLayer()->mapToItem(m_canvas, pagePoint)).toPoint();
    }

    void mouseDrag(const QList<QPoint> &points)
    {
        // The list must not be empty. With two or more points the last one gets a move and then
        // the release, so the release adds no distance.
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            QTest::mouseMove(m_window, points[i]);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, points.last());
    }

    // Puts the stroke straight into the page's items, which records no undo step: the tests count
    // only the steps of their gestures.
    MvItemModel *addStroke(const QString &name, const QPolygonF &points)
    {
        auto *stroke = qobject_cast<MvPolylineModel *>(
            m_canvas->module()->createItemModel(MvModuleItem::TypePolyline, nullptr, {}));
        stroke->setObjectName(name);
        stroke->setLineWidth(4);
        stroke->fitToPoints(points, QPointF());
        stroke->setZ(page()->items()->nextZOrder());
        page()->items()->append(stroke);
        return stroke;
    }

private Q_SLOTS:
    void initTestCase()
    {
        openWindow(Wait::Active);
        // A failed check inside openWindow() returns only from that helper; without this test the
        // lines below could dereference a missing canvas.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_canvas->selection());
        QVERIFY(m_canvas->eraser() && m_canvas->eraser()->endItem());
        QVERIFY(m_canvas->deathray());
        QVERIFY(m_canvas->laserPointer());
        attachToCanvas();
    }

    void init()
    {
        // The mode goes first: leaving select mode drops the selection while its items still
        // exist.
        m_canvas->setMode(MvCanvasView::ModePolyline);
        m_stack->clear();
        removeAllItems();
        m_coordinator.clear();
    }

    void wipeAcrossTwoStrokes()
    {
        // Vertical strokes at x 400 and 800, wiped along y 500 from x 300 to 900: both are cut in
        // the middle, so 2 strokes become 4.
        addStroke("upper", {QPointF(400, 300), QPointF(400, 700)});
        addStroke("lower", {QPointF(800, 300), QPointF(800, 700)});
        m_canvas->refreshPage(page());
        m_canvas->setMode(MvCanvasView::ModeEraser);
        mouseDrag({at(QPointF(300, 500)), at(QPointF(600, 500)), at(QPointF(900, 500))});
        QTRY_COMPARE(items().size(), 4);
        QCOMPARE(m_stack->count(), 1);
        QCOMPARE(m_stack->undoTitle(), QStringLiteral("Wipe polyline"));
        QVERIFY(!m_canvas->eraser()->isVisible());
        m_stack->undo();
        QCOMPARE(items().size(), 2);
    }

    void lassoSelects()
    {
        // The lasso spans x 300 to 900 and y 200 to 500, so it holds a and b and leaves out the
        // stroke at x 1400.
        addStroke("a", {QPointF(400, 300), QPointF(500, 400)});
        addStroke("b", {QPointF(700, 300), QPointF(800, 400)});
        addStroke("out", {QPointF(1400, 300), QPointF(1500, 400)});
        m_canvas->refreshPage(page());
        m_canvas->setMode(MvCanvasView::ModeSelect);
        mouseDrag({at(QPointF(300, 200)), at(QPointF(900, 200)), at(QPointF(900, 500)),
                   at(QPointF(300, 500)), at(QPointF(300, 210))});
        QTRY_COMPARE(m_canvas->selection()->count(), 2);
        QVERIFY(m_canvas->selection()->isVisible());
        QCOMPARE(m_stack->count(), 0);
    }

    void resizeByHandle()
    {
        MvItemModel *stroke = addStroke("a", {QPointF(400, 300), QPointF(800, 500)});
        m_canvas->refreshPage(page());
        m_canvas->setMode(MvCanvasView::ModeSelect);
        // (600, 400) is the midpoint of the diagonal, so the click hits the line itself.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at(QPointF(600, 400)));
        QTRY_COMPARE(m_canvas->selection()->count(), 1);
        QTRY_VERIFY(m_canvas->selection()->cornerBottomRightProxy()->isVisible());
        const QSizeF before = stroke->size();
        QQuickItem *handle = m_canvas->selection()->cornerBottomRightProxy();
        const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // Without the pause the press on the handle could count as the second click of a double
        // click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        mouseDrag({grip, grip + QPoint(20, 10), grip + QPoint(40, 20)});
        QTRY_COMPARE(m_stack->count(), 1);
        QCOMPARE(m_stack->undoTitle(), QStringLiteral("Resize item"));
        // The growth in page units depends on the canvas scale, so only a lower bound is checked.
        QVERIFY(stroke->width() > before.width() * 1.1);
        m_stack->undo();
        QVERIFY(std::abs(stroke->width() - before.width()) < 0.01);
    }

    void cleanupTestCase()
    {
        closeWindow();
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestSelectEndToEnd)
#include "tst_selectendtoend.moc"
