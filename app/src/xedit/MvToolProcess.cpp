#include "MvToolProcess.h"

#include "XEnvironment.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr double kDefaultTimeLimitSeconds = 10 * 60;
}  // namespace

MvToolProcess::MvToolProcess(QObject *parent)
    : QProcess(parent)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(configuredTimeLimit());
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (state() == QProcess::NotRunning)
            return;
        stopGroup();
        emit timedOut();
    });
    connect(this, &QProcess::finished, &m_limit, &QTimer::stop);
    // The child leads a group of its own; everything it forks joins that group, so one kill of
    // the group ends them all. setpgid is safe to call between fork and exec.
    setChildProcessModifier([] { ::setpgid(0, 0); });
}

MvToolProcess::~MvToolProcess()
{
    stopGroup();
}

QString MvToolProcess::findTool(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}

int MvToolProcess::configuredTimeLimit()
{
    bool ok = false;
    const double seconds = XEnvironment::varDeviceChoice(QStringLiteral("importing.time-limit")).toDouble(&ok);
    const double limit = ok && seconds > 0 ? seconds : kDefaultTimeLimitSeconds;
    // A day at most: QTimer takes an int of milliseconds.
    return int(std::min(limit, 24.0 * 3600) * 1000);
}

QString MvToolProcess::jobFolderTemplate(const QString &kind)
{
    QString app = XEnvironment::appName().toLower();
    if (app.isEmpty())
        app = QStringLiteral("mirvale");
    return QDir::temp().filePath(QStringLiteral("%1-%2-XXXXXX").arg(app, kind));
}

bool MvToolProcess::startTool(const QString &program, const QStringList &arguments)
{
    stopGroup();
    const QString path = findTool(program);
    if (path.isEmpty())
        return false;
    start(path, arguments, QIODevice::ReadOnly);
    if (m_limit.interval() > 0)
        m_limit.start();
    return true;
}

void MvToolProcess::stopGroup()
{
    m_limit.stop();
    if (state() == QProcess::NotRunning)
        return;
    // The killed run's finished() and errorOccurred(Crashed) belong to nobody any more.
    const QSignalBlocker blocker(this);
    killGroup();
    if (!waitForFinished(5000))
        kill();
    waitForFinished(1000);
}

void MvToolProcess::setTimeLimit(int milliseconds)
{
    m_limit.setInterval(qMax(0, milliseconds));
}

int MvToolProcess::timeLimit() const
{
    return m_limit.interval();
}

qint64 MvToolProcess::groupId() const
{
    return state() == QProcess::NotRunning ? 0 : processId();
}

void MvToolProcess::killGroup()
{
    const qint64 pid = processId();
    if (pid <= 0)
        return;
    // The child is not reaped yet (QProcess reaps it only after this), so its pid still names
    // its group. Children that left the group on their own are out of reach by design.
    if (::kill(-pid_t(pid), SIGKILL) != 0)
        kill();
}
