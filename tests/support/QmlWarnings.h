#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// Collects the warnings the QML under test prints (type errors, failed bindings, failed loads), so
// a test can check that a flow ran cleanly and not merely that it reached the right state. Qt Quick
// Test programs hand it to QML as the context property "qmlWarnings".
class QmlWarnings : public QObject
{
    Q_OBJECT

public:
    static QmlWarnings &instance();

    // Chains in front of the handler in place. The test logger puts its own in place for every
    // test case, so a test that needs the warnings of its own case calls this before it starts.
    Q_INVOKABLE void install();

    // The warnings since the last call, forgotten afterwards.
    Q_INVOKABLE QStringList take();

    // The notes below warning level that say a feature was skipped ("[SKIP]" ...) since the last
    // call, forgotten afterwards: a control that only logs such a note did nothing for the user.
    Q_INVOKABLE QStringList takeSkipNotes();

    // Whether a message comes from the platform rather than from the QML: the tests' offscreen
    // platform has no OpenGL, and the graphical effects ask once for a context to size their
    // blurs (they fall back to their defaults).
    static bool isPlatformNote(const QString &message);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QtMessageHandler s_previous = nullptr;
    QMutex m_mutex;
    QStringList m_messages;
    QStringList m_skipNotes;
};
