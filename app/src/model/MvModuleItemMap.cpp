#include "MvModuleItemMap.h"

#include <utility> // for exchange

MvModuleItemMap::MvModuleItemMap(QObject *parent)
    : Base([](MvModuleItem *item) { return item->type(); }, parent)
{
}

void MvModuleItemMap::insert(MvModuleItem *item)
{
    if (item && item->isBeingBuilt()) {
        // Its kind may not be assigned yet: filing it now would put it under TypeNone and
        // replace (and delete) another entry there. Entries are filed in declaration order once
        // all of them are complete, so a later declaration of a kind still wins.
        m_pending.append(item);
        connect(item, &MvModuleItem::completed, this, &MvModuleItemMap::filePending,
                Qt::SingleShotConnection);
        return;
    }
    Base::insert(item);
}

void MvModuleItemMap::filePending()
{
    for (const QPointer<MvModuleItem> &item : std::as_const(m_pending)) {
        if (item && item->isBeingBuilt())
            return;
    }
    const QList<QPointer<MvModuleItem>> pending = std::exchange(m_pending, {});
    for (const QPointer<MvModuleItem> &item : pending) {
        if (item)
            Base::insert(item);
    }
}
