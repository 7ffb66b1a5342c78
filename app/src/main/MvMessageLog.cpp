#include "MvMessageLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).fileName() : QString();
    const QString line = QStringLiteral("%1 %2 %3:%4 %5: %6\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                                  QLatin1String(levelName(type)), file)
                             .arg(context.line)
                             .arg(QLatin1String(context.function ? context.function : ""), message);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void MvMessageLog::install()
{
    qInstallMessageHandler(writeMessage);
}
