#include "XTransactionStep.h"

#include <new> // for bad_alloc

namespace {

int replayDepth = 0;

// Free blocks of the step pool, linked through their first bytes. Main thread only.
struct FreeBlock
{
    FreeBlock *next;
};
FreeBlock *freeBlocks = nullptr;
constexpr std::size_t blocksPerChunk = 64;

} // namespace

void *XTransactionStep::operator new(std::size_t size)
{
    if (size != sizeof(XTransactionStep))
        return ::operator new(size);
    if (!freeBlocks) {
        // Chunks are never returned: the pool keeps the largest command's worth of blocks.
        auto *chunk = static_cast<char *>(::operator new(sizeof(XTransactionStep) * blocksPerChunk));
        for (std::size_t i = 0; i < blocksPerChunk; ++i) {
            auto *block = reinterpret_cast<FreeBlock *>(chunk + i * sizeof(XTransactionStep));
            block->next = freeBlocks;
            freeBlocks = block;
        }
    }
    FreeBlock *block = freeBlocks;
    freeBlocks = block->next;
    return block;
}

void XTransactionStep::operator delete(void *block, std::size_t size)
{
    if (!block)
        return;
    if (size != sizeof(XTransactionStep)) {
        ::operator delete(block);
        return;
    }
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = freeBlocks;
    freeBlocks = freed;
}

void XTransactionStep::Action::run(XTransactionContext *context) const
{
    if (plain)
        plain();
    else if (contextual)
        contextual(context);
}

XTransactionStep::XTransactionStep(QObject *guard, const QString &key)
    : m_guard(guard), m_key(key), m_guarded(guard != nullptr), m_keyed(guard && !key.isEmpty())
{
}

XTransactionStep *XTransactionStep::findKeyed(const QObject *owner, const QString &key)
{
    if (!m_keyedChildren)
        return nullptr;
    const auto it = m_keyedChildren->find(owner);
    if (it == m_keyedChildren->end())
        return nullptr;
    // A destroyed owner's address may be reused by a new object: never merge into its steps.
    if (!it.value()->isAlive()) {
        m_keyedChildren->erase(it);
        return nullptr;
    }
    for (XTransactionStep *step = it.value(); step; step = step->m_nextOfOwner) {
        if (step->m_key == key)
            return step;
    }
    return nullptr;
}

XTransactionStep *XTransactionStep::append(std::unique_ptr<XTransactionStep> step)
{
    XTransactionStep *added = step.get();
    m_children.push_back(std::move(step));
    if (added->m_keyed) {
        if (!m_keyedChildren)
            m_keyedChildren = std::make_unique<QHash<const QObject *, XTransactionStep *>>();
        XTransactionStep *&head = (*m_keyedChildren)[added->m_guard.data()];
        added->m_nextOfOwner = head && head->isAlive() ? head : nullptr;
        head = added;
    }
    return added;
}

void XTransactionStep::absorb(std::unique_ptr<XTransactionStep> step)
{
    if (step->m_keyed && step->isAlive()) {
        if (XTransactionStep *earlier = findKeyed(step->m_guard.data(), step->m_key)) {
            earlier->merge(std::move(step));
            return;
        }
    }
    append(std::move(step));
}

void XTransactionStep::absorbChildren(XTransactionStep &other)
{
    auto children = std::move(other.m_children);
    other.m_children.clear();
    other.m_keyedChildren.reset();
    for (auto &child : children)
        absorb(std::move(child));
}

void XTransactionStep::merge(std::unique_ptr<XTransactionStep> later)
{
    if (!undo.isSet())
        undo = std::move(later->undo);
    if (later->forward.isSet()) {
        forward = std::move(later->forward);
        forwardKind = later->forwardKind;
    }
    revertOnAbandon = revertOnAbandon || later->revertOnAbandon;
    absorbChildren(*later);
}

void XTransactionStep::runForward(XTransactionContext *context) const
{
    if (forward.isSet() && isAlive())
        forward.run(context);
}

void XTransactionStep::runUndo(XTransactionContext *context) const
{
    if (undo.isSet() && isAlive())
        undo.run(context);
    for (auto it = m_children.crbegin(); it != m_children.crend(); ++it)
        (*it)->runUndo(context);
}

void XTransactionStep::runRedo(XTransactionContext *context) const
{
    runForward(context);
    for (const auto &child : m_children)
        child->runRedo(context);
}

void XTransactionStep::runDone(XTransactionContext *context) const
{
    if (forwardKind == Forward::Done)
        runForward(context);
    for (const auto &child : m_children)
        child->runDone(context);
}

void XTransactionStep::runRevert(XTransactionContext *context) const
{
    if (revertOnAbandon && undo.isSet() && isAlive())
        undo.run(context);
    for (auto it = m_children.crbegin(); it != m_children.crend(); ++it)
        (*it)->runRevert(context);
}

bool XTransactionStep::isReplaying()
{
    return replayDepth > 0;
}

XTransactionStep::Replay::Replay()
{
    ++replayDepth;
}

XTransactionStep::Replay::~Replay()
{
    --replayDepth;
}
