#include "XTransactionHost.h"

#include "XCommandStack.h"
#include "XMainThread.h"
#include "XTransaction.h"
#include "XTransactionStep.h"

XTransactionHost::XTransactionHost(QObject *owner) : m_owner(owner) {}

XTransactionHost::~XTransactionHost()
{
    // The owner is going away: open transactions are dropped without reverting anything.
    const auto open = std::exchange(m_open, {});
    for (XTransaction *transaction : open)
        transaction->m_host = nullptr, transaction->m_hostOwner = nullptr;
}

XTransaction *XTransactionHost::createTransaction(const QString &title)
{
    if (!XMainThread::check("createTransaction"))
        return nullptr;
    auto *transaction = new XTransaction(this, m_open.isEmpty() ? nullptr : m_open.constLast(), title, m_owner);
    m_open.append(transaction);
    return transaction;
}

XTransaction *XTransactionHost::transaction() const
{
    // Off the main thread the open list is another thread's: there is none to join.
    if (!XMainThread::isCurrent() || m_open.isEmpty() || XTransactionStep::isReplaying())
        return nullptr;
    return m_open.constLast();
}

void XTransactionHost::setCommandStack(XCommandStack *stack)
{
    if (m_stack == stack)
        return;
    m_stack = stack;
    onCommandStackChanged();
}

void XTransactionHost::closed(XTransaction *transaction)
{
    m_open.removeOne(transaction);
}
