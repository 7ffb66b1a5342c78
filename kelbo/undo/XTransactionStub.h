#pragma once

#include <QPointer>
#include <QString>

#include "XTransactionStep.h"

class QObject;
class XOwnerLife;
class XTransaction;
class XTransactionHost;

// A link of the transaction chain (items, item lists, pages, the page list): it finds the open
// transaction through its parent stub or its source host, and records the steps of its owner.
// A second base of a QObject, the owner, against which the steps are recorded and guarded: a
// step of a destroyed owner does nothing.
//
// Links are guarded too: a stub whose parent or host is destroyed answers as unlinked.
//
// Threads: a stub outside any document (no host at the end of its chain) may be used from any
// thread, and its changes apply directly. A stub in a document records and changes on the main
// thread only: elsewhere its steps and changes are refused with a "[FAIL]" warning.
class XTransactionStub
{
public:
    using Plain = XTransactionStep::Plain;
    using Contextual = XTransactionStep::Contextual;

    explicit XTransactionStub(QObject *owner);
    virtual ~XTransactionStub();

    XTransactionStub(const XTransactionStub &) = delete;
    XTransactionStub &operator=(const XTransactionStub &) = delete;

    QObject *transactionOwner() const { return m_owner; }

    void setTransactionStub(XTransactionStub *parent);
    XTransactionStub *transactionStub() const;
    void setTransactionSource(XTransactionHost *host);
    XTransactionHost *transactionSource() const;

    // The host at the end of the chain, or null when the chain is broken.
    XTransactionHost *transactionHost() const;
    // The open transaction of the host; null when unlinked, none is open, or steps replay.
    XTransaction *transaction() const;
    // Opens a transaction on the host; null when unlinked.
    XTransaction *createTransaction(const QString &title) const;

    // Contextual steps (functions of the transaction's context). The redo step runs at once.
    // Without an open transaction nothing is recorded or run.
    void trackUndo(Contextual step);
    void trackRedo(Contextual step);
    // trackUndo(undo) followed by trackRedo(redo), recorded as one step.
    void trackUndoRedo(Contextual undo, Contextual redo);
    // Plain steps; same rules.
    void trackUndo(Plain step);
    void trackRedo(Plain step);
    // A done step: runs at commit and on every redo, not when recorded.
    void trackDone(Plain step);

    // A change of the owner's property `key` that is already in effect: neither step runs now;
    // undo runs `undo`, redo (and commit) `done`. Merged per (owner, key).
    void trackDone(const QString &key, Plain done);
    void trackUndo(const QString &key, Plain undo);

    // The undoable change of the owner's property `key`: with a transaction open, records the
    // undo step and the redo step (merged per owner and key) and runs `redo` at once; without
    // one, runs `redo` directly. The steps must capture the values, not references. Returns
    // true when the change was recorded. Refused (nothing runs) off the main thread when the
    // stub is part of a document.
    bool trackChange(const QString &key, Plain undo, Plain redo);
    // The same change recorded in `transaction`, the open one the caller found (a batch of
    // changes of one page's items asks once).
    void trackChange(XTransaction *transaction, const QString &key, Plain undo, Plain redo);
    // trackUndoRedo recorded in `transaction`, the open one the caller found (a list edit asks
    // once whether to record at all).
    void trackUndoRedo(XTransaction *transaction, Contextual undo, Contextual redo);

    // Whether the owner still lives, as the steps recorded against it see it: made on the first
    // recorded step, ended when this stub goes. Main thread only, as recording is.
    XOwnerLife *ownerLife();

private:
    // The open transaction to record in; refuses (with a warning) off the main thread.
    XTransaction *recording(const char *what) const;

    QObject *m_owner;
    XOwnerLife *m_life = nullptr;
    XTransactionStub *m_parent = nullptr;
    QPointer<QObject> m_parentOwner;
    XTransactionHost *m_source = nullptr;
    QPointer<QObject> m_sourceOwner;
};
