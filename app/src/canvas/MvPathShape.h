#pragma once

#include "KelboPathShape.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QtQml/qqmlregistration.h>

#include <optional>  // for the erase pieces, absent outside a wipe

class NanoPainter;

// The program's polyline item: the view of polylines and polygons, the eraser, deathray and
// laser trails and the selection lasso. On top of KelboPathShape it paints long freehand strokes
// smoothed, an optional highlight ("shadow") under the stroke, and supports wiping: an eraser
// circle cuts runs out of the stroke and the surviving runs (the erase pieces) are painted
// instead of the points until the wiping eraser commits them and calls clearErasePieces().
//
// Painting keeps the base's sequence; only the path-building hook is ours. A colour-only change
// of the stroke restyles the "shape" node in place, except while highlighted: the shadow's alpha
// follows the stroke's, so the node is then painted again.
class MvPathShape : public KelboPathShape
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPathShape)
    // Paint lists of SmoothMinPoints points or more as quadratic segments through midpoints.
    Q_PROPERTY(bool autoSmoothDrawing READ autoSmoothDrawing WRITE setAutoSmoothDrawing
                   NOTIFY autoSmoothDrawingChanged)
    Q_PROPERTY(bool highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(QColor highlightedColor READ highlightedColor WRITE setHighlightedColor
                   NOTIFY highlightedColorChanged)
    // Paint the stroke (and its shadow) at full alpha: a translucent view applies the colour's
    // alpha to the whole layer it renders into, so that overlapping segments do not darken.
    Q_PROPERTY(bool opaqueStroke READ opaqueStroke WRITE setOpaqueStroke NOTIFY opaqueStrokeChanged)

public:
    // Shortest point list that is painted smoothed.
    static constexpr int SmoothMinPoints = 16;
    // The shadow's width relative to the stroke's.
    static constexpr qreal ShadowWidthFactor = 1.15;
    // Entry and exit points closer than this to a segment's own end point are not added, so a
    // cut leaves no near-duplicate points.
    static constexpr qreal CutMergeDistance = 0.2;
    // Segments shorter than this count as a single point in the eraser's circle test.
    static constexpr qreal ZeroLength = 1e-9;

    explicit MvPathShape(QQuickItem *parent = nullptr);
    ~MvPathShape() override;

    bool autoSmoothDrawing() const { return m_autoSmoothDrawing; }
    // No repaint: the views set it once, before their first paint.
    void setAutoSmoothDrawing(bool smooth);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QColor highlightedColor() const { return m_highlightedColor; }
    void setHighlightedColor(const QColor &color);
    bool opaqueStroke() const { return m_opaqueStroke; }
    void setOpaqueStroke(bool opaque);

    // One wiping step with an eraser circle (item coordinates) whose radius is widened by half
    // the stroke width. The first step copies the points into one piece; the step then cuts
    // every piece the circle touches into its surviving runs. True when any piece changed.
    // Cost: O(points of all pieces).
    bool eraseAt(const QPointF &centre, qreal radius);
    // Drops the pieces; the shape paints its own points again.
    void clearErasePieces();
    // The surviving runs in item coordinates: absent before the first step and after
    // clearErasePieces(), empty when the whole stroke was wiped.
    const std::optional<QList<QPolygonF>> &erasePieces() const { return m_erasePieces; }

    // Where a circle (centre c, radius r) touches the segment a -> b.
    struct SegmentHit
    {
        bool touched = false;
        bool inside = false;  // the whole segment lies in the circle
        QPointF entry;
        QPointF exit;
    };
    // A segment shorter than ZeroLength is touched, wholly inside with entry = exit = a,
    // exactly when |a - c| < r.
    static SegmentHit hitSegment(const QPointF &a, const QPointF &b, const QPointF &c, qreal r);
    // Cuts one run by the circle: nullopt when the circle misses it, else the surviving runs
    // (possibly none). A run of one point is removed when the point lies in the circle.
    static std::optional<QList<QPolygonF>> cutRun(const QPolygonF &run, const QPointF &c, qreal r);
    // Adds one point list to the painter's current path: smoothed when `smooth` is set and the
    // list has SmoothMinPoints points or more (closed when the ends meet), else as a polygon.
    static void addPointList(NanoPainter *painter, const QPolygonF &points, bool smooth);

Q_SIGNALS:
    void autoSmoothDrawingChanged();
    void highlightedChanged();
    void highlightedColorChanged();
    void opaqueStrokeChanged();

protected:
    bool hasGeometry() const override;
    NanoBrush strokeBrush() const override;
    void addGeometry(NanoPainter *painter) override;

private:
    void onStrokeColorChanged();
    // The point lists painted now: the erase pieces during a wipe, else the points.
    QList<QPolygonF> paintedLists() const;
    void addShadow(NanoPainter *painter, const QList<QPolygonF> &lists);

    bool m_autoSmoothDrawing = false;
    bool m_highlighted = false;
    QColor m_highlightedColor = Qt::black;
    bool m_opaqueStroke = false;
    std::optional<QList<QPolygonF>> m_erasePieces;
};
