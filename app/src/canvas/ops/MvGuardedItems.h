#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "MvItemModel.h"
#include "MvSceneCoordinator.h"

// Item lists and group maps as undo steps keep them: an item may be deleted (a room peer's
// edit, a command dropped from the stack) between the edit and its undo or redo, so the steps
// hold guarded pointers and hand the coordinator only the items that still exist.
class MvGuardedItems
{
public:
    MvGuardedItems() = default;
    MvGuardedItems(const QList<MvItemModel *> &items) : m_items(items.cbegin(), items.cend()) {}

    // The items that still exist, in the original order.
    QList<MvItemModel *> living() const
    {
        QList<MvItemModel *> result;
        result.reserve(m_items.size());
        for (const QPointer<MvItemModel> &item : m_items) {
            if (item)
                result << item.data();
        }
        return result;
    }

    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QList<QPointer<MvItemModel>> m_items;
};

// A group map (group name -> members, restacked members) with guarded members.
class MvGuardedGroups
{
public:
    MvGuardedGroups() = default;
    MvGuardedGroups(const MvSceneCoordinator::GroupMap &groups)
    {
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            m_groups.append({it.key(), MvGuardedItems(it->first), MvGuardedItems(it->second)});
    }

    // The map with the members that still exist; a group without living members is left out.
    MvSceneCoordinator::GroupMap living() const
    {
        MvSceneCoordinator::GroupMap map;
        for (const Entry &entry : m_groups) {
            QList<MvItemModel *> members = entry.members.living();
            if (!members.isEmpty())
                map.insert(entry.name, {members, entry.restacked.living()});
        }
        return map;
    }

    bool isEmpty() const { return m_groups.isEmpty(); }

private:
    struct Entry
    {
        QString name;
        MvGuardedItems members;
        MvGuardedItems restacked;
    };
    QList<Entry> m_groups;
};
