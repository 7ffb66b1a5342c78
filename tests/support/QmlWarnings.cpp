/*
 * Sits in Qt's message handler chain and sorts what passes into two lists, warnings and skip
 * notes, then hands each message to the handler it displaced, if there was one. The lists live in
 * the single instance behind its mutex, since Qt can call a handler from any thread. Collection
 * starts with install(); each take empties its list.
 */
#include "QmlWarnings.h"

#include <QMutexLocker>

#include <utility>

QmlWarnings &QmlWarnings::instance()
{
    static QmlWarnings warnings;
    return warnings;
}

void QmlWarnings::install()
{
    const QtMessageHandler previous = qInstallMessageHandler(&QmlWarnings::handle);
    // A second install() in a row gets handle back as the previous handler; storing that would
    // make handle call itself without end.
    if (previous != &QmlWarnings::handle)
        s_previous = previous;
}

QStringList QmlWarnings::take()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_messages, {});
}

QStringList QmlWarnings::takeSkipNotes()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_skipNotes, {});
}

bool QmlWarnings::isPlatformNote(const QString &message)
{
    return message == QLatin1String("This plugin does not support createPlatformOpenGLContext!");
}

void QmlWarnings::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isPlatformNote(message)) {
        // Not the QML's: passed on, not collected.
    } else if (type == QtWarningMsg || type == QtCriticalMsg) {
        QmlWarnings &self = instance();
        QMutexLocker lock(&self.m_mutex);
        self.m_messages.append(message);
    } else if (message.contains(QLatin1String("[SKIP]"))) {
        QmlWarnings &self = instance();
        QMutexLocker lock(&self.m_mutex);
        self.m_skipNotes.append(message);
    }
    // The locks above ended with their branches, so a previous handler that logs something itself
    // does not deadlock on the mutex.
    if (s_previous)
        s_previous(type, context, message);
}
