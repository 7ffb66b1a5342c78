/*
 * Runs a Python script as a child process and talks to it in lines: one compact JSON object per
 * command on its standard input, one answer line on its standard output. start() has to succeed
 * first, since it consumes the line that announces readiness. After that the public operations
 * build a JSON object and pass it to command(), which blocks until the answer arrives or time runs
 * out. A failed start or command leaves its reason in m_error.
 */
#include "ShadowService.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// Debian's interpreter, which has paho-mqtt, before whatever comes first in PATH.
QString python()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Waits for one line on the process's output.
QByteArray readLine(QProcess &process, int ms)
{
    // One deadline covers the whole wait, so output that trickles in without a newline cannot
    // prolong it.
    QDeadlineTimer deadline(ms);
    while (!process.canReadLine()) {
        // Buffered lines are tried first, so a line written just before the process ended is still
        // returned. An empty result means timeout, exit or a blank line.
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return {};
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return process.readLine().trimmed();
}

}  // namespace

ShadowService::~ShadowService()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the standard input gives the service end of input and up to 3 s to exit by itself
    // before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString ShadowService::scriptPath()
{
    return QStringLiteral(MIRVALE_SHADOW_SERVICE);
}

bool ShadowService::start(int mqttPort)
{
    // Error output stays out of the answer lines; it is read only to explain a failed start.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(python(), {scriptPath(), QStringLiteral("--port"), QString::number(mqttPort)});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("the shadow service did not start: ") + m_process.errorString();
        return false;
    }
    const QByteArray line = readLine(m_process, 15000);
    if (line != "ready") {
        m_error = QStringLiteral("the shadow service is not ready: %1 %2")
                      .arg(QString::fromUtf8(line), QString::fromUtf8(m_process.readAllStandardError()));
        return false;
    }
    return true;
}

QString ShadowService::error() const
{
    return m_error;
}

bool ShadowService::command(QJsonObject command, QByteArray *answer)
{
    const int id = m_nextId++;
    command.insert(QStringLiteral("id"), id);
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    const QByteArray line = readLine(m_process, 10000);
    // With id 7 the answer must begin with "ok 7", or with "doc 7" when the caller wants a
    // document; what follows that prefix is the document's JSON.
    const QByteArray expected = (answer ? "doc " : "ok ") + QByteArray::number(id);
    if (!line.startsWith(expected)) {
        m_error = QStringLiteral("the shadow service answered: ") + QString::fromUtf8(line);
        return false;
    }
    if (answer)
        *answer = line.mid(expected.size()).trimmed();
    return true;
}

bool ShadowService::setDelay(int ms)
{
    return command({{QStringLiteral("op"), QStringLiteral("delay")}, {QStringLiteral("ms"), ms}});
}

bool ShadowService::seed(const QString &thing, const QJsonObject &desired, const QJsonObject &reported)
{
    QJsonObject seed{{QStringLiteral("op"), QStringLiteral("seed")}, {QStringLiteral("thing"), thing},
                     {QStringLiteral("desired"), desired}};
    // An empty reported state is left out of the command altogether, not sent as an empty object.
    if (!reported.isEmpty())
        seed.insert(QStringLiteral("reported"), reported);
    return command(seed);
}

bool ShadowService::update(const QString &thing, const QJsonObject &state)
{
    return command({{QStringLiteral("op"), QStringLiteral("update")}, {QStringLiteral("thing"), thing},
                    {QStringLiteral("state"), state}});
}

bool ShadowService::remove(const QString &thing)
{
    return command({{QStringLiteral("op"), QStringLiteral("delete")}, {QStringLiteral("thing"), thing}});
}

QJsonObject ShadowService::document(const QString &thing)
{
    QByteArray answer;
    if (!command({{QStringLiteral("op"), QStringLiteral("document")}, {QStringLiteral("thing"), thing}}, &answer))
        return {};
    // An answer that does not parse as a JSON object also ends up as an empty object.
    return QJsonDocument::fromJson(answer).object();
}
