#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>

class QQuickItem;
struct QMetaObject;

// The "frameMargins" of item views (a point: the horizontal and vertical margin the frame
// keeps around the view), the property found once per view type for the life of this object:
// a lookup by name scans every property of the view's type, for each of thousands of views.
// Made for one pass over views; the types outlive it. Main thread only.
class MvFrameMargins
{
public:
    // The view's margins; (0, 0) when it has none.
    QPointF of(const QQuickItem *view);
    // The view's own rectangle widened by its margins, as itemRect(view, true) gives it.
    QRectF rectOf(const QQuickItem *view);

private:
    // Index of "frameMargins" per view type; -1 when the type does not declare it.
    QHash<const QMetaObject *, int> m_index;
};
