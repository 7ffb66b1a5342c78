/*
 * Records the screen, or streams it live, by running ffmpeg as a child process and following its
 * output. start() lists the microphones and launches a run, which counts as busy until the output
 * shows that capturing has begun. stop() asks ffmpeg to quit, and onRecordFinished() then works
 * from the ended run's own type, file and stop flag to report errors and offer the file through
 * aboutToSave(). saveVideo() copies that file to its target with a separate process. The one
 * capture process serves all runs, so a start made while the previous run is still ending waits
 * for that end.
 */
#include "MvScreenRecorder.h"

#include "MvDataCollection.h"
#include "XEnvironment.h"
#include "XPlatform.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace {

// Bytes of ffmpeg's output kept for the next search and for the log when it fails.
constexpr qsizetype OutputTailBytes = 4096;
// After "q", ffmpeg gets this long to finish the file before it is terminated, and as long
// again before it is killed.
constexpr int StopGraceMs = 5000;
// How often the microphones are read while one records.
constexpr int DevicePollMs = 1000;
// Destruction waits at most this long for a running capture to end.
constexpr int DestroyWaitMs = 30000;

// These texts are only marked for translation here. tr() looks them up when the error is raised,
// so the context named here must stay the class name.
const char *const RecordingDeviceRemoved = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Audio recording device is removed. Recording failed.");
const char *const StreamingDeviceRemoved = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Audio recording device is removed. Streaming failed.");
const char *const StreamingFailed = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Streaming failed. Please check stream settings and try again.");
const char *const StorageFull = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Save failed, please check whether your system storage is full");
const char *const SaveFailed = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Failed to save the recording.\nPlease make sure there is enough storage space on your device and try again.");
const char *const NotStarted = QT_TRANSLATE_NOOP("MvScreenRecorder",
    "Recording could not start: ffmpeg is missing or failed to run.");

void fireStorageFull()
{
    MvDataCollection::instance()->fire(MvDataCollection::A_RECORD, MvDataCollection::RECORD_NOTI,
                                       QStringLiteral("storage_full_noti"));
}

} // namespace

MvScreenRecorder::MvScreenRecorder(QObject *parent)
    : QObject(parent)
    , m_audioInput(noAudioInput())
    , m_tempDir(XEnvironment::homeDirPath() + QStringLiteral("/temp"))
{
    m_tempDir.mkpath(QStringLiteral("."));
    m_workFile = m_tempDir.absoluteFilePath(QStringLiteral("temp.mkv"));

    // ffmpeg writes its log to standard error; merged, it arrives through readyRead and can be
    // searched for the sign that capturing began.
    m_captureProcess.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_captureProcess, &QProcess::readyRead, this, &MvScreenRecorder::onCaptureOutput);
    connect(&m_captureProcess, &QProcess::finished, this, &MvScreenRecorder::onRecordFinished);
    connect(&m_captureProcess, &QProcess::errorOccurred, this, &MvScreenRecorder::onCaptureError);

    // Single-shot, because each stage of a stop starts its own wait: stop() starts the first and
    // escalateStop() the second.
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(StopGraceMs);
    connect(&m_stopTimer, &QTimer::timeout, this, &MvScreenRecorder::escalateStop);

    // A microphone pulled out shows here, or at the next poll: no process is started for it.
    m_mediaDevices = new QMediaDevices(this);
    connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, this, &MvScreenRecorder::listDevices);
    m_devicePoll.setInterval(DevicePollMs);
    connect(&m_devicePoll, &QTimer::timeout, this, &MvScreenRecorder::listDevices);
}

MvScreenRecorder::MvScreenRecorder()
    : MvScreenRecorder(nullptr)
{
}

MvScreenRecorder::~MvScreenRecorder()
{
    if (m_captureProcess.state() == QProcess::NotRunning)
        return;
    // Disconnected before the stop, so that the end of the process can't call slots of an object
    // being destroyed.
    m_captureProcess.disconnect(this);
    stop();
    QDeadlineTimer deadline(DestroyWaitMs);
    // The stop timer can't fire while this blocks, so the escalation is repeated here by hand: up
    // to 5 s after "q", up to 5 s after terminate, then a kill and whatever is left of the 30 s.
    if (!m_captureProcess.waitForFinished(int(qMin<qint64>(StopGraceMs, deadline.remainingTime())))) {
        m_captureProcess.terminate();
        if (!m_captureProcess.waitForFinished(int(qMin<qint64>(StopGraceMs, deadline.remainingTime()))))
            m_captureProcess.kill();
        m_captureProcess.waitForFinished(int(deadline.remainingTime()));
    }
}

QString MvScreenRecorder::noAudioInput()
{
    return QStringLiteral("audio-not-assigned");
}

bool MvScreenRecorder::isRecording() const
{
    return m_isRecording;
}

bool MvScreenRecorder::isBusy() const
{
    return m_isBusy;
}

QVariantList MvScreenRecorder::videoDevices() const
{
    return m_videoDevices;
}

QVariantList MvScreenRecorder::audioDevices() const
{
    QVariantList names;
    for (const MvCaptureBackend::AudioSource &source : m_audioSources)
        names.append(source.description);
    return names;
}

QString MvScreenRecorder::audioInput() const
{
    return m_audioInput;
}

// Holds a microphone's description, as audioDevices() lists it, not its id; launchCapture() looks
// up the matching source when a run starts.
void MvScreenRecorder::setAudioInput(const QString &audioInput)
{
    if (m_audioInput == audioInput)
        return;
    m_audioInput = audioInput;
    Q_EMIT audioInputChanged();
}

MvScreenRecorder::Type MvScreenRecorder::type() const
{
    return m_type;
}

void MvScreenRecorder::setType(Type type)
{
    if (m_type == type)
        return;
    m_type = type;
    Q_EMIT typeChanged();
}

QString MvScreenRecorder::liveStreamKey() const
{
    return m_liveStreamKey;
}

void MvScreenRecorder::setLiveStreamKey(const QString &key)
{
    if (m_liveStreamKey == key)
        return;
    m_liveStreamKey = key;
    Q_EMIT liveStreamKeyChanged();
}

QString MvScreenRecorder::liveStreamUrl() const
{
    return m_liveStreamUrl;
}

void MvScreenRecorder::setLiveStreamUrl(const QString &url)
{
    if (m_liveStreamUrl == url)
        return;
    m_liveStreamUrl = url;
    Q_EMIT liveStreamUrlChanged();
}

QString MvScreenRecorder::workFile() const
{
    return m_workFile;
}

void MvScreenRecorder::start()
{
    // The refresh flag is set while listDevices() emits its signals, so a handler that calls
    // start() from one of them is ignored.
    if (m_isRefreshingDevices || m_isRecording)
        return;
    if (m_captureProcess.state() != QProcess::NotRunning) {
        // The previous run is stopping (ffmpeg finishes its file): this one waits for its end.
        m_startWaiting = true;
        // The waiting start already shows as recording and busy, though its process is launched
        // only by launchWaitingStart().
        setRecording(true);
        setBusy(true);
        return;
    }
    listDevices();
    launchCapture();
}

void MvScreenRecorder::launchWaitingStart()
{
    if (!m_startWaiting)
        return;
    // Cleared before launching, so that one waiting start gives one run.
    m_startWaiting = false;
    listDevices();
    launchCapture();
}

void MvScreenRecorder::refreshDevicesInfo()
{
    if (m_isRefreshingDevices)
        return;
    listDevices();
}

bool MvScreenRecorder::hasVideo() const
{
    return QFileInfo::exists(m_workFile);
}

// Gives the folder's URL even when the folder could not be created; that failure is only logged.
QUrl MvScreenRecorder::recordingsFolder() const
{
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = QDir(movies).absoluteFilePath(QStringLiteral("Mirvale"));
    if (!QDir().mkpath(folder))
        qWarning() << "[FAIL] could not create the recordings folder" << folder;
    return QUrl::fromLocalFile(folder);
}

// ---- devices ----

void MvScreenRecorder::listDevices()
{
    m_isRefreshingDevices = true;
    const QList<MvCaptureBackend::AudioSource> sources = MvCaptureBackend::audioSources();
    if (sources != m_audioSources) {
        m_audioSources = sources;
        Q_EMIT audioDevicesChanged();
    }
    // The removal check goes first: when it stops a run it also picks the next input, so the
    // fallback after it finds that choice in place and changes nothing.
    checkRemovedAudioInput();
    chooseFallbackAudioInput();
    m_isRefreshingDevices = false;
}

bool MvScreenRecorder::launchedAudioInputPresent() const
{
    // Compared by id, because the description the user chose may be changed while the run goes on.
    return std::any_of(m_audioSources.cbegin(), m_audioSources.cend(),
                       [this](const MvCaptureBackend::AudioSource &source) { return source.id == m_launchedAudio.id; });
}

void MvScreenRecorder::checkRemovedAudioInput()
{
    // A run that is stopping already (a start may wait for it) has nothing left to stop.
    if (!m_isRecording || m_stopRequested || !m_launchedAudio.isValid() || launchedAudioInputPresent())
        return;
    // Stopped the same way as by the user, so the file ffmpeg wrote so far stays whole and is
    // offered for saving.
    stop();
    Q_EMIT errorOccurred(tr(m_type == Record ? RecordingDeviceRemoved : StreamingDeviceRemoved));
    setAudioInput(m_audioSources.isEmpty() ? noAudioInput() : m_audioSources.first().description);
}

void MvScreenRecorder::chooseFallbackAudioInput()
{
    if (m_audioSources.isEmpty()) {
        setAudioInput(noAudioInput());
        return;
    }
    // A choice that is still listed is kept; otherwise the first microphone replaces it, which
    // also moves the initial "not assigned" value to a real device.
    const bool present = std::any_of(m_audioSources.cbegin(), m_audioSources.cend(),
        [this](const MvCaptureBackend::AudioSource &source) { return source.description == m_audioInput; });
    if (!present)
        setAudioInput(m_audioSources.first().description);
}

// ---- capture ----

bool MvScreenRecorder::canLaunch(QString *reason) const
{
    if (MvCaptureBackend::program().isEmpty()) {
        qWarning() << "[FAIL] ffmpeg not found beside the program nor on PATH";
        *reason = tr(NotStarted);
        return false;
    }
    if (m_type == LiveStream && !MvCaptureBackend::isStreamUrlAllowed(m_liveStreamUrl)) {
        qWarning() << "[FAIL] stream address is not rtmp:// or rtmps://";
        *reason = tr(StreamingFailed);
        return false;
    }
    // Any other value of the type has no argument list to launch with.
    if (m_type != Record && m_type != LiveStream) {
        *reason = tr(NotStarted);
        return false;
    }
    return true;
}

// Copies the microphone, key and type into fields of the run before anything starts, so that
// handling its end doesn't depend on properties changed meanwhile. Everything the previous run
// left in those fields is overwritten, so its end must have been dealt with before this is called.
void MvScreenRecorder::launchCapture()
{
    m_launchedAudio = {};
    // The first source with the chosen description wins if two share it. Without a match the
    // launched source stays as reset above.
    for (const MvCaptureBackend::AudioSource &source : std::as_const(m_audioSources)) {
        if (m_audioInput != noAudioInput() && source.description == m_audioInput) {
            m_launchedAudio = source;
            break;
        }
    }
    m_launchedKey = m_type == LiveStream ? m_liveStreamKey : QString();
    m_runType = m_type;
    m_runFile = nextRunFile();
    m_stopRequested = false;
    m_outputTail.clear();
    m_stopStage = 0;

    // Raised before the checks, so that a launch refused by canLaunch() still shows as a start
    // followed by a stop: failLaunch() lowers both flags and their change signals are sent.
    setRecording(true);
    setBusy(true);
    QString reason;
    if (!canLaunch(&reason)) {
        failLaunch(reason);
        return;
    }

    const QString display = MvCaptureBackend::display();
    const QRect area = MvCaptureBackend::screenArea(XPlatform::preferredScreen());
    const QStringList arguments = m_type == Record
        ? MvCaptureBackend::captureArguments(display, area, m_launchedAudio.id, m_runFile)
        : MvCaptureBackend::streamArguments(display, area, m_launchedAudio.id, m_liveStreamUrl, m_launchedKey);
    // What an earlier capture left must not pass for this one if ffmpeg fails before writing.
    if (m_type == Record)
        QFile::remove(m_runFile);
    m_captureProcess.setWorkingDirectory(m_tempDir.absolutePath());
    const QString program = MvCaptureBackend::program();
    // The arguments of a stream contain its key, so the command line is logged only through the
    // redaction.
    logRedacted(QStringLiteral("start capture:"), program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    // Opened for writing too, because stop() sends its "q" through standard input.
    m_captureProcess.start(program, arguments, QIODevice::ReadWrite);
    if (m_launchedAudio.isValid())
        m_devicePoll.start();
}

// Keeps a new run from overwriting the recording last offered for saving. While temp.mkv is
// offered the next run writes temp-2.mkv; once temp-2.mkv is the offered one, or nothing is, the
// next run writes temp.mkv.
QString MvScreenRecorder::nextRunFile() const
{
    const QString first = m_tempDir.absoluteFilePath(QStringLiteral("temp.mkv"));
    const QString second = m_tempDir.absoluteFilePath(QStringLiteral("temp-2.mkv"));
    return m_workFileOffered && m_workFile == first ? second : first;
}

// The flags go down before the signals, so a handler of the error or of recordStopped() sees the
// recorder idle.
void MvScreenRecorder::failLaunch(const QString &reason)
{
    setBusy(false);
    setRecording(false);
    Q_EMIT errorOccurred(reason);
    Q_EMIT recordStopped();
}

void MvScreenRecorder::onCaptureOutput()
{
    // Appended to the kept tail before searching, so a start text split over two reads is still
    // found.
    m_outputTail += m_captureProcess.readAll();
    // Only the run that was not asked to stop can be the one that starts capturing.
    if (m_isBusy && !m_stopRequested && m_outputTail.contains(MvCaptureBackend::captureStartedText()))
        setBusy(false);
    // Trimmed only after the search; trimming first could cut the start text out of one large
    // read.
    if (m_outputTail.size() > OutputTailBytes)
        m_outputTail = m_outputTail.right(OutputTailBytes);
}

// Sends recordStopped() on each call, even when nothing runs. The flags drop at once while ffmpeg
// may still be finishing its file, so isRecording() being false doesn't mean that the process has
// ended; start() therefore looks at the process state.
void MvScreenRecorder::stop()
{
    Q_EMIT recordStopped();
    // A start waiting for the previous run's end is called off.
    m_startWaiting = false;
    // A repeated stop sends no second "q" and doesn't restart the grace period.
    if (m_captureProcess.state() != QProcess::NotRunning && !m_stopRequested) {
        m_stopRequested = true;
        // ffmpeg takes "q" on its standard input as a request to quit and finishes the file first,
        // which a kill would prevent.
        m_captureProcess.write("q");
        m_stopStage = 0;
        m_stopTimer.start();
    }
    setBusy(false);
    setRecording(false);
}

void MvScreenRecorder::escalateStop()
{
    if (m_captureProcess.state() == QProcess::NotRunning)
        return;
    // The first timeout, 5 s after "q", terminates and starts the timer again; the second, at 10
    // s, kills.
    if (m_stopStage++ == 0) {
        qWarning() << "[FAIL] ffmpeg did not quit on \"q\", terminating it";
        m_captureProcess.terminate();
        m_stopTimer.start();
    } else {
        qWarning() << "[FAIL] ffmpeg did not end on terminate, killing it";
        m_captureProcess.kill();
    }
}

void MvScreenRecorder::onCaptureError(QProcess::ProcessError error)
{
    // Other errors are only logged here: after a crash QProcess also sends finished, and
    // onRecordFinished() does the rest.
    qWarning() << "[FAIL] code:" << error << "reason:" << m_captureProcess.errorString();
    // A process that never started sends no finished signal: this is its only end.
    if (error == QProcess::FailedToStart && (m_isRecording || m_isBusy))
        failLaunch(tr(NotStarted));
}

// Everything here is the ended run's: its type, its file, whether it was stopped. A start that
// waits for this end launches after it.
void MvScreenRecorder::onRecordFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "on record finished" << exitCode << exitStatus;
    // Stopped first, so that a late timeout can't terminate the run launched at the end of this
    // method.
    m_stopTimer.stop();
    // Takes in output that has not been read yet, so that the log below shows ffmpeg's last words.
    onCaptureOutput();
    // Read now, because the flag is set a few lines below whichever way the run ended.
    const bool endedByItself = !m_stopRequested;
    // The flags and recordStopped belong to the run that waits now.
    const bool nextRunWaits = m_startWaiting;
    // From here on a stop() called by a signal handler finds nothing left to ask of this run.
    m_stopRequested = true;
    // A finished stream leaves these fields alone, so an earlier recording can still be saved
    // after it.
    if (m_runType == Record) {
        m_workFile = m_runFile;
        m_workFileHasAudio = m_launchedAudio.isValid();
        m_workFileOffered = false;
    }
    if (endedByItself) {
        logRedacted(QStringLiteral("ffmpeg stop by itself, check the ffmpeg command; its last output:"),
                    QString::fromUtf8(m_outputTail));
        // Lowered before the devices are listed: the removal check skips a recorder that isn't
        // recording, so a pulled microphone is reported once, below.
        setRecording(false);
        setBusy(false);
        // ffmpeg may notice a pulled microphone before the device list changes.
        listDevices();
    }
    // An empty recording is reported as full storage and ends the handling here, so no second
    // error follows and no file is offered.
    if (exitStatus == QProcess::NormalExit && m_runType == Record && fileSize(m_runFile) == 0) {
        qWarning() << "[FAIL] Zero recorded file size";
        Q_EMIT errorOccurred(tr(StorageFull));
        fireStorageFull();
        if (!nextRunWaits)
            Q_EMIT recordStopped();
        launchWaitingStart();
        return;
    }
    if (endedByItself) {
        // Judged against the list refreshed above, so a microphone pulled a moment ago already
        // counts as gone.
        const bool microphoneGone = m_launchedAudio.isValid() && !launchedAudioInputPresent();
        Q_EMIT errorOccurred(tr(!microphoneGone ? StreamingFailed
                                : m_runType == Record ? RecordingDeviceRemoved : StreamingDeviceRemoved));
    }
    if (m_runType == Record)
        offerOrRemoveRunFile();
    // For a requested stop, stop() has already sent the signal; a crash sends it again.
    if ((endedByItself || exitStatus == QProcess::CrashExit) && !nextRunWaits)
        Q_EMIT recordStopped();
    // Last, because the launch overwrites the run's type, file and microphone, which the steps
    // above still read.
    launchWaitingStart();
}

void MvScreenRecorder::offerOrRemoveRunFile()
{
    if (fileSize(m_runFile) > 0) {
        // Set before the signal, so that a handler starting a new run at once gets the other file
        // name.
        m_workFileOffered = true;
        Q_EMIT aboutToSave();
    } else {
        QFile::remove(m_runFile);
    }
}

// QFileInfo gives 0 for a missing file, so callers treat missing and empty alike.
qint64 MvScreenRecorder::fileSize(const QString &file)
{
    return QFileInfo(file).size();
}

// ---- saving ----

void MvScreenRecorder::saveVideo(const QUrl &url)
{
    const QString target = url.toLocalFile();
    if (target.isEmpty()) {
        qWarning() << "[FAIL] save target is not a local file:" << url;
        failSave(tr(SaveFailed), false);
        return;
    }
    // The room is checked before copying: a copy that fills the disk would be cut short.
    const QStorageInfo storage(QFileInfo(target).absolutePath());
    if (!storage.isValid() || !storage.isReady()) {
        qWarning() << "[FAIL] Indicated storge invalid";
        failSave(QStringLiteral("Save failed, please check your storage and try again."), false);
        return;
    }
    // Equality is refused too: a recording exactly as large as the free space doesn't pass.
    if (fileSize(m_workFile) >= storage.bytesAvailable()) {
        qWarning() << "[FAIL] Indicated storge not enough";
        failSave(tr(SaveFailed), true);
        return;
    }
    // The copy ends with this recording's file, whichever run ends meanwhile.
    const QString recording = m_workFile;
    // Each save has a process of its own, so a new capture can run during the copy;
    // onSaveFinished() disposes of it.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this,
            [this, process, url, recording](int exitCode, QProcess::ExitStatus status) {
                onSaveFinished(process, url, recording, exitCode, status);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process, url, recording](QProcess::ProcessError error) {
        // Only a failed start is handled here. Other failures that end the process arrive through
        // finished, and handling them here as well would report the save twice.
        if (error == QProcess::FailedToStart)
            onSaveFinished(process, url, recording, -1, QProcess::CrashExit);
    });
    const QStringList arguments = MvCaptureBackend::saveArguments(m_workFile, target, m_workFileHasAudio);
    qDebug() << "save recording:" << arguments;
    process->start(MvCaptureBackend::program(), arguments, QIODevice::ReadOnly);
}

void MvScreenRecorder::onSaveFinished(QProcess *process, const QUrl &url, const QString &recording, int exitCode,
                                      QProcess::ExitStatus exitStatus)
{
    qDebug() << "on ffmpeg copy file" << exitCode << "reason:" << process->errorString();
    // Deleted later, not now, because this runs inside one of the process's own signals.
    process->deleteLater();
    process->disconnect(this);
    const QString target = url.toLocalFile();
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        qWarning().noquote() << "[FAIL] ffmpeg could not copy the recording:"
                             << QString::fromUtf8(process->readAll().right(OutputTailBytes));
        // Removes the partial copy. The recording itself stays, so saving can be tried again.
        QFile::remove(target);
        failSave(tr(SaveFailed), true);
        return;
    }
    QFile::remove(recording);
    // A newer run may have ended during the copy. If temp.mkv was being saved and temp-2.mkv is
    // now the work file, the newer one stays offered.
    if (recording == m_workFile)
        m_workFileOffered = false;
    Q_EMIT saveFinished(url);
}

void MvScreenRecorder::failSave(const QString &reason, bool storageFull)
{
    Q_EMIT errorOccurred(reason);
    if (storageFull)
        fireStorageFull();
}

// ---- state and log ----

QString MvScreenRecorder::redacted(const QString &text) const
{
    // With an empty key, replace() would match between all characters and fill the text with
    // masks.
    if (m_launchedKey.isEmpty())
        return text;
    // The address first, so that the log still shows where the stream went.
    QString result = text;
    result.replace(MvCaptureBackend::streamAddress(m_liveStreamUrl, m_launchedKey),
                   MvCaptureBackend::streamAddress(m_liveStreamUrl, QStringLiteral("***")));
    // The key can also turn up apart from the address, so what remains of it is masked as well.
    return result.replace(m_launchedKey, QStringLiteral("***"));
}

void MvScreenRecorder::logRedacted(const QString &what, const QString &text) const
{
    qDebug().noquote() << what << redacted(text);
}

void MvScreenRecorder::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    // The poll serves only a running capture; launchCapture() starts it again when a microphone is
    // used.
    if (!recording)
        m_devicePoll.stop();
    Q_EMIT isRecordingChanged();
}

void MvScreenRecorder::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}
