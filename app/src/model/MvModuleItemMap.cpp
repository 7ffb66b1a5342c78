#include "MvModuleItemMap.h"

MvModuleItemMap::MvModuleItemMap(QObject *parent)
    : Base([](MvModuleItem *item) { return item->type(); }, parent)
{
}
