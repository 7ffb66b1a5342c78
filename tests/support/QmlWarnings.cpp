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
    if (previous != &QmlWarnings::handle)
        s_previous = previous;
}

QStringList QmlWarnings::take()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_messages, {});
}

void QmlWarnings::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QmlWarnings &self = instance();
        QMutexLocker lock(&self.m_mutex);
        self.m_messages.append(message);
    }
    if (s_previous)
        s_previous(type, context, message);
}
