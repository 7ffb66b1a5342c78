#pragma once

#include <QHash>
#include <QPointer>

class QObject;

// Keeps alive the elements that the steps of one transaction drop from a list, so that undo and
// redo can put the same objects back. The transaction owns its context, and the committed command
// takes it over: a kept element lives exactly as long as the command that may re-insert it.
//
// Keeping does not re-parent the element. Re-parenting costs Qt a scan of the old parent's
// children, which made undoing a large insert quadratic; the element therefore stays a child of
// its list while kept, and the context deletes it (later) when the context is destroyed and the
// element was not reclaimed in between.
//
// An element is kept by at most one context in the program. `release` drops any context's claim,
// so an element that outside code adds to a list again can never be deleted under that list by a
// command that dies later; the list models release every element they adopt.
//
// Main thread only.
class XTransactionContext
{
public:
    XTransactionContext() = default;
    ~XTransactionContext();

    XTransactionContext(const XTransactionContext &) = delete;
    XTransactionContext &operator=(const XTransactionContext &) = delete;

    // Takes over an element that a step drops; gives it C++ ownership so the QML collector
    // leaves it alone. Null is ignored. An element kept by another context moves to this one.
    void keep(QObject *element);

    // Keeps alive an element that a step handed to script without a parent (a take for QML):
    // C++ ownership while the context may still put it back. When the context is destroyed and
    // script still refers to the element, it gets JavaScript ownership again and the collector
    // frees it once unreferenced; otherwise it is deleted as a kept one. Otherwise as keep().
    void hold(QObject *element);

    // Hands a kept element back before a step re-inserts it; the caller owns it from now on.
    // Also drops the claim of any other context, so it is safe for any element.
    void reclaim(QObject *element);

    // Drops whatever context keeps the element; nothing happens when none does.
    static void release(QObject *element);

    bool keeps(const QObject *element) const;
    int keptCount() const;

    // Moves every element this context keeps into `other` (a nested transaction joining its
    // outer one).
    void moveTo(XTransactionContext *other);

private:
    struct Kept
    {
        QPointer<QObject> element;
        bool held = false; // belongs to the collector once the context lets go
    };

    void take(QObject *element, bool held);

    QHash<QObject *, Kept> m_kept;
};
