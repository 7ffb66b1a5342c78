#pragma once

#include "KelboPolygon.h"  // moc needs the complete type of the points property

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QQuickItem>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>    // for the simplification state shared with background tasks
#include <optional>  // for the erase pieces, absent outside a wipe

class NanoPainter;

// A brush stroke of varying width: points in item coordinates, each with its own radius,
// filled as the union of a disc around every point and a joining quadrilateral between
// neighbouring discs. The view of calligraphy items; the calligraphy pen grows a staged shape
// with the "From" operations, the wiping eraser cuts it with eraseAt().
//
// Outline: rebuilt lazily (on the next paint or hit test after a change). With autoSimplifyPath
// a background task merges it into few sub-paths (QPainterPath::simplified, too slow for the
// GUI thread); a generation counter, shared with the task, voids the result of every older
// rebuild, and the result is posted with the shape as context, so a shape deleted meanwhile is
// never touched. Painting the raw outline is correct for opaque colours: its sub-paths are
// convex and filled one over the other.
//
// Geometry: the "From" operations keep the item's box around the discs (point +- radius) and
// shift the stored points when the box grows left or up, so the drawn stroke stays in place.
// They assume the item is not rotated (a fresh stroke is set upright at its first point).
// Points and radiuses must be finite and radiuses not negative; other input is refused with
// "[FAIL]".
class MvCalligraphyShape : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCalligraphyShape)
    // The points as a QVariant (the polygon's data form).
    Q_PROPERTY(QVariant pointsData READ pointsData WRITE setPointsData NOTIFY pointsChanged)
    // Reading gives the shape's own polygon; writing copies the given polygon's points into it.
    Q_PROPERTY(KelboPolygon *points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QList<qreal> radiuses READ radiuses WRITE setRadiuses NOTIFY radiusesChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    // The name the calligraphy model uses for the colour.
    Q_PROPERTY(QColor lineColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
    // Scale points and radiuses with the item when it is resized from outside.
    Q_PROPERTY(bool autoUpdatePoints READ autoUpdatePoints WRITE setAutoUpdatePoints
                   NOTIFY autoUpdatePointsChanged)
    Q_PROPERTY(bool autoSimplifyPath READ autoSimplifyPath WRITE setAutoSimplifyPath
                   NOTIFY autoSimplifyPathChanged)

public:
    // One surviving run of a wipe.
    struct ErasePiece
    {
        QPolygonF points;
        QList<qreal> radiuses;
        QPainterPath outline;
    };


    explicit MvCalligraphyShape(QQuickItem *parent = nullptr);
    ~MvCalligraphyShape() override;

    QVariant pointsData() const;
    void setPointsData(const QVariant &data);
    KelboPolygon *points() const { return m_points; }
    void setPoints(KelboPolygon *points);
    QList<qreal> radiuses() const { return m_radiuses; }
    void setRadiuses(const QList<qreal> &radiuses);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &color);
    bool autoUpdatePoints() const { return m_autoUpdatePoints; }
    void setAutoUpdatePoints(bool on);
    bool autoSimplifyPath() const { return m_autoSimplifyPath; }
    // Switching it on rebuilds the outline at once and starts its simplification.
    void setAutoSimplifyPath(bool on);

    // Appends one point given in `item`'s coordinates (null: the scene's), growing the item.
    Q_INVOKABLE void addPointFrom(QQuickItem *item, const QPointF &pos, double radius);
    // Appends points with one radius each, given in `item`'s coordinates.
    Q_INVOKABLE void addPolygonFrom(QQuickItem *item, const QPolygonF &points,
                                    const QList<qreal> &radiuses);
    // Replaces n points and radiuses from index `from` by the given ones (as many as the shorter
    // list holds). A negative `from` means the current count, a negative n counts as 0. Nothing
    // happens when from + n runs past the end, or when there is nothing to remove and nothing
    // to add. Removing every point and adding none leaves an empty shape of size 0 x 0.
    // Cost: O(points) (the box is measured again from the remaining discs).
    Q_INVOKABLE void replacePolygonFrom(QQuickItem *item, int from, int n,
                                        const QPolygonF &points, const QList<qreal> &radiuses);
    // Empties points and radiuses and sizes the item 0 x 0. Nothing for an empty shape.
    Q_INVOKABLE void clearPoints();

    // While on, a "From" edit that grows the box left or up grows it by a reserve as well (at
    // least the box's current extent on that axis), so a stroke drawn towards the left or the
    // top shifts its stored points only a few times in all instead of at every edit. Switching
    // it off fits the box to the discs again. Off by default.
    void setGrowthReserve(bool on);
    bool hasGrowthReserve() const { return m_growthReserve; }
    // The reserve added on an axis is never below this (item units).
    static constexpr qreal MinGrowthReserve = 64.0;

    // Whether a box or a polygon (item coordinates, or `item`'s) meets the outline.
    Q_INVOKABLE bool intersectsRect(const QRectF &box) const;
    Q_INVOKABLE bool intersectsRectFrom(QQuickItem *item, const QRectF &box) const;
    Q_INVOKABLE bool intersectsPolygon(KelboPolygon *polygon) const;
    Q_INVOKABLE bool intersectsPolygonFrom(QQuickItem *item, KelboPolygon *polygon) const;
    // The test behind the four above: box rejection, then QPainterPath::intersects.
    bool intersectsLocalPolygon(const QPolygonF &polygon) const;
    // False outside (0, 0, width, height); else whether the outline contains the point.
    bool contains(const QPointF &point) const override;

    // One wiping step with an eraser circle in item coordinates. The first step copies points,
    // radiuses and outline into one piece. A piece the circle meets loses the points from the
    // first neighbour pair whose two-disc outline meets the circle up to the first later pair
    // that misses it. True when any piece changed. Cost per hit piece: one two-disc outline
    // and intersection test per pair.
    bool eraseAt(const QPointF &centre, qreal radius);
    // Drops the pieces; the shape paints its own outline again.
    void clearErasePieces();
    // The surviving pieces: absent before the first step and after clearErasePieces(), empty
    // when the whole stroke was wiped.
    const std::optional<QList<ErasePiece>> &erasePieces() const { return m_erasePieces; }

    // The filled outline (winding fill rule), rebuilt first when dirty; the simplified form
    // once the background task has delivered it.
    QPainterPath outline() const;
    // MvCalligraphyModel::outline, under the name the canvas's callers use.
    static QPainterPath buildOutline(const QPolygonF &points, const QList<qreal> &radiuses);

    // Construction by QML raises the update depth: sizes set meanwhile are not resizes.
    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void pointsChanged();
    void radiusesChanged();
    void strokeColorChanged();
    void autoUpdatePointsChanged();
    void autoSimplifyPathChanged();
    // The background simplification replaced the outline (for tests and tools).
    void outlineSimplified();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    // Adds the fill geometry to the painter's current path: the outline, or during a wipe the
    // outline of every piece.
    virtual void addGeometry(NanoPainter *painter);

private:
    struct SimplifyState;
    class UpdateGuard;

    void onPointsChanged();
    void markNodeDirty();
    void markOutlineDirty() { m_outlineDirty = true; }
    // Rebuilds the outline when dirty and starts its simplification.
    void ensureOutline() const;
    void startSimplification() const;
    void applySimplified(int generation, const QPainterPath &path);
    // `pos` in `item`'s coordinates mapped into the parent item's (the box's coordinates).
    QPointF mapToBox(QQuickItem *item, const QPointF &pos) const;
    // Moves the box to `box` and shifts the stored points so they stay in place.
    void moveBoxTo(const QRectF &box);
    // Pads or trims the radiuses to one per point.
    void matchRadiusesToPoints();
    void emptyShape();
    static bool isUsableRadius(qreal radius);

    KelboPolygon *m_points;
    QList<qreal> m_radiuses;
    QColor m_strokeColor = Qt::black;
    bool m_autoUpdatePoints = false;
    bool m_autoSimplifyPath = true;
    bool m_growthReserve = false;

    mutable QPainterPath m_outline;
    mutable bool m_outlineDirty = true;
    std::shared_ptr<SimplifyState> m_simplify;
    std::optional<QList<ErasePiece>> m_erasePieces;

    bool m_nodeDirty = true;
    bool m_colorDirty = true;
    float m_paintedScale = 0.0f;  // the device scale of the last full paint (render thread)
    int m_updateDepth = 0;
};
