#include "MvItemModelWatcher.h"

#include "MvItemModel.h"

#include <utility> // for move

MvItemModelWatcher::MvItemModelWatcher(Handler handler) : m_handler(std::move(handler)) {}

MvItemModelWatcher::~MvItemModelWatcher()
{
    // The items outlive the watcher: they must not call it once it is gone.
    for (MvItemModel *item : std::as_const(m_items))
        item->removeWatcher(this);
}

void MvItemModelWatcher::watch(MvItemModel *item)
{
    if (!item || m_items.contains(item))
        return;
    m_items.insert(item);
    item->addWatcher(this);
}

void MvItemModelWatcher::unwatch(MvItemModel *item)
{
    if (m_items.remove(item))
        item->removeWatcher(this);
}

void MvItemModelWatcher::notify(MvItemModel *item, Change change)
{
    // A destroyed item has already let its watchers go; only the record goes.
    if (change == Destroyed)
        m_items.remove(item);
    m_handler(item, change);
}
