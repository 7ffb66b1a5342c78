#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "XCommandStack.h"

class QObject;
class XTransaction;

// The end of a transaction chain (the document): it opens transactions and hands the committed
// ones to its command stack. A second base of a QObject, the owner.
class XTransactionHost
{
public:
    explicit XTransactionHost(QObject *owner);
    virtual ~XTransactionHost();

    XTransactionHost(const XTransactionHost &) = delete;
    XTransactionHost &operator=(const XTransactionHost &) = delete;

    QObject *transactionHostOwner() const { return m_owner; }

    // Opens a transaction; nested in the open one, if any. Null only off the main thread
    // (refused with a "[FAIL]" warning).
    XTransaction *createTransaction(const QString &title);
    // The innermost open transaction; null when none is open, while steps replay, or off the
    // main thread.
    XTransaction *transaction() const;

    XCommandStack *commandStack() const { return m_stack; }
    void setCommandStack(XCommandStack *stack);

protected:
    // Called after the command stack changed (owners emit their change signal here).
    virtual void onCommandStackChanged() {}

private:
    friend class XTransaction;

    void closed(XTransaction *transaction);

    QObject *m_owner;
    QPointer<XCommandStack> m_stack;
    QList<XTransaction *> m_open;
};
