/*
 * Looks up a view's margins by a property index cached per meta-object, then widens the view's own
 * rectangle by them.
 */
#include "MvFrameMargins.h"

#include <QMetaProperty>
#include <QQuickItem>

QPointF MvFrameMargins::of(const QQuickItem *view)
{
    const QMetaObject *meta = view->metaObject();
    auto found = m_index.constFind(meta);
    // A miss is cached too, as -1, so undeclared types are not scanned again.
    if (found == m_index.constEnd())
        found = m_index.insert(meta, meta->indexOfProperty("frameMargins"));
    if (*found >= 0)
        return meta->property(*found).read(view).toPointF();
    // Not declared by the type: a dynamic property, if the view has any.
    return view->dynamicPropertyNames().isEmpty() ? QPointF()
                                                  : view->property("frameMargins").toPointF();
}

QRectF MvFrameMargins::rectOf(const QQuickItem *view)
{
    if (!view)
        return QRectF();
    const QPointF margins = of(view);
    // Margins (3, 2) on a 10 by 20 view give (-3, -2) to (13, 22).
    return QRectF(0, 0, view->width(), view->height())
        .adjusted(-margins.x(), -margins.y(), margins.x(), margins.y());
}
