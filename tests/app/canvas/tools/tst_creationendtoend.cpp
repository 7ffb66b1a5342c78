// Shapes and brush strokes from end to end in the program's root window, driven by synthetic
// pointer events: touch contacts of varying ellipse width draw a brush stroke whose radiuses
// follow them, the mouse drags out a rectangle; each is one "Insert items" command that undo and
// redo take out and bring back, with the scene coordinator hearing of each. On a real display
// (the suite's X server) the drawn shapes are also checked in a grabbed frame.

#include "MvCalligraphyModel.h"
#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvRectModel.h"
#include "MvSceneModel.h"
#include "RecordingCoordinator.h"
#include "RootCanvasTest.h"
#include "XCommandStack.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <memory>

namespace {

// Darkness of a pixel over the white page: 0 white, 1 black.
double darkness(const QImage &image, const QPoint &p)
{
    return 1.0 - qGray(image.pixel(p)) / 255.0;
}

// The darkest pixel within `reach` of p.
double darkestNear(const QImage &image, const QPoint &p, int reach = 2)
{
    double darkest = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx)
            darkest = std::max(darkest, darkness(image, p + QPoint(dx, dy)));
    }
    return darkest;
}

// How many pixels of column x between y0 and y1 are at least half dark.
int darkRun(const QImage &image, int x, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        count += darkness(image, QPoint(x, y)) >= 0.5 ? 1 : 0;
    return count;
}

}  // namespace

class TestCreationEndToEnd : public RootCanvasTest
{
    Q_OBJECT

private:
    QPointingDevice *m_touchScreen = nullptr;

    // One touch contact at window position `pos` whose contact ellipse is `width` across.
    void touch(QEventPoint::State state, const QPointF &pos, double width)
    {
        QWindowSystemInterface::TouchPoint point;
        point.id = 1;
        point.state = state;
        point.pressure = state == QEventPoint::Released ? 0 : 1;
        point.area = QRectF(0, 0, width, width);
        point.area.moveCenter(m_window->mapToGlobal(pos));
        QWindowSystemInterface::handleTouchEvent<QWindowSystemInterface::SynchronousDelivery>(
            m_window, m_touchScreen, {point});
    }

    // A brush stroke along `points` with one contact width per point; the release repeats the
    // last point. The window would merge the touch moves that arrive within one frame, which a
    // loaded machine makes happen at random: the test turns that merging off (initTestCase), so
    // every move reaches the canvas.
    void brush(const QPolygonF &points, const QList<double> &widths)
    {
        touch(QEventPoint::Pressed, points.first(), widths.first());
        for (qsizetype i = 1; i < points.size(); ++i) {
            touch(QEventPoint::Updated, points[i], widths[i]);
            QTest::qWait(20);
        }
        touch(QEventPoint::Released, points.last(), widths.last());
    }

    void drag(int mode, const QPoint &from, const QPoint &to)
    {
        m_canvas->setMode(mode);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / 10);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    }

    void verifyUndoRedo(MvItemModel *item)
    {
        QPointer<MvItemModel> kept(item);
        const QRectF box(item->position(), item->size());
        m_coordinator.clear();
        m_stack->undo();
        QCOMPARE(items().size(), 0);
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyDeleteItems")});
        m_stack->redo();
        QCOMPARE(items().size(), 1);
        QCOMPARE(items().first(), kept.data());
        QCOMPARE(QRectF(kept->position(), kept->size()), box);
        QCOMPARE(m_coordinator.hooks(),
                 (QStringList{QStringLiteral("notifyDeleteItems"), QStringLiteral("notifyInsertItems")}));
        QVERIFY(m_canvas->findItemView(kept));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Read by Qt Quick once, at the first touch event of the process.
        qputenv("QML_NO_TOUCH_COMPRESSION", "1");
        m_touchScreen = QTest::createTouchDevice();
        openWindow(Wait::Exposed);
        if (QTest::currentTestFailed())
            return;
        attachToCanvas();
        if (QTest::currentTestFailed())
            return;
        m_canvas->setLineColor(Qt::black);
        m_canvas->setFillColor(Qt::transparent);
        m_canvas->setLineWidth(4);
    }

    void init()
    {
        m_stack->clear();
        m_coordinator.clear();
        removeAllItems();
    }

    void brushRadiusesFollowTheContactWidths()
    {
        m_canvas->setMode(MvCanvasView::ModeCalligraphy);
        QPolygonF points;
        QList<double> widths;
        for (int i = 0; i < 12; ++i) {
            points << QPointF(100 + 15 * i, 200 + 5 * i);
            widths << 4 + 2 * i;
        }
        brush(points, widths);

        QTRY_COMPARE(items().size(), 1);
        auto *stroke = qobject_cast<MvCalligraphyModel *>(items().first());
        QVERIFY(stroke);
        QCOMPARE(stroke->radiuses(), QList<qreal>(widths.cbegin(), widths.cend()));
        // Where the contacts went: the canvas shows the 1920 x 1080 page at half size.
        for (int i : {0, 11}) {
            const QPointF p = stroke->mapToPage(stroke->points()->at(i));
            QVERIFY(std::hypot(p.x() - 2 * points[i].x(), p.y() - 2 * points[i].y()) < 1.5);
        }
        QCOMPARE(m_stack->count(), 1);
        QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert items"));
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyInsertItems")});
        verifyUndoRedo(stroke);
    }

    void rectangleIsDraggedOut()
    {
        drag(MvCanvasView::ModeRect, QPoint(300, 200), QPoint(100, 100));
        QTRY_COMPARE(items().size(), 1);
        auto *rect = qobject_cast<MvRectModel *>(items().first());
        QVERIFY(rect);
        QCOMPARE(QRectF(rect->position(), rect->size()), QRectF(200, 200, 400, 200));
        QCOMPARE(m_stack->count(), 1);
        QCOMPARE(m_stack->undoTitle(), QStringLiteral("Insert items"));
        QCOMPARE(m_coordinator.hooks(), QStringList{QStringLiteral("notifyInsertItems")});
        verifyUndoRedo(rect);
    }

    // In a real frame: the borders pass through the dragged corners, the line through its ends,
    // and the brush is as thick on screen as its contacts were wide (the page shows at half
    // size, a radius of w page units is w pixels across).
    void shapesAppearWhereTheyWereDrawn()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs real frames (run under the X server)");
        drag(MvCanvasView::ModeRect, QPoint(60, 60), QPoint(260, 160));
        drag(MvCanvasView::ModeOval, QPoint(320, 60), QPoint(520, 160));
        drag(MvCanvasView::ModeLine, QPoint(60, 220), QPoint(260, 320));
        m_canvas->setMode(MvCanvasView::ModeCalligraphy);
        QPolygonF points;
        QList<double> widths;
        for (int i = 0; i <= 20; ++i) {
            points << QPointF(320 + 10 * i, 300);
            widths << (i < 10 ? 6.0 : 16.0);
        }
        brush(points, widths);
        QTRY_COMPARE(items().size(), 4);
        QTest::qWait(200);
        const QImage frame = m_window->grabWindow();

        // Rectangle: its border at both dragged corners, nothing inside.
        QVERIFY(darkestNear(frame, QPoint(61, 61)) > 0.5);
        QVERIFY(darkestNear(frame, QPoint(259, 159)) > 0.5);
        QVERIFY(darkestNear(frame, QPoint(160, 110)) < 0.1);
        // Oval: touches the middle of each side of its box, not the corners.
        QVERIFY(darkestNear(frame, QPoint(321, 110)) > 0.5);
        QVERIFY(darkestNear(frame, QPoint(420, 61)) > 0.5);
        QVERIFY(darkestNear(frame, QPoint(324, 64)) < 0.1);
        // Line: through its middle, not beside it.
        QVERIFY(darkestNear(frame, QPoint(160, 270)) > 0.5);
        QVERIFY(darkestNear(frame, QPoint(160, 240)) < 0.1);
        // Brush: 6 pixels thick where the contacts were 6 wide, 16 where they were 16.
        const int thin = darkRun(frame, 360, 270, 330);
        const int thick = darkRun(frame, 480, 270, 330);
        QVERIFY2(std::abs(thin - 6) <= 2, qPrintable(QString::number(thin)));
        QVERIFY2(std::abs(thick - 16) <= 2, qPrintable(QString::number(thick)));
    }

    void cleanupTestCase()
    {
        closeWindow();
        delete m_touchScreen;
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestCreationEndToEnd)
#include "tst_creationendtoend.moc"
