#pragma once

#include "KelboPolygon.h"
#include "KelboShape.h"

#include <QPointF>
#include <QPointer>  // for the end item, which QML may delete
#include <QPolygonF>
#include <QRectF>

// A polyline or polygon shape: a point list in item coordinates, stroked (and filled when the
// fill colour is set and the list is closed) through NanoPainter. The base of the program's
// stroke views, trails and lasso.
//
// Two ways to give it points:
//  - `points` (the polygon object, or writing the property) sets item-local points and leaves
//    the item's geometry alone: the item views copy their model's points this way while the
//    model places the view;
//  - the "From" operations take points in another item's coordinates and fit the item around
//    them: position = bounds' top-left - w/2, size = bounds' size + w, with w the stroke width,
//    so the stroke fits the box as in the item models. The existing points are shifted when the
//    top-left moves, so the drawn stroke stays in place. The fit assumes the item is neither
//    rotated nor scaled (drawn and staged shapes never are); otherwise the points are only
//    mapped into the item and the geometry is kept.
// Every "From" operation keeps one point per point given, in order: callers track polygon
// indices across calls. A call whose points are not all finite is refused with "[FAIL]".
//
// Cost: the "From" operations cost O(points given + points after the run) plus O(points) when
// the box must grow left or up or when a removed point was one of the extremes of the bounds,
// so that appending to or replacing the tail of a long stroke stays cheap.
//
// End item: an item (an eraser or pointer head) kept centred on the last point, as a child of
// this shape, and hidden while there is no point.
class KelboPathShape : public KelboShape
{
    Q_OBJECT
    // Reading gives the shape's own polygon; writing copies the given polygon's points into it.
    Q_PROPERTY(KelboPolygon *points READ polygon WRITE setPoints NOTIFY pointsChanged)
    // Line tips (values of the stroke models' tip enumeration), kept for the tip items that the
    // views place at the ends; the shape does not draw them.
    Q_PROPERTY(int startTip READ startTip WRITE setStartTip NOTIFY startTipChanged)
    Q_PROPERTY(int endTip READ endTip WRITE setEndTip NOTIFY endTipChanged)
    Q_PROPERTY(QQuickItem *endItem READ endItem WRITE setEndItem NOTIFY endItemChanged)

public:
    explicit KelboPathShape(QQuickItem *parent = nullptr);
    ~KelboPathShape() override;

    KelboPolygon *polygon() const { return m_polygon; }
    void setPoints(KelboPolygon *points);

    int startTip() const { return m_startTip; }
    void setStartTip(int tip);
    int endTip() const { return m_endTip; }
    void setEndTip(int tip);
    QQuickItem *endItem() const { return m_endItem; }
    void setEndItem(QQuickItem *item);

    // Appends `pos`, given in `source`'s coordinates (null: the scene's).
    Q_INVOKABLE void addPointFrom(QQuickItem *source, const QPointF &pos);
    // Appends `points`, given in `source`'s coordinates.
    Q_INVOKABLE void addPolygonFrom(QQuickItem *source, const QPolygonF &points);
    // Replaces `count` points from index `start` by `points`, given in `source`'s coordinates.
    // A negative start means the current point count (append); a negative count counts as 0.
    // Nothing happens when start + count runs past the end, or when there is nothing to remove
    // and nothing to add. Removing every point and adding none leaves an empty shape of size
    // 0 x 0. `source` may be this shape: the points are mapped before the box moves.
    Q_INVOKABLE void replacePolygonFrom(QQuickItem *source, int start, int count,
                                        const QPolygonF &points);
    // Replaces every point by `points`, given in `source`'s coordinates (empty: clearPoints()).
    Q_INVOKABLE void setPolygonFrom(QQuickItem *source, const QPolygonF &points);
    // Empties the point list and sizes the item 0 x 0. Nothing for an empty list.
    Q_INVOKABLE void clearPoints();
    // Drops points that lie within `tolerance` (item units) of the line through the points kept
    // around them (Ramer-Douglas-Peucker). The first and the last point always stay, so does a
    // closed outline. The geometry is kept. A negative or non-finite tolerance is refused.
    // Cost: one cheap pass over a run's points per split, and an exact distance only for the
    // few points that may be the farthest.
    Q_INVOKABLE void simplifyPoints(qreal tolerance);

    // Whether the polygon (item coordinates) meets the stroke, i.e. the points widened to the
    // stroke width, or, when the shape is filled, the filled area.
    Q_INVOKABLE bool intersectsPolygon(KelboPolygon *polygon) const;
    bool intersectsPolygon(const QPolygonF &polygon) const;
    // Whether the point lies on the stroke (widened to its width) or in the filled area.
    bool contains(const QPointF &point) const override;

    // The point list simplified as simplifyPoints() does it.
    static QPolygonF simplified(const QPolygonF &points, qreal tolerance);

Q_SIGNALS:
    void pointsChanged();
    void startTipChanged();
    void endTipChanged();
    void endItemChanged();

protected:
    bool canFill() const override;
    bool hasGeometry() const override;
    // The path-building hook: adds the point list (closed when its last point equals the
    // first) to the path "shape". Subclasses draw their own geometry here.
    void addGeometry(NanoPainter *painter) override;

private:
    void onPolygonChanged();
    void placeEndItem();
    // Whether the item maps its own coordinates to its parent's by a translation only.
    bool isTranslationOnly() const;
    // Keeps the item's box around the points after a "From" edit; see the class comment.
    void fitToPoints(const QRectF &pointBounds);

    KelboPolygon *m_polygon;
    QPointer<QQuickItem> m_endItem;
    int m_startTip = 0;
    int m_endTip = 0;
    // Bounding rectangle of the points, valid while only the "From" operations changed them.
    QRectF m_bounds;
    bool m_boundsValid = false;
    bool m_editing = false;  // a "From" operation is changing the points
};
