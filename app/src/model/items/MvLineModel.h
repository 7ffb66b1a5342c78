#pragma once

#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "MvStrokeShapeModel.h"

// A straight line. Its item box has height 0 and the line's length as width, rotated about its
// centre by the line's angle, so the box's left end is `startPoint` and its right end
// `endPoint` (both in page coordinates).
//
// The end points and the box follow each other: setting a point moves the box (through the
// recorded position, size and rotation setters), and moving, rotating or stretching the box
// moves the points. The points themselves are never recorded; undoing the box brings them back.
class MvLineModel : public MvStrokeShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLLineModel)

    Q_PROPERTY(QPointF startPoint READ startPoint WRITE setStartPoint NOTIFY startPointChanged)
    Q_PROPERTY(QPointF endPoint READ endPoint WRITE setEndPoint NOTIFY endPointChanged)

public:
    explicit MvLineModel(QObject *parent = nullptr);

    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(const QPointF &point);
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF &point);

    // Hit tests against the outline of the stroked segment (the box has no height).
    bool intersectsPoint(const QPointF &local) const override;
    bool intersectsRect(const QRectF &local) const override;
    bool intersectsPolygon(const QPolygonF &local) const override;

    // Copies the end points after the stroke style; false unless `model` is a line.
    bool applyToModel(MvItemModel *model) override;

protected:
    // Takes the end points from the view's box (what the canvas moves, stretches and turns),
    // then its z order and opacity. Writing the box piece by piece, as items do, would move the
    // points after each piece, and a bound view follows its model's points: the view's box
    // would change while it is being read.
    bool onApplyFromView(QQuickItem *view) override;

Q_SIGNALS:
    void startPointChanged();
    void endPointChanged();

private:
    QPolygonF outline() const;
    bool isNearSegment(const QRectF &local) const;
    void updateGeometryFromPoints();
    void updatePointsFromGeometry();

    QPointF m_startPoint;
    QPointF m_endPoint;
    // Raised while one direction of the point/box update runs, so the other stays quiet.
    int m_updateDepth = 0;
};
