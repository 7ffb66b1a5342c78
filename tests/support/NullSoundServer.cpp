#include "NullSoundServer.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

NullSoundServer::~NullSoundServer()
{
    if (m_pulse.state() == QProcess::NotRunning)
        return;
    m_pulse.terminate();
    if (!m_pulse.waitForFinished(3000))
        m_pulse.kill();
    m_pulse.waitForFinished(1000);
}

bool NullSoundServer::start()
{
    const QString dir = m_dir.path();
    const QString socket = dir + QStringLiteral("/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    // Tests run in parallel in one session bus, where a second sound server finds its bus name
    // taken and quits: this one is given a bus that is not there (nor autolaunched) and runs.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir + QStringLiteral("/no-bus"));
    m_pulse.setProcessEnvironment(env);
    // A test that crashes runs no destructor: the server must end with it rather than live on
    // holding the test runner's output pipe open (the runner waits for that pipe to close).
    m_pulse.setStandardOutputFile(QProcess::nullDevice());
    m_pulse.setStandardErrorFile(QProcess::nullDevice());
    m_pulse.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_pulse.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm"),
                   QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=mvnull"),
                   QStringLiteral("-L"),
                   QStringLiteral("module-native-protocol-unix socket=") + socket});
    if (!m_pulse.waitForStarted(5000)) {
        qWarning("[SKIP] no sound server: playback runs without an audio sink");
        return false;
    }
    // The server answers once its socket exists.
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toLocal8Bit());
    return true;
}

QString NullSoundServer::pactl(const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    *ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
          && process.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << "pactl" << arguments.join(QLatin1Char(' ')) << "failed:"
                             << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int NullSoundServer::loadNullSource(const QString &name, const QString &description)
{
    bool ok = false;
    QStringList arguments{QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                          QStringLiteral("source_name=") + name};
    // The server reads a quoted value as one argument, blanks and all.
    if (!description.isEmpty())
        arguments << QStringLiteral("description='%1'").arg(description);
    const QString index = pactl(arguments, &ok);
    const int value = ok ? index.toInt(&ok) : -1;
    return ok ? value : -1;
}

bool NullSoundServer::unloadModule(int index)
{
    bool ok = false;
    pactl({QStringLiteral("unload-module"), QString::number(index)}, &ok);
    return ok;
}

QStringList NullSoundServer::recordedSources()
{
    // Short lists are tab-separated: a source's index then its name; a recording stream's
    // index then the index of the source it records from.
    bool ok = false;
    QHash<QString, QString> names;
    const QString sources = pactl({QStringLiteral("list"), QStringLiteral("sources"), QStringLiteral("short")}, &ok);
    for (const QString &line : sources.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1)
            names.insert(fields.at(0), fields.at(1));
    }
    QStringList recorded;
    const QString streams = pactl({QStringLiteral("list"), QStringLiteral("source-outputs"), QStringLiteral("short")}, &ok);
    for (const QString &line : streams.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && !recorded.contains(names.value(fields.at(1), fields.at(1))))
            recorded.append(names.value(fields.at(1), fields.at(1)));
    }
    recorded.sort();
    return recorded;
}
