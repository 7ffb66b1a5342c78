#pragma once

#include <QPolygonF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "KelboPolygon.h"
#include "MvPointList.h"
#include "MvStrokeShapeModel.h"

// A pen stroke or polyline: an open point list inside the item box, stroked with the line
// width. Point edits are undoable as a whole (see MvPointList). A stroke made by fitToPoints
// lies at least half the line width inside its box, so the stroke fits the box; resizing the
// box or changing the width keeps it so.
//
// Polylines keep their aspect ratio when resized unless told otherwise.
class MvPolylineModel : public MvStrokeShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLPolylineModel)

    Q_PROPERTY(KelboPolygon *points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QVariant polygonData READ polygonData WRITE setPolygonData NOTIFY pointsChanged)
    Q_PROPERTY(bool isFreehand READ isFreehand WRITE setIsFreehand NOTIFY isFreehandChanged)
    Q_PROPERTY(bool isMarker READ isMarker WRITE setIsMarker NOTIFY isMarkerChanged)

public:
    explicit MvPolylineModel(QObject *parent = nullptr);

    // The model's own polygon (never replaced); writing copies the given polygon's points.
    KelboPolygon *points() const { return m_points.polygon(); }
    void setPoints(KelboPolygon *points);
    // The points as a QVariant holding a QPolygonF; writing parses any form the polygon reads.
    QVariant polygonData() const;
    void setPolygonData(const QVariant &data);
    // Sets the item-local points unchanged (never closed).
    Q_INVOKABLE void setPolygon(const QPolygonF &points);

    // Drawn freehand with the pen.
    bool isFreehand() const { return m_isFreehand; }
    void setIsFreehand(bool on);
    // A highlighter stroke.
    bool isMarker() const { return m_isMarker; }
    void setIsMarker(bool on);

    // Places the item around `points`, whose page coordinates are point + origin: the box is
    // their bounding box widened by half the line width on every side (size set without
    // content update). Non-finite points are dropped; a non-finite origin changes nothing.
    Q_INVOKABLE void fitToPoints(QPolygonF points, const QPointF &origin);
    // Re-fits the item to new item-local points (a stroke cut by the eraser) so they stay where
    // they are on the page, also when the item is rotated.
    Q_INVOKABLE void refitToPoints(const QPolygonF &points);

    // The box test, then the stroke outline (the path widened to the line width).
    bool intersectsPoint(const QPointF &local) const override;
    bool intersectsRect(const QRectF &local) const override;
    bool intersectsPolygon(const QPolygonF &local) const override;

    // Copies the points and both flags after the tips; false unless `model` is a polyline.
    bool applyToModel(MvItemModel *model) override;

public Q_SLOTS:
    // Moves the points from the band inset by oldWidth/2 to the band inset by newWidth/2.
    void adjustToLineWidth(double oldWidth, double newWidth) override;

Q_SIGNALS:
    void pointsChanged();
    void isFreehandChanged();
    void isMarkerChanged();

protected:
    // Scales the line width by the mean of the two size ratios and the points with the box.
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override;

private:
    // A rescale that would not be finite: width and points stay, pinned for undo and redo.
    void keepContent();

    MvPointList m_points;
    bool m_isFreehand = false;
    bool m_isMarker = false;
};
