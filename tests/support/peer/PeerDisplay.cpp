#include "PeerDisplay.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

// The pause between two keys typed: the program sees them as separate presses.
constexpr int TypeDelayMs = 30;

}  // namespace

PeerDisplay::~PeerDisplay()
{
    stop();
}

bool PeerDisplay::toolsInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool PeerDisplay::start(int width, int height)
{
    // The server picks a free display number itself and writes it on the descriptor named by
    // -displayfd, here its standard output; no listening on TCP, no access control file.
    // A test that dies leaves no server behind: the server is told to end with it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray number;
    const bool told = QTest::qWaitFor([&] {
        number += m_server.readAllStandardOutput();
        return number.contains('\n') || m_server.state() == QProcess::NotRunning;
    }, 20000);
    if (!told || !number.contains('\n')) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

void PeerDisplay::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

bool PeerDisplay::xdotool(const QStringList &arguments, QString *output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error = QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(QLatin1Char(' ')),
                                                             QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return true;
}

bool PeerDisplay::focus(const QString &windowId)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
}

bool PeerDisplay::click(const QPoint &point)
{
    // The pointer rests on the spot first, as a hand's does, so that the press is not the first
    // the item hears of it.
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()), QString::number(point.y())}))
        return false;
    QTest::qWait(100);
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool PeerDisplay::drag(const QList<QPoint> &points)
{
    if (points.isEmpty())
        return false;
    // One xdotool run for the whole gesture: the moves follow each other at a hand's pace.
    QStringList arguments{QStringLiteral("mousemove"), QString::number(points.constFirst().x()),
                          QString::number(points.constFirst().y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
    for (qsizetype i = 1; i < points.size(); ++i) {
        arguments << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
                  << QString::number(points.at(i).x()) << QString::number(points.at(i).y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

bool PeerDisplay::type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(TypeDelayMs), text});
}

bool PeerDisplay::key(const QString &name)
{
    return xdotool({QStringLiteral("key"), name});
}

QStringList PeerDisplay::windowsNamed(const QString &title)
{
    QString output;
    // A search that finds nothing ends with status 1: no window is no failure here, and leaves
    // the last error as it was.
    const QString error = m_error;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--name"), title}, &output)) {
        m_error = error;
        return {};
    }
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
