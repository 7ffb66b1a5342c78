#pragma once

#include <QSet>

#include <functional> // for function

class MvItemModel;

// Tells one function when a watched item's lock flags (isLocked, isInfiniteClone) or its z
// change, or the item is being destroyed (then only its address may be used). The items call
// it directly rather than through their signals: a selection of thousands would otherwise make
// three connections per member each time it is made, and look each of them up again when it is
// dropped; a list of thousands one per item. Main thread only, like the items' views.
class MvItemModelWatcher
{
public:
    enum Change { LockFlags, ZValue, Destroyed };
    using Handler = std::function<void(MvItemModel *item, Change change)>;

    explicit MvItemModelWatcher(Handler handler);
    ~MvItemModelWatcher();
    MvItemModelWatcher(const MvItemModelWatcher &) = delete;
    MvItemModelWatcher &operator=(const MvItemModelWatcher &) = delete;

    // Watching an item twice watches it once; a destroyed item is forgotten by itself.
    void watch(MvItemModel *item);
    void unwatch(MvItemModel *item);

    // Called by a watched item.
    void notify(MvItemModel *item, Change change);

private:
    Handler m_handler;
    QSet<MvItemModel *> m_items;
};
