/*
 * Keeps the undo history as a list and an index that moves with each replay. The calls undo(),
 * redo(), discard() and clear() check the thread, turn away calls made during a replay, and finish
 * in notify(), which compares the state before and after. Commands leave the list and lose their
 * pointer to the stack before they are deleted, so their destructors do not call back into it.
 */
#include "XCommandStack.h"

#include "XMainThread.h"

#include "XCommand.h"

#include <QJSEngine>
#include <QtDebug>

XCommandStack::XCommandStack(QObject *parent) : QObject(parent) {}

XCommandStack::~XCommandStack()
{
    // Emptying the list and clearing m_stack first keeps ~XCommand from calling forget() on a
    // stack that is being destroyed.
    const auto commands = std::exchange(m_commands, {});
    for (XCommand *command : commands) {
        command->m_stack = nullptr;
        delete command;
    }
}

QString XCommandStack::undoTitle() const
{
    return canUndo() ? m_commands.at(m_index - 1)->title() : QString();
}

QString XCommandStack::redoTitle() const
{
    return canRedo() ? m_commands.at(m_index)->title() : QString();
}

XCommand *XCommandStack::command(int i) const
{
    return i >= 0 && i < m_commands.size() ? m_commands.at(i) : nullptr;
}

void XCommandStack::undo()
{
    if (!XMainThread::check("undo"))
        return;
    if (!canUndo())
        return;
    if (m_running) {
        qWarning() << "[FAIL] undo while a command is replaying is ignored";
        return;
    }
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_running = true;
    // The index moves before the replay here but after it in redo(), so both address the same
    // entry: from index 3, undo replays entry 2, and redo replays entry 2 again and returns to 3.
    --m_index;
    m_commands.at(m_index)->undo();
    m_running = false;
    notify(couldUndo, couldRedo);
}

void XCommandStack::redo()
{
    if (!XMainThread::check("redo"))
        return;
    if (!canRedo())
        return;
    if (m_running) {
        qWarning() << "[FAIL] redo while a command is replaying is ignored";
        return;
    }
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_running = true;
    m_commands.at(m_index)->redo();
    ++m_index;
    m_running = false;
    notify(couldUndo, couldRedo);
}

void XCommandStack::suspend()
{
    if (!XMainThread::check("suspend"))
        return;
    // Only the outermost suspend() and its matching resume() change isSuspended, so only they
    // emit.
    if (++m_suspended == 1)
        Q_EMIT isSuspendedChanged();
}

void XCommandStack::resume()
{
    if (!XMainThread::check("resume"))
        return;
    if (m_suspended == 0) {
        qWarning() << "[FAIL] resume without suspend";
        return;
    }
    if (--m_suspended == 0)
        Q_EMIT isSuspendedChanged();
}

void XCommandStack::discard(XCommand *command)
{
    if (!XMainThread::check("discard"))
        return;
    const qsizetype at = m_commands.indexOf(command);
    if (!command || at < 0) {
        qWarning() << "[FAIL] discard of a command that is not on the stack";
        return;
    }
    if (m_running) {
        qWarning() << "[FAIL] discard while a command is replaying is ignored";
        return;
    }
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    // A command at or after the index is already undone, so it has no effect to reverse and is
    // just deleted.
    if (at < m_index) {
        m_running = true;
        command->undo();
        m_running = false;
    }
    deleteCommands(at, at + 1);
    notify(couldUndo, couldRedo);
}

void XCommandStack::clear()
{
    if (!XMainThread::check("clear of the command stack"))
        return;
    if (m_running) {
        qWarning() << "[FAIL] clear while a command is replaying is ignored";
        return;
    }
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    deleteCommands(0, m_commands.size());
    notify(couldUndo, couldRedo);
}

bool XCommandStack::push(XCommand *command)
{
    if (!XMainThread::check("push"))
        return false;
    if (!command || isSuspended())
        return false;
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    // With five commands and index 3, entries 3 and 4 are deleted, the new command becomes entry 3
    // and the index ends at 4.
    deleteCommands(m_index, m_commands.size());
    command->setParent(this);
    command->m_stack = this;
    // Keeps the JavaScript garbage collector from deleting a command that reaches script.
    QJSEngine::setObjectOwnership(command, QJSEngine::CppOwnership);
    m_commands.append(command);
    m_index = m_commands.size();
    notify(couldUndo, couldRedo);
    return true;
}

void XCommandStack::forget(XCommand *command)
{
    const qsizetype at = m_commands.indexOf(command);
    if (at < 0)
        return;
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_commands.removeAt(at);
    // Removing a done command shifts the later ones down by one, and the index must follow to keep
    // the same split.
    if (at < m_index)
        --m_index;
    notify(couldUndo, couldRedo);
}

void XCommandStack::deleteCommands(qsizetype from, qsizetype to)
{
    if (from >= to)
        return;
    const QList<XCommand *> doomed = m_commands.mid(from, to - from);
    m_commands.remove(from, to - from);
    // With index 4, removing entry 1 gives max(1, 3) = 3. Clearing five commands gives max(0, -1)
    // = 0, so a range that reaches past the index stops at its start.
    if (m_index > from)
        m_index = std::max(from, m_index - (to - from));
    for (XCommand *command : doomed) {
        command->m_stack = nullptr;
        delete command;
    }
}

// Callers read both flags before editing the history, since the old values cannot be recovered
// here.
void XCommandStack::notify(bool couldUndo, bool couldRedo)
{
    Q_EMIT changed();
    if (couldUndo != canUndo())
        Q_EMIT canUndoChanged();
    if (couldRedo != canRedo())
        Q_EMIT canRedoChanged();
}
