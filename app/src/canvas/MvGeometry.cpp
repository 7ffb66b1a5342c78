/*
 * Measures points and items and carries points, rectangles, lengths and polygons from one item's
 * coordinates to another's. Point mapping goes through the scene, and the container rectangle and
 * length functions build on it by mapping a few points and measuring the distances between them.
 * Mapping to a parent instead uses the item's own transform, and polygons between items go to
 * KelboPolygon. Nothing is kept between calls.
 */
#include "MvGeometry.h"

#include "KelboPolygon.h"
#include "MvPolylineModel.h"

#include <QQuickItem>
#include <QTransform>
#include <QtQuick/private/qquickitem_p.h>

#include <algorithm>  // for minmax_element
#include <cmath>      // for hypot, copysign

// Qt's mappings take a null item as the scene; this one takes const items.
QPointF mapPointBetween(const QQuickItem *from, const QQuickItem *to, const QPointF &point)
{
    if (from == to)
        return point;
    const QPointF scenePoint = from ? from->mapToScene(point) : point;
    return to ? to->mapFromScene(scenePoint) : scenePoint;
}

QRectF pointsBoundingRect(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF();
    // The extremes of x and y may come from different points: (1, 5) and (4, 2) give the rectangle
    // at (1, 2) of size 3 by 3. The iterators are dereferenced, so the list must not be empty
    // here.
    const auto [minX, maxX] = std::minmax_element(points.cbegin(), points.cend(),
        [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const auto [minY, maxY] = std::minmax_element(points.cbegin(), points.cend(),
        [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    return QRectF(minX->x(), minY->y(), maxX->x() - minX->x(), maxY->y() - minY->y());
}

QRectF itemRect(const QQuickItem *item, bool withFrameMargins)
{
    if (!item)
        return QRectF();
    QRectF rect(0, 0, item->width(), item->height());
    if (withFrameMargins) {
        // Without such a property the variant is invalid and reads as (0, 0), which leaves the
        // rectangle as it is.
        const QPointF margins = item->property("frameMargins").toPointF();
        if (margins.x() != 0 || margins.y() != 0)
            rect.adjust(-margins.x(), -margins.y(), margins.x(), margins.y());
    }
    return rect;
}

QRectF mapRectToParent(const QQuickItem *item, const QRectF &rect)
{
    if (!item)
        return rect;
    if (!item->parentItem())
        return item->mapRectToScene(rect);
    QTransform toParent;
    QQuickItemPrivate::get(item)->itemToParentTransform(toParent);
    // For a turned item this is the bounding box of the turned rectangle, unlike rectGeometryIn,
    // which keeps width and height.
    return toParent.mapRect(rect);
}

QRectF itemGeometryIn(const QQuickItem *container, const QQuickItem *item)
{
    if (!item)
        return QRectF();
    return rectGeometryIn(container, item, QRectF(0, 0, item->width(), item->height()));
}

QRectF rectGeometryIn(const QQuickItem *container, const QQuickItem *item, const QRectF &rect)
{
    if (!item)
        return QRectF();
    const QPointF c = rect.center();
    const QPointF mappedCentre = mapPointBetween(item, container, c);
    const QPointF mappedTop = mapPointBetween(item, container, QPointF(c.x(), rect.top()));
    const QPointF mappedLeft = mapPointBetween(item, container, QPointF(rect.left(), c.y()));
    // Distances ignore direction: a 10 by 4 rectangle turned by 90 degrees still gives hw 5 and hh
    // 2, so it stays 10 by 4 around its mapped centre.
    const qreal hw = pointDistance(mappedLeft, mappedCentre);
    const qreal hh = pointDistance(mappedTop, mappedCentre);
    return QRectF(mappedCentre.x() - hw, mappedCentre.y() - hh, 2 * hw, 2 * hh);
}

qreal mapLengthToItem(const QQuickItem *target, const QQuickItem *source, qreal length)
{
    // Mapping both ends cancels the offset between the items. The distance has no sign, so it is
    // taken from the length: -10 at scale 2 gives -20.
    const QPointF a = mapPointBetween(source, target, QPointF(0, 0));
    const QPointF b = mapPointBetween(source, target, QPointF(length, 0));
    return std::copysign(pointDistance(a, b), length);
}

qreal pointDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPolygonF transformPolygon(const QPolygonF &polygon,
                           const std::function<QPointF(const QPointF &)> &map)
{
    QPolygonF result;
    result.reserve(polygon.size());
    for (const QPointF &p : polygon)
        result.append(map(p));
    return result;
}

QPolygonF mapPolygonFromItem(const QQuickItem *to, const QQuickItem *from, const QPolygonF &polygon)
{
    if (to == from)
        return polygon;
    // The source comes first here, the reverse of this function's own parameter order.
    return KelboPolygon::mapPolygon(const_cast<QQuickItem *>(from), const_cast<QQuickItem *>(to),
                                    polygon);
}

QList<QPolygonF> polylinePolygonsOnPage(const QList<QObject *> &models)
{
    QList<QPolygonF> polygons;
    for (QObject *object : models) {
        const auto *polyline = qobject_cast<const MvPolylineModel *>(object);
        if (!polyline)
            continue;
        polygons.append(transformPolygon(polyline->points()->polygon(), [polyline](const QPointF &p) {
            return polyline->mapToPage(p);
        }));
    }
    return polygons;
}
