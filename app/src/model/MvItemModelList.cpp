#include "MvItemModelList.h"

#include <algorithm> // for reverse
#include <cmath>     // for floor

MvItemModelList::MvItemModelList(QObject *parent) : Base(parent) {}

void MvItemModelList::onModelDataChanged()
{
    dropZOrder();
    Q_EMIT modelDataChanged();
}

void MvItemModelList::onCountChanged()
{
    Q_EMIT countChanged();
}

void MvItemModelList::onItemAdded(MvItemModel *item)
{
    Base::onItemAdded(item);
    dropZOrder();
    connect(item, &MvItemModel::zChanged, this, &MvItemModelList::dropZOrder);
    Q_EMIT itemInserted(item);
}

void MvItemModelList::onItemRemoved(MvItemModel *item)
{
    Base::onItemRemoved(item);
    dropZOrder();
    disconnect(item, &MvItemModel::zChanged, this, &MvItemModelList::dropZOrder);
    Q_EMIT itemRemoved(item);
}

const QList<MvItemModel *> &MvItemModelList::zOrder() const
{
    if (!m_zOrderValid) {
        m_zOrder = sortByZOrder(items(), false);
        m_zOrderValid = true;
    }
    return m_zOrder;
}

QList<MvItemModel *> MvItemModelList::toZOrderList(bool zMaxFirst) const
{
    QList<MvItemModel *> order = zOrder();
    if (zMaxFirst)
        std::reverse(order.begin(), order.end());
    return order;
}

double MvItemModelList::nextZOrder() const
{
    if (isEmpty())
        return 0;
    double top = 0;
    for (const MvItemModel *item : items())
        top = std::max(top, item->z());
    return std::floor(top) + 1;
}

void MvItemModelList::normalizeZOrder()
{
    const QList<MvItemModel *> order = zOrder();
    for (qsizetype i = 0; i < order.size(); ++i)
        order.at(i)->setZ(double(i));
}
