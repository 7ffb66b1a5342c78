// Repainting a page's items after a zoom: a run of wheel steps settles once, the items in view
// are asked first, and a pass cut short by deleted views, a page change or another zoom ends
// cleanly. A canvas of real path shapes in an offscreen window.

#include "CanvasFixture.h"
#include "MvScaleSettler.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// The 960 x 540 canvas shows the 1920 x 1080 page; at scale 2 about the top-left corner it
// shows page (0, 0, 960, 540).
const QRectF kZoomedIn(0, 0, 960, 540);
const QRectF kInView(100, 100, 200, 100);
const QRectF kOutOfView(1400, 800, 200, 100);

}  // namespace

class TestMvScaleSettler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wheelRunSettlesOnce();
    void itemsInViewGoFirst();
    void interruptedPass_data();
    void interruptedPass();
};

void TestMvScaleSettler::wheelRunSettlesOnce()
{
    CanvasFixture f;
    f.addItem(f.page(), MvModuleItem::TypePolyline, kInView);
    f.canvas->refresh();
    MvScaleSettler *settler = f.canvas->pageView()->scaleSettler();
    QSignalSpy settled(settler, &MvScaleSettler::settled);

    // Steps closer together than the settle delay: the shapes keep their nodes meanwhile.
    for (int step = 0; step < 6; ++step) {
        QVERIFY(f.canvas->wheelTurned(QPointF(480, 270), QPointF(), QPointF(0, 120), 0));
        QTest::qWait(MvScaleSettler::SettleDelayMs / 5);
        QVERIFY(settler->isSettling());
        QCOMPARE(settler->passCount(), 0);
    }
    QVERIFY(f.page()->scale() > 1.2);

    QTRY_VERIFY(!settler->isSettling());
    QCOMPARE(settler->passCount(), 1);
    QCOMPARE(settled.count(), 1);
    // A pan moves the layer without scaling it: nothing to repaint.
    f.page()->setVisibleRect(f.page()->visibleRect().translated(50, 0));
    QVERIFY(!settler->isSettling());
}

void TestMvScaleSettler::itemsInViewGoFirst()
{
    CanvasFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // Stacked out of view, in view, out of view, in view.
    QList<MvItemModel *> items;
    for (int i = 0; i < 4; ++i)
        items << f.addItem(f.page(), MvModuleItem::TypePolyline, i % 2 ? kInView : kOutOfView);
    f.canvas->refresh();
    QList<QQuickItem *> views;
    for (MvItemModel *item : std::as_const(items))
        views << f.canvas->findItemView(item);
    QVERIFY(!views.contains(nullptr));

    f.page()->setVisibleRect(kZoomedIn);
    QCOMPARE(f.page()->scale(), 2.0);
    MvScaleSettler *settler = f.canvas->pageView()->scaleSettler();
    settler->settleNow();

    // Each group keeps the stacking order.
    const QList<QQuickItem *> order{views[1], views[3], views[0], views[2]};
    QCOMPARE(settler->pendingItems(), order);
    QCOMPARE(settler->pendingVisibleCount(), 2);
    // The window's frames take the pass to its end.
    QTRY_VERIFY(!settler->isSettling());
    QCOMPARE(settler->passCount(), 1);
}

void TestMvScaleSettler::interruptedPass_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("views deleted") << QStringLiteral("delete views");
    QTest::newRow("page changed") << QStringLiteral("change page");
    QTest::newRow("zoomed again") << QStringLiteral("zoom");
    QTest::newRow("page view deleted") << QStringLiteral("delete canvas");
}

void TestMvScaleSettler::interruptedPass()
{
    QFETCH(QString, interruption);
    CanvasFixture f(2);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    for (int i = 0; i < 40; ++i)
        f.addItem(f.page(), MvModuleItem::TypePolyline, i % 2 ? kInView : kOutOfView);
    f.canvas->refresh();
    f.page()->setVisibleRect(kZoomedIn);
    QPointer<MvPageView> view = f.canvas->pageView();
    QPointer<MvScaleSettler> settler = view->scaleSettler();
    settler->settleNow();
    QCOMPARE(settler->pendingItems().size(), 40);

    if (interruption == QLatin1String("delete views")) {
        while (f.page()->items()->count() > 0)
            f.page()->items()->removeOne(f.page()->items()->at(0));
        QTRY_VERIFY(settler->pendingItems().isEmpty());
        QTRY_VERIFY(!settler->isSettling());
    } else if (interruption == QLatin1String("change page")) {
        // The old page's items are dropped at once; the new page's own scale may settle anew.
        view->setModel(f.page(1));
        QVERIFY(settler->pendingItems().isEmpty());
        QTRY_VERIFY(!settler->isSettling());
    } else if (interruption == QLatin1String("zoom")) {
        f.page()->setVisibleRect(QRectF(0, 0, 480, 270));
        QVERIFY(settler->pendingItems().isEmpty());
        QVERIFY(settler->isSettling());
        QTRY_COMPARE(settler->passCount(), 2);
        QTRY_VERIFY(!settler->isSettling());
    } else {
        delete f.canvas.data();
        QVERIFY(!view);
        QVERIFY(!settler);
    }
    // Frames go on without the pass.
    QTest::qWait(MvScaleSettler::SettleDelayMs * 2);
    QVERIFY(f.window.grabWindow().size().isValid());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvScaleSettler)
#include "tst_mvscalesettler.moc"
