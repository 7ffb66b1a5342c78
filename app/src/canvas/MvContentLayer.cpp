#include "MvContentLayer.h"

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
