#include "LogCapture.h"
#include "MvContext.h"
#include "MvScreenRecorder.h"
#include "NullSoundServer.h"
#include "XEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Bars that move, so that the encoder has something to do.
class MovingBars : public QRasterWindow
{
public:
    MovingBars()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { ++m_step; update(); });
        m_timer.start(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width(), height(), Qt::white);
        for (int x = (m_step * 8) % 80 - 80; x < width(); x += 80)
            painter.fillRect(x, 0, 40, height(), Qt::darkBlue);
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

// The streams of a media file as ffprobe reports them; empty when it cannot read the file.
QJsonArray probeStreams(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                            QStringLiteral("-of"), QStringLiteral("json"), file});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
}

// Seconds of a media file as ffprobe reports them; 0 when it cannot read the file.
double probeDuration(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return 0;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

QJsonArray streamsOfType(const QJsonArray &streams, const QString &type)
{
    QJsonArray found;
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            found.append(stream);
    }
    return found;
}

// KEY=value lines of the loopback services' file.
QString serviceValue(const QString &name)
{
    QFile file(qEnvironmentVariable("MV_SERVICES_ENV"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name.toLatin1() + '='))
            return QString::fromUtf8(line.mid(name.size() + 1)).trimmed();
    }
    return {};
}

} // namespace

// The recorder with Debian's ffmpeg on an X server of the test's own and a sound server of the
// test's own: a recording saved as a Matroska file, a microphone pulled out while recording, a
// stream to the loopback RTMP server and a stream to a closed port.
class TestMvScreenRecorderX11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    NullSoundServer m_sound;
    MovingBars m_window;

    // Starts a capture and waits until ffmpeg said it runs.
    static bool startCapture(MvScreenRecorder &recorder)
    {
        recorder.start();
        return recorder.isRecording() && QTest::qWaitFor([&] { return !recorder.isBusy(); }, 30000)
               && recorder.isRecording();
    }

    // Records for a while, stops and saves the recording into name; returns the saved file.
    QString recordAndSave(MvScreenRecorder &recorder, const QString &name, const std::function<void()> &whileRecording)
    {
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        if (!startCapture(recorder))
            return {};
        whileRecording();
        if (recorder.isRecording())
            recorder.stop();
        if (!aboutToSave.count() && !aboutToSave.wait(20000))
            return {};
        QSignalSpy saved(&recorder, &MvScreenRecorder::saveFinished);
        const QString file = m_files.filePath(name);
        recorder.saveVideo(QUrl::fromLocalFile(file));
        return saved.wait(30000) ? file : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("[SKIP] no ffmpeg");
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
        QVERIFY(KelboContext::instance());
        QVERIFY(m_sound.start());
        // Two microphones of one description, told apart by their source names.
        QVERIFY(m_sound.loadNullSource(QStringLiteral("mvmic")) >= 0);
        QVERIFY(m_sound.loadNullSource(QStringLiteral("mvmic_spare")) >= 0);
        m_window.setFlags(Qt::FramelessWindowHint);
        m_window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // On X11 the option alone decides whether the recorder is there.
    void recorderFollowsItsOption_data()
    {
        QTest::addColumn<QVariant>("option");
        QTest::addColumn<bool>("off");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
    }

    void recorderFollowsItsOption()
    {
        QFETCH(QVariant, option);
        QFETCH(bool, off);
        XEnvironment::setVar(QStringLiteral("using.screen.recorder.linux"), QVariant());
        XEnvironment::setVar(QStringLiteral("using.screen.recorder"), option);
        QStringList selectors;
        KelboContext::instance()->onQmlFeatures(selectors);
        QCOMPARE(selectors.contains(QStringLiteral("no_recorder")), off);
    }

    void recordingWithMicrophoneIsSavedAsMatroska()
    {
        MvScreenRecorder recorder;
        recorder.refreshDevicesInfo();
        recorder.setAudioInput(QStringLiteral("Null Input (mvmic)"));
        recorder.refreshDevicesInfo();
        QCOMPARE(recorder.audioInput(), QStringLiteral("Null Input (mvmic)"));
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        // Saved under a name without ".mkv": the file is Matroska all the same.
        const QString file = recordAndSave(recorder, QStringLiteral("lesson"), [] { QTest::qWait(3000); });
        QVERIFY2(!file.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
        QCOMPARE(errors.count(), 0);

        const QJsonArray streams = probeStreams(file);
        const QJsonArray video = streamsOfType(streams, QStringLiteral("video"));
        QCOMPARE(video.size(), 1);
        QCOMPARE(streamsOfType(streams, QStringLiteral("audio")).size(), 1);
        const QJsonObject picture = video.first().toObject();
        QCOMPARE(picture.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(QSize(picture.value(QStringLiteral("width")).toInt(), picture.value(QStringLiteral("height")).toInt()),
                 screen);
        QVERIFY(!recorder.hasVideo());
    }

    // Unloading the microphone's source ends the recording with the device text; what was
    // recorded can still be saved.
    void pulledMicrophoneKeepsTheRecording()
    {
        const int module = m_sound.loadNullSource(QStringLiteral("mvmic_usb"));
        QVERIFY(module >= 0);
        MvScreenRecorder recorder;
        QVERIFY(QTest::qWaitFor([&] {
            recorder.refreshDevicesInfo();
            return recorder.audioDevices().contains(QStringLiteral("Null Input (mvmic_usb)"));
        }, 5000));
        recorder.setAudioInput(QStringLiteral("Null Input (mvmic_usb)"));
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        const QString file = recordAndSave(recorder, QStringLiteral("pulled.mkv"), [&] {
            QTest::qWait(1500);
            QVERIFY(m_sound.unloadModule(module));
            QVERIFY(QTest::qWaitFor([&] { return !recorder.isRecording(); }, 10000));
        });
        QVERIFY(!file.isEmpty());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Audio recording device is removed. Recording failed."));
        QCOMPARE(recorder.audioInput(), recorder.audioDevices().value(0).toString());
        QCOMPARE(streamsOfType(probeStreams(file), QStringLiteral("video")).size(), 1);
    }

    // A start while ffmpeg still finishes the previous recording: that end is the previous
    // run's (its recording is offered whole), the new run keeps both flags until its own ffmpeg
    // captures, records into a file of its own, and both recordings save as video.
    void startWhileThePreviousRecordingEnds()
    {
        MvScreenRecorder recorder;
        recorder.setAudioInput(MvScreenRecorder::noAudioInput());
        QSignalSpy aboutToSave(&recorder, &MvScreenRecorder::aboutToSave);
        QSignalSpy stopped(&recorder, &MvScreenRecorder::recordStopped);
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        QVERIFY(startCapture(recorder));
        QTest::qWait(2500);
        recorder.stop();
        recorder.start();
        QVERIFY(recorder.isRecording());
        QVERIFY(recorder.isBusy());
        QCOMPARE(aboutToSave.count(), 0);  // the first ffmpeg is still writing

        // Busy changes once more only, when the second ffmpeg captures.
        QSignalSpy busyChanges(&recorder, &MvScreenRecorder::isBusyChanged);
        QVERIFY(aboutToSave.wait(20000));
        const QString first = recorder.workFile();
        QVERIFY(recorder.isRecording());
        QCOMPARE(stopped.count(), 1);
        QVERIFY(QTest::qWaitFor([&] { return !recorder.isBusy(); }, 30000));
        QCOMPARE(busyChanges.count(), 1);
        QVERIFY(recorder.isRecording());

        // The first recording is saved while the second runs.
        QSignalSpy saved(&recorder, &MvScreenRecorder::saveFinished);
        const QString firstCopy = m_files.filePath(QStringLiteral("first.mkv"));
        recorder.saveVideo(QUrl::fromLocalFile(firstCopy));
        QVERIFY(saved.wait(30000));
        QTest::qWait(2500);
        recorder.stop();
        QVERIFY(aboutToSave.wait(20000));
        QVERIFY(recorder.workFile() != first);
        const QString secondCopy = m_files.filePath(QStringLiteral("second.mkv"));
        recorder.saveVideo(QUrl::fromLocalFile(secondCopy));
        QVERIFY(saved.wait(30000));

        QCOMPARE(errors.count(), 0);
        QCOMPARE(stopped.count(), 2);
        for (const QString &copy : {firstCopy, secondCopy}) {
            QCOMPARE(streamsOfType(probeStreams(copy), QStringLiteral("video")).size(), 1);
            const double seconds = probeDuration(copy);
            QVERIFY2(seconds > 0.5, qPrintable(QStringLiteral("%1: %2 s").arg(copy).arg(seconds)));
        }
        QVERIFY(!recorder.hasVideo());
    }

    // The server records the stream under the key's name; the key never reaches the log.
    void streamReachesTheServer()
    {
        const QString port = serviceValue(QStringLiteral("RTMP_PORT"));
        const QString recordings = serviceValue(QStringLiteral("RTMP_RECORD_DIR"));
        if (port.isEmpty())
            QSKIP("[SKIP] no RTMP server: run scripts/services.sh start <build folder>");
        const QString key = QStringLiteral("mvkey%1").arg(QRandomGenerator::global()->generate());
        LogCapture log;
        {
            MvScreenRecorder recorder;
            recorder.refreshDevicesInfo();
            recorder.setAudioInput(QStringLiteral("Null Input (mvmic)"));
            recorder.setType(MvScreenRecorder::LiveStream);
            recorder.setLiveStreamUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(port));
            recorder.setLiveStreamKey(key);
            QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
            QVERIFY(startCapture(recorder));
            QTest::qWait(3000);
            recorder.stop();
            QTest::qWait(500);
            QCOMPARE(errors.count(), 0);
        }  // waits for ffmpeg to end
        const QString file = recordings + QLatin1Char('/') + key + QStringLiteral(".flv");
        QJsonArray streams;
        QVERIFY(QTest::qWaitFor([&] { return !(streams = probeStreams(file)).isEmpty(); }, 10000));
        QCOMPARE(streamsOfType(streams, QStringLiteral("video")).size(), 1);
        QCOMPARE(streamsOfType(streams, QStringLiteral("audio")).size(), 1);
        QFile::remove(file);
        QVERIFY(log.count(QStringLiteral("/live/***")) >= 1);
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    void streamToAClosedPortFails()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        MvScreenRecorder recorder;
        recorder.setType(MvScreenRecorder::LiveStream);
        recorder.setLiveStreamUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port));
        recorder.setLiveStreamKey(QStringLiteral("closed"));
        QSignalSpy errors(&recorder, &MvScreenRecorder::errorOccurred);
        QSignalSpy stopped(&recorder, &MvScreenRecorder::recordStopped);
        recorder.start();
        QVERIFY(errors.wait(30000));
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Streaming failed. Please check stream settings and try again."));
        QVERIFY(!recorder.isRecording());
        QVERIFY(!recorder.isBusy());
        QCOMPARE(stopped.count(), 1);
    }
};

QTEST_MAIN(TestMvScreenRecorderX11)
#include "tst_mvscreenrecorder_x11.moc"
