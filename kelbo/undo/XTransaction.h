#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory> // for unique_ptr
#include <vector> // for vector

#include "XTransactionStep.h"

class XCommand;
class XOwnerLife;
class XTransactionContext;
class XTransactionHost;

// An open edit of a document: it records the steps that undo and redo it, and becomes one
// XCommand on the host's command stack when committed.
//
// Contract:
//  - A redo step runs at once when recorded and again on every redo. Callers never apply the
//    change themselves.
//  - A done step does not run when recorded; it runs at commit and on every redo. An undo step
//    runs on every undo. Refresh steps (both kinds) run after the commit and after every undo
//    and redo, after all other steps.
//  - Keyed steps merge per (owner, key): undo brings the value back to what it was before the
//    transaction, redo to what it was at commit.
//  - A transaction opened while another is open on the same host nests: commit joins its steps
//    to the outer one (it returns null, the outer commit makes the command) and abandon reverts
//    only its own steps.
//  - abandon() reverts, newest first, every step that changed the document while open (redo
//    steps, model recording) and leaves no command. Plain undo steps recorded here, being the
//    other half of a done step that never ran, are not run.
//  - A step with a context (guard) object does nothing once that object is destroyed.
//  - Nothing is recorded while recorded steps replay (undo, redo, commit, abandon).
//
// Created by XTransactionHost::createTransaction; deletes itself (later) once finished.
class XTransaction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY finished)

public:
    using Plain = XTransactionStep::Plain;
    using Contextual = XTransactionStep::Contextual;

    ~XTransaction() override;

    QString title() const { return m_title; }
    bool isOpen() const { return m_open; }
    // The transaction this one is nested in, or null.
    XTransaction *outer() const { return m_outer; }
    XTransactionHost *host() const;

    // Keyed steps of a property of `owner`: the undo step applies the value before the change,
    // the redo step (run at once) the new value.
    void trackUndo(QObject *owner, const QString &key, Plain step);
    void trackRedo(QObject *owner, const QString &key, Plain step);

    // Steps bound to a context object (null: unbound).
    void trackDone(QObject *context, Plain step);
    void trackUndo(QObject *context, Plain step);
    void trackRedo(QObject *context, Plain step);
    void refreshRedoUndo(QObject *context, Plain step);
    void refreshDoneUndo(QObject *context, Plain step);

    // Steps from QML: `callback` is a JavaScript function, called without arguments.
    Q_INVOKABLE void trackDone(QObject *context, const QJSValue &callback);
    Q_INVOKABLE void trackUndo(QObject *context, const QJSValue &callback);
    Q_INVOKABLE void refreshRedoUndo(QObject *context, const QJSValue &callback);
    Q_INVOKABLE void refreshDoneUndo(QObject *context, const QJSValue &callback);
    // Same as refreshRedoUndo.
    Q_INVOKABLE void refreshUndo(QObject *context, const QJSValue &callback);

    // Makes this transaction undo and redo together with `command`: when, at commit, `command`
    // is the latest done command of the stack, the steps join it and commit returns it.
    // Otherwise the transaction becomes a command of its own (with a warning).
    Q_INVOKABLE void link(XCommand *command);
    // Runs the done and refresh steps and hands the command to the host's stack. Returns the
    // command (deleted later when no stack took it); null for a nested transaction, one that
    // is already finished, or one that recorded no step (it makes no command, runs no refresh
    // step and leaves the redo history alone).
    Q_INVOKABLE XCommand *commit();
    // Reverts what the transaction changed and drops it; no command is made.
    Q_INVOKABLE void abandon();

    // Recording for XTransactionStub: steps owned by a model, reverted on abandon.
    // The functions are taken by reference and moved into their step once: one held in place is
    // moved capture by capture. With `life` (the one the owner's stub keeps) the steps are
    // guarded by it instead of by a weak pointer to the owner each.
    void recordUndo(QObject *owner, XTransactionStep::Action &&step, XOwnerLife *life = nullptr);
    void recordRedo(QObject *owner, XTransactionStep::Action &&step, XOwnerLife *life = nullptr);
    // recordUndo then recordRedo in one step (the redo runs at once), undone as that pair.
    void recordUndoRedo(QObject *owner, XTransactionStep::Action &&undo,
                        XTransactionStep::Action &&redo, XOwnerLife *life = nullptr);
    void recordDone(QObject *owner, Plain step, XOwnerLife *life = nullptr);
    void recordKeyedUndo(QObject *owner, const QString &key, Plain step);
    void recordKeyedDone(QObject *owner, const QString &key, Plain step);
    // trackUndo and trackRedo of one keyed change of a stub's owner in one go, its steps guarded
    // by the life the stub keeps.
    void recordChange(QObject *owner, XOwnerLife *life, const QString &key, Plain &&undo, Plain &&redo);

Q_SIGNALS:
    void finished();

private:
    friend class XTransactionHost;

    XTransaction(XTransactionHost *host, XTransaction *outer, const QString &title,
                 QObject *parent);

    bool checkOpen(const char *what) const;
    XTransactionStep *add(std::unique_ptr<XTransactionStep> step);
    // A new unkeyed step of `owner`, guarded by `life` when given, else by the owner itself.
    static std::unique_ptr<XTransactionStep> ownedStep(QObject *owner, XOwnerLife *life);
    void runAtOnce(XTransactionStep *step);
    XTransactionStep *keyed(QObject *owner, const QString &key, XOwnerLife *life = nullptr);
    void addRefresh(QObject *context, Plain step);
    static Plain fromScript(const QJSValue &callback, const char *what);
    void finishInner(bool commitThem);
    void close();
    XCommand *joinLinkedCommand();

    XTransactionHost *m_host;
    QPointer<QObject> m_hostOwner;
    QPointer<XTransaction> m_outer;
    QString m_title;
    std::unique_ptr<XTransactionStep> m_root;
    std::unique_ptr<XTransactionContext> m_context;
    std::vector<std::unique_ptr<XTransactionStep>> m_refreshes;
    QList<QPointer<XCommand>> m_links;
    XTransactionStep *m_cursor;
    bool m_open = true;
    // Whether a done step was recorded (here or in a transaction that joined this one): commit
    // walks the steps for them only then, not through every step of an edit of many items.
    bool m_hasDoneSteps = false;
};
