#pragma once

#include <QPointer>

#include <cstddef>

class QQmlEngine;

namespace QV4 {
struct MemoryManager;
}

// Keeps the QML engine's garbage collector from starting in the middle of a bulk change of
// views and models (a duplication, a paste, a page view's refresh).
//
// Every collection marks the wrapper of each live view and model, so its cost grows with the
// page; and the engine starts one whenever the objects made since the last outgrow its heap.
// On a page of thousands of items one edit made enough objects for two or three collections
// of the whole page, and their share of the edit grew with the page. Held, the engine's two
// starting points (its heap slots and the memory its objects hold outside them) are moved up by
// an allowance: the larger of what the heap holds now and 64 MB, so that a runaway change still
// collects. When the outermost hold ends they are put back and, if the change made a collection
// due, one is posted to the event loop: it runs once the event that made the change is handled,
// not at some later allocation, which could fall in the middle of a pen stroke.
//
// Holds nest. A collection that runs meanwhile (an explicit one) sets the engine's own figures,
// which a hold then leaves as they are. Main thread only, as the engine is.
class MvCollectorHold
{
public:
    // Holds the collector of the engine that `context` was made in; does nothing for an object
    // made outside QML or for a null one.
    explicit MvCollectorHold(const QObject *context);
    ~MvCollectorHold();

    MvCollectorHold(const MvCollectorHold &) = delete;
    MvCollectorHold &operator=(const MvCollectorHold &) = delete;

    // The memory a held engine may add before it collects anyway, at least.
    static constexpr std::size_t AllowanceBytes = std::size_t(64) * 1024 * 1024;

private:
    // Whether the engine would collect at its next allocation.
    static bool isCollectionDue(const QV4::MemoryManager &manager);
    // Collects in `engine` from the event loop if a collection is still due then; one posted
    // collection per engine at a time.
    static void postCollection(QQmlEngine *engine);

    QPointer<QQmlEngine> m_engine;
    std::size_t m_savedUsedSlots = 0;
    std::size_t m_savedOutsideLimit = 0;
    std::size_t m_heldUsedSlots = 0;
    std::size_t m_heldOutsideLimit = 0;
};
