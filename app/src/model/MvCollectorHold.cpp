#include "MvCollectorHold.h"

#include <QList>
#include <QMetaObject>
#include <QQmlEngine>

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

#include <algorithm>

namespace {

// The engine's own figures: it collects when its slots exceed twice those in use after the
// last collection (once it holds more than sixteen chunks' worth), or when the memory held
// outside them passes its limit.
constexpr std::size_t OverallocationFactor = 2;
constexpr std::size_t MinimumSlotsToCollect = QV4::Chunk::AvailableSlots * 16;

std::size_t heapSlots(const QV4::MemoryManager &manager)
{
    return manager.blockAllocator.totalSlots() + manager.icAllocator.totalSlots();
}

// The engines with a collection posted and not yet run. Guarded: a posted call goes with its
// engine, and a later engine may be made at the same address.
QList<QPointer<QQmlEngine>> &postedEngines()
{
    static QList<QPointer<QQmlEngine>> engines;
    return engines;
}

} // namespace

MvCollectorHold::MvCollectorHold(const QObject *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !engine->handle())
        return;
    m_engine = engine;
    QV4::MemoryManager &manager = *engine->handle()->memoryManager;
    m_savedUsedSlots = manager.usedSlotsAfterLastFullSweep;
    m_savedOutsideLimit = manager.unmanagedHeapSizeGCLimit;

    const std::size_t total = heapSlots(manager);
    const std::size_t allowedSlots = std::max(total, AllowanceBytes / QV4::Chunk::SlotSize);
    m_heldUsedSlots =
        std::max(m_savedUsedSlots, (total + allowedSlots) / OverallocationFactor + 1);
    const std::size_t outside = manager.unmanagedHeapSize;
    m_heldOutsideLimit =
        std::max(m_savedOutsideLimit, outside + std::max(outside, AllowanceBytes));

    manager.usedSlotsAfterLastFullSweep = m_heldUsedSlots;
    manager.unmanagedHeapSizeGCLimit = m_heldOutsideLimit;
}

MvCollectorHold::~MvCollectorHold()
{
    // No engine was held, or it went meanwhile and took its memory manager with it.
    if (!m_engine || !m_engine->handle())
        return;
    QV4::MemoryManager &manager = *m_engine->handle()->memoryManager;
    // A figure that no longer reads as this hold set it was set by a collection since (or, for
    // the outside limit, by the engine passing it): the engine's own value stands.
    if (manager.usedSlotsAfterLastFullSweep == m_heldUsedSlots)
        manager.usedSlotsAfterLastFullSweep = m_savedUsedSlots;
    if (manager.unmanagedHeapSizeGCLimit == m_heldOutsideLimit)
        manager.unmanagedHeapSizeGCLimit = m_savedOutsideLimit;
    // Within an outer hold the figures are the outer hold's again, and nothing is due.
    if (isCollectionDue(manager))
        postCollection(m_engine);
}

bool MvCollectorHold::isCollectionDue(const QV4::MemoryManager &manager)
{
    if (manager.unmanagedHeapSize > manager.unmanagedHeapSizeGCLimit)
        return true;
    const std::size_t total = heapSlots(manager);
    return total > MinimumSlotsToCollect
           && manager.usedSlotsAfterLastFullSweep * OverallocationFactor < total;
}

void MvCollectorHold::postCollection(QQmlEngine *engine)
{
    QList<QPointer<QQmlEngine>> &posted = postedEngines();
    posted.removeAll(nullptr);
    if (posted.contains(engine))
        return;
    posted.append(engine);
    const QPointer<QQmlEngine> guarded(engine);
    QMetaObject::invokeMethod(
        engine,
        [guarded] {
            postedEngines().removeAll(guarded);
            if (guarded && guarded->handle()
                && isCollectionDue(*guarded->handle()->memoryManager))
                guarded->collectGarbage();
        },
        Qt::QueuedConnection);
}
