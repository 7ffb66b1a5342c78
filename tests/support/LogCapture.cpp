/*
 * Routes Qt's log messages into one process-wide list, guarded by a mutex because any thread may
 * log. The previous handler receives nothing during the capture and is put back by the destructor.
 */
#include "LogCapture.h"

#include <QMutex>

namespace {

QMutex logMutex;
QStringList logLines;

}  // namespace

LogCapture::LogCapture()
{
    clear();
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    QMutexLocker locker(&logMutex);
    logLines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + text);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&logMutex);
    return logLines;
}

int LogCapture::count(const QString &part) const
{
    int n = 0;
    // lines() returns a copy, so the mutex is free during the search.
    for (const QString &line : lines()) {
        if (line.contains(part))
            ++n;
    }
    return n;
}

void LogCapture::clear()
{
    QMutexLocker locker(&logMutex);
    logLines.clear();
}
