#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QtDebug>

#include <algorithm>  // for sort
#include <functional> // for function

#include "XMainThread.h"
#include "XQmlListProperty.h"
#include "XQmlListPropertyDelegate.h"
#include "XTransactionContext.h"

// An ordered list of T* (T a QObject subclass) that QML can read, iterate and edit, with
// overridable hooks that the edits call. Without undo (see XTransactionalListModel).
//
// Ownership: every element in the list has C++ ownership and the list as parent, so elements
// still in the list die with it. Removed or cleared elements are disposed of (deleteLater by
// default); taken ones go to the given parent, or to the QML collector when none is given.
//
// Edits of the list, in slot order, then the hooks:
//   takeAt, takeOne, replace, append, append(list), insert, removeAt, removeOne, move, clear,
//   sort; onModelDataChanged, onCountChanged, onItemAdded, onItemRemoved, onDisposeItem.
// Indexes from outside are checked: a bad one changes nothing (with a warning for replace,
// insert and move); a null element is refused with a warning.
//
// Main thread only: the edits (and forEach) refuse other threads with a "[FAIL]" warning and
// change nothing, because adopting an element touches the undo engine's program-wide keeper.
// The hooks run synchronously in the order each edit documents.
template <typename T>
class XQmlListModel : public QObject, public XQmlListPropertyDelegate
{
public:
    using Comparator = std::function<bool(T *, T *)>;

    explicit XQmlListModel(QObject *parent = nullptr) : QObject(parent) {}

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // A copy of the elements, in list order.
    QList<T *> model() const { return m_items; }
    const QList<T *> &items() const { return m_items; }

    T *get(int index) const { return at(index); }
    T *at(int index) const { return inRange(index) ? m_items.at(index) : nullptr; }
    bool contains(T *item) const { return m_items.contains(item); }
    int indexOf(T *item, int from = 0) const { return int(m_items.indexOf(item, from)); }
    int lastIndexOf(T *item, int from = -1) const { return int(m_items.lastIndexOf(item, from)); }
    QList<T *> mid(int index, int length = -1) const { return m_items.mid(index, length); }

    T *findObject(const QString &name) const
    {
        for (T *item : m_items) {
            if (item && item->objectName() == name)
                return item;
        }
        return nullptr;
    }

    // Calls callback(element, index) for the elements present when the call starts, in order,
    // skipping those destroyed meanwhile; the callback may edit the list.
    void forEach(const QJSValue &callback)
    {
        if (!callback.isCallable()) {
            qWarning() << "[FAIL] forEach callback is not callable";
            return;
        }
        if (!XMainThread::check("forEach of a list"))
            return;
        QJSEngine *engine = qjsEngine(this);
        if (!engine) {
            qWarning() << "[FAIL] forEach on a list that QML has not seen";
            return;
        }
        const QList<QPointer<T>> snapshot(m_items.cbegin(), m_items.cend());
        for (qsizetype i = 0; i < snapshot.size(); ++i) {
            if (T *item = snapshot.at(i).data()) {
                QJSValue(callback).call({engine->newQObject(item), QJSValue(uint(i))});
            }
        }
    }

    QQmlListProperty<T> contentData() { return XQmlListProperty<T>::make(this, this); }

    // --- edits ---

    // Removes the element at `index` and hands it to `p` (C++ ownership) or, with no `p`, to
    // the QML collector. Null for a bad index.
    virtual T *takeAt(int index, QObject *p)
    {
        if (!XMainThread::check("takeAt of a list"))
            return nullptr;
        if (!inRange(index))
            return nullptr;
        T *item = m_items.takeAt(index);
        if (item) {
            QJSEngine::setObjectOwnership(item, p ? QJSEngine::CppOwnership
                                                  : QJSEngine::JavaScriptOwnership);
            item->setParent(p);
        }
        onItemRemoved(item);
        onModelDataChanged();
        onCountChanged();
        return item;
    }

    virtual T *takeOne(T *item, QObject *p) { return takeAt(indexOf(item), p); }

    // Puts `item` in place of the element at `index`. The old element is not disposed of: it
    // stays a child of the list.
    virtual void replace(int index, T *item)
    {
        if (!XMainThread::check("replace in a list"))
            return;
        if (!inRange(index)) {
            qWarning() << "[FAIL] attempt to replace non-existent item at" << index
                       << "count:" << count();
            return;
        }
        if (!acceptable(item))
            return;
        T *old = m_items.at(index);
        if (old == item)
            return;
        adopt(item);
        m_items[index] = item;
        onItemRemoved(old);
        onItemAdded(item);
        onModelDataChanged();
    }

    virtual void append(T *item)
    {
        if (!XMainThread::check("append to a list"))
            return;
        if (!acceptable(item))
            return;
        adopt(item);
        m_items.append(item);
        onItemAdded(item);
        onModelDataChanged();
        onCountChanged();
    }

    virtual void append(const QList<T *> &items)
    {
        if (!XMainThread::check("append to a list"))
            return;
        for (T *item : items) {
            if (!acceptable(item))
                continue;
            adopt(item);
            m_items.append(item);
            onItemAdded(item);
        }
        onModelDataChanged();
        onCountChanged();
    }

    // Inserts before `index`; `index` == count appends.
    virtual void insert(int index, T *item)
    {
        if (!XMainThread::check("insert into a list"))
            return;
        if (index < 0 || index > count()) {
            warnInsert(index);
            return;
        }
        if (!acceptable(item))
            return;
        adopt(item);
        m_items.insert(index, item);
        onItemAdded(item);
        onModelDataChanged();
        onCountChanged();
    }

    virtual bool removeAt(int index)
    {
        if (!XMainThread::check("removeAt of a list"))
            return false;
        if (!inRange(index))
            return false;
        T *item = m_items.takeAt(index);
        onItemRemoved(item);
        onModelDataChanged();
        onCountChanged();
        if (item)
            onDisposeItem(item);
        return true;
    }

    virtual bool removeOne(T *item) { return removeAt(indexOf(item)); }

    // Moves the element at `from` so that it ends at `to`. Both must lie in 0..count-1.
    virtual void move(int from, int to)
    {
        if (!XMainThread::check("move in a list"))
            return;
        if (!checkMove(from, to))
            return;
        if (from != to)
            m_items.move(from, to);
        onModelDataChanged();
    }

    virtual void clear()
    {
        if (!XMainThread::check("clear of a list"))
            return;
        const QList<T *> old = std::exchange(m_items, {});
        for (T *item : old) {
            onItemRemoved(item);
            if (item)
                onDisposeItem(item);
        }
        onModelDataChanged();
        onCountChanged();
    }

    // Unstable in-place sort; `comparator` tells whether its first argument goes first.
    virtual void sort(Comparator comparator)
    {
        if (!XMainThread::check("sort of a list"))
            return;
        if (count() <= 1 || !comparator)
            return;
        std::sort(m_items.begin(), m_items.end(), comparator);
        onModelDataChanged();
    }

protected:
    // --- hooks ---
    virtual void onModelDataChanged() {}
    virtual void onCountChanged() {}
    virtual void onItemAdded(T *item) { Q_UNUSED(item) }
    virtual void onItemRemoved(T *item) { Q_UNUSED(item) }
    virtual void onDisposeItem(T *item) { item->deleteLater(); }

    // --- XQmlListPropertyDelegate ---
    int onQmlListCount() const override { return count(); }
    QObject *onQmlListAt(int index) const override { return at(index); }
    bool onQmlListAppend(QObject *object) override
    {
        T *item = static_cast<T *>(T::staticMetaObject.cast(object));
        if (!item)
            return false;
        append(item);
        return true;
    }
    void onQmlListClear() override { clear(); }

    bool inRange(int index) const { return index >= 0 && index < count(); }

    // Gives an element joining the list C++ ownership and the list as parent, and takes it
    // from any transaction that kept it.
    void adopt(T *item)
    {
        XTransactionContext::release(item);
        QJSEngine::setObjectOwnership(item, QJSEngine::CppOwnership);
        item->setParent(this);
    }

    bool acceptable(T *item) const
    {
        if (item)
            return true;
        qWarning() << "[FAIL] attempt to add a null item, count:" << count();
        return false;
    }

    void warnInsert(int index) const
    {
        qWarning() << "[FAIL] attempt to insert item at wrong index" << index
                   << "count:" << count();
    }

    bool checkMove(int from, int to) const
    {
        if (inRange(from) && inRange(to))
            return true;
        qWarning() << "[FAIL] attempt to move item from wrong index" << from << "to" << to
                   << "count:" << count();
        return false;
    }

    QList<T *> m_items;
};
