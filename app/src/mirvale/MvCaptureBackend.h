#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;

// What the screen recorder asks of the platform: the ffmpeg program, the microphones, the
// screen's area and ffmpeg's argument lists. This is the X11 and PulseAudio form: the screen
// is grabbed with "x11grab" from $DISPLAY, a microphone is a PulseAudio source read with
// "pulse", and the video is encoded by libx264.
class MvCaptureBackend
{
public:
    // A microphone: what the user sees, and the PulseAudio source name ffmpeg opens.
    struct AudioSource
    {
        QString description;
        QString id;
        bool isValid() const { return !id.isEmpty(); }
        bool operator==(const AudioSource &other) const = default;
    };

    // "ffmpeg" in the application's folder when there is one there, else the one on PATH;
    // empty when neither exists.
    static QString program();

    // The audio inputs the media devices know now; a description that several share is
    // followed by the source name in parentheses.
    static QList<AudioSource> audioSources();

    // The screen's area in device pixels (QScreen gives logical ones on scaled screens), its
    // size rounded down to even numbers as libx264 needs.
    static QRect screenArea(const QScreen *screen);
    static QRect evenArea(const QRect &deviceArea);
    // The X display the application shows on ($DISPLAY).
    static QString display();

    // Recording into workFile; an empty audioSource records without sound.
    static QStringList captureArguments(const QString &display, const QRect &area,
                                        const QString &audioSource, const QString &workFile);
    // Streaming to url + "/" + key as FLV.
    static QStringList streamArguments(const QString &display, const QRect &area,
                                       const QString &audioSource, const QString &url,
                                       const QString &key);
    // Copying the work file to target (a Matroska file whatever its name), skipping the first
    // moments of the capture; withAudio when the work file holds a sound stream.
    static QStringList saveArguments(const QString &workFile, const QString &target, bool withAudio);

    // The address a stream goes to: exactly one "/" between the server's address and the key.
    static QString streamAddress(const QString &url, const QString &key);
    // Whether a stream server address may be handed to ffmpeg as an output: only rtmp:// and
    // rtmps:// (any other output, "file:" or a plain path, would write a local file).
    static bool isStreamUrlAllowed(const QString &url);

    // The text ffmpeg prints once capture runs.
    static QByteArray captureStartedText();
};
