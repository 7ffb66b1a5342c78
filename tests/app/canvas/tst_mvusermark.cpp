// Another member's mark on a real canvas: the bound around the views of the marked items on the
// mark's page, how it follows geometry, pans, deleted items and pages, and a destroyed canvas.

#include "CanvasFixture.h"
#include "MvUserMark.h"

#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// The 960 x 540 canvas shows the 1920 x 1080 page; at scale 2 about the top-left corner page
// coordinates coincide with canvas coordinates.
const QRectF kOneToOne(0, 0, 960, 540);
const QRectF kFirst(0, 0, 10, 10);
const QRectF kSecond(20, 5, 10, 10);
const QRectF kBoth(0, 0, 30, 15);

bool nearlyEqual(const QRectF &a, const QRectF &b)
{
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return close(a.x(), b.x()) && close(a.y(), b.y()) && close(a.width(), b.width())
           && close(a.height(), b.height());
}

QByteArray describeBound(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
}

#define COMPARE_RECT(actual, expected)                                                         \
    QVERIFY2(nearlyEqual((actual), (expected)),                                                \
             (describeBound(actual) + " != " + describeBound(expected)).constData())

// Two marked items on the first page of a two-page scene, with views, at page coordinates
// equal to canvas coordinates; the mark set up in the coordinator's order.
struct MarkFixture
{
    MarkFixture()
        : canvas(2)
    {
        canvas.page()->setVisibleRect(kOneToOne);
        first = canvas.addItem(canvas.page(), MvModuleItem::TypeRect, kFirst);
        second = canvas.addItem(canvas.page(), MvModuleItem::TypeRect, kSecond);
        canvas.canvas->refresh();
    }

    void markBoth()
    {
        mark.setMemberId(QStringLiteral("member-7"));
        mark.setCanvas(canvas.canvas);
        mark.setPage(canvas.page());
        mark.setItems({first, second});
    }

    CanvasFixture canvas;
    MvUserMark mark;
    QPointer<MvItemModel> first;
    QPointer<MvItemModel> second;
};

void disposeDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestMvUserMark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundUnitesViewsOnTheMarkedPage();
    void sameListAgainDoesNotRecompute();
    void boundFollows_data();
    void boundFollows();
    void deletedItemLeavesTheMark();
    void deletedPageClearsItemsThenPage();
    void canvasAloneDoesNotRecompute();
    void destroyedCanvasKeepsTheBound();
    void madeFromQml();
};

void TestMvUserMark::boundUnitesViewsOnTheMarkedPage()
{
    MarkFixture f;
    // Left out: a null entry and an item of another page.
    MvItemModel *elsewhere = f.canvas.addItem(f.canvas.page(1), MvModuleItem::TypeRect,
                                              QRectF(500, 400, 50, 50));
    QSignalSpy items(&f.mark, &MvUserMark::itemsChanged);
    QSignalSpy bound(&f.mark, &MvUserMark::boundChanged);

    f.markBoth();
    COMPARE_RECT(f.mark.bound(), kBoth);
    QCOMPARE(items.count(), 1);
    QCOMPARE(bound.count(), 1);

    f.mark.setItems({f.first, nullptr, elsewhere, f.second});
    COMPARE_RECT(f.mark.bound(), kBoth);
    QCOMPARE(bound.count(), 1);

    // Nothing on the page contributes: the null rectangle.
    f.mark.setItems({nullptr, elsewhere});
    QVERIFY(f.mark.bound().isNull());
    QCOMPARE(bound.count(), 2);
}

void TestMvUserMark::sameListAgainDoesNotRecompute()
{
    MarkFixture f;
    f.markBoth();
    QSignalSpy items(&f.mark, &MvUserMark::itemsChanged);
    QSignalSpy bound(&f.mark, &MvUserMark::boundChanged);

    // A view moved behind the models' back: only a recomputation would see it.
    f.canvas.canvas->findItemView(f.second)->setX(200);
    f.mark.setItems({f.first, f.second});
    QCOMPARE(items.count(), 0);
    QCOMPARE(bound.count(), 0);
    COMPARE_RECT(f.mark.bound(), kBoth);

    // The same items in another order are a new list.
    f.mark.setItems({f.second, f.first});
    QCOMPARE(items.count(), 1);
    COMPARE_RECT(f.mark.bound(), QRectF(0, 0, 210, 15));
}

void TestMvUserMark::boundFollows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("pan") << "pan" << QRectF(-100, -50, 30, 15);
    QTest::newRow("zoom out") << "zoom" << QRectF(0, 0, 15, 7.5);
    QTest::newRow("item moved") << "move" << QRectF(0, 0, 60, 45);
    QTest::newRow("item resized") << "resize" << QRectF(0, 0, 40, 25);
    // A square turned by 90 degrees about its centre covers the same place.
    QTest::newRow("item rotated 90") << "rotate" << kBoth;
    QTest::newRow("item rotated 45") << "rotate45" << QRectF(0, 0, 32.0710678, 17.0710678);
}

void TestMvUserMark::boundFollows()
{
    QFETCH(QString, change);
    QFETCH(QRectF, expected);

    MarkFixture f;
    f.markBoth();
    QSignalSpy bound(&f.mark, &MvUserMark::boundChanged);

    if (change == "pan")
        f.canvas.page()->setVisibleRect(kOneToOne.translated(100, 50));
    else if (change == "zoom")
        f.canvas.page()->setVisibleRect(QRectF(0, 0, 1920, 1080));
    else if (change == "move")
        f.second->setPosition(QPointF(50, 35));
    else if (change == "resize")
        f.second->setSize(QSizeF(20, 20));
    else if (change == "rotate")
        f.second->setRotation(90);
    else if (change == "rotate45")
        f.second->setRotation(45);

    COMPARE_RECT(f.mark.bound(), expected);
    if (expected != kBoth)
        QVERIFY(bound.count() >= 1);
}

void TestMvUserMark::deletedItemLeavesTheMark()
{
    MarkFixture f;
    f.markBoth();
    QSignalSpy items(&f.mark, &MvUserMark::itemsChanged);

    QVERIFY(f.canvas.page()->items()->removeOne(f.second));
    disposeDeleted();
    QVERIFY(!f.second);
    QCOMPARE(items.count(), 1);
    QCOMPARE(f.mark.items(), QList<MvItemModel *>{f.first});
    COMPARE_RECT(f.mark.bound(), kFirst);

    // The remaining item still moves the mark.
    f.first->setPosition(QPointF(5, 5));
    COMPARE_RECT(f.mark.bound(), kFirst.translated(5, 5));
}

void TestMvUserMark::deletedPageClearsItemsThenPage()
{
    MarkFixture f;
    f.markBoth();
    QStringList order;
    connect(&f.mark, &MvUserMark::itemsChanged, &f.mark, [&] {
        order << QStringLiteral("items %1").arg(f.mark.items().size());
    });
    connect(&f.mark, &MvUserMark::pageChanged, &f.mark, [&] {
        order << QStringLiteral("page %1").arg(f.mark.page() ? "set" : "null");
    });
    QPointer<MvPageModel> page = f.canvas.page();

    f.canvas.scene->deletePage(0);
    disposeDeleted();
    QVERIFY(!page);
    QCOMPARE(order, (QStringList{"items 0", "page null"}));
    QVERIFY(f.mark.bound().isNull());
    QCOMPARE(f.mark.canvas(), f.canvas.canvas.data());

    // The old page's panning no longer reaches the mark; a new page does.
    f.mark.setPage(f.canvas.page());
    QCOMPARE(order.last(), QStringLiteral("page set"));
}

void TestMvUserMark::canvasAloneDoesNotRecompute()
{
    MarkFixture f;
    QSignalSpy canvasChanged(&f.mark, &MvUserMark::canvasChanged);
    f.mark.setPage(f.canvas.page());
    f.mark.setItems({f.first, f.second});
    QVERIFY(f.mark.bound().isNull());

    f.mark.setCanvas(f.canvas.canvas);
    QCOMPARE(canvasChanged.count(), 1);
    QVERIFY(f.mark.bound().isNull());
    f.mark.setCanvas(f.canvas.canvas);
    QCOMPARE(canvasChanged.count(), 1);

    f.mark.updateBound();
    COMPARE_RECT(f.mark.bound(), kBoth);
}

void TestMvUserMark::destroyedCanvasKeepsTheBound()
{
    MarkFixture f;
    f.markBoth();
    QSignalSpy canvasChanged(&f.mark, &MvUserMark::canvasChanged);
    QSignalSpy bound(&f.mark, &MvUserMark::boundChanged);

    delete f.canvas.canvas.data();
    QCOMPARE(canvasChanged.count(), 1);
    QCOMPARE(f.mark.canvas(), nullptr);
    COMPARE_RECT(f.mark.bound(), kBoth);

    // Geometry, pans and new lists still arrive; without a canvas the bound stays.
    f.second->setPosition(QPointF(300, 300));
    f.canvas.page()->setVisibleRect(kOneToOne.translated(10, 10));
    f.mark.setItems({f.first});
    QCOMPARE(bound.count(), 0);
    COMPARE_RECT(f.mark.bound(), kBoth);
}

void TestMvUserMark::madeFromQml()
{
    MarkFixture f;
    QQmlComponent component(&f.canvas.engine);
    component.setData("import Mirvale.Views\nMVLUserMark { memberId: \"m1\" }",
                      QUrl(QStringLiteral("qrc:/marktest/mark.qml")));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *mark = qobject_cast<MvUserMark *>(made.get());
    QVERIFY(mark);
    QCOMPARE(mark->memberId(), QStringLiteral("m1"));
    QVERIFY(mark->bound().isNull());

    // Canvas, items and bound are the program's to set.
    QQmlComponent writer(&f.canvas.engine);
    writer.setData("import Mirvale.Views\nMVLUserMark { bound: Qt.rect(0, 0, 1, 1) }",
                   QUrl(QStringLiteral("qrc:/marktest/writer.qml")));
    QVERIFY(writer.isError());
    QVERIFY2(writer.errorString().contains(QLatin1String("read-only")),
             qPrintable(writer.errorString()));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvUserMark)
#include "tst_mvusermark.moc"
