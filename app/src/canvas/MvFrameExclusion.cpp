#include "MvFrameExclusion.h"

#include <QQuickItem>
#include <QtQuick/private/qquickitem_p.h>

namespace {

void restackParent(QQuickItem *item)
{
    if (QQuickItem *parent = item->parentItem())
        QQuickItemPrivate::get(parent)->dirty(QQuickItemPrivate::ChildrenStackingChanged);
}

} // namespace

void MvFrameExclusion::keepOutOfFrame(QQuickItem *item)
{
    // The effective visibility of a shown item, the flag of a hidden one.
    QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    d->explicitVisible = true;
    d->setEffectiveVisibleRecur(d->calcEffectiveVisible());
    d->explicitVisible = false;
    restackParent(item);
}

void MvFrameExclusion::bringIntoFrame(QQuickItem *item)
{
    QQuickItemPrivate *d = QQuickItemPrivate::get(item);
    d->explicitVisible = true;
    // Its parent may have been hidden meanwhile, which left the item hidden for good.
    d->setEffectiveVisibleRecur(d->calcEffectiveVisible());
    // The window works out the item's opacity from the same flag: a change of it while the
    // item was out of the frame left the item transparent.
    d->dirty(QQuickItemPrivate::Visible);
    restackParent(item);
}

void MvFrameExclusion::forget(QQuickItem *item)
{
    QQuickItemPrivate::get(item)->explicitVisible = true;
}

bool MvFrameExclusion::isOutOfFrame(const QQuickItem *item)
{
    return !QQuickItemPrivate::get(item)->explicitVisible;
}
