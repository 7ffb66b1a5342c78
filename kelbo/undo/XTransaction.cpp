/*
 * Records an edit as a tree of steps and turns it into one undoable command. Recording passes
 * checkOpen, then adds or finds a step under m_cursor; a redo step runs at once, with the cursor
 * on it while it runs. Refresh steps wait in a list outside the tree. Commit finishes inner
 * transactions, then either joins an outer one that is still open, or closes, runs the done and
 * refresh steps and gives the result to a linked command or the stack. Abandon reverts the tree
 * instead and drops it.
 */
#include "XTransaction.h"

#include "XCommand.h"
#include "XCommandStack.h"
#include "XMainThread.h"
#include "XTransactionContext.h"
#include "XTransactionHost.h"

#include <QJSEngine>
#include <QtDebug>

#include <utility> // for exchange

XTransaction::XTransaction(XTransactionHost *host, XTransaction *outer, const QString &title,
                           QObject *parent)
    : QObject(parent),
      m_host(host),
      m_hostOwner(host->transactionHostOwner()),
      m_outer(outer),
      m_title(title),
      m_root(std::make_unique<XTransactionStep>()),
      m_context(std::make_unique<XTransactionContext>()),
      m_cursor(m_root.get())
{
    // The transaction deletes itself through close(), so the script engine must not collect it
    // while it is open or delete it as well.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

XTransaction::~XTransaction()
{
    // Destroyed while open (its host's owner is going away): leave the host's list, record no
    // more; the document is being torn down, so nothing is reverted.
    if (m_open && host())
        host()->closed(this);
}

// m_host is a plain pointer that nothing clears; the weak pointer to its owner tells whether it
// may still be used. Callers must handle null.
XTransactionHost *XTransaction::host() const
{
    return m_hostOwner ? m_host : nullptr;
}

bool XTransaction::checkOpen(const char *what) const
{
    if (!XMainThread::check(what))
        return false;
    if (m_open)
        return true;
    qWarning() << "[FAIL] transaction" << m_title << "is finished:" << what << "ignored";
    return false;
}

// The tree owns the step; the returned pointer is only borrowed. The parent is m_root, or the step
// being run when this is called from within runAtOnce.
XTransactionStep *XTransaction::add(std::unique_ptr<XTransactionStep> step)
{
    return m_cursor->append(std::move(step));
}

void XTransaction::runAtOnce(XTransactionStep *step)
{
    // Steps recorded while this one runs become its children.
    XTransactionStep *const saved = m_cursor;
    // The cursor is saved and put back rather than reset to the root, because a running step may
    // itself record and run another: with A running B, steps recorded after B returns still belong
    // to A.
    m_cursor = step;
    step->runForward(m_context.get());
    m_cursor = saved;
}

XTransactionStep *XTransaction::keyed(QObject *owner, const QString &key, XOwnerLife *life)
{
    bool added = false;
    XTransactionStep *step = m_cursor->keyedChild(owner, life, key, &added);
    // Only a new step needs the flag; one found again was marked when it was first made here.
    if (added)
        step->revertOnAbandon = true;
    return step;
}

void XTransaction::trackUndo(QObject *owner, const QString &key, Plain step)
{
    if (!checkOpen("keyed undo step"))
        return;
    if (!owner || key.isEmpty()) {
        qWarning() << "[FAIL] keyed step without owner or key in" << m_title;
        return;
    }
    XTransactionStep *target = keyed(owner, key);
    // The first undo wins, since later ones would only restore values set within this transaction.
    if (!target->undo.isSet())
        target->undo = std::move(step);
}

void XTransaction::trackRedo(QObject *owner, const QString &key, Plain step)
{
    if (!checkOpen("keyed redo step"))
        return;
    if (!owner || key.isEmpty()) {
        qWarning() << "[FAIL] keyed step without owner or key in" << m_title;
        return;
    }
    XTransactionStep *target = keyed(owner, key);
    // The last redo replaces earlier ones, so a redo goes straight to the final value.
    target->forward = std::move(step);
    target->forwardKind = XTransactionStep::Forward::Redo;
    runAtOnce(target);
}

void XTransaction::trackDone(QObject *context, Plain step)
{
    recordDone(context, std::move(step));
}

// Unlike recordUndo, this does not mark the step for revert on abandon: the change it undoes
// belongs to a done step, which has not run yet.
void XTransaction::trackUndo(QObject *context, Plain step)
{
    if (!checkOpen("undo step"))
        return;
    auto added = std::make_unique<XTransactionStep>(context);
    added->undo = std::move(step);
    add(std::move(added));
}

void XTransaction::trackRedo(QObject *context, Plain step)
{
    recordRedo(context, std::move(step));
}

void XTransaction::refreshRedoUndo(QObject *context, Plain step)
{
    addRefresh(context, std::move(step));
}

void XTransaction::refreshDoneUndo(QObject *context, Plain step)
{
    addRefresh(context, std::move(step));
}

void XTransaction::addRefresh(QObject *context, Plain step)
{
    if (!checkOpen("refresh step"))
        return;
    auto added = std::make_unique<XTransactionStep>(context);
    added->forward = std::move(step);
    // Kept apart from the tree, so these can run after all its steps, and a transaction holding
    // nothing but refreshes still counts as empty at commit.
    m_refreshes.push_back(std::move(added));
}

// Gives an unset function when the callback cannot be called; the callers test for that and record
// nothing. The step stores `what` as a bare pointer, so it must outlive the step, as the literals
// passed here do.
XTransaction::Plain XTransaction::fromScript(const QJSValue &callback, const char *what)
{
    if (!callback.isCallable()) {
        qWarning() << "[FAIL]" << what << "callback is not callable";
        return {};
    }
    return [callback, what]() {
        const QJSValue result = QJSValue(callback).call();
        // A script error is logged and goes no further, so the remaining steps of the replay still
        // run.
        if (result.isError())
            qWarning() << "[FAIL]" << what << "callback failed:" << result.toString();
    };
}

void XTransaction::trackDone(QObject *context, const QJSValue &callback)
{
    if (Plain step = fromScript(callback, "trackDone"))
        trackDone(context, std::move(step));
}

void XTransaction::trackUndo(QObject *context, const QJSValue &callback)
{
    if (Plain step = fromScript(callback, "trackUndo"))
        trackUndo(context, std::move(step));
}

void XTransaction::refreshRedoUndo(QObject *context, const QJSValue &callback)
{
    if (Plain step = fromScript(callback, "refreshRedoUndo"))
        refreshRedoUndo(context, std::move(step));
}

void XTransaction::refreshDoneUndo(QObject *context, const QJSValue &callback)
{
    if (Plain step = fromScript(callback, "refreshDoneUndo"))
        refreshDoneUndo(context, std::move(step));
}

void XTransaction::refreshUndo(QObject *context, const QJSValue &callback)
{
    refreshRedoUndo(context, callback);
}

std::unique_ptr<XTransactionStep> XTransaction::ownedStep(QObject *owner, XOwnerLife *life)
{
    // A life guards on behalf of an owner, so without an owner it is ignored and the step is made
    // from the null owner alone.
    if (life && owner)
        return std::make_unique<XTransactionStep>(owner, life, QString());
    return std::make_unique<XTransactionStep>(owner);
}

void XTransaction::recordUndo(QObject *owner, XTransactionStep::Action &&step, XOwnerLife *life)
{
    if (!checkOpen("undo step"))
        return;
    auto added = ownedStep(owner, life);
    added->undo = std::move(step);
    // The owner has already made the change this step undoes, so abandon has to run it.
    added->revertOnAbandon = true;
    add(std::move(added));
}

void XTransaction::recordRedo(QObject *owner, XTransactionStep::Action &&step, XOwnerLife *life)
{
    if (!checkOpen("redo step"))
        return;
    auto added = ownedStep(owner, life);
    added->forward = std::move(step);
    added->forwardKind = XTransactionStep::Forward::Redo;
    // The step joins the tree before it runs, so that steps recorded during the run have a parent
    // that is already in place.
    runAtOnce(add(std::move(added)));
}

void XTransaction::recordUndoRedo(QObject *owner, XTransactionStep::Action &&undo,
                                  XTransactionStep::Action &&redo, XOwnerLife *life)
{
    if (!checkOpen("undo and redo step"))
        return;
    // One step where a list edit made two: half the steps to make, keep and replay.
    auto added = ownedStep(owner, life);
    added->undo = std::move(undo);
    added->revertOnAbandon = true;
    // Recorded as a pair, the undo would come before the redo and its children, so undoing newest
    // first would reach the children before it. The flag keeps that order now that both sides
    // share one step.
    added->undoAfterChildren = true;
    added->forward = std::move(redo);
    added->forwardKind = XTransactionStep::Forward::Redo;
    runAtOnce(add(std::move(added)));
}

void XTransaction::recordDone(QObject *owner, Plain step, XOwnerLife *life)
{
    if (!checkOpen("done step"))
        return;
    auto added = ownedStep(owner, life);
    added->forward = std::move(step);
    added->forwardKind = XTransactionStep::Forward::Done;
    // Without this flag commit would skip the walk that runs done steps, and the step would first
    // run on a redo.
    m_hasDoneSteps = true;
    add(std::move(added));
}

void XTransaction::recordKeyedUndo(QObject *owner, const QString &key, Plain step)
{
    trackUndo(owner, key, std::move(step));
}

void XTransaction::recordKeyedDone(QObject *owner, const QString &key, Plain step)
{
    if (!checkOpen("keyed done step"))
        return;
    if (!owner || key.isEmpty()) {
        qWarning() << "[FAIL] keyed step without owner or key in" << m_title;
        return;
    }
    XTransactionStep *target = keyed(owner, key);
    // Replaced and not run: after three calls for one owner and key, commit runs the third
    // function only.
    target->forward = std::move(step);
    target->forwardKind = XTransactionStep::Forward::Done;
    m_hasDoneSteps = true;
}

void XTransaction::recordChange(QObject *owner, XOwnerLife *life, const QString &key, Plain &&undo,
                                Plain &&redo)
{
    if (!checkOpen("keyed change"))
        return;
    if (!owner || key.isEmpty()) {
        qWarning() << "[FAIL] keyed step without owner or key in" << m_title;
        return;
    }
    XTransactionStep *target = keyed(owner, key, life);
    // The functions are moved into their places once: a batch records one step per item.
    if (!target->undo.isSet())
        target->undo = std::move(undo);
    // For a value going from 1 to 2 and then to 3, the calls bring undo 1 with redo 2, then undo 2
    // with redo 3. The step ends with undo 1 and redo 3.
    target->forward = std::move(redo);
    target->forwardKind = XTransactionStep::Forward::Redo;
    runAtOnce(target);
}

// Only notes the command; whether it can be joined is decided at commit. The link is weak, so a
// command destroyed before then reads as null.
void XTransaction::link(XCommand *command)
{
    if (!checkOpen("link"))
        return;
    if (command)
        m_links.append(command);
}

void XTransaction::finishInner(bool commitThem)
{
    XTransactionHost *h = host();
    // Each inner commit or abandon closes that transaction with the host, which is what moves the
    // loop on. This one must still be open here, or an inner commit would make its own command
    // instead of joining. On abandon, the inner changes are the newer ones and so have to be
    // reverted first.
    while (h && h->transaction() && h->transaction() != this && m_open) {
        XTransaction *inner = h->transaction();
        qWarning() << "[FAIL] transaction" << inner->title() << "is still open when"
                   << m_title << "finishes";
        if (commitThem)
            inner->commit();
        else
            inner->abandon();
    }
}

void XTransaction::close()
{
    // Cleared before anyone is told, so slots on finished() see a closed transaction and can
    // record nothing in it, and the destructor does not report to the host again.
    m_open = false;
    if (XTransactionHost *h = host())
        h->closed(this);
    Q_EMIT finished();
    // Deletion is deferred because commit and abandon go on using members after this returns.
    deleteLater();
}

XCommand *XTransaction::commit()
{
    if (!checkOpen("commit"))
        return nullptr;
    finishInner(true);

    if (m_outer && m_outer->isOpen()) {
        // Joins the outer transaction: its steps, refreshes, kept elements and links.
        m_outer->m_cursor->absorbChildren(*m_root);
        // The inner done steps have not run; the outer commit runs them, and finds them only if
        // this flag is passed on.
        m_outer->m_hasDoneSteps = m_outer->m_hasDoneSteps || m_hasDoneSteps;
        for (auto &refresh : m_refreshes)
            m_outer->m_refreshes.push_back(std::move(refresh));
        // Kept elements must change hands before this context dies, as its destructor disposes of
        // those it still keeps.
        m_context->moveTo(m_outer->m_context.get());
        m_outer->m_links.append(m_links);
        close();
        return nullptr;
    }

    if (m_root->isEmpty()) {
        // Nothing changed (no step was recorded, or an inner edit was abandoned): an entry
        // would undo nothing, and pushing it would drop the redo history.
        close();
        m_context.reset();
        m_root.reset();
        return nullptr;
    }

    auto command = std::unique_ptr<XCommand>(new XCommand(m_title));
    command->m_root = std::move(m_root);
    command->m_context = std::move(m_context);
    command->m_refreshes = std::move(m_refreshes);
    m_root = std::make_unique<XTransactionStep>();
    m_context = std::make_unique<XTransactionContext>();
    const bool hasDoneSteps = std::exchange(m_hasDoneSteps, false);
    // Closed before the done and refresh steps run, so whatever they trigger can no longer be
    // added to this transaction.
    close();

    {
        // Recording is off while this object lives; the block ends it before the command is joined
        // or pushed.
        XTransactionStep::Replay replay;
        if (hasDoneSteps)
            command->m_root->runDone(command->m_context.get());
        command->runRefreshes();
    }

    if (XCommand *linked = joinLinkedCommand()) {
        linked->m_root->absorbChildren(*command->m_root);
        for (auto &refresh : command->m_refreshes)
            linked->m_refreshes.push_back(std::move(refresh));
        // `command` is destroyed on return, and its context would take along the elements that the
        // linked command now needs for undo and redo.
        command->m_context->moveTo(linked->m_context.get());
        return linked;
    }

    XCommandStack *stack = host() ? host()->commandStack() : nullptr;
    XCommand *made = command.release();
    if (!stack || !stack->push(made)) {
        // Nothing will undo it: drop it (and the elements it kept) once the caller is done.
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        made->deleteLater();
    }
    return made;
}

XCommand *XTransaction::joinLinkedCommand()
{
    XCommandStack *stack = host() ? host()->commandStack() : nullptr;
    // index() counts the done commands, so with an index of 3 the latest done one is command 2.
    // The canUndo() test comes first to keep the position from falling below zero.
    XCommand *latest = stack && stack->canUndo() && !stack->isSuspended()
                           ? stack->command(stack->index() - 1)
                           : nullptr;
    XCommand *joined = nullptr;
    for (const QPointer<XCommand> &link : std::as_const(m_links)) {
        // The null test matters when there is no latest command: a destroyed link would otherwise
        // equal it and pass without the warning. Links are judged one by one, so a stale link does
        // not stop another from joining.
        if (link && link == latest)
            joined = latest;
        else
            qWarning() << "[FAIL] transaction" << m_title
                       << "cannot join a command that is not the latest done one";
    }
    return joined;
}

void XTransaction::abandon()
{
    if (!checkOpen("abandon"))
        return;
    finishInner(false);
    {
        XTransactionStep::Replay replay;
        // Runs before the context is dropped, since the steps are handed it, and under Replay, so
        // the reverting is not itself recorded.
        m_root->runRevert(m_context.get());
    }
    close();
    // Elements that only this transaction kept (inserted, then reverted) go with it.
    m_context.reset();
    m_root.reset();
}
