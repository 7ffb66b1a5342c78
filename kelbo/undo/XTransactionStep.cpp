/*
 * Builds and replays the tree of a transaction's steps. Each step owns its children in recording
 * order, and the walks at the end go through that tree to undo, redo, commit or revert. Keyed
 * children are also indexed by owner in a hash table, so that a repeated change of one property
 * merges into its earlier step. The table and its chains hold raw pointers into the children of
 * the same scope, so both must change together. The block pool and the replay counter are shared
 * by all steps, without locking.
 */
#include "XTransactionStep.h"

#include "XOwnerLife.h"

#include <cstdint> // for uintptr_t

namespace {

// A count and not a flag, so that a nested replay can end without ending the outer one: 1, 2, 1
// still reads as replaying.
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
    // A block fits exactly one step; a request of another size goes to the general allocator.
    // operator delete makes the same test, so memory returns to where it came from.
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

// Open-addressing table from owner to its latest keyed step; entries are never removed (a stale
// owner's entry is cleared in place). Several times faster than QHash for the one-lookup-per-
// setter pattern of a large transaction.
class XTransactionStep::OwnerTable
{
public:
    XTransactionStep *&slot(const QObject *owner)
    {
        // Counts the entry that may be added: a table of 16 stays at 11 used (48 is not above 48)
        // and doubles at 12 (52 is). Some entry is thus empty at all times, which ends the probing
        // loops. Growing moves the entries, so the returned reference holds only until the next
        // call.
        if ((m_used + 1) * 4 > m_entries.size() * 3)
            grow();
        return findOrAdd(owner);
    }

    XTransactionStep *find(const QObject *owner) const
    {
        if (m_entries.empty())
            return nullptr;
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t i = hash(owner) & mask;; i = (i + 1) & mask) {
            const Entry &entry = m_entries[i];
            if (entry.owner == owner)
                return entry.step;
            // Since entries are never removed, an empty one proves the owner absent: adding it
            // would have used this place.
            if (!entry.owner)
                return nullptr;
        }
    }

private:
    struct Entry
    {
        const QObject *owner = nullptr;
        XTransactionStep *step = nullptr;
    };

    static std::size_t hash(const QObject *owner)
    {
        // The multiplication comes before the last shift, which drops the low 20 bits of the
        // product so that the mask picks from better mixed ones.
        return (reinterpret_cast<std::uintptr_t>(owner) >> 4) * 0x9E3779B97F4A7C15ull >> 20;
    }

    XTransactionStep *&findOrAdd(const QObject *owner)
    {
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t i = hash(owner) & mask;; i = (i + 1) & mask) {
            Entry &entry = m_entries[i];
            if (entry.owner == owner)
                return entry.step;
            if (!entry.owner) {
                entry.owner = owner;
                ++m_used;
                return entry.step;
            }
        }
    }

    void grow()
    {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(old.empty() ? 16 : old.size() * 2, Entry());
        m_used = 0;
        for (const Entry &entry : old) {
            if (entry.owner)
                findOrAdd(entry.owner) = entry.step;
        }
    }

    std::vector<Entry> m_entries;
    std::size_t m_used = 0;
};

XTransactionStep::XTransactionStep() = default;

XTransactionStep::~XTransactionStep()
{
    if (m_life)
        m_life->deref();
}

// m_guarded remembers that a guard was given, because a QPointer cleared by destruction looks like
// one never set. A key without a guard does not make the step keyed.
XTransactionStep::XTransactionStep(QObject *guard, const QString &key)
    : m_guard(guard), m_key(key), m_guarded(guard != nullptr), m_keyed(guard && !key.isEmpty())
{
}

XTransactionStep::XTransactionStep(QObject *owner, XOwnerLife *life, const QString &key)
    : m_key(key), m_guarded(true), m_keyed(owner && !key.isEmpty()), m_lifeOwner(owner), m_life(life)
{
    // The count keeps the life readable after the owner's stub is gone; the destructor gives it
    // back. `life` must not be null.
    m_life->ref();
}

bool XTransactionStep::isAlive() const
{
    if (!m_guarded)
        return true;
    return m_life ? m_life->isAlive() : !m_guard.isNull();
}

QObject *XTransactionStep::guardObject() const
{
    if (m_life)
        return m_life->isAlive() ? m_lifeOwner : nullptr;
    return m_guard.data();
}

XTransactionStep *XTransactionStep::findKeyed(const QObject *owner, const QString &key)
{
    if (!m_keyedChildren)
        return nullptr;
    XTransactionStep *head = m_keyedChildren->find(owner);
    if (!head)
        return nullptr;
    // A destroyed owner's address may be reused by a new object: never merge into its steps.
    if (!head->isAlive()) {
        m_keyedChildren->slot(owner) = nullptr;
        return nullptr;
    }
    for (XTransactionStep *step = head; step; step = step->m_nextOfOwner) {
        if (step->m_key == key)
            return step;
    }
    return nullptr;
}

XTransactionStep *XTransactionStep::keyedChild(QObject *owner, XOwnerLife *life, const QString &key,
                                               bool *added)
{
    if (!m_keyedChildren)
        m_keyedChildren = std::make_unique<OwnerTable>();
    // One lookup finds the owner's steps and is where a new one goes.
    XTransactionStep *&head = m_keyedChildren->slot(owner);
    // A destroyed owner's address may be reused by a new object: never merge into its steps.
    if (head && !head->isAlive())
        head = nullptr;
    for (XTransactionStep *step = head; step; step = step->m_nextOfOwner) {
        if (step->m_key == key) {
            *added = false;
            return step;
        }
    }
    auto made = life ? std::make_unique<XTransactionStep>(owner, life, key)
                     : std::make_unique<XTransactionStep>(owner, key);
    // `head` refers to the table's own entry: after keys "x" and "y" it points to y, whose next is
    // x. Moving the unique_ptr into m_children does not move the step, so the raw pointer stays
    // valid.
    made->m_nextOfOwner = head;
    head = made.get();
    m_children.push_back(std::move(made));
    *added = true;
    return head;
}

XTransactionStep *XTransactionStep::append(std::unique_ptr<XTransactionStep> step)
{
    XTransactionStep *added = step.get();
    m_children.push_back(std::move(step));
    if (added->m_keyed) {
        if (!m_keyedChildren)
            m_keyedChildren = std::make_unique<OwnerTable>();
        XTransactionStep *&head = m_keyedChildren->slot(added->guardObject());
        added->m_nextOfOwner = head && head->isAlive() ? head : nullptr;
        head = added;
    }
    return added;
}

void XTransactionStep::absorb(std::unique_ptr<XTransactionStep> step)
{
    // A merged change keeps the earlier step's place among its siblings, so the first change of a
    // key decides when it replays.
    if (step->m_keyed && step->isAlive()) {
        if (XTransactionStep *earlier = findKeyed(step->guardObject(), step->m_key)) {
            earlier->merge(std::move(step));
            return;
        }
    }
    append(std::move(step));
}

void XTransactionStep::absorbChildren(XTransactionStep &other)
{
    if (m_children.empty()) {
        // Nothing here to merge with, and the other scope's living keyed steps are already one
        // per owner and key: its steps and their table move as they are. A nested edit of many
        // items joins its outer one without a lookup, and a table regrown, per step.
        m_children = std::move(other.m_children);
        m_keyedChildren = std::move(other.m_keyedChildren);
        other.m_children.clear();
        return;
    }
    auto children = std::move(other.m_children);
    other.m_children.clear();
    // The old table points at steps that merging may destroy; append links the survivors into this
    // scope's table.
    other.m_keyedChildren.reset();
    for (auto &child : children)
        absorb(std::move(child));
}

// A change from 1 to 2 merged with a later one from 2 to 5 gives a step whose undo restores 1 and
// whose forward side sets 5. A side the later step lacks stays as it was.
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

// Each guard is checked just before its action, as a step replayed earlier may have destroyed the
// object. A dead guard silences this step only; its children still run under their own guards.
void XTransactionStep::runUndo(XTransactionContext *context) const
{
    if (!undoAfterChildren && undo.isSet() && isAlive())
        undo.run(context);
    for (auto it = m_children.crbegin(); it != m_children.crend(); ++it)
        (*it)->runUndo(context);
    if (undoAfterChildren && undo.isSet() && isAlive())
        undo.run(context);
}

void XTransactionStep::runRedo(XTransactionContext *context) const
{
    runForward(context);
    for (const auto &child : m_children)
        child->runRedo(context);
}

void XTransactionStep::runDone(XTransactionContext *context) const
{
    // Redo steps already ran when recorded, and running them at commit would apply them twice.
    // Their children are visited all the same, as a done step may be nested there.
    if (forwardKind == Forward::Done)
        runForward(context);
    for (const auto &child : m_children)
        child->runDone(context);
}

void XTransactionStep::runRevert(XTransactionContext *context) const
{
    // A step that does not revert still passes the walk on, since each child has its own flag.
    const bool reverts = revertOnAbandon && undo.isSet() && isAlive();
    if (reverts && !undoAfterChildren)
        undo.run(context);
    for (auto it = m_children.crbegin(); it != m_children.crend(); ++it)
        (*it)->runRevert(context);
    if (reverts && undoAfterChildren)
        undo.run(context);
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
