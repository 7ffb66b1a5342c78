#pragma once

#include <QList>
#include <QObject>
#include <QString>

class XCommand;

// The undo history: committed commands in order, and the index that separates the done ones
// (before it) from the undone ones (from it on). Pushing a command drops the undone ones.
//
// While suspended (suspend() and resume() nest), transactions still apply their edits but a
// commit pushes nothing, so nothing of that time can be undone.
class XCommandStack : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool isSuspended READ isSuspended NOTIFY isSuspendedChanged)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(QString undoTitle READ undoTitle NOTIFY changed)
    Q_PROPERTY(QString redoTitle READ redoTitle NOTIFY changed)

public:
    explicit XCommandStack(QObject *parent = nullptr);
    ~XCommandStack() override;

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_commands.size(); }
    bool isSuspended() const { return m_suspended > 0; }
    int count() const { return int(m_commands.size()); }
    int index() const { return int(m_index); }
    QString undoTitle() const;
    QString redoTitle() const;
    // The command at `i` (0 is the oldest), null outside the range.
    XCommand *command(int i) const;

    // Undoes the latest done command; nothing when there is none or a replay is running.
    Q_INVOKABLE void undo();
    // Redoes the earliest undone command; nothing when there is none or a replay is running.
    Q_INVOKABLE void redo();
    Q_INVOKABLE void suspend();
    Q_INVOKABLE void resume();
    // Removes a command together with its effect: a done command is undone first (alone; later
    // commands stay, and their steps skip elements that are gone), then deleted.
    Q_INVOKABLE void discard(XCommand *command);
    // Deletes every command.
    Q_INVOKABLE void clear();

    // Takes a committed command: drops the undone commands and appends it. Refused (false, the
    // caller keeps the command) while suspended.
    bool push(XCommand *command);

Q_SIGNALS:
    void canUndoChanged();
    void canRedoChanged();
    void isSuspendedChanged();
    // Any change of the history: push, undo, redo, discard, clear.
    void changed();

private:
    friend class XCommand;

    // Called by a command that is being destroyed.
    void forget(XCommand *command);
    void notify(bool couldUndo, bool couldRedo);
    void deleteCommands(qsizetype from, qsizetype to);

    QList<XCommand *> m_commands;
    qsizetype m_index = 0;
    int m_suspended = 0;
    bool m_running = false;
};
