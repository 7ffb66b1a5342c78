/*
 * Runs one desktop calculator as a child process and steers its X window by starting xdotool and
 * wmctrl as short-lived helpers. State lives in two members: m_process, set while a child exists,
 * and m_window, nonzero once the window has been found. open() starts the child and the m_poll
 * timer, pollWindow() searches until onWindowFound() stores the id, and only then do show(),
 * hide() and close() act. Each helper goes through runTool(), whose answer arrives later from the
 * event loop, so callbacks and delayed steps check the state again before they use it.
 */
#include "MvCalculator.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

namespace {

// wmctrl gets the window id in hexadecimal: 60817415 becomes "0x3a00007". The xdotool calls pass
// the same id in decimal.
QString windowArgument(quint64 window)
{
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

} // namespace

MvCalculator::MvCalculator(QObject *parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    // The timer is only set up here; open() starts it, and it repeats every 100 ms until something
    // stops it.
    m_poll->setInterval(PollMs);
    connect(m_poll, &QTimer::timeout, this, &MvCalculator::pollWindow);
}

MvCalculator::~MvCalculator()
{
    // Blocks for at most two waits of 2000 ms each: one after the polite request, one after the
    // kill.
    if (!isRunning())
        return;
    // Ours alone: the child we started, never anything found by name.
    m_process->disconnect(this);
    // The handlers are disconnected first, because the waits below would otherwise run the
    // finished handler and emit finished() from an object that is being destroyed.
    m_process->terminate();
    if (!m_process->waitForFinished(CloseGraceMs))
        m_process->kill();
    // After a kill this wait collects the ended child; if the child has already finished it
    // returns at once.
    m_process->waitForFinished(CloseGraceMs);
}

QString MvCalculator::findProgram()
{
    for (const auto &name : {QStringLiteral("galculator"), QStringLiteral("gnome-calculator")}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool MvCalculator::isRunning() const
{
    // A child that is still starting counts as running, so a second open() in that moment does not
    // start another one.
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 MvCalculator::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

bool MvCalculator::isShowable() const
{
    return isRunning() && m_window != 0;
}

void MvCalculator::open()
{
    // Restarted on every open, and pollWindow() measures its limit from here: a second open()
    // after 3000 ms lets the search go on until 8000 ms after the first.
    m_sinceOpen.start();
    if (isShowable()) {
        show();
        return;
    }
    if (isRunning()) {
        // Started, its window not seen yet: look again for another 5000 ms.
        m_poll->start();
        return;
    }
    const QString program = findProgram();
    if (program.isEmpty()) {
        qInfo() << "[SKIP] no calculator: install galculator";
        return;
    }

    // Kept for sendModeKey(), which decides by the program's file name whether the key applies.
    m_program = program;
    m_window = 0;
    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handler captures its own process and compares it with m_process, so a late signal from
    // an earlier child can not clear the state of a newer one.
    connect(process, &QProcess::finished, this, [this, process] {
        process->deleteLater();
        if (m_process != process)
            return;
        m_process = nullptr;
        m_window = 0;
        m_poll->stop();
        Q_EMIT finished();
    });
    // QProcess emits no finished() for a program that failed to start, so this path has to clean
    // up by itself. Other errors are left alone: a crash, for example, is followed by finished().
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning() << "[FAIL] calculator could not start:" << m_program;
        process->deleteLater();
        if (m_process == process)
            m_process = nullptr;
        m_poll->stop();
    });
    // Set before start(), so that the handlers above find the process they belong to.
    m_process = process;
    process->start();
    // Without xdotool the calculator still runs, but m_window stays 0, so show(), hide() and
    // close() do nothing for it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        qInfo() << "[SKIP] calculator window can not be kept above: install xdotool";
        return;
    }
    m_poll->start();
}

void MvCalculator::pollWindow()
{
    // Also ends the polling when the child could not start or has gone since the last tick.
    if (!isRunning() || m_window != 0) {
        m_poll->stop();
        return;
    }
    if (m_sinceOpen.elapsed() > CatchWindowMs) {
        m_poll->stop();
        qWarning() << "[FAIL] calculator window not seen within" << CatchWindowMs << "ms";
        return;
    }
    // A search can take longer than the 100 ms between ticks; the flag keeps a second xdotool from
    // starting beside the first.
    if (m_searching)
        return;
    m_searching = true;
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(m_process->processId())},
            [this](const QByteArray &output) {
                // Cleared before any return, or no later tick could search again. runTool() calls
                // back on a missing tool and a failed start too, so the flag does not stay set.
                m_searching = false;
                // The search ran while the event loop went on: the child may have ended or the
                // time run out since it was started.
                if (m_window != 0 || !isRunning() || m_sinceOpen.elapsed() > CatchWindowMs)
                    return;
                // xdotool prints one decimal id per line and the last is taken:
                // "41943041\n41943050\n" gives 41943050. Empty output still splits into one empty
                // entry, so constLast() is valid, the conversion fails and the next tick searches
                // again.
                const QList<QByteArray> lines = output.trimmed().split('\n');
                bool ok = false;
                const quint64 window = lines.constLast().trimmed().toULongLong(&ok);
                if (ok && window != 0)
                    onWindowFound(window);
            });
}

void MvCalculator::onWindowFound(quint64 window)
{
    m_poll->stop();
    // Stored before the calls below, since keepAbove() and the listeners of windowFound() read it.
    m_window = window;
    keepAbove();
    // The key waits 500 ms to give the new window time to take input; sendModeKey() checks again
    // that the child is still there.
    QTimer::singleShot(ModeKeyDelayMs, this, &MvCalculator::sendModeKey);
    Q_EMIT windowFound(window);
}

void MvCalculator::keepAbove()
{
    runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"),
                                       windowArgument(m_window), QStringLiteral("-b"),
                                       QStringLiteral("add,above")});
}

void MvCalculator::sendModeKey()
{
    // galculator's scientific mode; other calculators keep the mode the user left them in. The
    // key goes to our calculator's window only, never to whatever has the focus.
    if (!isShowable() || QFileInfo(m_program).fileName() != QLatin1String("galculator"))
        return;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                        QString::number(m_window), QStringLiteral("ctrl+s")});
}

void MvCalculator::show()
{
    if (!isShowable())
        return;
    // Raising waits for the mapping to finish, because window managers drop a window's state,
    // "above" included, when it is withdrawn.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmap"), QString::number(m_window)},
            [this](const QByteArray &) { keepAbove(); });
    QTimer::singleShot(ModeKeyDelayMs, this, &MvCalculator::sendModeKey);
}

void MvCalculator::hide()
{
    if (!isShowable())
        return;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), QString::number(m_window)});
}

void MvCalculator::close()
{
    if (!isShowable())
        return;
    // This only asks the window to close, as its close button would; the calculator may take its
    // time or refuse.
    runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                       windowArgument(m_window)});
    // Without a window manager (or when the calculator ignores the request) our own child ends.
    const QPointer<QProcess> process = m_process;
    QTimer::singleShot(CloseGraceMs, this, [process] {
        if (process && process->state() != QProcess::NotRunning)
            process->terminate();
    });
}

void MvCalculator::runTool(const QString &tool, const QStringList &arguments,
                           std::function<void(const QByteArray &output)> done)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qInfo() << "[SKIP] calculator helper missing:" << tool;
        // Called from the event loop rather than directly, so done runs after runTool() has
        // returned here as well.
        if (done)
            QTimer::singleShot(0, this, [done] { done({}); });
        return;
    }
    auto *process = new QProcess(this);
    process->setStandardErrorFile(QProcess::nullDevice());
    // The exit code is not looked at: a helper that fails simply hands over whatever it printed,
    // often nothing.
    connect(process, &QProcess::finished, this, [process, done] {
        process->deleteLater();
        if (done)
            done(process->readAllStandardOutput());
    });
    // Only a failed start is answered here; after other errors finished() may still come, and done
    // must not run twice.
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (done)
            done({});
    });
    process->start(program, arguments);
}
