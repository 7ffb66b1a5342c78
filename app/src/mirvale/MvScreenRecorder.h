#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "MvCaptureBackend.h"

class QMediaDevices;

// Records the preferred screen (with one microphone or none) into "temp.mkv" in the temp
// folder, or streams it to an RTMP server, through ffmpeg run as a child process
// (MvCaptureBackend chooses the program and its arguments). The recording is copied to the
// user's file by saveVideo(). Whatever ends a recording (stop, a removed microphone, ffmpeg
// ending or crashing by itself) a non-empty work file is offered for saving: it is deleted only
// after a successful save.
//
// One ffmpeg runs at a time. A start() while the previous ffmpeg still finishes its file sets
// both flags at once and launches when that run has ended: the end is the previous run's own (its
// recording is offered, its failures reported), and it neither clears the flags of the run that
// waits nor says that one stopped. A recording offered and not yet saved is never overwritten:
// the next run writes "temp-2.mkv" instead of "temp.mkv" (and back).
//
// The stream key is a credential: every argument list and ffmpeg line that goes to the log
// shows "***" in its place.
class MvScreenRecorder : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLScreenRecorderImpl)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QVariantList videoDevices READ videoDevices NOTIFY videoDevicesChanged)
    Q_PROPERTY(QVariantList audioDevices READ audioDevices NOTIFY audioDevicesChanged)
    Q_PROPERTY(QString audioInput READ audioInput WRITE setAudioInput NOTIFY audioInputChanged)
    Q_PROPERTY(Type type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString liveStreamKey READ liveStreamKey WRITE setLiveStreamKey NOTIFY liveStreamKeyChanged)
    Q_PROPERTY(QString liveStreamUrl READ liveStreamUrl WRITE setLiveStreamUrl NOTIFY liveStreamUrlChanged)

public:
    enum Type { Record = 0, LiveStream = 1 };
    Q_ENUM(Type)

    Q_INVOKABLE explicit MvScreenRecorder(QObject *parent);
    Q_INVOKABLE MvScreenRecorder();
    ~MvScreenRecorder() override;

    // The value of audioInput that means "record without a microphone".
    static QString noAudioInput();

    bool isRecording() const;
    bool isBusy() const;
    QVariantList videoDevices() const;
    QVariantList audioDevices() const;
    QString audioInput() const;
    void setAudioInput(const QString &audioInput);
    Type type() const;
    void setType(Type type);
    QString liveStreamKey() const;
    void setLiveStreamKey(const QString &key);
    QString liveStreamUrl() const;
    void setLiveStreamUrl(const QString &url);

    // Absolute path of the recording that hasVideo() and saveVideo() look at: the one last
    // offered for saving, else the file the next capture writes.
    QString workFile() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void saveVideo(const QUrl &url);
    Q_INVOKABLE void refreshDevicesInfo();
    Q_INVOKABLE bool hasVideo() const;
    // The folder the save dialog proposes: "Mirvale" in the user's movies folder, created when
    // missing (a dialog cannot open in a folder that does not exist).
    Q_INVOKABLE QUrl recordingsFolder() const;

Q_SIGNALS:
    void isRecordingChanged();
    void isBusyChanged();
    void videoDevicesChanged();
    void audioDevicesChanged();
    void audioInputChanged();
    void typeChanged();
    void liveStreamKeyChanged();
    void liveStreamUrlChanged();
    void saveFinished(const QUrl &file);
    void errorOccurred(const QString &reason);
    void recordStopped();
    void aboutToSave();

private:
    void listDevices();
    void checkRemovedAudioInput();
    void chooseFallbackAudioInput();
    void launchCapture();
    void launchWaitingStart();
    QString nextRunFile() const;
    bool canLaunch(QString *reason) const;
    void failLaunch(const QString &reason);
    void onCaptureOutput();
    void onRecordFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onCaptureError(QProcess::ProcessError error);
    void offerOrRemoveRunFile();
    void escalateStop();
    void onSaveFinished(QProcess *process, const QUrl &url, const QString &recording, int exitCode,
                        QProcess::ExitStatus exitStatus);
    void failSave(const QString &reason, bool storageFull);
    void logRedacted(const QString &what, const QString &text) const;
    QString redacted(const QString &text) const;
    bool launchedAudioInputPresent() const;
    static qint64 fileSize(const QString &file);
    void setRecording(bool recording);
    void setBusy(bool busy);

    QProcess m_captureProcess;
    bool m_isRefreshingDevices = false;
    // Stays empty here: x11grab takes the screen itself, there is no video device to choose.
    QVariantList m_videoDevices;
    QList<MvCaptureBackend::AudioSource> m_audioSources;
    QString m_audioInput;
    Type m_type = Record;
    QString m_liveStreamKey;
    QString m_liveStreamUrl;
    bool m_isRecording = false;
    QDir m_tempDir;
    // The recording saveVideo() copies, whether it has sound, and whether it was offered and is
    // not saved yet (then no capture may write it).
    QString m_workFile;
    bool m_workFileHasAudio = false;
    bool m_workFileOffered = false;
    bool m_isBusy = false;

    // The run of the capture process: what it was launched with (the properties may change
    // while it runs), the file it writes, and whether stop() asked it to end.
    Type m_runType = Record;
    QString m_runFile;
    MvCaptureBackend::AudioSource m_launchedAudio;
    QString m_launchedKey;
    bool m_stopRequested = false;
    // start() came while the previous ffmpeg was still ending: launch once it has ended.
    bool m_startWaiting = false;
    // The last few hundred bytes ffmpeg printed: a text searched for may arrive split over
    // two reads.
    QByteArray m_outputTail;
    // Stop asks ffmpeg to quit with "q"; after a while it is terminated, then killed.
    QTimer m_stopTimer;
    int m_stopStage = 0;
    // While a microphone records, the device list is read now and then (in this process: the
    // media devices do not always say when a source goes).
    QTimer m_devicePoll;
    QMediaDevices *m_mediaDevices = nullptr;
};
