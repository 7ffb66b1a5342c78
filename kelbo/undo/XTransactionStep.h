#pragma once

#include <QPointer>
#include <QString>

#include <cstddef> // for size_t
#include <memory>  // for unique_ptr
#include <vector>  // for vector

#include "XStepCallable.h"
#include "XStepFunction.h"

class XOwnerLife;
class XTransactionContext;

// One recorded step of a transaction, and the scope of the steps recorded while it ran.
//
// A step has an undo side and a forward side. The forward side is a redo step (ran once when it
// was recorded; runs again on every redo) or a done step (runs at commit and on every redo).
// Steps recorded while another step runs are that step's children. Replaying keeps this order:
//  - undo: siblings in reverse order, each step before its children;
//  - redo and commit: siblings in order, each step before its children.
// So a setter whose apply re-derives content (and records the exact derived values as children)
// is undone by first re-deriving and then restoring the exact values, never the other way round.
//
// Keyed steps (an owner object and a key) merge within one scope: the first undo side and the
// last forward side are kept, and the children of both merge in turn. A step with a guard object
// does nothing once the guard is destroyed; keyed steps are guarded by their owner.
//
// Internal to the undo engine: transactions and commands hold the trees, nothing else does.
class XTransactionStep
{
public:
    using Plain = XStepFunction<void()>;
    using Contextual = XStepFunction<void(XTransactionContext *)>;

    enum class Forward : quint8 { None, Redo, Done };

    // One side of a step: a plain function or a function of the transaction's context, held in
    // place when small (a step is recorded per item of a batch edit).
    using Action = XStepCallable;

    XTransactionStep();
    XTransactionStep(QObject *guard, const QString &key = QString());
    // A step of `owner`'s, guarded by the owner's life as its stub keeps it (see XOwnerLife).
    XTransactionStep(QObject *owner, XOwnerLife *life, const QString &key);
    ~XTransactionStep();

    XTransactionStep(const XTransactionStep &) = delete;
    XTransactionStep &operator=(const XTransactionStep &) = delete;

    // Steps come from a pool of fixed-size blocks: a transaction records one per edit, and the
    // general allocator (growing and trimming the heap around every large command) made
    // recording several times dearer than the edit itself. The pool keeps its peak size.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    Action undo;
    Action forward;
    Forward forwardKind = Forward::None;
    // Whether abandoning the transaction runs the undo side: true for the steps that revert a
    // change in effect while the transaction is open (model recording, keyed steps); false for
    // the undo half of a caller's done/undo pair, whose done half never ran.
    bool revertOnAbandon = false;
    // Whether the undo side runs after the children's undo instead of before: a step that
    // stands for an undo step followed by a redo step (one edit of a list) is undone as that
    // pair would be, the children of the redo first.
    bool undoAfterChildren = false;

    bool isKeyed() const { return m_keyed; }
    // False once the guard object is gone; steps without a guard are always alive.
    bool isAlive() const;

    // The keyed step of this scope for (owner, key), or null.
    XTransactionStep *findKeyed(const QObject *owner, const QString &key);
    // The keyed step of this scope for (owner, key); when there is none, a new one (guarded by
    // `owner`, which must not be null, or by `life` when given) is added at the end and *added
    // is set.
    XTransactionStep *keyedChild(QObject *owner, XOwnerLife *life, const QString &key, bool *added);
    // Adds a child at the end of this scope and returns it.
    XTransactionStep *append(std::unique_ptr<XTransactionStep> step);
    // Adds a child, merging it into this scope's keyed step for the same owner and key.
    void absorb(std::unique_ptr<XTransactionStep> step);
    // Moves every child of `other` into this scope (with keyed merging); `other` ends empty.
    void absorbChildren(XTransactionStep &other);

    bool isEmpty() const { return m_children.empty(); }

    void runUndo(XTransactionContext *context) const;
    void runRedo(XTransactionContext *context) const;
    void runDone(XTransactionContext *context) const;
    void runRevert(XTransactionContext *context) const;
    // The forward side of this step alone, without its children.
    void runForward(XTransactionContext *context) const;

    // True while recorded steps replay (undo, redo, commit's done steps, abandon): nothing may
    // be recorded then, so hosts report no open transaction.
    static bool isReplaying();

    // Marks a replay for its lifetime; nests.
    class Replay
    {
    public:
        Replay();
        ~Replay();
        Replay(const Replay &) = delete;
        Replay &operator=(const Replay &) = delete;
    };

private:
    void merge(std::unique_ptr<XTransactionStep> later);
    // The guard object while it lives, else null.
    QObject *guardObject() const;

    QPointer<QObject> m_guard;
    QString m_key;
    bool m_guarded = false;
    bool m_keyed = false;
    std::vector<std::unique_ptr<XTransactionStep>> m_children;
    // Keyed children by owner: the latest keyed child of each owner, chained through
    // m_nextOfOwner to the owner's other keys (an owner rarely has more than a few).
    class OwnerTable;
    std::unique_ptr<OwnerTable> m_keyedChildren;
    XTransactionStep *m_nextOfOwner = nullptr;
    // Guarded by an owner's life instead: the owner, and its life (counted while held).
    QObject *m_lifeOwner = nullptr;
    XOwnerLife *m_life = nullptr;
};
