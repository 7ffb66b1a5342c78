/*
 * Runs a private speech-dispatcher whose configuration, socket, pid file and logs all live in one
 * temporary folder. start() checks that the programs exist, writes the configuration, launches the
 * server and waits for its socket; only then does it publish the address. Each step that fails
 * logs a warning and returns false, so a caller can go on without speech.
 */
#include "SpeechDispatcherServer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// The module's configuration as Debian installs it; an empty one is valid too.
const char *const ModuleConfiguration = "/etc/speech-dispatcher/modules/espeak-ng.conf";
// Only checked for existence; the written configuration names the module by its file name alone.
const char *const ModuleProgram = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";

} // namespace

// The process is stopped in the body, before the members are destroyed, so the server is not left
// working in a folder that m_dir is removing.
SpeechDispatcherServer::~SpeechDispatcherServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The server ends its output modules when it ends.
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    // Collects the process after a kill; it returns at once if the server has already finished.
    m_process.waitForFinished(1000);
}

bool SpeechDispatcherServer::writeConfiguration(const QString &folder)
{
    // Creating "modules" also creates the configuration folder above it. The log folder must exist
    // before start() sends the server's error output to a file in it.
    if (!QDir().mkpath(folder + QStringLiteral("/modules")) || !QDir().mkpath(m_dir.filePath(QStringLiteral("log"))))
        return false;
    QFile configuration(folder + QStringLiteral("/speechd.conf"));
    if (!configuration.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    configuration.write("AudioOutputMethod \"pulse\"\n"
                        "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                        "DefaultModule espeak-ng\n");
    configuration.close();
    const QString module = folder + QStringLiteral("/modules/espeak-ng.conf");
    // QFile::copy() does not overwrite, so this succeeds only while the folder has no module
    // configuration yet.
    if (QFile::exists(QLatin1String(ModuleConfiguration)))
        return QFile::copy(QLatin1String(ModuleConfiguration), module);
    // Opening for writing is enough to create the empty file.
    QFile empty(module);
    return empty.open(QIODevice::WriteOnly);
}

bool SpeechDispatcherServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (program.isEmpty() || !QFile::exists(QLatin1String(ModuleProgram))) {
        qWarning("[SKIP] no speech-dispatcher with espeak-ng: speech runs without a speech service");
        return false;
    }
    const QString folder = m_dir.filePath(QStringLiteral("conf"));
    if (!m_dir.isValid() || !writeConfiguration(folder)) {
        qWarning("[SKIP] speech-dispatcher: its configuration cannot be written");
        return false;
    }
    const QString socket = m_dir.filePath(QStringLiteral("speechd.sock"));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("log/server.txt")));
    // A test that crashes runs no destructor: the server must end with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // In the foreground, never ending for want of clients, on a socket and settings of its own.
    m_process.start(program, {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"),
                              QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                              QStringLiteral("--socket-path"), socket, QStringLiteral("--config-dir"), folder,
                              QStringLiteral("--pid-file"), m_dir.filePath(QStringLiteral("speechd.pid")),
                              QStringLiteral("--log-dir"), m_dir.filePath(QStringLiteral("log"))});
    if (!m_process.waitForStarted(5000)) {
        qWarning("[SKIP] speech-dispatcher does not start");
        return false;
    }
    // The server answers once its socket exists.
    for (int i = 0; i < 200 && !QFile::exists(socket) && m_process.state() == QProcess::Running; ++i)
        QThread::msleep(25);
    // The wait above ends after 200 rounds of 25 ms, about 5 s, or as soon as the process stops,
    // so the socket itself has to be checked again.
    if (!QFile::exists(socket)) {
        qWarning() << "[SKIP] speech-dispatcher does not answer; its log is in" << m_dir.filePath(QStringLiteral("log"));
        // Keeps the folder after the object is gone, so that the log named in the warning can
        // still be read.
        m_dir.setAutoRemove(false);
        return false;
    }
    m_address = QStringLiteral("unix_socket:") + socket;
    // Set only once the socket exists, so a failed start leaves the variable as it was.
    qputenv("SPEECHD_ADDRESS", m_address.toLocal8Bit());
    return true;
}
