/*
 * Drives one child program through a line protocol on its standard input and output. Output
 * arrives by signal, readOutput() sorts it into answers and events, and command() and
 * waitForEvent() wait for those two lists to fill while the caller's event loop turns. start() has
 * to succeed before commands are sent, and the destructor ends the process through stop(). A
 * failed call leaves its text in m_error, which report() joins with the untaken events and the
 * stderr kept so far.
 */
#include "PeerProcess.h"

#include <QDir>
#include <QTest>

namespace {

// Past this size the oldest bytes are dropped, so a talkative program cannot fill the caller's
// memory and its latest messages remain.
constexpr qsizetype MaxStderrBytes = 1 << 20;

}  // namespace

PeerProcess::PeerProcess(const QString &name) : m_name(name)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
        m_err.append(m_process.readAllStandardError());
        if (m_err.size() > MaxStderrBytes)
            m_err.remove(0, m_err.size() - MaxStderrBytes);
    });
}

PeerProcess::~PeerProcess()
{
    // The buffers the signal handlers append to are declared after m_process and so are destroyed
    // before it; the process has to end while they still exist.
    stop();
}

bool PeerProcess::start(const QString &program, const QString &envFile, const QProcessEnvironment &extra,
                        int timeoutMs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir dir(m_dir.path());
    // The variables below name these folders, so they are made before the program starts.
    for (const char *folder : {"tmp", "home", "config"})
        dir.mkpath(QString::fromLatin1(folder));
    environment.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("MIRVALE_HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // A window on the X server the caller runs on, drawn through Mesa as the pixel tests draw.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    environment.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    // An inherited value could choose another scene graph backend and bypass the OpenGL choice
    // above.
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Applied last, so the caller's values win over both the inherited environment and the ones
    // set here.
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process.setProcessEnvironment(environment);
    m_process.start(program, {QStringLiteral("--env"), envFile});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_name + QStringLiteral(" did not start: ") + m_process.errorString();
        return false;
    }
    if (!waitForEvent(QStringLiteral("ready"), nullptr, timeoutMs)) {
        m_error = m_name + QStringLiteral(" showed no editor: ") + m_error;
        return false;
    }
    return true;
}

bool PeerProcess::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // A process that ends cuts the wait short. The condition is asked once more because the loop
    // may have stopped for that reason alone, without the awaited line.
    return QTest::qWaitFor([&] { return condition() || m_process.state() == QProcess::NotRunning; }, timeoutMs)
        && condition();
}

void PeerProcess::readOutput()
{
    m_out.append(m_process.readAllStandardOutput());
    qsizetype end;
    // Data comes in arbitrary pieces: "ok 1\neve" yields the answer "ok 1" and keeps "eve" in
    // m_out until its newline arrives. Decoding whole lines also keeps multi-byte characters
    // together.
    while ((end = m_out.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_out.left(end)).trimmed();
        m_out.remove(0, end + 1);
        if (line.startsWith(QLatin1String("event ")))
            m_events << line.mid(6);
        else if (!line.isEmpty())
            m_answers << line;
    }
}

bool PeerProcess::command(const QString &line, QString *answer, int timeoutMs)
{
    if (m_process.state() != QProcess::Running) {
        m_error = m_name + QStringLiteral(" is not running");
        return false;
    }
    // An answer that came in after an earlier command timed out would otherwise be taken for this
    // one's.
    m_answers.clear();
    m_process.write(line.toUtf8() + '\n');
    if (!waitFor([this] { return !m_answers.isEmpty(); }, timeoutMs)) {
        m_error = QStringLiteral("%1: no answer to \"%2\"%3").arg(m_name, line.left(80),
            m_process.state() == QProcess::NotRunning ? QStringLiteral(" (the program ended)") : QString());
        return false;
    }
    const QString reply = m_answers.takeFirst();
    const bool ok = reply == QLatin1String("ok") || reply.startsWith(QLatin1String("ok "));
    // Everything after the first space: "ok 3 4" gives "3 4", a bare "ok" gives an empty string.
    // On failure the caller's answer stays untouched.
    const QString rest = reply.section(QLatin1Char(' '), 1);
    if (answer && ok)
        *answer = rest;
    if (!ok)
        m_error = QStringLiteral("%1: \"%2\" failed: %3").arg(m_name, line.left(80), rest);
    return ok;
}

bool PeerProcess::waitForEvent(const QString &prefix, QStringList *words, int timeoutMs)
{
    qsizetype found = -1;
    const auto seen = [&] {
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (m_events.at(i).startsWith(prefix)) {
                found = i;
                return true;
            }
        }
        return false;
    };
    if (!waitFor(seen, timeoutMs)) {
        m_error = QStringLiteral("%1: no event \"%2\"%3").arg(m_name, prefix,
            m_process.state() == QProcess::NotRunning ? QStringLiteral(" (the program ended)") : QString());
        return false;
    }
    const QString event = m_events.at(found);
    // Takes the match and drops everything before it: with "added a", "removed b", "added c",
    // waiting for "removed" leaves only "added c". Waits therefore have to follow the order in
    // which events come.
    m_events.remove(0, found + 1);
    if (words)
        *words = event.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return true;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    // Escalates from the quit command to terminate and then kill, blocking up to 27 seconds in
    // all. The caller's event loop does not turn meanwhile.
    if (!m_process.waitForFinished(20000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString PeerProcess::stderrTail(int maxBytes) const
{
    return QString::fromUtf8(m_err.right(maxBytes));
}

QString PeerProcess::report() const
{
    // Shows at most the last 20 events: of 25, those from index 5 on. One arg() call fills all
    // places, so a percent sign in the program's output is not taken for a placeholder.
    return QStringLiteral("%1\n---- %2: events not taken ----\n%3\n---- %2: stderr (end) ----\n%4")
        .arg(m_error, m_name, m_events.mid(qMax(0, int(m_events.size()) - 20)).join(QLatin1Char('\n')), stderrTail());
}
