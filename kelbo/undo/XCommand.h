#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory> // for unique_ptr
#include <vector> // for vector

class XCommandStack;
class XTransactionContext;
class XTransactionStep;

// A committed transaction: its steps, the elements its steps keep alive, and its refresh steps.
// Owned by the command stack it was pushed on; it may be destroyed at any time (stack cleared,
// redo branch dropped, discarded), so holders keep a QPointer. Destroying it deletes (later) the
// elements it kept.
class XCommand : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    ~XCommand() override;

    QString title() const { return m_title; }
    // The stack that holds the command; null when none took it.
    XCommandStack *stack() const { return m_stack; }
    // Whether its effect is in the document (committed or redone, not undone).
    bool isDone() const { return m_done; }
    // The context that keeps the elements its steps dropped.
    XTransactionContext *context() const { return m_context.get(); }

private:
    friend class XTransaction;
    friend class XCommandStack;

    explicit XCommand(const QString &title);

    void undo();
    void redo();
    void runRefreshes() const;

    QString m_title;
    std::unique_ptr<XTransactionStep> m_root;
    std::unique_ptr<XTransactionContext> m_context;
    std::vector<std::unique_ptr<XTransactionStep>> m_refreshes;
    QPointer<XCommandStack> m_stack;
    bool m_done = true;
};
