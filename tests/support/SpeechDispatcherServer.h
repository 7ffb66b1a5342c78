#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A speech-dispatcher of the test's own, with the espeak-ng voices (many languages), speaking to
// the sound server that PULSE_SERVER names (start a NullSoundServer first). It listens on a
// socket in a folder of its own and takes no settings of the user's; start() points
// SPEECHD_ADDRESS at it for this process, so that speech clients made afterwards talk to it.
// The server stops with the object.
class SpeechDispatcherServer
{
public:
    SpeechDispatcherServer() = default;
    ~SpeechDispatcherServer();
    SpeechDispatcherServer(const SpeechDispatcherServer &) = delete;
    SpeechDispatcherServer &operator=(const SpeechDispatcherServer &) = delete;

    // False, after a "[SKIP]" log, when speech-dispatcher or its espeak-ng module is missing or
    // the server does not answer.
    bool start();

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // The address speech clients connect to, "unix_socket:<path>"; empty before start().
    QString address() const { return m_address; }

private:
    bool writeConfiguration(const QString &folder);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
};
