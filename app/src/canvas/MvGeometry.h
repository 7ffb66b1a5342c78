#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <functional>  // for the point map of transformPolygon

class QObject;
class QQuickItem;

// Geometry shared by the canvas, the selection and the tools: bounding rectangles of point
// lists, item rectangles with their frame margins, mapping of rectangles, lengths and polygons
// between Qt Quick items, and the page outlines of polylines. Stateless; the item mappings work
// without a window.
//
// A null item stands for the scene in the mapping functions, as in QQuickItem's own mappings.

// The smallest rectangle holding every point; the null QRectF for no points. One point gives a
// rectangle of size 0 at that point, which also tests isNull(): callers that need "no points"
// must test the list, not the rectangle.
QRectF pointsBoundingRect(const QList<QPointF> &points);

// (0, 0, width, height) of the item; with withFrameMargins, grown on each side by the item's
// dynamic property "frameMargins" (a point: x margin left and right, y margin top and bottom).
// A null item gives the null rectangle.
QRectF itemRect(const QQuickItem *item, bool withFrameMargins);

// `rect` (item coordinates) mapped into the item's parent, as item->mapRectToItem(parentItem())
// gives it, from the item's own position, transforms, scale and rotation alone: the round trip
// through the scene would compute both items' scene transforms and invert one of them. Without
// a parent, the rectangle mapped into the scene.
QRectF mapRectToParent(const QQuickItem *item, const QRectF &rect);

// rectGeometryIn(container, item, the item's own box).
QRectF itemGeometryIn(const QQuickItem *container, const QQuickItem *item);
// `rect` (item coordinates) as an axis-aligned rectangle in the container: centred on the
// rectangle's mapped centre, with its width and height as mapped along the item's own axes. A
// rotation between the items is therefore not reflected (a rotated item keeps its width and
// height). A null item gives the null rectangle.
QRectF rectGeometryIn(const QQuickItem *container, const QQuickItem *item, const QRectF &rect);

// The point mapped from `from`'s coordinates into `to`'s; the point itself when they are the
// same item.
QPointF mapPointBetween(const QQuickItem *from, const QQuickItem *to, const QPointF &point);

// The length `length` along the source's x axis, measured in the target; keeps the sign.
qreal mapLengthToItem(const QQuickItem *target, const QQuickItem *source, qreal length);

qreal pointDistance(const QPointF &a, const QPointF &b);

QPolygonF transformPolygon(const QPolygonF &polygon,
                           const std::function<QPointF(const QPointF &)> &map);

// The polygon mapped from `from`'s coordinates into `to`'s; the polygon itself when they are
// the same item.
QPolygonF mapPolygonFromItem(const QQuickItem *to, const QQuickItem *from, const QPolygonF &polygon);

// The points of every MvPolylineModel among `models`, in order, mapped to their page's
// coordinates (MvItemModel::mapToPage, so a rotated item's points are turned with it): one
// polygon per polyline, the input the recognisers take. Other objects, and nulls, are skipped.
QList<QPolygonF> polylinePolygonsOnPage(const QList<QObject *> &models);
