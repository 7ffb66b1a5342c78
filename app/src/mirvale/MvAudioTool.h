#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QAudioSink;
class QAudioSource;
class QIODevice;

// Plays a microphone live on the default audio output, so that the class hears the microphone
// that belongs to the camera on show. `source` names the camera: the first audio input whose
// device id or description contains that name (letter case and blanks aside) and whose format
// can be played on the default output is the one heard.
//
// Usage from QML:
//   MVLAudioTool {
//       id: audio
//       source: camera.displayName      // empty again when no microphone matches
//   }
//   audio.start()                       // while the picture runs and sound is on
//   audio.stop()                        // muted, or the picture stopped
//
// Setting `source` stops playing and does not start again. The device list is read only when
// `source` is set: a microphone that goes away simply stops delivering sound.
class MvAudioTool : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLAudioTool)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    // What a device can take: its preferred format and the ranges QAudioDevice checks a format
    // against. A null device supports nothing.
    struct Capabilities
    {
        QAudioFormat preferred;
        int minimumSampleRate = 0;
        int maximumSampleRate = 0;
        int minimumChannelCount = 0;
        int maximumChannelCount = 0;
        QList<QAudioFormat::SampleFormat> sampleFormats;

        static Capabilities of(const QAudioDevice &device);
        bool supports(const QAudioFormat &format) const;
    };

    explicit MvAudioTool(QQuickItem *parent = nullptr);
    ~MvAudioTool() override;

    QString source() const;
    void setSource(const QString &source);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    // The format an input is played in on an output: the input's preferred one when the output
    // takes it, else the output's preferred one when the input gives it, else the input's first
    // sample format at its highest rate and channel count when both take that; else an invalid
    // format.
    static QAudioFormat chooseFormat(const Capabilities &input, const Capabilities &output);
    // Whether a chosen format can be played: a rate, channels and a known sample format.
    static bool isPlayable(const QAudioFormat &format);
    // Whether an audio input belongs to the camera of that name: the name is found in the
    // device id (where PulseAudio writes blanks as "_") or in the description, compared in lower
    // case with every run of blanks and underscores as one blank. An empty name matches nothing.
    static bool belongsToCamera(const QString &cameraName, const QByteArray &deviceId, const QString &description);

Q_SIGNALS:
    void sourceChanged();

private:
    static QString normalized(const QString &text);
    void removeAudioSource();

    QString m_source;
    QAudioSource *m_audioSource = nullptr;
    QAudioSink *m_audioSink = nullptr;
    // The sink's input while playing; the sink owns it.
    QIODevice *m_sinkDevice = nullptr;
};
