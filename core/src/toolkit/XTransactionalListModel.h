#pragma once

#include <QPointer>
#include <QSet>

#include <type_traits> // for conditional_t, is_base_of_v, is_nothrow_*

#include "XLifeGuard.h"
#include "XMainThread.h"
#include "XQmlListModel.h"
#include "XTransaction.h"
#include "XTransactionContext.h"
#include "XTransactionStub.h"

// An XQmlListModel that is also a link of the transaction chain. Outside a transaction it
// behaves as its base (but appends a list element by element, and an empty clear does
// nothing). While a transaction is open, every edit records an undo and a redo step instead of
// editing: the transaction runs the redo step at once and again on redo, and the undo step on
// undo. The steps call the base's plain edits, so hooks fire on do, undo and redo alike, and the
// same element objects come back each time.
//
// Elements that a step drops are kept alive by the transaction's context (the dispose hook hands
// them over while a step runs) and reclaimed before a step re-inserts them. An element taken for
// the QML collector (takeAt without a parent) is held the same way while the command lives, so a
// garbage collection between the take and its undo cannot free it.
//
// Main thread only, as the base: every edit refuses other threads with a "[FAIL]" warning.
//
// The steps trust neither indexes nor raw pointers, because edits made outside any transaction
// (a cloud room's) can change the list between record and replay: each step holds its elements
// through a guard (see Guard), finds them by identity (the recorded index is only a hint), clamps
// indexes it re-inserts at, and does nothing for an element that is gone.
//
// Elements that are themselves XTransactionStubs are linked to the list's stub while in it.
template <typename T>
class XTransactionalListModel : public XQmlListModel<T>, public XTransactionStub
{
    using Base = XQmlListModel<T>;

    // How a step holds an element: by the life its stub keeps when the element is a stub (a plain
    // count per copy), else by a weak pointer.
    using Guard =
        std::conditional_t<std::is_base_of_v<XTransactionStub, T>, XLifeGuard<T>, QPointer<T>>;
    // A step's function that may throw when moved is held on the heap: guards must not.
    static_assert(std::is_nothrow_move_constructible_v<Guard>
                  && std::is_nothrow_copy_constructible_v<Guard>);

public:
    using typename Base::Comparator;

    explicit XTransactionalListModel(QObject *parent = nullptr)
        : Base(parent), XTransactionStub(this)
    {
    }

    T *takeAt(int index, QObject *p) override
    {
        if (!XMainThread::check("takeAt of a list"))
            return nullptr;
        XTransaction *t = transaction();
        if (!t)
            return Base::takeAt(index, p);
        T *item = this->at(index);
        if (!item)
            return nullptr;
        Guard element(item);
        const QPointer<QObject> newParent(p);
        trackUndoRedo(
            t,
            [this, element, index](XTransactionContext *c) {
                reinsert(c, element.data(), index);
            },
            [this, element, index, newParent, toParent = p != nullptr](
                XTransactionContext *c) {
                const int at = locate(element.data(), index);
                if (at < 0)
                    return;
                // When the new parent is gone, the element stays with the transaction instead.
                if (toParent && !newParent) {
                    withContext(c, [&] { Base::removeAt(at); });
                    return;
                }
                T *taken = Base::takeAt(at, newParent.data());
                // Taken for the QML collector: the command still needs it for undo, so the
                // collector gets it only once the command is gone.
                if (!toParent)
                    c->hold(taken);
            });
        return item;
    }

    void replace(int index, T *item) override
    {
        if (!XMainThread::check("replace in a list"))
            return;
        XTransaction *t = transaction();
        if (!t)
            return Base::replace(index, item);
        T *current = this->at(index);
        if (!current || current == item || !this->acceptable(item))
            return;
        Guard old(current), next(item);
        trackUndoRedo(
            t,
            [this, old, next, index](XTransactionContext *c) {
                swap(c, next.data(), old.data(), index);
            },
            [this, old, next, index](XTransactionContext *c) {
                swap(c, old.data(), next.data(), index);
            });
    }

    void append(T *item) override
    {
        if (!XMainThread::check("append to a list"))
            return;
        if (!transaction())
            return Base::append(item);
        insert(this->count(), item);
    }

    void append(const QList<T *> &items) override
    {
        if (!XMainThread::check("append to a list"))
            return;
        for (T *item : items)
            append(item);
    }

    void insert(int index, T *item) override
    {
        if (!XMainThread::check("insert into a list"))
            return;
        XTransaction *t = transaction();
        if (!t)
            return Base::insert(index, item);
        if (index < 0 || index > this->count()) {
            this->warnInsert(index);
            return;
        }
        if (!this->acceptable(item))
            return;
        Guard element(item);
        trackUndoRedo(
            t,
            [this, element, index](XTransactionContext *c) {
                const int at = locate(element.data(), index);
                if (at >= 0)
                    withContext(c, [&] { Base::removeAt(at); });
            },
            [this, element, index](XTransactionContext *c) {
                reinsert(c, element.data(), index);
            });
    }

    bool removeAt(int index) override
    {
        if (!XMainThread::check("removeAt of a list"))
            return false;
        XTransaction *t = transaction();
        if (!t)
            return Base::removeAt(index);
        T *item = this->at(index);
        if (!item)
            return false;
        Guard element(item);
        trackUndoRedo(
            t,
            [this, element, index](XTransactionContext *c) {
                reinsert(c, element.data(), index);
            },
            [this, element, index](XTransactionContext *c) {
                const int at = locate(element.data(), index);
                if (at >= 0)
                    withContext(c, [&] { Base::removeAt(at); });
            });
        return true;
    }

    void move(int from, int to) override
    {
        if (!XMainThread::check("move in a list"))
            return;
        if (!this->checkMove(from, to))
            return;
        if (!transaction())
            return Base::move(from, to);
        Guard element(this->at(from));
        trackUndo([this, element, from, to]() { moveElement(element.data(), to, from); });
        trackRedo([this, element, from, to]() { moveElement(element.data(), from, to); });
    }

    void clear() override
    {
        if (!XMainThread::check("clear of a list"))
            return;
        if (this->isEmpty())
            return;
        if (!transaction())
            return Base::clear();
        const QList<QPointer<T>> old(this->m_items.cbegin(), this->m_items.cend());
        trackUndoRedo([this, old](XTransactionContext *c) { restoreAll(c, old); },
                      [this, old](XTransactionContext *c) { removeAll(c, old); });
    }

    // Sorts at once; the undo step restores the old order, the done step the sorted one.
    void sort(Comparator comparator) override
    {
        if (!XMainThread::check("sort of a list"))
            return;
        if (this->count() <= 1 || !comparator)
            return;
        if (!transaction())
            return Base::sort(comparator);
        const QList<QPointer<T>> before(this->m_items.cbegin(), this->m_items.cend());
        Base::sort(comparator);
        const QList<QPointer<T>> after(this->m_items.cbegin(), this->m_items.cend());
        trackUndo([this, before]() { reorder(before); });
        trackDone([this, after]() { reorder(after); });
    }

protected:
    void onItemAdded(T *item) override
    {
        if constexpr (std::is_base_of_v<XTransactionStub, T>)
            item->setTransactionStub(this);
    }

    void onItemRemoved(T *item) override
    {
        if constexpr (std::is_base_of_v<XTransactionStub, T>) {
            if (item)
                item->setTransactionStub(nullptr);
        }
    }

    void onDisposeItem(T *item) override
    {
        if (m_currentContext)
            m_currentContext->keep(item);
        else
            item->deleteLater();
    }

    // The context of the contextual step running now, null otherwise.
    XTransactionContext *currentContext() const { return m_currentContext; }

private:
    template <typename F>
    void withContext(XTransactionContext *context, F &&run)
    {
        XTransactionContext *const saved = m_currentContext;
        m_currentContext = context;
        run();
        m_currentContext = saved;
    }

    // Where the element is now: the recorded index when it still holds it, else a search.
    int locate(T *item, int hint) const
    {
        if (!item)
            return -1;
        if (this->at(hint) == item)
            return hint;
        return this->indexOf(item);
    }

    void reinsert(XTransactionContext *c, T *item, int index)
    {
        if (!item)
            return;
        c->reclaim(item);
        Base::insert(qBound(0, index, this->count()), item);
    }

    void swap(XTransactionContext *c, T *out, T *in, int hint)
    {
        const int at = locate(out, hint);
        if (at < 0 || !in)
            return;
        c->reclaim(in);
        Base::replace(at, in);
    }

    void moveElement(T *element, int hint, int to)
    {
        const int at = locate(element, hint);
        if (at >= 0)
            Base::move(at, qBound(0, to, this->count() - 1));
    }

    // Undo of clear: the old elements come back in order, each with its own hooks.
    void restoreAll(XTransactionContext *c, const QList<QPointer<T>> &old)
    {
        for (const QPointer<T> &element : old) {
            T *item = element.data();
            if (!item)
                continue;
            c->reclaim(item);
            this->adopt(item);
            this->m_items.append(item);
            this->onItemAdded(item);
            this->onModelDataChanged();
            this->onCountChanged();
        }
    }

    // Redo of clear: a plain clear when the list holds exactly the cleared elements, else the
    // removal of each of them that is still there.
    void removeAll(XTransactionContext *c, const QList<QPointer<T>> &old)
    {
        const bool same = std::equal(old.cbegin(), old.cend(), this->m_items.cbegin(),
                                     this->m_items.cend(),
                                     [](const QPointer<T> &a, T *b) { return a.data() == b; });
        withContext(c, [&] {
            if (same) {
                Base::clear();
                return;
            }
            for (qsizetype i = old.size() - 1; i >= 0; --i) {
                const int at = locate(old.at(i).data(), int(i));
                if (at >= 0)
                    Base::removeAt(at);
            }
        });
    }

    // Puts the elements of `order` that are still in the list into that order, using the
    // places they occupy now; other elements stay where they are.
    void reorder(const QList<QPointer<T>> &order)
    {
        QSet<T *> wanted;
        for (const QPointer<T> &element : order) {
            if (element)
                wanted.insert(element.data());
        }
        QList<int> places;
        for (int i = 0; i < this->count(); ++i) {
            if (wanted.contains(this->m_items.at(i)))
                places.append(i);
        }
        QList<T *> present;
        for (const QPointer<T> &element : order) {
            if (element && this->m_items.contains(element.data()))
                present.append(element.data());
        }
        if (places.size() == present.size()) {
            for (qsizetype k = 0; k < places.size(); ++k)
                this->m_items[places.at(k)] = present.at(k);
        }
        this->onModelDataChanged();
    }

    XTransactionContext *m_currentContext = nullptr;
};
