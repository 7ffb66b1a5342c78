#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <functional> // for function

class KelboPolygon;
class MvItemModel;

// The point list of the point models (polylines, polygons, calligraphy strokes): a
// KelboPolygon owned by the model, in item-local coordinates, whose edits are recorded for undo
// after the fact.
//
// Whoever edits the polygon (the canvas, a tool, QML through the polygon object) needs to know
// nothing about undo: the list copies the old points when the polygon announces a change, and
// when the change is in place it bumps the owner's revision and hands the owner's transaction
// stub a done step (new points) and an undo step (old points), both keyed "points". Without an
// open transaction the stub records nothing.
//
// The change guard keeps replays and rescaling from recording themselves: while it is raised a
// change only notifies. Rescaling records the exact points before and after as its own steps, so
// undoing a resize restores the points bit for bit instead of scaling them back.
class MvPointList
{
public:
    // One axis of a rescale: v -> (v - from) * factor + to.
    struct AxisMap
    {
        double factor = 1;
        double from = 0;
        double to = 0;
        double map(double v) const { return (v - from) * factor + to; }
    };

    // `owner` records the steps and is bumped; `notify` emits its pointsChanged.
    MvPointList(MvItemModel *owner, std::function<void()> notify);
    ~MvPointList();

    MvPointList(const MvPointList &) = delete;
    MvPointList &operator=(const MvPointList &) = delete;

    KelboPolygon *polygon() const { return m_polygon; }
    const QPolygonF &points() const;
    bool isEmpty() const { return points().isEmpty(); }
    bool isGuarded() const { return m_guard > 0; }

    // Sets the points as an edit of the user (recorded when a transaction is open).
    void set(const QPolygonF &points);
    // Sets the points under the guard and records the exact change as "points" steps.
    void setRecorded(const QPolygonF &points);
    // Sets the points under the guard, without recording (the caller records).
    void setQuietly(const QPolygonF &points);

    // Maps every point per axis (see AxisMap), under the guard, and records the change. A map or
    // a result that is not finite (a hostile size ratio) changes nothing, with a "[FAIL]"
    // warning: the polygon would drop such points and leave the stroke empty. The points are
    // then pinned, since undoing the size change rescales them the other way.
    void rescale(const AxisMap &x, const AxisMap &y);
    // Records the current points as they are ("points" steps), so undo and redo come back to
    // them after whatever re-derives them; nothing without a transaction.
    void pin();

    // The map that takes the band inset by oldWidth/2 in an extent of oldExtent onto the band
    // inset by newWidth/2 in newExtent. When either band has no positive extent (all points on
    // one line as wide as the stroke, or a stroke wider than its box) that would divide by zero
    // or mirror the points; the axis then scales by the plain ratio newExtent / oldExtent
    // instead, or stays as it is when oldExtent is not positive.
    static AxisMap bandMap(double oldExtent, double newExtent, double oldWidth, double newWidth);
    static QPolygonF mapped(const QPolygonF &points, const AxisMap &x, const AxisMap &y);
    // The warning of a rescale refused for non-finite results, naming `what`.
    static void warnNonFinite(const char *what);
    // `points` without its non-finite points (the same points when all are finite); each
    // dropped point is logged with `what`.
    static QPolygonF finitePoints(QPolygonF points, const char *what);

    // An item box around points whose page coordinates are point + origin, as the polyline and
    // the polygon place themselves: `box` (page coordinates) is the points' bounding box widened
    // by half of `lineWidth` on every side, `points` the same points local to that box.
    struct Fit
    {
        QRectF box;
        QPolygonF points;
    };
    static Fit fitAround(QPolygonF points, const QPointF &origin, double lineWidth);

private:
    void onAboutToChange();
    void onChanged();
    void record(const QPolygonF &before);
    void replay(const QPolygonF &points);

    MvItemModel *m_owner;
    std::function<void()> m_notify;
    KelboPolygon *m_polygon;
    QPolygonF m_old;
    int m_guard = 0;
};
