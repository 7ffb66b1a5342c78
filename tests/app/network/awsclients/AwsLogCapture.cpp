#include "AwsLogCapture.h"

#include <QMutexLocker>

AwsLogCapture::AwsLogCapture()
{
    s_current = this;
    s_previous = qInstallMessageHandler(&AwsLogCapture::handle);
}

AwsLogCapture::~AwsLogCapture()
{
    qInstallMessageHandler(s_previous);
    s_current = nullptr;
}

QStringList AwsLogCapture::messages() const
{
    QMutexLocker locker(&m_mutex);
    return m_messages;
}

QStringList AwsLogCapture::tagged(const QString &tag) const
{
    QStringList found;
    for (const QString &message : messages()) {
        if (message.startsWith(tag))
            found.append(message);
    }
    return found;
}

void AwsLogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_messages.clear();
}

void AwsLogCapture::handle(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (AwsLogCapture *capture = s_current) {
        QMutexLocker locker(&capture->m_mutex);
        capture->m_messages.append(message);
    }
    if (s_previous)
        s_previous(type, context, message);
}
