#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"
#include "XTransactionalListModel.h"

// The list of a page's items, owned by its page. Every edit, from QML or C++, goes through the transactional
// operations, so it is recorded while the document has an open transaction.
//
// It also answers the page's stacking order. The ascending z order is cached: a list edit drops
// it, and so does a z change unless the change can be placed directly (the cache was read since
// the last change, and the new z is clear of every other item's by more than the level
// tolerance while no two z values in the page are level without being equal). Then the item is
// moved within the cache in O(n) without touching the other items, so a restack between two
// presses costs a pass over pointers instead of a sort that reads every item.
//
// Items added and removed are noted the same way and merged into the cache at its next read:
// one pass over the cached pointers and z values instead of a sort that reads the z of every
// item, so a stroke committed to a page of thousands costs what it adds. Whenever a merge could
// differ from a fresh sort (an added z level with another, a page with level z values that are
// not equal, or many changes at once) the cache is rebuilt instead.
class MvItemModelList : public XTransactionalListModel<MvItemModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("internal class")
    Q_CLASSINFO("DefaultProperty", "contentData")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QList<MvItemModel *> model READ model NOTIFY modelDataChanged)
    Q_PROPERTY(QQmlListProperty<MvItemModel> contentData READ contentData NOTIFY modelDataChanged)

    using Base = XTransactionalListModel<MvItemModel>;

public:
    explicit MvItemModelList(QObject *parent = nullptr);

    using Base::append;

    Q_INVOKABLE MvItemModel *get(int index) const { return Base::get(index); }
    Q_INVOKABLE MvItemModel *at(int index) const { return Base::at(index); }
    Q_INVOKABLE MvItemModel *takeAt(int index, QObject *p = nullptr) override
    {
        return Base::takeAt(index, p);
    }
    Q_INVOKABLE MvItemModel *takeOne(MvItemModel *item, QObject *p = nullptr) override
    {
        return Base::takeOne(item, p);
    }
    Q_INVOKABLE void set(int index, MvItemModel *item) { replace(index, item); }
    Q_INVOKABLE bool contains(MvItemModel *item) const { return Base::contains(item); }
    Q_INVOKABLE int indexOf(MvItemModel *item, int from = 0) const { return Base::indexOf(item, from); }
    Q_INVOKABLE int lastIndexOf(MvItemModel *item, int from = -1) const
    {
        return Base::lastIndexOf(item, from);
    }
    Q_INVOKABLE QList<MvItemModel *> mid(int index, int length = -1) const
    {
        return Base::mid(index, length);
    }
    Q_INVOKABLE void append(MvItemModel *item) override { Base::append(item); }
    Q_INVOKABLE void insert(int index, MvItemModel *item) override { Base::insert(index, item); }
    Q_INVOKABLE bool removeAt(int index) override { return Base::removeAt(index); }
    Q_INVOKABLE bool removeOne(MvItemModel *item) override { return Base::removeOne(item); }
    Q_INVOKABLE void move(int from, int to) override { Base::move(from, to); }
    Q_INVOKABLE void clear() override { Base::clear(); }
    Q_INVOKABLE MvItemModel *findObject(const QString &name) const { return Base::findObject(name); }
    Q_INVOKABLE void forEach(const QJSValue &callback) { Base::forEach(callback); }

    // The items by z (sortByZOrder): back to front, or front to back with zMaxFirst.
    Q_INVOKABLE QList<MvItemModel *> toZOrderList(bool zMaxFirst = false) const;
    // A whole number one above the frontmost item (never below 1 for a non-empty list); 0 for
    // an empty list. Computed in double, so any finite z is fine.
    Q_INVOKABLE double nextZOrder() const;
    // Sets z = 0, 1, 2, ... in stacking order through the undoable setter.
    Q_INVOKABLE void normalizeZOrder();
    // The cached back-to-front order; valid until the next edit or z change.
    const QList<MvItemModel *> &zOrder() const;
    // The smallest z above `z` among the items, or NaN when no item lies above it.
    double zAbove(double z) const;
    // The place of `item` in zOrder(), or -1 when it is not in the list.
    qsizetype zRank(MvItemModel *item) const;

Q_SIGNALS:
    void countChanged();
    void modelDataChanged();
    void itemInserted(MvItemModel *item);
    void itemRemoved(MvItemModel *item);
    // The item's z changed: its place in the stacking order may have.
    void itemRestacked(MvItemModel *item);
    // The list order changed with no item added or removed (a move, a sort or their undo):
    // items of level z may stack differently.
    void itemsReordered();

protected:
    void onModelDataChanged() override;
    void onCountChanged() override;
    void onItemAdded(MvItemModel *item) override;
    void onItemRemoved(MvItemModel *item) override;

private:
    void dropZOrder();
    void onItemZChanged(MvItemModel *item, double z);
    bool moveInZOrder(MvItemModel *item, double z);
    void noteAdded(MvItemModel *item);
    void noteRemoved(MvItemModel *item);
    bool tooManyNoted() const;
    void rebuildZOrder() const;
    bool mergeNoted() const;
    // The cached z values ascend, so the cache can be searched by z: not when a value does not
    // compare, nor when near-level runs are kept in list order.
    bool sortedByValue() const { return m_zAllFinite && !m_zNearLevel; }

    // The cached back-to-front order, and the z of each entry when it was placed.
    mutable QList<MvItemModel *> m_zOrder;
    mutable QList<double> m_zValues;
    mutable bool m_zOrderValid = false;
    mutable bool m_zOrderRead = false;
    // Some neighbours in the cache differ by no more than the level tolerance but are not equal.
    mutable bool m_zNearLevel = false;
    // Every z in the cache is a number, so the cache can be searched by z.
    mutable bool m_zAllFinite = true;
    // Items added to and removed from the list since the cache was last brought up to date.
    mutable QList<MvItemModel *> m_zAdded;
    mutable QSet<MvItemModel *> m_zRemoved;
    // An item was added or removed since the last list-change notice.
    bool m_itemsChanged = false;
    // Tells of the items' z changes: a connection per item would cost an allocation as each is
    // added and a search of its connections as each leaves.
    MvItemModelWatcher m_zWatcher;
};
