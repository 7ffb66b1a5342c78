/*
 * Turns the base list's change hooks into Qt signals; on add and remove the base handler runs
 * first, so slots see its work done.
 */
#include "MvMemberList.h"

MvMemberList::MvMemberList(QObject *parent) : Base(parent) {}

void MvMemberList::onModelDataChanged()
{
    Q_EMIT modelDataChanged();
}

void MvMemberList::onCountChanged()
{
    Q_EMIT countChanged();
}

void MvMemberList::onItemAdded(MvMember *item)
{
    Base::onItemAdded(item);
    Q_EMIT itemInserted(item);
}

void MvMemberList::onItemRemoved(MvMember *item)
{
    Base::onItemRemoved(item);
    Q_EMIT itemRemoved(item);
}
