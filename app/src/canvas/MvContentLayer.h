#pragma once

#include <QQuickItem>

// The layer of a page view that holds the item views. It tells when a child joins or leaves
// it, so that the page view can bring just those children in line at its next refresh instead
// of visiting every child: views are put into the layer or taken out of it by others too (a
// committed stroke, an inserted item, a deleted item).
//
// A child that leaves because it is being destroyed is announced from its destructor: only its
// address may be used then.
class MvContentLayer : public QQuickItem
{
    Q_OBJECT

public:
    explicit MvContentLayer(QQuickItem *parent = nullptr);

    // The given children of this layer (others, nulls and repeats are skipped) in stacking
    // order, moved in one pass to the bottom of the stack; the other children keep their order.
    // Only for children that leave right after, bottom first: Qt finds a leaving child by scanning the children from the
    // bottom, so thousands leaving from the top of a large layer would each cost a scan of
    // those below them, while from the bottom each costs a step.
    QList<QQuickItem *> gatherAtBottom(const QList<QQuickItem *> &leaving);

Q_SIGNALS:
    void childAdded(QQuickItem *child);
    void childRemoved(QQuickItem *child);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
};
