#pragma once

#include <cstddef>

class QObject;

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
// collects. When the outermost hold ends they are put back, and the next allocation collects
// once, if the change made that due.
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
    QV4::MemoryManager *m_manager = nullptr;
    std::size_t m_savedUsedSlots = 0;
    std::size_t m_savedOutsideLimit = 0;
    std::size_t m_heldUsedSlots = 0;
    std::size_t m_heldOutsideLimit = 0;
};
