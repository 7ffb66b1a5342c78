/*
 * Tests free geometry functions on points, items and polygons: bounding boxes, an item's rectangle
 * with its margins, the mapping of rectangles, lengths and polygons between items, and the picking
 * of polylines out of a mixed list of models. The item tests build small trees of bare QQuickItems
 * with a known position, scale and rotation, without a window, and compare the results with
 * figures worked out by hand. Test slots share their names with the functions under test, hence
 * the :: in the calls: without it the name would find the slot.
 */
#include "MvGeometry.h"
#include "MvImageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"

#include <QQuickItem>
#include <QtTest>

#include <cmath> // for abs

class TestMvGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointsBoundingRect_data();
    void pointsBoundingRect();
    void itemRect_data();
    void itemRect();
    void rectGeometryIn_data();
    void rectGeometryIn();
    void mapRectToParent_data();
    void mapRectToParent();
    void mapLengthToItem_data();
    void mapLengthToItem();
    void mapPolygonFromItem();
    void transformPolygon();
    void polylinePolygonsOnPage();
};

void TestMvGeometry::pointsBoundingRect_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("isNull");

    QTest::newRow("two points") << QList<QPointF>{{-10, -5}, {-2, -1}} << QRectF(-10, -5, 8, 4) << false;
    QTest::newRow("no points") << QList<QPointF>{} << QRectF() << true;
    // Also null: callers must test the list for "no points", not the rectangle.
    QTest::newRow("one point") << QList<QPointF>{{3, 4}} << QRectF(3, 4, 0, 0) << true;
    // Left -3 and top -1 come from different points, as do right 5 and bottom 9, so the size is 5
    // + 3 by 9 + 1.
    QTest::newRow("extremes from different points")
        << QList<QPointF>{{0, 9}, {5, -1}, {-3, 2}} << QRectF(-3, -1, 8, 10) << false;
}

void TestMvGeometry::pointsBoundingRect()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QRectF, expected);
    QFETCH(bool, isNull);
    const QRectF r = ::pointsBoundingRect(points);
    QCOMPARE(r, expected);
    // isNull() looks at width and height alone, so it is true for the single point as well as for
    // the empty list. The corner, (3, 4) or (0, 0), tells the two apart.
    QCOMPARE(r.topLeft(), expected.topLeft());
    QCOMPARE(r.isNull(), isNull);
}

void TestMvGeometry::itemRect_data()
{
    QTest::addColumn<QVariant>("margins");
    QTest::addColumn<bool>("withMargins");
    QTest::addColumn<QRectF>("expected");

    // Margins count on both sides: the width is 100 + 2 * 4 and the left edge moves to -4.
    QTest::newRow("margins (4, 0)") << QVariant(QPointF(4, 0)) << true << QRectF(-4, 0, 108, 50);
    QTest::newRow("margins on both axes") << QVariant(QPointF(2, 3)) << true << QRectF(-2, -3, 104, 56);
    QTest::newRow("no property") << QVariant() << true << QRectF(0, 0, 100, 50);
    QTest::newRow("margins (0, 0)") << QVariant(QPointF(0, 0)) << true << QRectF(0, 0, 100, 50);
    QTest::newRow("margins not asked for") << QVariant(QPointF(4, 0)) << false << QRectF(0, 0, 100, 50);
}

void TestMvGeometry::itemRect()
{
    QFETCH(QVariant, margins);
    QFETCH(bool, withMargins);
    QFETCH(QRectF, expected);
    QQuickItem item;
    item.setSize(QSizeF(100, 50));
    // An invalid variant stands for an item without the property; on a bare QQuickItem
    // setProperty() adds it dynamically.
    if (margins.isValid())
        item.setProperty("frameMargins", margins);
    QCOMPARE(::itemRect(&item, withMargins), expected);
    // A null item is allowed and gives a null rectangle, with or without margins.
    QCOMPARE(::itemRect(nullptr, withMargins), QRectF());
}

void TestMvGeometry::rectGeometryIn_data()
{
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QRectF>("expected");

    // A 100 x 40 item at (10, 20) in an unrotated container; rotation and scale about its centre.
    QTest::newRow("plain") << 0.0 << 1.0 << QRectF(10, 20, 100, 40);
    // The result is the item's own box before turning, not the box around its turned corners,
    // which at 90 degrees would be 40 x 100.
    QTest::newRow("rotated 90 keeps width and height") << 90.0 << 1.0 << QRectF(10, 20, 100, 40);
    QTest::newRow("rotated 30 keeps width and height") << 30.0 << 1.0 << QRectF(10, 20, 100, 40);
    // The centre (60, 40) stays put: 60 - 200 / 2 = -40 and 40 - 80 / 2 = 0.
    QTest::newRow("scaled 2 about the centre") << 0.0 << 2.0 << QRectF(-40, 0, 200, 80);
}

void TestMvGeometry::rectGeometryIn()
{
    QFETCH(qreal, rotation);
    QFETCH(qreal, scale);
    QFETCH(QRectF, expected);
    QQuickItem container;
    // The result is in the container's coordinates, so this offset must not show in it.
    container.setPosition(QPointF(500, 500));
    QQuickItem item(&container);
    item.setPosition(QPointF(10, 20));
    item.setSize(QSizeF(100, 40));
    item.setRotation(rotation);
    item.setScale(scale);
    QCOMPARE(::itemGeometryIn(&container, &item), expected);
    // For a part of the item just the size is checked: 50 x 40, or 100 x 80 at scale 2. Its centre
    // is not the item's, so its position would change with the rotation.
    QCOMPARE(::rectGeometryIn(&container, &item, QRectF(0, 0, 50, 40)).size(), QSizeF(50, 40) * scale);
}

void TestMvGeometry::mapRectToParent_data()
{
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QRectF>("expected");

    // A 100 x 40 item at (10, 20), its rectangle grown by margins (4, 2), inside a parent that
    // is itself scaled and moved within its own parent: only the item's own transform counts.
    QTest::newRow("plain") << 0.0 << 1.0 << int(QQuickItem::Center) << QRectF(6, 18, 108, 44);
    // The centre (60, 40) is fixed, and the rectangle's corner lies 54 and 22 from it: 60 - 2 * 54
    // = -48 and 40 - 2 * 22 = -4.
    QTest::newRow("scaled 2 about the centre")
        << 0.0 << 2.0 << int(QQuickItem::Center) << QRectF(-48, -4, 216, 88);
    // The fixed point is now (10, 20), so the corner goes to 10 - 2 * 4 = 2 and 20 - 2 * 2 = 16.
    QTest::newRow("scaled 2 about the top left")
        << 0.0 << 2.0 << int(QQuickItem::TopLeft) << QRectF(2, 16, 216, 88);
    // Turned by 90 degrees about the centre (60, 40): the 108 x 44 box stands upright.
    QTest::newRow("rotated 90") << 90.0 << 1.0 << int(QQuickItem::Center) << QRectF(38, -14, 44, 108);
}

void TestMvGeometry::mapRectToParent()
{
    QFETCH(qreal, rotation);
    QFETCH(qreal, scale);
    QFETCH(int, origin);
    QFETCH(QRectF, expected);
    QQuickItem root;
    QQuickItem parent(&root);
    parent.setPosition(QPointF(300, 200));
    parent.setTransformOrigin(QQuickItem::TopLeft);
    // If the parent's scale leaked into the result, the plain width would come out as 54 instead
    // of 108.
    parent.setScale(0.5);
    QQuickItem item(&parent);
    item.setPosition(QPointF(10, 20));
    item.setSize(QSizeF(100, 40));
    item.setTransformOrigin(QQuickItem::TransformOrigin(origin));
    item.setRotation(rotation);
    item.setScale(scale);
    const QRectF rect(-4, -2, 108, 44);
    const QRectF mapped = ::mapRectToParent(&item, rect);
    // Qt's own mapping serves as a second reference, independent of the table.
    const QRectF viaScene = item.mapRectToItem(&parent, rect);
    // The tolerance is absolute, since rotation brings rounding errors and a relative comparison
    // is of little use near zero.
    const auto near = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9
               && std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
    };
    QVERIFY2(near(mapped, expected), qPrintable(QStringLiteral("mapped (%1, %2, %3, %4)")
                                                    .arg(mapped.x()).arg(mapped.y())
                                                    .arg(mapped.width()).arg(mapped.height())));
    QVERIFY(near(mapped, viaScene));
    // Without a parent, the scene is the parent.
    QQuickItem orphan;
    orphan.setPosition(QPointF(7, 8));
    // The item's position is all there is to apply: the corner (-4, -2) becomes (3, 6).
    QCOMPARE(::mapRectToParent(&orphan, rect), rect.translated(7, 8));
}

void TestMvGeometry::mapLengthToItem_data()
{
    QTest::addColumn<qreal>("length");
    QTest::addColumn<qreal>("expected");
    // A distance between two mapped points would be positive, so the sign has to be carried over
    // separately.
    QTest::newRow("negative keeps its sign") << -10.0 << -20.0;
    QTest::newRow("positive") << 7.0 << 14.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestMvGeometry::mapLengthToItem()
{
    QFETCH(qreal, length);
    QFETCH(qreal, expected);
    QQuickItem target;
    QQuickItem source(&target);
    source.setTransformOrigin(QQuickItem::TopLeft);
    source.setScale(2);
    source.setRotation(45);  // the length is measured, not projected
    // The scale alone counts: 7 becomes 14, whereas its projection on the target's x axis would be
    // about 9.9.
    QCOMPARE(::mapLengthToItem(&target, &source, length), expected);
    // A null item is the scene; here the target is the scene's root.
    QCOMPARE(::mapLengthToItem(nullptr, &source, length), expected);
}

void TestMvGeometry::mapPolygonFromItem()
{
    QQuickItem page;
    QQuickItem view(&page);
    view.setPosition(QPointF(10, 20));
    const QPolygonF polygon{{0, 0}, {5, 5}};
    QCOMPARE(::mapPolygonFromItem(&page, &view, polygon), QPolygonF({{10, 20}, {15, 25}}));
    // Mapping from an item to itself changes nothing; the view's own position must not be added.
    QCOMPARE(::mapPolygonFromItem(&view, &view, polygon), polygon);
}

void TestMvGeometry::transformPolygon()
{
    const QPolygonF polygon{{1, 2}, {3, 4}};
    // The function is applied point by point, and the order of the points is kept.
    const QPolygonF mapped = ::transformPolygon(polygon, [](const QPointF &p) { return p * 10; });
    QCOMPARE(mapped, QPolygonF({{10, 20}, {30, 40}}));
    QCOMPARE(::pointDistance(QPointF(0, 0), QPointF(3, 4)), 5.0);
}

// Only the polylines of a mixed list, each in page coordinates: a moved one shifted, a rotated
// one turned about its box's centre.
void TestMvGeometry::polylinePolygonsOnPage()
{
    MvImageModel image;
    image.setPosition(QPointF(300, 300));
    image.setSize(QSizeF(40, 40));

    MvPolylineModel moved;
    moved.setPosition(QPointF(10, 20));
    moved.setSize(QSizeF(30, 40), false);
    moved.setPolygon({{0, 0}, {30, 40}});

    // A polygon has points too, but it is no polyline.
    MvPolygonModel outline;
    outline.setSize(QSizeF(10, 10), false);
    outline.setPolygon({{0, 0}, {10, 0}, {10, 10}});

    // A 20 x 10 box at (100, 50) turned by 90 degrees about its centre (110, 55).
    MvPolylineModel rotated;
    rotated.setPosition(QPointF(100, 50));
    rotated.setSize(QSizeF(20, 10), false);
    rotated.setPolygon({{0, 0}, {20, 10}, {20, 0}});
    rotated.setRotation(90);

    // The null entry has to be skipped, and the polylines keep the order they have in the list.
    const QList<QPolygonF> polygons =
        ::polylinePolygonsOnPage({&image, &moved, nullptr, &outline, &rotated});
    // A failed QCOMPARE returns from the test, so at(0) and at(1) below are in range.
    QCOMPARE(polygons.size(), 2);
    QCOMPARE(polygons.at(0), QPolygonF({{10, 20}, {40, 60}}));
    // With y pointing down, a turn by 90 degrees takes an offset (x, y) from the centre to (-y,
    // x). The first point, (100, 50) on the page, is (-10, -5) from (110, 55); that becomes (5,
    // -10), hence (115, 45).
    const QPolygonF expected{{115, 45}, {105, 65}, {115, 65}};
    QCOMPARE(polygons.at(1).size(), expected.size());
    // Turning brings rounding errors, so the points are compared by their distance and not for
    // equality.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY2(::pointDistance(polygons.at(1).at(i), expected.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("point %1").arg(i)));
    }
    QVERIFY(::polylinePolygonsOnPage({&image}).isEmpty());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvGeometry)
#include "tst_mvgeometry.moc"
