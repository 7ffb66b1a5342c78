#pragma once

#include <QList>
#include <QPolygonF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "KelboPolygon.h"
#include "MvPointList.h"
#include "MvSolidShapeModel.h"

// A closed, filled polygon (preset and recognised shapes): a point list inside the item box
// whose first point is repeated at the end. Point edits are undoable as a whole (see
// MvPointList). A polygon made by fitToPoints lies at least half the line width inside its box;
// resizing the box or changing the width keeps the outline's outer edge to the box.
class MvPolygonModel : public MvSolidShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPolygonModel)

    Q_PROPERTY(KelboPolygon *points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QVariant polygonData READ polygonData WRITE setPolygonData NOTIFY pointsChanged)

public:
    // How far under the smaller box side a line width is taken when it would fill the box.
    static constexpr double WidthClearance = 0.001;

    explicit MvPolygonModel(QObject *parent = nullptr);

    // The model's own polygon (never replaced); writing copies the given polygon's points,
    // closing them like setPolygon.
    KelboPolygon *points() const { return m_points.polygon(); }
    void setPoints(KelboPolygon *points);
    // The points as a QVariant holding a QPolygonF; writing parses any form the polygon reads
    // (as it stands, without closing).
    QVariant polygonData() const;
    void setPolygonData(const QVariant &data);
    // Sets the item-local points; a list of 3 or more points whose last point differs from the
    // first is closed by repeating the first point.
    Q_INVOKABLE void setPolygon(const QList<QPointF> &points);

    // As the polyline's: the box is the points' bounding box (page point = point + origin)
    // widened by half the line width on every side; the points are closed.
    Q_INVOKABLE void fitToPoints(QPolygonF points, const QPointF &origin);

    // The point test is the box test alone (the item's); these two add the polygon's region.
    bool intersectsRect(const QRectF &local) const override;
    bool intersectsPolygon(const QPolygonF &local) const override;

    // Copies the points after the fill; false unless `model` is a polygon.
    bool applyToModel(MvItemModel *model) override;

public Q_SLOTS:
    // Moves the points from the band inset by oldWidth/2 to the band inset by newWidth/2; a
    // width that would fill the box is taken as just under its smaller side for the points
    // (the stored width stays as requested).
    void adjustToLineWidth(double oldWidth, double newWidth) override;

Q_SIGNALS:
    void pointsChanged();

protected:
    // Scales the points with the box, inside the band the line leaves free; the width stays.
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override;

private:
    MvPointList m_points;
};
