/*
 * Routes one microphone to the speakers by letting a QAudioSource write into the device that a
 * QAudioSink hands out. setSource makes the selection: it matches inputs by name, settles a format
 * that both ends take and replaces the sink when its format differs. start and stop then only
 * switch that pair on and off. An audio source exists only while a matching name is set, so start
 * does nothing without one.
 */
#include "MvAudioTool.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QDebug>
#include <QMediaDevices>
#include <QRegularExpression>

MvAudioTool::Capabilities MvAudioTool::Capabilities::of(const QAudioDevice &device)
{
    Capabilities capabilities;
    // The defaults left here refuse even a default QAudioFormat: its zero rate and zero channels
    // pass the 0 to 0 ranges, but the empty list of sample formats does not contain its format.
    if (device.isNull())
        return capabilities;
    capabilities.preferred = device.preferredFormat();
    capabilities.minimumSampleRate = device.minimumSampleRate();
    capabilities.maximumSampleRate = device.maximumSampleRate();
    capabilities.minimumChannelCount = device.minimumChannelCount();
    capabilities.maximumChannelCount = device.maximumChannelCount();
    capabilities.sampleFormats = device.supportedSampleFormats();
    return capabilities;
}

// The same test as QAudioDevice::isFormatSupported, on plain values.
bool MvAudioTool::Capabilities::supports(const QAudioFormat &format) const
{
    return format.sampleRate() >= minimumSampleRate && format.sampleRate() <= maximumSampleRate
           && format.channelCount() >= minimumChannelCount && format.channelCount() <= maximumChannelCount
           && sampleFormats.contains(format.sampleFormat());
}

MvAudioTool::MvAudioTool(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The sink starts with the output's preferred format; setSource replaces it when a microphone
    // needs another. Without an output it stays null until setSource can make one.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (!output.isNull())
        m_audioSink = new QAudioSink(output, output.preferredFormat(), this);
}

MvAudioTool::~MvAudioTool()
{
    stop();
}

QString MvAudioTool::source() const
{
    return m_source;
}

void MvAudioTool::setSource(const QString &source)
{
    // After a failed search the stored name is empty, so setting the same camera name again
    // repeats the search.
    if (m_source == source)
        return;
    // Done before the search, so a camera without a microphone falls silent instead of leaving the
    // previous one audible. It also stops the sink before it may be deleted below.
    removeAudioSource();

    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    const Capabilities outputCapabilities = Capabilities::of(output);
    QAudioDevice input;
    QAudioFormat format;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (!belongsToCamera(source, device.id(), device.description()))
            continue;
        const QAudioFormat chosen = chooseFormat(Capabilities::of(device), outputCapabilities);
        // A matching input without a playable format is passed over, and the search goes on to the
        // next match. With no default output no format passes, so the code after the loop can rely
        // on having one.
        if (isPlayable(chosen)) {
            input = device;
            format = chosen;
            break;
        }
    }
    if (input.isNull()) {
        qDebug() << "no microphone for the camera" << source;
        m_source.clear();
        Q_EMIT sourceChanged();
        return;
    }

    // The sink plays what the source gives as it is: both must use one format.
    const QAudioFormat sinkFormat = m_audioSink ? m_audioSink->format() : QAudioFormat();
    if (!m_audioSink || sinkFormat.sampleRate() != format.sampleRate()
        || sinkFormat.channelCount() != format.channelCount()
        || sinkFormat.sampleFormat() != format.sampleFormat()) {
        delete m_audioSink;
        m_audioSink = new QAudioSink(output, format, this);
    }
    m_audioSource = new QAudioSource(input, format, this);
    m_source = source;
    qDebug() << "camera" << source << "is heard through" << input.description() << format;
    Q_EMIT sourceChanged();
}

void MvAudioTool::removeAudioSource()
{
    if (!m_audioSource)
        return;
    stop();
    delete m_audioSource;
    m_audioSource = nullptr;
}

void MvAudioTool::start()
{
    if (!m_audioSource || !m_audioSink)
        return;
    // Calling start while playing restarts both ends, so the source is not left writing into an
    // old sink device.
    stop();
    // Push mode: the source writes what it records straight into the sink's input.
    m_sinkDevice = m_audioSink->start();
    // QAudioSink::start gives null when the output cannot be opened; the microphone then stays
    // off.
    if (m_sinkDevice)
        m_audioSource->start(m_sinkDevice);
}

// The source goes first because it writes into the sink's device. Stopping the sink ends the use
// of that device, so the pointer is cleared with it.
void MvAudioTool::stop()
{
    if (m_audioSource)
        m_audioSource->stop();
    if (m_audioSink)
        m_audioSink->stop();
    m_sinkDevice = nullptr;
}

// If the input prefers 16 kHz mono but the output takes only 44.1 to 48 kHz, the first test fails.
// The output's preferred 48 kHz stereo is then chosen, provided the input's ranges and sample
// formats include it.
QAudioFormat MvAudioTool::chooseFormat(const Capabilities &input, const Capabilities &output)
{
    if (output.supports(input.preferred))
        return input.preferred;
    if (input.supports(output.preferred))
        return output.preferred;
    if (!input.sampleFormats.isEmpty()) {
        QAudioFormat widest;
        widest.setChannelConfig(QAudioFormat::ChannelConfigUnknown);
        widest.setSampleFormat(input.sampleFormats.first());
        widest.setSampleRate(input.maximumSampleRate);
        widest.setChannelCount(input.maximumChannelCount);
        // No rate in between is tried: an input reaching 96 kHz against an output ending at 48 kHz
        // fails here and yields the invalid format.
        if (input.supports(widest) && output.supports(widest))
            return widest;
    }
    return {};
}

bool MvAudioTool::isPlayable(const QAudioFormat &format)
{
    return format.sampleRate() > 0 && format.channelCount() > 0
           && format.sampleFormat() != QAudioFormat::Unknown;
}

QString MvAudioTool::normalized(const QString &text)
{
    // "USB_Cam  2 " becomes "usb cam 2". Trimming comes last, so that an underscore at either end,
    // turned into a blank, goes too.
    static const QRegularExpression blanks(QStringLiteral("[\\s_]+"));
    return text.toLower().replace(blanks, QStringLiteral(" ")).trimmed();
}

bool MvAudioTool::belongsToCamera(const QString &cameraName, const QByteArray &deviceId, const QString &description)
{
    const QString name = normalized(cameraName);
    // Every string contains the empty string, so without this test a name of nothing but blanks or
    // underscores would match the first microphone.
    if (name.isEmpty())
        return false;
    return normalized(QString::fromUtf8(deviceId)).contains(name) || normalized(description).contains(name);
}
