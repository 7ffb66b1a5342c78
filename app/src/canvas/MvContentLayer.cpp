#include "MvContentLayer.h"

#include <QSet>
#include <QtQuick/private/qquickitem_p.h>

MvContentLayer::MvContentLayer(QQuickItem *parent)
    : QQuickItem(parent)
{
    setTransformOrigin(QQuickItem::TopLeft);
}

void MvContentLayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange)
        Q_EMIT childAdded(value.item);
    else if (change == ItemChildRemovedChange)
        Q_EMIT childRemoved(value.item);
    QQuickItem::itemChange(change, value);
}

QList<QQuickItem *> MvContentLayer::gatherAtBottom(const QList<QQuickItem *> &leaving)
{
    QSet<const QQuickItem *> wanted;
    wanted.reserve(leaving.size());
    for (const QQuickItem *child : leaving) {
        if (child && child->parentItem() == this)
            wanted.insert(child);
    }
    QQuickItemPrivate *d = QQuickItemPrivate::get(this);
    QList<QQuickItem *> gathered;
    gathered.reserve(wanted.size());
    QList<QQuickItem *> staying;
    staying.reserve(d->childItems.size() - wanted.size());
    bool moved = false;
    for (QQuickItem *child : std::as_const(d->childItems)) {
        if (wanted.contains(child)) {
            moved = moved || !staying.isEmpty();
            gathered << child;
        } else {
            staying << child;
        }
    }
    if (!moved)
        return gathered;
    // What QQuickItem::stackBefore does for one child, for all of them at once, but for telling
    // the children: once the gathered ones have left, the others stand as they would have
    // without the move, and no one was told of a new order then either.
    d->childItems = gathered + staying;
    d->dirty(QQuickItemPrivate::ChildrenStackingChanged);
    d->markSortedChildrenDirty(gathered.first());
    return gathered;
}
