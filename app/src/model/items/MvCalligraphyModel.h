#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "KelboPolygon.h"
#include "MvItemModel.h"
#include "MvPointList.h"

// A calligraphy brush stroke: a chain of disc centres (item-local) with one brush radius per
// point, filled in one colour. The calligraphy shape builds the outline; this model holds the
// data, fits its box to the discs (no margin: the discs touch the box), records point edits for
// undo (see MvPointList) and rescales points and radii with the box.
//
// Point and radius lists come from documents and room messages, so they are not trusted:
// fitting an empty list changes nothing ("[FAIL]"), a short radius list is padded with its last
// radius (1 when there is none), extra radii are ignored, and non-finite values never reach
// the stored lists.
class MvCalligraphyModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLCalligraphyModel)

    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(KelboPolygon *points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QList<qreal> radiuses READ radiuses WRITE setRadiuses NOTIFY radiusesChanged)
    Q_PROPERTY(QVariant polygonData READ polygonData WRITE setPolygonData NOTIFY pointsChanged)

public:
    // The radius a point gets when a list has none to spare for it.
    static constexpr double DefaultRadius = 1.0;
    // Consecutive joins whose slopes differ by at most this get the later point nudged, so no
    // two joining quadrilaterals are exactly collinear.
    static constexpr qreal CollinearSlope = 0.01;

    // The stroke's outline: the union of discs and joining quadrilaterals of the first
    // min(points, radiuses) points (unusable radii count as 0). Nearly collinear joins nudge the
    // later point by a random 0.01 to 0.05 in x and y. What the canvas draws and what writers
    // of plain vector formats write.
    static QPainterPath outline(const QPolygonF &points, const QList<qreal> &radiuses);

    explicit MvCalligraphyModel(QObject *parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    // The model's own polygon (never replaced); writing copies the given polygon's points.
    KelboPolygon *points() const { return m_points.polygon(); }
    void setPoints(KelboPolygon *points);
    // One radius per point, item-local units; undoable under "radiuses".
    QList<qreal> radiuses() const { return m_radiuses; }
    void setRadiuses(const QList<qreal> &radiuses);
    QVariant polygonData() const;
    void setPolygonData(const QVariant &data);
    // Replaces the point list (recorded when a transaction is open).
    Q_INVOKABLE void setPolygon(const QPolygonF &points);

    // Places the item around discs given in page coordinates.
    Q_INVOKABLE void fitToPoints(const QPolygonF &points, const QList<qreal> &radiuses);
    // Re-fits the item to new item-local discs (a stroke cut by the eraser) so they stay where
    // they are on the page, also when the item is rotated.
    Q_INVOKABLE void refitToPoints(const QPolygonF &points, const QList<qreal> &radiuses);

    // Copies the colour, points and radii after the item's shared properties; false unless
    // `model` is a calligraphy stroke.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void lineColorChanged();
    void pointsChanged();
    void radiusesChanged();

protected:
    // Scales x and y with the box and every radius by the mean of the two ratios; recorded as
    // one "resize" change with the exact lists before and after.
    void resizeContent(const QSizeF &oldSize, const QSizeF &newSize) override;

private:
    // Pairs each finite point with a finite radius as described in the class comment; false
    // (with a warning naming `what`) when nothing is left.
    static bool pairDiscs(const QPolygonF &points, const QList<qreal> &radiuses, const char *what,
                          QPolygonF *outPoints, QList<qreal> *outRadiuses);
    static QRectF discBox(const QPolygonF &points, const QList<qreal> &radiuses);
    void applyRadiuses(const QList<qreal> &radiuses);
    void replayResize(const QPolygonF &points, const QList<qreal> &radiuses);
    // The "resize" steps: undo sets the old lists, commit and redo the new ones.
    void recordResize(const QPolygonF &oldPoints, const QList<qreal> &oldRadiuses,
                      const QPolygonF &newPoints, const QList<qreal> &newRadiuses);

    QColor m_lineColor = Qt::black;
    MvPointList m_points;
    QList<qreal> m_radiuses;
};
