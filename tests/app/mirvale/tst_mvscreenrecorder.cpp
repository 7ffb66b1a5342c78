#include "LogCapture.h"
#include "MvCaptureBackend.h"
#include "MvScreenRecorder.h"
#include "MvTestFamily.h"
#include "NullSoundServer.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These texts are compared in full with what errorOccurred() carries, so a new wording in the
// recorder has to be repeated here.
const QString RecordingDeviceRemovedText = QStringLiteral("Audio recording device is removed. Recording failed.");
const QString StreamingFailedText = QStringLiteral("Streaming failed. Please check stream settings and try again.");
const QString StorageFullText = QStringLiteral("Save failed, please check whether your system storage is full");
const QString SaveFailedText = QStringLiteral(
    "Failed to save the recording.\nPlease make sure there is enough storage space on your device and try again.");
const QString StorageInvalidText = QStringLiteral("Save failed, please check your storage and try again.");

// Splits at every single space: a doubled space would yield an empty argument. An argument that
// contains a space itself, such as "/u/My video", cannot pass through here and is added to the
// list separately.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

} // namespace

// The screen recorder's engine with a stand-in ffmpeg (a script on PATH that prints and ends as
// told) and a sound server of the test's own with one null microphone: what ffmpeg is asked to
// do, and what the recorder makes of every way a capture or a copy can end.
class TestMvScreenRecorder : public QObject
{
    Q_OBJECT

private:
    // Given to the application as MIRVALE_HOME, which keeps its files apart from those of the user
    // running the test.
    QTemporaryDir m_home;
    // Holds the argument file, the marker that ends a capture on demand, and the saved copies.
    QTemporaryDir m_files;
    NullSoundServer m_sound;
    QByteArray m_path;
    // Stays false when the sound server or one of its two sources could not be set up. Tests that
    // need a microphone then skip, and the others run without sound.
    bool m_hasMicrophone = false;

    QString argsFile() const { return m_files.filePath(QStringLiteral("args")); }

    // The arguments the stand-in ffmpeg was last started with.
    QStringList lastArguments() const
    {
        QString text = QString::fromUtf8(TestSupport::readBytes(argsFile()));
        // The file has one argument per line, so arguments with spaces stay whole. Without
        // dropping the final line break the list would end in an empty string, and last() would
        // not be the output file.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    // A process receives its environment when it starts. The mode must therefore be set before
    // start() or saveVideo(), and a later change does not affect an ffmpeg that is already
    // running.
    static void useMode(const char *mode) { qputenv("MV_FAKE_FFMPEG_MODE", mode); }

    // Starts a capture and waits until the stand-in said it runs.
    static bool startCapture(MvScreenRecorder &recorder)
    {
        // Both flags have to be up as soon as start() returns. The busy flag then drops once the
        // capture runs; false means that a flag was missing or that this took longer than 10
        // seconds.
        recorder.start();
        if (!recorder.isRecording() || !recorder.isBusy())
            return false;
        return QTest::qWaitFor([&] { return !recorder.isBusy(); }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The home folder and test mode are in place before QSettings and XEnvironment are first
        // used.
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        m_path = qgetenv("PATH");
        qputenv("PATH", qgetenv("MV_FAKE_FFMPEG_DIR") + ':' + m_path);
        qputenv("MV_FAKE_FFMPEG_ARGS", argsFile().toLocal8Bit());
        // Two microphones of one description, told apart by their source names.
        m_hasMicrophone = m_sound.start() && m_sound.loadNullSource(QStringLiteral("mvmic")) >= 0
                          && m_sound.loadNullSource(QStringLiteral("mvmic_spare")) >= 0;
    }

    void init()
    {
        // Several tests take a missing argument file as proof that no ffmpeg was started, so one
        // left by an earlier row would mislead them.
        QFile::remove(argsFile());
        // missingProgramIsReported() replaces PATH and may return at a failed check before it
        // restores it; setting it here keeps that from spreading to later tests.
        qputenv("PATH", qgetenv("MV_FAKE_FFMPEG_DIR") + ':' + m_path);
    }

    // ---- what ffmpeg is asked to do ----

    void arguments_data()
    {
        // The builders run while the table is filled, and the test function only compares the two
        // lists. Order matters in them, because ffmpeg applies an option to the next input or
        // output named after it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QRect area(0, 0, 1920, 1080);
        const QString display = QStringLiteral(":5");
        const QString file = QStringLiteral("/h/temp/temp.mkv");
        // The area lies on a screen to the right: its corner goes into the input name as
        // ":5+1920,8", its size into -video_size. An empty source name leaves out the sound input
        // altogether.
        QTest::newRow("record without sound")
            << MvCaptureBackend::captureArguments(display, QRect(1920, 8, 1280, 720), QString(), file)
            << words("-f x11grab -framerate 25 -video_size 1280x720 -i :5+1920,8 -c:v libx264 -preset ultrafast "
                     "-crf 20 -pix_fmt yuv420p -y /h/temp/temp.mkv");
        // The microphone's input goes first, its source name as one argument.
        QTest::newRow("record with a microphone")
            << MvCaptureBackend::captureArguments(display, area, QStringLiteral("alsa_input.usb mic"), file)
            << (QStringList{QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-i"),
                            QStringLiteral("alsa_input.usb mic")}
                << words("-f x11grab -framerate 25 -video_size 1920x1080 -i :5+0,0 -c:v libx264 -preset "
                         "ultrafast -crf 20 -pix_fmt yuv420p -y /h/temp/temp.mkv"));
        // Here the picture is the first input and the microphone the second, the reverse of a
        // recording. At 30 frames a second, -g 60 gives a key frame at least every two seconds,
        // and the buffer of 5000k is twice the bit rate.
        QTest::newRow("stream with a microphone")
            << MvCaptureBackend::streamArguments(display, area, QStringLiteral("mic"),
                                                 QStringLiteral("rtmp://a.example/live2"), QStringLiteral("k-1"))
            << words("-f x11grab -framerate 30 -video_size 1920x1080 -i :5+0,0 -f pulse -i mic -c:v libx264 "
                     "-preset veryfast -b:v 2500k -maxrate 2500k -bufsize 5000k -g 60 -pix_fmt yuv420p "
                     "-c:a aac -b:a 128k -ar 44100 -f flv rtmp://a.example/live2/k-1");
        // One "/" between address and key whether or not the address ends with one.
        QTest::newRow("stream to an address ending in a slash, no sound")
            << MvCaptureBackend::streamArguments(display, area, QString(), QStringLiteral("rtmp://a.example/live2/"),
                                                 QStringLiteral("k-1"))
            << words("-f x11grab -framerate 30 -video_size 1920x1080 -i :5+0,0 -c:v libx264 -preset veryfast "
                     "-b:v 2500k -maxrate 2500k -bufsize 5000k -g 60 -pix_fmt yuv420p -f flv "
                     "rtmp://a.example/live2/k-1");
        // The work file is opened twice so that sound and picture can be shifted against each
        // other. -itsoffset delays the second input, the one the picture is taken from, by 0.6 s:
        // a frame recorded at 1.0 s lands at 1.6 s, beside the sound recorded at 1.6 s. The later
        // -ss drops the first 0.6 s of the result. The format is named because the target has no
        // suffix to derive it from.
        QTest::newRow("save with sound")
            << MvCaptureBackend::saveArguments(file, QStringLiteral("/u/My video"), true)
            << (words("-i /h/temp/temp.mkv -itsoffset 0.6 -i /h/temp/temp.mkv -c:a copy -c:v copy -map 0:a:0 "
                      "-map 1:v:0 -ss 0.6 -f matroska -y")
                << QStringLiteral("/u/My video"));
        // With no sound there is nothing to shift: the file is opened once, without mapping, and
        // -ss before -i skips 0.6 s of the input.
        QTest::newRow("save without sound")
            << MvCaptureBackend::saveArguments(file, QStringLiteral("/u/a.mkv"), false)
            << words("-ss 0.6 -i /h/temp/temp.mkv -c:v copy -f matroska -y /u/a.mkv");
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(arguments, expected);
    }

    // libx264 takes even sizes only; the corner stays where it is.
    void screenAreaIsEven_data()
    {
        QTest::addColumn<QRect>("device");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("even") << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080);
        // Sizes are rounded down, 1365 to 1364 and 767 to 766. Rounding up would ask for a column
        // and a row outside the screen.
        QTest::newRow("odd width and height") << QRect(0, 0, 1365, 767) << QRect(0, 0, 1364, 766);
        // Only the size has to be even. Moving the corner from 1921 to 1920 would grab a column of
        // the neighbouring screen.
        QTest::newRow("odd corner kept") << QRect(1921, 3, 801, 600) << QRect(1921, 3, 800, 600);
    }

    void screenAreaIsEven()
    {
        QFETCH(QRect, device);
        QFETCH(QRect, expected);
        QCOMPARE(MvCaptureBackend::evenArea(device), expected);
    }

    // This test runs at a scale factor of 1.5: QScreen speaks of 533 x 533, ffmpeg must grab the
    // 800 x 800 device pixels of the offscreen platform's screen.
    void scaledScreenIsGrabbedInDevicePixels()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // Makes sure the scale factor is in effect: 800 / 1.5 is about 533. At a factor of 1 both
        // units agree, and the test would pass without showing anything.
        QVERIFY(screen->size() != QSize(800, 800));
        QCOMPARE(MvCaptureBackend::screenArea(screen), QRect(0, 0, 800, 800));

        useMode("capture");
        MvScreenRecorder recorder;
        QVERIFY(startCapture(recorder));
        recorder.stop();
        const QStringList arguments = lastArguments();
        // Without the option indexOf() gives -1, so value() looks at entry 0, which is not a size,
        // and the comparison still fails.
        QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("-video_size")) + 1), QStringLiteral("800x800"));
    }

    void streamAddressesAllowed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("rtmp") << "rtmp://a.example/live2" << true;
        // The scheme is accepted in upper case, and a port and a closing slash do no harm.
        QTest::newRow("rtmps, upper case scheme") << "RTMPS://a.example:443/live2/" << true;
        QTest::newRow("file URL") << "file:///home/u/Documents" << false;
        QTest::newRow("plain path") << "/home/u/Documents/report" << false;
        QTest::newRow("http") << "http://a.example/live2" << false;
        // The right scheme is not enough: three slashes leave the host empty, and there is no
        // server to stream to.
        QTest::newRow("no host") << "rtmp:///live2" << false;
        QTest::newRow("empty") << "" << false;
    }

    void streamAddressesAllowed()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(MvCaptureBackend::isStreamUrlAllowed(url), allowed);
    }

    // ---- devices ----

    void microphoneChoiceFallsBack()
    {
        if (!m_hasMicrophone)
            QSKIP("no sound server");
        // A third source with a module number of its own, so that it can be pulled out below while
        // the two shared ones stay for the other tests.
        const int second = m_sound.loadNullSource(QStringLiteral("mvmic2"));
        QVERIFY(second >= 0);
        MvScreenRecorder recorder;
        // The value before any device list was read. Other tests set the same value to record
        // without sound.
        QCOMPARE(recorder.audioInput(), QStringLiteral("audio-not-assigned"));
        // A new source may take a moment to show up, so the list is read again at each poll
        // instead of once.
        QVERIFY(QTest::qWaitFor([&] {
            recorder.refreshDevicesInfo();
            return recorder.audioDevices().contains(QStringLiteral("Null Input (mvmic2)"));
        }, 5000));
        const QVariantList devices = recorder.audioDevices();
        QVERIFY2(devices.contains(QStringLiteral("Null Input (mvmic)"))
                     && devices.contains(QStringLiteral("Null Input (mvmic2)")),
                 qPrintable(QVariant(devices).toStringList().join(QLatin1Char(','))));
        // No choice yet: the first device; a valid choice stays though it is not the first.
        QCOMPARE(recorder.audioInput(), devices.first().toString());
        // The last device differs from the first, as at least three are present. Choosing the
        // first would not tell a kept choice from a fallback.
        const QString notFirst = devices.last().toString();
        recorder.setAudioInput(notFirst);
        recorder.refreshDevicesInfo();
        QCOMPARE(recorder.audioInput(), notFirst);
        // A choice that is gone falls back to the first device.
        recorder.setAudioInput(QStringLiteral("Null Input (mvmic2)"));
        // Watches from before the device goes, so that an error raised during any of the following
        // refreshes is counted.
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        QVERIFY(m_sound.unloadModule(second));
        QVERIFY(QTest::qWaitFor([&] {
            recorder.refreshDevicesInfo();
            return !recorder.audioDevices().contains(QStringLiteral("Null Input (mvmic2)"));
        }, 5000));
        QCOMPARE(recorder.audioInput(), recorder.audioDevices().first().toString());
        // Nothing was recording: nothing to report.
        QCOMPARE(errors.count(), 0);
    }

    // ---- a capture from start to save ----

    void captureStopsOnQAndIsOfferedForSaving()
    {
        if (!m_hasMicrophone)
            QSKIP("no sound server");
        useMode("capture");
        MvScreenRecorder recorder;
        recorder.refreshDevicesInfo();
        recorder.setAudioInput(QStringLiteral("Null Input (mvmic)"));
        QSignalSpy stopped(&recorder, &MvScreenRecorder::recordStopped);
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);

        // "Press [q] to stop" arrives in two pieces.
        QVERIFY(startCapture(recorder));
        QVERIFY(recorder.isRecording());
        const QStringList arguments = lastArguments();
        // The choice is made by the name shown, "Null Input (mvmic)", but ffmpeg must be given the
        // source name, "mvmic".
        QCOMPARE(arguments.mid(0, 4), (QStringList{QStringLiteral("-f"), QStringLiteral("pulse"),
                                                   QStringLiteral("-i"), QStringLiteral("mvmic")}));
        // Output goes to the work file first; the place the user picks comes into play only with
        // saveVideo().
        QCOMPARE(arguments.last(), recorder.workFile());

        recorder.stop();
        // stop() reports at once and clears both flags while ffmpeg is still finishing the file.
        // The recording is offered later, when the process has ended.
        QCOMPARE(stopped.count(), 1);  // before ffmpeg has ended
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        QVERIFY(aboutToSave.wait(10000));
        // The regular end of ffmpeg must not report the stop a second time.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(recorder.hasVideo());

        // The copy is made with the sound mapping of the recording, though the choice changed.
        recorder.setAudioInput(QStringLiteral("audio-not-assigned"));
        // Saving starts another ffmpeg, which takes its mode from the environment as it is then.
        useMode("save");
        QSignalSpy saved(&recorder, &MvScreenRecorder::saveFinished);
        const QUrl target = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("lesson one")));
        recorder.saveVideo(target);
        QVERIFY(saved.wait(10000));
        QCOMPARE(saved.first().first().toUrl(), target);
        // This mapping appears only in the copy command with sound, so it shows that the recorder
        // went by the recording and not by the present choice.
        QVERIFY(lastArguments().contains(QStringLiteral("0:a:0")));
        QCOMPARE(TestSupport::readBytes(target.toLocalFile()), QByteArray("saved"));
        // After a successful copy the work file is no longer offered.
        QVERIFY(!recorder.hasVideo());
        QCOMPARE(errors.count(), 0);
    }

    // ffmpeg may end on a pulled microphone before the recorder sees the device go: the user
    // still hears about the microphone, and the recording is still offered.
    void microphonePulledAsFfmpegEnds()
    {
        if (!m_hasMicrophone)
            QSKIP("no sound server");
        const QString name = QStringLiteral("Null Input (mvmic_pulled)");
        // This test uses a source of its own, because it removes it in the middle of a capture.
        const int module = m_sound.loadNullSource(QStringLiteral("mvmic_pulled"));
        QVERIFY(module >= 0);
        MvScreenRecorder recorder;
        QVERIFY(QTest::qWaitFor([&] {
            recorder.refreshDevicesInfo();
            return recorder.audioDevices().contains(name);
        }, 5000));
        recorder.setAudioInput(name);
        useMode("end-when-told");
        // In this mode the capture goes on until the test writes this marker. One left from before
        // would end the capture too early, hence the removal.
        const QString endFile = argsFile() + QStringLiteral(".end");
        QFile::remove(endFile);
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        QVERIFY(startCapture(recorder));

        // The source goes before the marker is written, so the device is already missing when
        // ffmpeg ends.
        QVERIFY(m_sound.unloadModule(module));
        QVERIFY(TestSupport::writeBytes(endFile, ""));
        // Looks at the count instead of calling wait(), which would miss a signal sent before the
        // wait began.
        QVERIFY(QTest::qWaitFor([&] { return aboutToSave.count() == 1; }, 15000));
        // One error only, and it names the microphone. The general streaming text, which a
        // recording that ends by itself gets in captureEndings(), must not come as well or
        // instead.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), RecordingDeviceRemovedText);
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        // The removed device must not remain chosen, or the next capture would ask for it again.
        QVERIFY(recorder.audioInput() != name);
        QCOMPARE(TestSupport::readBytes(recorder.workFile()), QByteArray("frames"));
        QFile::remove(endFile);
    }

    // However ffmpeg ends, both flags clear, the user hears why, and what was recorded is
    // offered for saving rather than deleted.
    void captureEndings_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("type");
        // Whether the test calls stop() itself. Such an end is wanted by the user, and the rows
        // with it expect no error text.
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("stopSignals");

        // Two stop signals: one from stop() itself, the other when the process crashes instead of
        // quitting. The frames written so far are still offered.
        QTest::newRow("crash while quitting") << QByteArray("crash-on-q") << int(MvScreenRecorder::Record) << true
                                              << QString() << true << 2;
        QTest::newRow("crash by itself") << QByteArray("crash") << int(MvScreenRecorder::Record) << false
                                         << StreamingFailedText << true << 1;
        QTest::newRow("recording ends by itself") << QByteArray("end") << int(MvScreenRecorder::Record) << false
                                                  << StreamingFailedText << true << 1;
        // A recording that ends with nothing in its file is put down to full storage, and there is
        // nothing to offer.
        QTest::newRow("recording ends empty") << QByteArray("end-empty") << int(MvScreenRecorder::Record) << false
                                              << StorageFullText << false << 1;
        // A stream leaves no local file, so the same ending as in the recording row brings the
        // error but no offer to save.
        QTest::newRow("stream ends by itself") << QByteArray("end") << int(MvScreenRecorder::LiveStream) << false
                                               << StreamingFailedText << false << 1;
        // The script ignores "q", so the recorder has to terminate it. That counts as a regular
        // stop: one signal, no error, and the recording is offered.
        QTest::newRow("deaf to q: terminated") << QByteArray("deaf") << int(MvScreenRecorder::Record) << true
                                               << QString() << true << 1;
    }

    void captureEndings()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, type);
        QFETCH(bool, stopFirst);
        QFETCH(QString, error);
        QFETCH(bool, offered);
        QFETCH(int, stopSignals);

        useMode(mode.constData());
        MvScreenRecorder recorder;
        // Without sound these rows do not depend on the sound server.
        recorder.setAudioInput(QStringLiteral("audio-not-assigned"));
        recorder.setType(MvScreenRecorder::Type(type));
        recorder.setLiveStreamUrl(QStringLiteral("rtmp://127.0.0.1:9/live"));
        recorder.setLiveStreamKey(QStringLiteral("k"));
        QSignalSpy stopped(&recorder, &MvScreenRecorder::recordStopped);
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);

        QVERIFY(startCapture(recorder));
        if (stopFirst)
            recorder.stop();
        // Waits for the least each row expects. The limit of 20 seconds leaves room for the deaf
        // script, which ends only after the recorder has stopped waiting for it.
        QVERIFY(QTest::qWaitFor([&] {
            return stopped.count() == stopSignals && (error.isEmpty() || errors.count())
                   && (!offered || aboutToSave.count());
        }, 20000));
        // A little more time lets a surplus signal arrive, so that the exact counts below can
        // catch it.
        QTest::qWait(100);
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        QCOMPARE(stopped.count(), stopSignals);
        QCOMPARE(errors.count(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QCOMPARE(errors.first().first().toString(), error);
        QCOMPARE(aboutToSave.count(), offered ? 1 : 0);
        if (type == MvScreenRecorder::Record && offered)
            QCOMPARE(TestSupport::readBytes(recorder.workFile()), QByteArray("frames"));
        // Over: a new capture can start.
        useMode("capture");
        // The same recorder is used again on purpose: a flag or process left over from the ending
        // would make this start fail.
        QVERIFY(startCapture(recorder));
        recorder.stop();
    }

    // A start that waits for the previous ffmpeg to end is called off by stop(): once that
    // ffmpeg has ended (here terminated, deaf to "q"), its recording is offered and nothing
    // else is launched.
    void stopCallsOffAWaitingStart()
    {
        useMode("deaf");
        MvScreenRecorder recorder;
        recorder.setAudioInput(QStringLiteral("audio-not-assigned"));
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        QVERIFY(startCapture(recorder));
        recorder.stop();
        // The deaf ffmpeg of the first capture is still running here, so this start can only wait.
        // The flags go up nevertheless, as for any other start.
        recorder.start();
        QVERIFY(recorder.isRecording());
        QVERIFY(recorder.isBusy());
        // Clears both flags at once, without waiting for the old process.
        recorder.stop();
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        // Removes what the first launch wrote, so a file found at the end can only come from a
        // second launch.
        QFile::remove(argsFile());
        QVERIFY(aboutToSave.wait(20000));
        // A start that was not called off would come after the old process has ended, so the test
        // looks a moment longer than the signal.
        QTest::qWait(500);
        QVERIFY(!QFile::exists(argsFile()));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(TestSupport::readBytes(recorder.workFile()), QByteArray("frames"));
    }

    // A stream address that is no RTMP server never reaches ffmpeg as an output file.
    void streamToANonRtmpAddressIsRefused_data()
    {
        QTest::addColumn<QString>("url");
        // Both this address and the plain path lead into the test's own folder, so a stream that
        // did get through would leave its file where the test looks for it.
        QTest::newRow("file URL") << QUrl::fromLocalFile(m_files.filePath(QStringLiteral("out"))).toString();
        QTest::newRow("plain path") << m_files.filePath(QStringLiteral("out"));
        QTest::newRow("empty") << QString();
    }

    void streamToANonRtmpAddressIsRefused()
    {
        QFETCH(QString, url);
        useMode("capture");
        MvScreenRecorder recorder;
        recorder.setType(MvScreenRecorder::LiveStream);
        recorder.setLiveStreamUrl(url);
        recorder.setLiveStreamKey(QStringLiteral("key"));
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        recorder.start();
        // The refusal comes inside start(), so no waiting is needed before the count and the flags
        // are read.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), StreamingFailedText);
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        // Gives a process started by mistake time to write its argument file.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(argsFile()));
        // Address and key are joined with a slash, so "out/key" is the file ffmpeg would have been
        // asked to write.
        QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("out/key"))));
    }

    // Without ffmpeg nothing stays stuck: the user is told, and a later start tries again.
    void missingProgramIsReported()
    {
        QTemporaryDir empty;
        // PATH consists of one empty folder, so an ffmpeg installed on the machine is not found
        // either.
        qputenv("PATH", empty.path().toLocal8Bit());
        MvScreenRecorder recorder;
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        recorder.start();
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(QStringLiteral("ffmpeg")));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());

        // PATH is restored within the test because the same recorder must now find the program and
        // start.
        qputenv("PATH", qgetenv("MV_FAKE_FFMPEG_DIR") + ':' + m_path);
        useMode("capture");
        QVERIFY(startCapture(recorder));
        recorder.stop();
    }

    // The key is what the arguments and ffmpeg's own lines would show; the log shows "***".
    void streamKeyNeverLogged()
    {
        const QString key = QStringLiteral("live_8c1f-SECRET");
        // Begins to collect before the recorder exists, so that its first lines are covered too.
        LogCapture log;
        useMode("end");
        {
            MvScreenRecorder recorder;
            recorder.setType(MvScreenRecorder::LiveStream);
            recorder.setLiveStreamUrl(QStringLiteral("rtmp://127.0.0.1:9/live"));
            recorder.setLiveStreamKey(key);
            QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
            QVERIFY(startCapture(recorder));
            QVERIFY(errors.wait(10000));
            // The key is hidden in the log only; ffmpeg must still receive it unchanged, or the
            // stream could not work.
            QCOMPARE(lastArguments().last(), QStringLiteral("rtmp://127.0.0.1:9/live/") + key);
        }
        // Read after the recorder is gone, so lines written while it is destroyed are checked as
        // well.
        const QStringList lines = log.lines();
        QVERIFY(log.count(QStringLiteral("rtmp://127.0.0.1:9/live/***")) >= 2);  // arguments, ffmpeg's line
        for (const QString &line : lines)
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    // ---- saving ----

    // The save dialog opens in "Mirvale" of the movies folder: made when missing, left as it
    // is when there.
    void recordingsFolderExists_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("missing") << false;
        QTest::newRow("already there") << true;
    }

    void recordingsFolderExists()
    {
        QFETCH(bool, existing);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // A failed check returns from the function at once; the guard puts HOME back on that way
        // out too.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        // Checked before anything is created: if the movies folder did not follow HOME, the test
        // would write into the user's own folder.
        QVERIFY2(movies.startsWith(home.path()), qPrintable(movies));
        const QString folder = QDir(movies).absoluteFilePath(QStringLiteral("Mirvale"));
        const QString earlier = folder + QStringLiteral("/lesson.mkv");
        if (existing) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(TestSupport::writeBytes(earlier, "frames"));
        }
        // Confirms the starting state; otherwise a folder made by something else could pass for
        // one made by the recorder.
        QVERIFY(QFileInfo::exists(folder) == existing);

        MvScreenRecorder recorder;
        // The call not only names the folder but also creates it, as the next check shows for the
        // "missing" row.
        QCOMPARE(recorder.recordingsFolder(), QUrl::fromLocalFile(folder));
        QVERIFY(QFileInfo(folder).isDir());
        if (existing)
            QCOMPARE(TestSupport::readBytes(earlier), QByteArray("frames"));
    }

    void saveEndings_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        // Whether a file is at the target afterwards. A failed copy must not leave a partial one
        // that looks like a finished recording.
        QTest::addColumn<bool>("targetKept");

        QTest::newRow("copied") << QByteArray("save") << "copy.mkv" << QString() << true;
        QTest::newRow("copy fails") << QByteArray("save-fail") << "copy.mkv" << SaveFailedText << false;
        // A target that cannot be written to has its own message, different from that of a copy
        // that broke off.
        QTest::newRow("folder does not exist") << QByteArray("save") << "no/such/folder/copy.mkv"
                                               << StorageInvalidText << false;
    }

    void saveEndings()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QFETCH(bool, targetKept);

        MvScreenRecorder recorder;
        // The work file is written by hand, which spares a capture: saveVideo() works on whatever
        // lies there.
        QVERIFY(TestSupport::writeBytes(recorder.workFile(), "frames"));
        useMode(mode.constData());
        QSignalSpy saved(&recorder, &MvScreenRecorder::saveFinished);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        const QString path = m_files.filePath(target);
        recorder.saveVideo(QUrl::fromLocalFile(path));
        // Either outcome ends the wait, so a wrong one fails at the counts below instead of after
        // the full 10 seconds.
        QVERIFY(QTest::qWaitFor([&] { return saved.count() + errors.count() > 0; }, 10000));
        QCOMPARE(saved.count(), error.isEmpty() ? 1 : 0);
        if (!error.isEmpty())
            QCOMPARE(errors.first().first().toString(), error);
        QCOMPARE(QFile::exists(path), targetKept);
        // The recording goes only once it is safely copied.
        QCOMPARE(recorder.hasVideo(), !error.isEmpty());
        // The first two rows share a target name; a copy left behind by one would falsify the
        // other's check for the file.
        QFile::remove(path);
    }

    // The room for the copy is checked before copying: a recording as large as the free space
    // does not fit, one byte less does.
    void saveNeedsRoomForTheCopy_data()
    {
        QTest::addColumn<qint64>("lessThanFree");
        QTest::addColumn<bool>("fits");
        QTest::newRow("as large as the free space") << qint64(0) << false;
        QTest::newRow("one byte less") << qint64(1) << true;
    }

    void saveNeedsRoomForTheCopy()
    {
        QFETCH(qint64, lessThanFree);
        QFETCH(bool, fits);
        const QString folder = m_files.filePath(QStringLiteral("small"));
        // A disk of 1 << 20 bytes, 1 MiB, is small enough to be matched to the byte by the
        // recording written below.
        SmallDisk disk(folder, 1 << 20);
        if (!disk.isMounted())
            QSKIP("mounting a small disk needs root");
        MvScreenRecorder recorder;
        // Measured on the mounted disk, as a file system may keep part of its size for itself.
        const qint64 free = QStorageInfo(folder).bytesAvailable();
        // If 1,000,000 bytes are free, the rows write 1,000,000 bytes, which must be refused, and
        // 999,999, which must be copied.
        QVERIFY(TestSupport::writeBytes(recorder.workFile(), QByteArray(free - lessThanFree, 'v')));
        useMode("save");
        QSignalSpy saved(&recorder, &MvScreenRecorder::saveFinished);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        const QString path = folder + QStringLiteral("/copy.mkv");
        recorder.saveVideo(QUrl::fromLocalFile(path));
        QVERIFY(QTest::qWaitFor([&] { return saved.count() + errors.count() > 0; }, 10000));
        QCOMPARE(saved.count(), fits ? 1 : 0);
        if (!fits) {
            QCOMPARE(errors.first().first().toString(), SaveFailedText);
            QVERIFY(!QFile::exists(argsFile()));  // no copy was started
            // The refused recording stays available, so the user can save it somewhere else.
            QVERIFY(recorder.hasVideo());
        }
        QFile::remove(path);
        // In the refused row the recorder keeps the work file, so the test removes it for the next
        // one.
        QFile::remove(recorder.workFile());
    }
};

MV_TEST_MAIN(TestMvScreenRecorder)
#include "tst_mvscreenrecorder.moc"
