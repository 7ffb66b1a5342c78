/*
 * Turns the base list's change hooks into Qt signals, running the base item hooks first so that
 * receivers see its own handling done.
 */
#include "MvPageModelList.h"

MvPageModelList::MvPageModelList(QObject *parent) : Base(parent) {}

void MvPageModelList::onModelDataChanged()
{
    Q_EMIT modelDataChanged();
}

void MvPageModelList::onCountChanged()
{
    Q_EMIT countChanged();
}

void MvPageModelList::onItemAdded(MvPageModel *item)
{
    Base::onItemAdded(item);
    Q_EMIT itemInserted(item);
}

void MvPageModelList::onItemRemoved(MvPageModel *item)
{
    Base::onItemRemoved(item);
    Q_EMIT itemRemoved(item);
}
