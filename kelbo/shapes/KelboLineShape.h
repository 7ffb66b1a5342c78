#pragma once

#include "KelboPathShape.h"

#include <QPointF>

// A straight line between two points given in the parent item's coordinates. It lays itself
// out as the line item models do: a box of height 0 whose width is the line's length, rotated
// about its centre by the line's angle, so that the box's left end is the start point and its
// right end the end point (equal points: a 0 x 0 box at the start point, no rotation).
//
// The stroke always runs from (0, 0) to (width, height) in item coordinates, so a view whose
// box is placed by its model draws correctly; moving or resizing the box from outside does not
// recompute the end points.
class KelboLineShape : public KelboPathShape
{
    Q_OBJECT
    Q_PROPERTY(QPointF startPoint READ startPoint WRITE setStartPoint NOTIFY startPointChanged)
    Q_PROPERTY(QPointF endPoint READ endPoint WRITE setEndPoint NOTIFY endPointChanged)

public:
    explicit KelboLineShape(QQuickItem *parent = nullptr);
    ~KelboLineShape() override;

    QPointF startPoint() const { return m_startPoint; }
    // A point that is not finite is refused with "[FAIL]".
    void setStartPoint(const QPointF &point);
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF &point);

Q_SIGNALS:
    void startPointChanged();
    void endPointChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutFromPoints();
    void syncSegment();

    QPointF m_startPoint;
    QPointF m_endPoint;
};
