/*
 * Replays a committed transaction backwards or forwards through its root step, then runs its
 * refresh steps, all against the command's own context.
 */
#include "XCommand.h"

#include "XCommandStack.h"
#include "XTransactionContext.h"
#include "XTransactionStep.h"

XCommand::XCommand(const QString &title)
    : m_title(title),
      m_root(std::make_unique<XTransactionStep>()),
      m_context(std::make_unique<XTransactionContext>())
{
}

XCommand::~XCommand()
{
    // Reached when something other than the stack deletes the command; the stack clears m_stack
    // before its own deletes.
    if (m_stack)
        m_stack->forget(this);
}

void XCommand::undo()
{
    XTransactionStep::Replay replay;
    m_root->runUndo(m_context.get());
    runRefreshes();
    m_done = false;
}

void XCommand::redo()
{
    XTransactionStep::Replay replay;
    m_root->runRedo(m_context.get());
    runRefreshes();
    m_done = true;
}

void XCommand::runRefreshes() const
{
    // Refresh steps run forward after an undo too.
    for (const auto &refresh : m_refreshes)
        refresh->runForward(m_context.get());
}
