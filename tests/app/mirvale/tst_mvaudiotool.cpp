/*
 * Tests the microphone monitor at two levels. The choice of a format and the match between camera
 * and microphone are static functions, fed from tables and needing no sound device. The playing
 * tests load a null microphone into the test's own sound server, wait until Qt lists it, create
 * the monitor through QML and then call setSource(), start() and stop() in that order. They are
 * skipped when the sound server doesn't start, while the table tests still run.
 */
#include "MvAudioTool.h"
#include "MvTestFamily.h"
#include "NullSoundServer.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using Capabilities = MvAudioTool::Capabilities;

QAudioFormat audioFormat(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// The order of sampleFormats matters: when neither preferred format fits, the microphone's formats
// are tried from the front. The preferred format is taken as given and isn't checked against the
// ranges.
Capabilities capabilities(const QAudioFormat &preferred, int minRate, int maxRate, int minChannels, int maxChannels,
                          const QList<QAudioFormat::SampleFormat> &sampleFormats)
{
    Capabilities result;
    result.preferred = preferred;
    result.minimumSampleRate = minRate;
    result.maximumSampleRate = maxRate;
    result.minimumChannelCount = minChannels;
    result.maximumChannelCount = maxChannels;
    result.sampleFormats = sampleFormats;
    return result;
}

// Asks Qt for the list anew at each call, so it can be polled until a source just loaded turns up.
// The description has to match exactly.
bool hasAudioInput(const QString &description)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    return std::any_of(inputs.cbegin(), inputs.cend(),
                       [&](const QAudioDevice &device) { return device.description() == description; });
}

} // namespace

// The microphone monitor: the format a microphone is played in, which microphone belongs to a
// camera, and the monitor declared in QML playing a null microphone of a sound server of the
// test's own on its null output.
class TestMvAudioTool : public QObject
{
    Q_OBJECT

private:
    NullSoundServer m_sound;
    // False when the server didn't start. The playing tests then skip themselves, as a machine
    // without one is no failure.
    bool m_hasSound = false;
    // Owned by the test object. Each tool is held by a local pointer in its test, so it is gone
    // before the engine.
    QQmlEngine *m_engine = nullptr;

    // Returns null when the QML doesn't load or yields another type; callers check this with
    // QVERIFY. The caller owns the tool, which outlives the component it was made from.
    std::unique_ptr<MvAudioTool> createTool()
    {
        QQmlComponent component(m_engine);
        component.setData("import Mirvale\nMVLAudioTool {}\n", QUrl(QStringLiteral("qrc:/audiotool.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        // Casting a null object gives null, so a failed load needs no return of its own.
        auto *tool = qobject_cast<MvAudioTool *>(object.get());
        // Ownership passes on only after a successful cast. Otherwise the first pointer keeps the
        // object and deletes it on return.
        if (tool)
            object.release();
        return std::unique_ptr<MvAudioTool>(tool);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Started before any test asks Qt for the audio inputs.
        m_hasSound = m_sound.start();
        m_engine = new QQmlEngine(this);
        // The import of Mirvale in createTool() is looked up here, among the resources built into
        // the program.
        m_engine->addImportPath(QStringLiteral("qrc:/qml"));
    }

    void formatChoice_data()
    {
        QTest::addColumn<Capabilities>("input");
        QTest::addColumn<Capabilities>("output");
        QTest::addColumn<QAudioFormat>("expected");

        const QList<QAudioFormat::SampleFormat> int16{QAudioFormat::Int16};
        const QList<QAudioFormat::SampleFormat> int16Float{QAudioFormat::Int16, QAudioFormat::Float};
        const QAudioFormat cd = audioFormat(44100, 2, QAudioFormat::Int16);
        const QAudioFormat speaker = audioFormat(48000, 2, QAudioFormat::Float);

        // 44100 Hz, two channels and Int16 all lie within the output's limits, so the microphone's
        // format wins over the 48000 Hz Float that the output would prefer.
        QTest::newRow("the output takes the microphone's own format")
            << capabilities(cd, 8000, 48000, 1, 2, int16) << capabilities(speaker, 8000, 96000, 1, 8, int16Float) << cd;
        // The microphone's 16000 Hz mono lies below the output's minimum of 44100 Hz and two
        // channels. The output's 48000 Hz stereo Float is within the microphone's limits and is
        // taken.
        QTest::newRow("the microphone gives the output's format")
            << capabilities(audioFormat(16000, 1, QAudioFormat::Float), 8000, 48000, 1, 2, int16Float)
            << capabilities(speaker, 44100, 48000, 2, 2, {QAudioFormat::Float}) << speaker;
        // Neither preferred format fits the other side; the microphone's first sample format at
        // its highest rate and channel count fits both.
        QTest::newRow("the microphone's widest format")
            << capabilities(audioFormat(16000, 1, QAudioFormat::Int32), 8000, 48000, 1, 2,
                            {QAudioFormat::Int32, QAudioFormat::Int16})
            << capabilities(audioFormat(44100, 8, QAudioFormat::Float), 44100, 48000, 2, 8,
                            {QAudioFormat::Float, QAudioFormat::Int32})
            << audioFormat(48000, 2, QAudioFormat::Int32);
        // The rates don't meet (at most 16000 against at least 44100), nor do the channel counts
        // or sample formats. The result is a default, invalid format.
        QTest::newRow("nothing in common") << capabilities(cd, 8000, 16000, 1, 1, int16)
                                           << capabilities(speaker, 44100, 48000, 2, 2, {QAudioFormat::Float})
                                           << QAudioFormat();
        // A default Capabilities stands for a missing output device and must not yield a format.
        QTest::newRow("no output") << capabilities(cd, 8000, 48000, 1, 2, int16) << Capabilities() << QAudioFormat();
    }

    void formatChoice()
    {
        QFETCH(Capabilities, input);
        QFETCH(Capabilities, output);
        QFETCH(QAudioFormat, expected);
        const QAudioFormat chosen = MvAudioTool::chooseFormat(input, output);
        // The parts are compared one by one, so that a failure names the one that differs.
        QCOMPARE(chosen.sampleRate(), expected.sampleRate());
        QCOMPARE(chosen.channelCount(), expected.channelCount());
        QCOMPARE(chosen.sampleFormat(), expected.sampleFormat());
        // For the rows without a common format this checks that the empty result is reported as
        // unplayable.
        QCOMPARE(MvAudioTool::isPlayable(chosen), expected.isValid());
    }

    // PulseAudio writes a USB camera's microphone as "alsa_input.usb-<maker>_<name>-<n>...":
    // its blanks are underscores there, while its description keeps them.
    void microphoneOfACamera_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("belongs");

        // The part after "usb-" is maker, name and serial piece joined by underscores; "HD Webcam"
        // is found in it as "HD_Webcam".
        const QByteArray usbId("alsa_input.usb-Acme_HD_Webcam_C270-02.analog-stereo");
        QTest::newRow("id with underscores") << "HD Webcam" << usbId << "Null Input" << true;
        // This id says nothing about the camera, so the description alone has to decide.
        QTest::newRow("description") << "HD Webcam" << QByteArray("mvmic") << "HD Webcam Mic" << true;
        // Case is ignored and two blanks count as one: "hd  WEBCAM c270" matches "HD_Webcam_C270".
        QTest::newRow("case and double blanks") << "hd  WEBCAM c270" << usbId << "Null Input" << true;
        QTest::newRow("another camera") << "Integrated Camera" << usbId << "HD Webcam Mic" << false;
        // An empty text is contained in every text, so without a rule of its own a nameless camera
        // would match each microphone.
        QTest::newRow("empty name") << "" << usbId << "HD Webcam Mic" << false;
    }

    void microphoneOfACamera()
    {
        QFETCH(QString, camera);
        QFETCH(QByteArray, id);
        QFETCH(QString, description);
        QFETCH(bool, belongs);
        QCOMPARE(MvAudioTool::belongsToCamera(camera, id, description), belongs);
    }

    // A null microphone described "HD Webcam Mic" is the one heard for the camera "HD Webcam":
    // it plays on the null output until stopped.
    void cameraMicrophonePlays()
    {
        if (!m_hasSound)
            QSKIP("no sound server");
        QVERIFY(m_sound.loadNullSource(QStringLiteral("mvcam_mic"), QStringLiteral("HD Webcam Mic")) >= 0);
        // The sound server announces a new source some time after loading it. setSource() before
        // that would find no microphone.
        QVERIFY(QTest::qWaitFor([] { return hasAudioInput(QStringLiteral("HD Webcam Mic")); }, 5000));
        std::unique_ptr<MvAudioTool> tool = createTool();
        QVERIFY(tool);
        QSignalSpy changed(tool.get(), &MvAudioTool::sourceChanged);

        tool->setSource(QStringLiteral("HD Webcam"));
        QCOMPARE(tool->source(), QStringLiteral("HD Webcam"));
        QCOMPARE(changed.count(), 1);
        // Source and sink are children of the tool and exist as soon as setSource() returns,
        // before start().
        auto *microphone = tool->findChild<QAudioSource *>();
        QVERIFY(microphone);
        auto *speaker = tool->findChild<QAudioSink *>();
        QVERIFY(speaker);

        // The same name again makes nothing new.
        tool->setSource(QStringLiteral("HD Webcam"));
        QCOMPARE(changed.count(), 1);
        // The pointers are compared, so a source deleted and made again would be noticed as well
        // as an additional one.
        QCOMPARE(tool->findChildren<QAudioSource *>(), QList<QAudioSource *>{microphone});
        QCOMPARE(tool->findChildren<QAudioSink *>(), QList<QAudioSink *>{speaker});

        tool->start();
        // More than 200000 microseconds, a fifth of a second of sound, has to pass through the
        // sink within ten seconds. The state alone wouldn't show that data flows.
        QVERIFY(QTest::qWaitFor([&] { return speaker->processedUSecs() > 200000; }, 10000));
        QVERIFY(microphone->state() != QAudio::StoppedState);
        tool->stop();
        // stop() keeps both objects, so the pointers taken before start() are still good here.
        QCOMPARE(microphone->state(), QAudio::StoppedState);
        QCOMPARE(speaker->state(), QAudio::StoppedState);
    }

    // A camera without a microphone: the monitor forgets the last one, says so, and start()
    // plays nothing.
    void cameraWithoutMicrophone()
    {
        if (!m_hasSound)
            QSKIP("no sound server");
        QVERIFY(m_sound.loadNullSource(QStringLiteral("mvdesk_mic"), QStringLiteral("Desk Cam Mic")) >= 0);
        QVERIFY(QTest::qWaitFor([] { return hasAudioInput(QStringLiteral("Desk Cam Mic")); }, 5000));
        std::unique_ptr<MvAudioTool> tool = createTool();
        QVERIFY(tool);
        // A camera with a microphone comes first, so that there is a source for the next call to
        // forget.
        tool->setSource(QStringLiteral("Desk Cam"));
        QCOMPARE(tool->source(), QStringLiteral("Desk Cam"));
        // Made after the first setSource(), so that it counts only the change to the camera
        // without a microphone.
        QSignalSpy changed(tool.get(), &MvAudioTool::sourceChanged);

        tool->setSource(QStringLiteral("Document Camera"));
        // The property turns empty instead of holding a name for which nothing can be heard.
        QCOMPARE(tool->source(), QString());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!tool->findChild<QAudioSource *>());
        tool->start();
        // A sink may remain from the first camera; if there is one, start() must leave it stopped.
        for (QAudioSink *speaker : tool->findChildren<QAudioSink *>())
            QCOMPARE(speaker->state(), QAudio::StoppedState);
    }
};

MV_TEST_MAIN(TestMvAudioTool)
#include "tst_mvaudiotool.moc"
