#include "MvCollectorHold.h"

#include <QQmlEngine>

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

#include <algorithm>

MvCollectorHold::MvCollectorHold(const QObject *context)
{
    const QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !engine->handle())
        return;
    m_manager = engine->handle()->memoryManager;
    QV4::MemoryManager &manager = *m_manager;
    m_savedUsedSlots = manager.usedSlotsAfterLastFullSweep;
    m_savedOutsideLimit = manager.unmanagedHeapSizeGCLimit;

    // The engine collects when its slots exceed twice those in use after the last collection,
    // or when the memory held outside them passes its limit.
    const std::size_t heapSlots = manager.blockAllocator.totalSlots() + manager.icAllocator.totalSlots();
    const std::size_t allowedSlots = std::max(heapSlots, AllowanceBytes / QV4::Chunk::SlotSize);
    m_heldUsedSlots = std::max(m_savedUsedSlots, (heapSlots + allowedSlots) / 2 + 1);
    const std::size_t outside = manager.unmanagedHeapSize;
    m_heldOutsideLimit =
        std::max(m_savedOutsideLimit, outside + std::max(outside, AllowanceBytes));

    manager.usedSlotsAfterLastFullSweep = m_heldUsedSlots;
    manager.unmanagedHeapSizeGCLimit = m_heldOutsideLimit;
}

MvCollectorHold::~MvCollectorHold()
{
    if (!m_manager)
        return;
    // A figure that no longer reads as this hold set it was set by a collection since (or, for
    // the outside limit, by the engine passing it): the engine's own value stands.
    if (m_manager->usedSlotsAfterLastFullSweep == m_heldUsedSlots)
        m_manager->usedSlotsAfterLastFullSweep = m_savedUsedSlots;
    if (m_manager->unmanagedHeapSizeGCLimit == m_heldOutsideLimit)
        m_manager->unmanagedHeapSizeGCLimit = m_savedOutsideLimit;
}
