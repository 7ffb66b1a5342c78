#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A PulseAudio server of the test's own with one null sink, so that media play in real time
// on machines without sound hardware or a user's sound server. start() points PULSE_SERVER at
// it for this process (and the media backend's threads); the server stops with the object.
class NullSoundServer
{
public:
    NullSoundServer() = default;
    ~NullSoundServer();
    NullSoundServer(const NullSoundServer &) = delete;
    NullSoundServer &operator=(const NullSoundServer &) = delete;

    // False, after a "[SKIP]" log, when pulseaudio cannot be started: playback then runs
    // without an audio sink.
    bool start();

    // A microphone that records silence: a null source named name, described as description
    // ("Null Input" when empty). Returns the module's index for unloadModule(), or -1.
    int loadNullSource(const QString &name, const QString &description = QString());
    // Unloads a module, as when a microphone is pulled out.
    bool unloadModule(int index);
    // The names of the sources something records from now, sorted (one name per source).
    QStringList recordedSources();

private:
    QString pactl(const QStringList &arguments, bool *ok);

    QTemporaryDir m_dir;
    QProcess m_pulse;
};
