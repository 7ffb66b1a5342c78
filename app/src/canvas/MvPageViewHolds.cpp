/*
 * Maps holder objects to the page they need, answers whether a page is among them, and emits
 * released() when an entry is replaced or removed.
 */
#include "MvPageViewHolds.h"

#include "MvPageModel.h"

MvPageViewHolds::MvPageViewHolds(QObject *parent)
    : QObject(parent)
{
}

void MvPageViewHolds::hold(MvPageModel *page, QObject *holder)
{
    if (!holder)
        return;
    if (!page) {
        release(holder);
        return;
    }
    const auto found = m_pages.constFind(holder);
    if (found == m_pages.cend()) {
        // Made once per entry: a holder that switches pages keeps it.
        connect(holder, &QObject::destroyed, this, &MvPageViewHolds::release);
        m_pages.insert(holder, page);
        return;
    }
    if (found.value() == page)
        return;
    m_pages.insert(holder, page);
    Q_EMIT released();
}

void MvPageViewHolds::release(QObject *holder)
{
    // Also called from the holder's destruction: its address is only compared.
    if (!m_pages.remove(holder))
        return;
    disconnect(holder, &QObject::destroyed, this, &MvPageViewHolds::release);
    Q_EMIT released();
}

bool MvPageViewHolds::isHeld(const MvPageModel *page) const
{
    // A destroyed page leaves a null pointer in the table, which a null argument would match.
    if (!page)
        return false;
    for (const QPointer<MvPageModel> &held : m_pages) {
        if (held == page)
            return true;
    }
    return false;
}
