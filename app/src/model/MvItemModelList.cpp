#include "MvItemModelList.h"

MvItemModelList::MvItemModelList(QObject *parent) : Base(parent) {}

void MvItemModelList::onModelDataChanged()
{
    Q_EMIT modelDataChanged();
}

void MvItemModelList::onCountChanged()
{
    Q_EMIT countChanged();
}

void MvItemModelList::onItemAdded(MvItemModel *item)
{
    Base::onItemAdded(item);
    Q_EMIT itemInserted(item);
}

void MvItemModelList::onItemRemoved(MvItemModel *item)
{
    Base::onItemRemoved(item);
    Q_EMIT itemRemoved(item);
}
