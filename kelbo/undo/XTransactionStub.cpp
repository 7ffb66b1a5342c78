/*
 * Finds the open transaction for an owner and forwards the owner's steps to it. A lookup climbs
 * from stub to parent stub until one has a living source host, then asks that host for its
 * innermost open transaction. Most track functions drop the step when there is none, while the
 * keyed trackChange applies the change directly.
 */
#include "XTransactionStub.h"

#include "XTransaction.h"
#include "XTransactionHost.h"
#include "XMainThread.h"
#include "XOwnerLife.h"

XTransactionStub::XTransactionStub(QObject *owner) : m_owner(owner) {}

XTransactionStub::~XTransactionStub()
{
    // Steps of this owner still held by commands do nothing from now on.
    if (m_life) {
        // The steps share this life and learn of the end through it, so it is ended before the
        // stub gives up its own count.
        m_life->end();
        m_life->deref();
    }
}

XOwnerLife *XTransactionStub::ownerLife()
{
    if (!m_life)
        m_life = new XOwnerLife;
    return m_life;
}

void XTransactionStub::setTransactionStub(XTransactionStub *parent)
{
    m_parent = parent;
    // A stub is no QObject, so a QPointer cannot watch it. Its owner, of which the stub is a base,
    // is watched instead, and m_parent is read only while that owner lives.
    m_parentOwner = parent ? parent->transactionOwner() : nullptr;
}

XTransactionStub *XTransactionStub::transactionStub() const
{
    return m_parentOwner ? m_parent : nullptr;
}

void XTransactionStub::setTransactionSource(XTransactionHost *host)
{
    m_source = host;
    m_sourceOwner = host ? host->transactionHostOwner() : nullptr;
}

XTransactionHost *XTransactionStub::transactionSource() const
{
    return m_sourceOwner ? m_source : nullptr;
}

XTransactionHost *XTransactionStub::transactionHost() const
{
    // Starts at this stub, so the nearest source wins over one further up. The parent links must
    // not form a circle, or a chain without a source would never end.
    for (const XTransactionStub *stub = this; stub; stub = stub->transactionStub()) {
        if (XTransactionHost *host = stub->transactionSource())
            return host;
    }
    return nullptr;
}

XTransaction *XTransactionStub::transaction() const
{
    XTransactionHost *host = transactionHost();
    return host ? host->transaction() : nullptr;
}

XTransaction *XTransactionStub::createTransaction(const QString &title) const
{
    XTransactionHost *host = transactionHost();
    return host ? host->createTransaction(title) : nullptr;
}

XTransaction *XTransactionStub::recording(const char *what) const
{
    if (XMainThread::isCurrent())
        return transaction();
    // A model outside any document may be built off the main thread; one that is part of a
    // document is edited on the main thread only.
    if (transactionHost())
        XMainThread::check(what);
    return nullptr;
}

void XTransactionStub::trackUndo(Contextual step)
{
    if (XTransaction *t = recording("undo step"))
        t->recordUndo(m_owner, std::move(step), ownerLife());
}

void XTransactionStub::trackRedo(Contextual step)
{
    if (XTransaction *t = recording("redo step"))
        t->recordRedo(m_owner, std::move(step), ownerLife());
}

void XTransactionStub::trackUndoRedo(Contextual undo, Contextual redo)
{
    if (XTransaction *t = recording("undo and redo step"))
        t->recordUndoRedo(m_owner, std::move(undo), std::move(redo), ownerLife());
}

// `transaction` must not be null; neither the lookup nor the thread check of recording() happens
// here.
void XTransactionStub::trackUndoRedo(XTransaction *transaction, Contextual undo, Contextual redo)
{
    transaction->recordUndoRedo(m_owner, std::move(undo), std::move(redo), ownerLife());
}

void XTransactionStub::trackUndo(Plain step)
{
    if (XTransaction *t = recording("undo step"))
        t->recordUndo(m_owner, std::move(step), ownerLife());
}

void XTransactionStub::trackRedo(Plain step)
{
    if (XTransaction *t = recording("redo step"))
        t->recordRedo(m_owner, std::move(step), ownerLife());
}

void XTransactionStub::trackDone(Plain step)
{
    if (XTransaction *t = recording("done step"))
        t->recordDone(m_owner, std::move(step), ownerLife());
}

void XTransactionStub::trackDone(const QString &key, Plain done)
{
    if (XTransaction *t = recording("keyed done step"))
        t->recordKeyedDone(m_owner, key, std::move(done));
}

void XTransactionStub::trackUndo(const QString &key, Plain undo)
{
    if (XTransaction *t = recording("keyed undo step"))
        t->recordKeyedUndo(m_owner, key, std::move(undo));
}

// False has two meanings: refused with nothing run, or applied without being recorded. During a
// replay transaction() is null, so a setter called by an undo step lands in the direct redo() and
// records nothing new. For a change from 3 to 7, `undo` must hold 3 and `redo` 7.
bool XTransactionStub::trackChange(const QString &key, Plain undo, Plain redo)
{
    if (!XMainThread::isCurrent() && transactionHost()) {
        XMainThread::check("change of a model in a document");
        return false;
    }
    XTransaction *t = transaction();
    if (!t) {
        redo();
        return false;
    }
    t->recordChange(m_owner, ownerLife(), key, std::move(undo), std::move(redo));
    return true;
}

void XTransactionStub::trackChange(XTransaction *transaction, const QString &key, Plain undo, Plain redo)
{
    transaction->recordChange(m_owner, ownerLife(), key, std::move(undo), std::move(redo));
}
