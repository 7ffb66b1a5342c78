/*
 * Finds the ffmpeg program, the microphones and the screen area, and turns them into argument
 * lists for three jobs: recording to a work file, streaming, and copying the work file to its
 * final place. The functions are static and keep no state, and none of them starts ffmpeg; the
 * caller runs program() with the list it gets. screenArea() yields the rectangle that
 * captureArguments() and streamArguments() expect, already in device pixels and of even size.
 * streamArguments() takes its address as given, so isStreamUrlAllowed() has to be asked
 * beforehand.
 */
#include "MvCaptureBackend.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <qpa/qplatformscreen.h>

namespace {

QString sizeText(const QRect &area)
{
    return QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
}

// x11grab's input: the display and the area's top left corner, ":0.0+X,Y".
QString screenInput(const QString &display, const QRect &area)
{
    // On display ":0", a second screen to the right of one 1920 pixels wide gives ":0+1920,0".
    return QStringLiteral("%1+%2,%3").arg(display).arg(area.x()).arg(area.y());
}

QStringList screenArguments(const QString &display, const QRect &area, const QString &framerate)
{
    // Input options go before the "-i" they belong to.
    return {QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-framerate"), framerate,
            QStringLiteral("-video_size"), sizeText(area), QStringLiteral("-i"), screenInput(display, area)};
}

QStringList microphoneArguments(const QString &audioSource)
{
    // An empty list leaves the whole input out, so the callers can append the result without a
    // check of their own.
    if (audioSource.isEmpty())
        return {};
    return {QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-i"), audioSource};
}

int evenDown(int value)
{
    // Clearing the lowest bit rounds down: 1367 becomes 1366, 1366 stays. yuv420p stores colour at
    // half the width and height, which is why odd sizes do not work.
    return value & ~1;
}

} // namespace

QString MvCaptureBackend::program()
{
    // A copy beside the application wins over the one on PATH, provided it is a regular file that
    // may be executed.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QList<MvCaptureBackend::AudioSource> MvCaptureBackend::audioSources()
{
    QList<AudioSource> sources;
    // Counts each description first; the names can only be told apart once all inputs have been
    // seen.
    QHash<QString, int> descriptions;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice &input : inputs) {
        sources.append({input.description(), QString::fromUtf8(input.id())});
        ++descriptions[input.description()];
    }
    // Two microphones of one model have one description: the source name tells them apart.
    for (AudioSource &source : sources) {
        // The lookup uses the description before it is changed, so each of two "USB Mic" inputs
        // still finds the count 2 and gets its own id appended.
        if (descriptions.value(source.description) > 1)
            source.description = QStringLiteral("%1 (%2)").arg(source.description, source.id);
    }
    return sources;
}

QRect MvCaptureBackend::screenArea(const QScreen *screen)
{
    if (!screen)
        return {};
    // The platform screen's geometry is in device pixels, as x11grab counts them.
    const QRect device = screen->handle() ? screen->handle()->geometry()
                                          : QRect(screen->geometry().topLeft() * screen->devicePixelRatio(),
                                                  screen->size() * screen->devicePixelRatio());
    return evenArea(device);
}

QRect MvCaptureBackend::evenArea(const QRect &deviceArea)
{
    // The corner stays put, so an odd size loses its last column or row: 1367x769 is grabbed as
    // 1366x768.
    return QRect(deviceArea.topLeft(), QSize(evenDown(deviceArea.width()), evenDown(deviceArea.height())));
}

QString MvCaptureBackend::display()
{
    return qEnvironmentVariable("DISPLAY");
}

QStringList MvCaptureBackend::captureArguments(const QString &display, const QRect &area,
                                               const QString &audioSource, const QString &workFile)
{
    // With a microphone, the sound is input 0 and the screen input 1. No "-map" is needed, as
    // ffmpeg picks one stream of each kind by itself.
    QStringList arguments = microphoneArguments(audioSource);
    // The "ultrafast" preset below spends little processor time while the user works, at the price
    // of a larger file. "-y" overwrites an existing work file without the question ffmpeg would
    // otherwise wait on.
    arguments << screenArguments(display, area, QStringLiteral("25"));
    // yuv420p: the form every player decodes (x11grab's pixels would otherwise give 4:4:4).
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-crf") << QStringLiteral("20")
              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-y") << workFile;
    return arguments;
}

QStringList MvCaptureBackend::streamArguments(const QString &display, const QRect &area,
                                              const QString &audioSource, const QString &url,
                                              const QString &key)
{
    QStringList arguments = screenArguments(display, area, QStringLiteral("30"));
    // The numbers below depend on each other: 60 frames between key frames at 30 frames a second
    // are the two seconds, and the 5000k buffer holds two seconds at 2500k. A change of the frame
    // rate needs a change of "-g".
    arguments << microphoneArguments(audioSource);
    // A constant bit rate that streaming services accept, a key frame every two seconds.
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("veryfast") << QStringLiteral("-b:v") << QStringLiteral("2500k")
              << QStringLiteral("-maxrate") << QStringLiteral("2500k") << QStringLiteral("-bufsize")
              << QStringLiteral("5000k") << QStringLiteral("-g") << QStringLiteral("60")
              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (!audioSource.isEmpty())
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                  << QStringLiteral("128k") << QStringLiteral("-ar") << QStringLiteral("44100");
    // The format is named because ffmpeg can not tell it from an rtmp address.
    arguments << QStringLiteral("-f") << QStringLiteral("flv") << streamAddress(url, key);
    return arguments;
}

QStringList MvCaptureBackend::saveArguments(const QString &workFile, const QString &target, bool withAudio)
{
    QStringList arguments;
    // "-itsoffset" applies to the input that follows it, and "-ss" after both inputs cuts the
    // output. The picture stamped 0.0 therefore moves to 0.6 and plays with the sound recorded at
    // 0.6.
    if (withAudio) {
        // The sound of the first input with the picture of the same file 0.6 s later, then the
        // first 0.6 s dropped: picture and sound start together. No re-encoding.
        arguments << QStringLiteral("-i") << workFile << QStringLiteral("-itsoffset") << QStringLiteral("0.6")
                  << QStringLiteral("-i") << workFile << QStringLiteral("-c:a") << QStringLiteral("copy")
                  << QStringLiteral("-c:v") << QStringLiteral("copy") << QStringLiteral("-map")
                  << QStringLiteral("0:a:0") << QStringLiteral("-map") << QStringLiteral("1:v:0")
                  << QStringLiteral("-ss") << QStringLiteral("0.6");
    } else {
        // Here "-ss" stands before "-i" and seeks in the input. As the video is copied, the start
        // falls on a key frame, which can lie before 0.6 s.
        arguments << QStringLiteral("-ss") << QStringLiteral("0.6") << QStringLiteral("-i") << workFile
                  << QStringLiteral("-c:v") << QStringLiteral("copy");
    }
    // The muxer by name: a target without ".mkv" would leave ffmpeg unable to choose one.
    arguments << QStringLiteral("-f") << QStringLiteral("matroska") << QStringLiteral("-y") << target;
    return arguments;
}

QString MvCaptureBackend::streamAddress(const QString &url, const QString &key)
{
    QString base = url.trimmed();
    // Strips every trailing slash before one is added: "a/b//" with key "k" gives "a/b/k".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + key;
}

bool MvCaptureBackend::isStreamUrlAllowed(const QString &url)
{
    // Trimmed as in streamAddress(), so both judge and use the same text. A missing scheme or an
    // empty host is refused along with other schemes.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QStringLiteral("rtmp") || scheme == QStringLiteral("rtmps"));
}

QByteArray MvCaptureBackend::captureStartedText()
{
    // The start of the line ffmpeg prints when it listens to the keyboard; with "-nostdin" among
    // the arguments it would not appear.
    return QByteArrayLiteral("Press [q] to stop");
}
