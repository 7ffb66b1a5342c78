#include "XTransactionContext.h"

#include <QJSEngine>
#include <QObject>

namespace {

// Which context keeps which element. One entry per kept element; main thread only.
QHash<QObject *, XTransactionContext *> &keeperOf()
{
    static QHash<QObject *, XTransactionContext *> keepers;
    return keepers;
}

} // namespace

XTransactionContext::~XTransactionContext()
{
    auto &keepers = keeperOf();
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
        // The address may have been reused by an element another context keeps now.
        const auto keeper = keepers.constFind(it.key());
        if (keeper != keepers.cend() && keeper.value() == this)
            keepers.erase(keeper);
        QObject *element = it.value().element.data();
        if (!element)
            continue;
        // A held element that script still refers to goes to the collector; one that nothing
        // refers to any more (its wrapper was collected) would never be collected: it goes
        // like a kept one. deleteLater: a command may die inside a signal handler of an element.
        if (it.value().held && qjsEngine(element))
            QJSEngine::setObjectOwnership(element, QJSEngine::JavaScriptOwnership);
        else
            element->deleteLater();
    }
}

void XTransactionContext::keep(QObject *element)
{
    take(element, false);
}

void XTransactionContext::hold(QObject *element)
{
    take(element, true);
}

void XTransactionContext::take(QObject *element, bool held)
{
    if (!element)
        return;
    auto &keepers = keeperOf();
    XTransactionContext *&keeper = keepers[element];
    if (keeper && keeper != this)
        keeper->m_kept.remove(element);
    keeper = this;
    m_kept.insert(element, Kept{QPointer<QObject>(element), held});
    QJSEngine::setObjectOwnership(element, QJSEngine::CppOwnership);
}

void XTransactionContext::reclaim(QObject *element)
{
    release(element);
}

void XTransactionContext::release(QObject *element)
{
    if (!element)
        return;
    auto &keepers = keeperOf();
    const auto it = keepers.find(element);
    if (it == keepers.end())
        return;
    it.value()->m_kept.remove(element);
    keepers.erase(it);
}

bool XTransactionContext::keeps(const QObject *element) const
{
    const auto it = m_kept.constFind(const_cast<QObject *>(element));
    return it != m_kept.cend() && !it.value().element.isNull();
}

int XTransactionContext::keptCount() const
{
    return int(m_kept.size());
}

void XTransactionContext::moveTo(XTransactionContext *other)
{
    if (!other || other == this)
        return;
    auto &keepers = keeperOf();
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
        keepers[it.key()] = other;
        other->m_kept.insert(it.key(), it.value());
    }
    m_kept.clear();
}
