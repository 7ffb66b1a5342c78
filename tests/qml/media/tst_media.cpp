#include "KelboContext.h"
#include "MvContext.h"
#include "NullSoundServer.h"
#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtQuickTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cmath>

// The media wrappers and the audio, video, YouTube, camera and 3D views, with media files made
// here: a 2 s MP4 clip from ffmpeg's test sources and its first picture, a WAV tone written
// below, a damaged clip, a clip outside the temporary folder, 3D model files (an FBX from the
// assimp command), and a local page standing in for the video service's player that records every
// call the view makes.
//
// Sound goes to a PulseAudio server of the test's own with a null sink, so playback keeps real
// time on machines without sound hardware. The server also has the microphones of the stand-in
// cameras "desk" and "web" (null sources named after their display names, "Clip desk" and
// "Clip web"); the tests see what is recorded through `soundServer`.
class MediaSetup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSound MEMBER m_hasSound CONSTANT)

public:
    MediaSetup()
    {
        // The web engine shares GL contexts with Qt Quick; that is set up before the application.
        QtWebEngineQuick::initialize();
        m_hasSound = m_sound.start();
    }

    // The sound server's sources that something records from, by name.
    Q_INVOKABLE QStringList recordedSources() { return m_hasSound ? m_sound.recordedSources() : QStringList(); }

public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
        // Before the media devices are first listed.
        if (m_hasSound) {
            for (const QString &camera : {QStringLiteral("desk"), QStringLiteral("web")}) {
                if (m_sound.loadNullSource(QStringLiteral("clip_%1_mic").arg(camera), QStringLiteral("Clip %1 Mic").arg(camera)) < 0)
                    qWarning("[FAIL] the stand-in camera's microphone could not be made");
            }
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        // The context empties its temporary folder when it starts: make it first, then the files.
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(context);
        const QString temp = context->tempFolder().toLocalFile();
        QVERIFY(QDir().mkpath(temp));
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), makeFixtures(temp));
        engine->rootContext()->setContextProperty(QStringLiteral("soundServer"), this);
    }

private:
    static QByteArray waveTone(int seconds)
    {
        const quint32 rate = 44100;
        const quint32 samples = rate * quint32(seconds);
        QByteArray data(int(44 + samples * 2), '\0');
        char *p = data.data();
        auto put32 = [&p](quint32 v) { qToLittleEndian(v, p); p += 4; };
        auto put16 = [&p](quint16 v) { qToLittleEndian(v, p); p += 2; };
        auto tag = [&p](const char *t) { memcpy(p, t, 4); p += 4; };
        tag("RIFF"); put32(36 + samples * 2); tag("WAVE");
        tag("fmt "); put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
        tag("data"); put32(samples * 2);
        for (quint32 i = 0; i < samples; ++i)
            put16(quint16(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate))));
        return data;
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // A little-endian PLY whose header claims `vertices` vertices but which holds three.
    static QByteArray binaryPly(int vertices)
    {
        QByteArray data = "ply\nformat binary_little_endian 1.0\nelement vertex "
                          + QByteArray::number(vertices)
                          + "\nproperty float x\nproperty float y\nproperty float z\n"
                            "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
        const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        for (float f : xyz) {
            char bytes[4];
            qToLittleEndian(f, bytes);
            data.append(bytes, 4);
        }
        const char face[13] = {3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
        data.append(face, 13);
        return data;
    }

    // A binary STL whose header claims `claimed` triangles and which holds `held`.
    static QByteArray binaryStl(quint32 claimed, quint32 held)
    {
        QByteArray data(80, ' ');
        char count[4];
        qToLittleEndian(claimed, count);
        data.append(count, 4);
        for (quint32 t = 0; t < held; ++t) {
            const float v[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
            for (float f : v) {
                char bytes[4];
                qToLittleEndian(f, bytes);
                data.append(bytes, 4);
            }
            data.append(2, '\0');
        }
        return data;
    }

    static QString stubPlayerPage()
    {
        // Records each youtube_* call with its arguments as JSON and their types.
        return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="background:#202020"><script>
window.calls = [];
function record(name, args) {
  var list = Array.prototype.slice.call(args);
  window.calls.push({ name: name, args: list, types: list.map(function (a) { return typeof a; }) });
}
function youtube_load(id, start, loops, playing, muted, volume) { record("youtube_load", arguments); }
function youtube_play(playing) { record("youtube_play", arguments); }
function youtube_mute(muted) { record("youtube_mute", arguments); }
function youtube_volume(volume) { record("youtube_volume", arguments); }
function youtube_loops(loops) { record("youtube_loops", arguments); }
function youtube_destroy() { record("youtube_destroy", arguments); }
</script></body></html>)");
    }

    QVariantMap makeFixtures(const QString &temp)
    {
        QVariantMap urls;
        const auto add = [&urls](const QString &key, const QString &path) {
            urls.insert(key, QUrl::fromLocalFile(path));
        };

        const QString clip = temp + QStringLiteral("/clip.mp4");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=44100"),
                      QStringLiteral("-t"), QStringLiteral("2"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
                      clip});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            qWarning("[FAIL] ffmpeg could not make the test clip");
        add(QStringLiteral("clip"), clip);

        // The clip's first picture, as the camera view's picture is checked against it.
        const QString frame = temp + QStringLiteral("/clip-frame.png");
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1"), frame});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            qWarning("[FAIL] ffmpeg could not take the test clip's first picture");
        add(QStringLiteral("clipFrame"), frame);

        const QString outside = m_home.path() + QStringLiteral("/outside.mp4");
        QFile::copy(clip, outside);
        add(QStringLiteral("outsideClip"), outside);

        write(temp + QStringLiteral("/tone.wav"), waveTone(2));
        add(QStringLiteral("tone"), temp + QStringLiteral("/tone.wav"));

        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) & 0xff));
        write(temp + QStringLiteral("/damaged.mp4"), junk);
        add(QStringLiteral("damagedClip"), temp + QStringLiteral("/damaged.mp4"));

        write(temp + QStringLiteral("/cube.obj"),
              "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
              "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n");
        add(QStringLiteral("cube"), temp + QStringLiteral("/cube.obj"));
        write(temp + QStringLiteral("/points.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
        add(QStringLiteral("facelessModel"), temp + QStringLiteral("/points.obj"));
        write(temp + QStringLiteral("/model.fbx"), "Kaydara FBX Binary  \0");
        add(QStringLiteral("fbxModel"), temp + QStringLiteral("/model.fbx"));
        QProcess assimp;
        assimp.start(QStringLiteral("assimp"), {QStringLiteral("export"), temp + QStringLiteral("/cube.obj"),
                                                temp + QStringLiteral("/exported.fbx"), QStringLiteral("-ffbxa")});
        if (!assimp.waitForFinished(30000) || assimp.exitCode() != 0)
            qWarning("[FAIL] the assimp command could not write the test FBX");
        add(QStringLiteral("exportedFbx"), temp + QStringLiteral("/exported.fbx"));
        write(temp + QStringLiteral("/cube.stl"),
              "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 3 0\n"
              "endloop\nendfacet\nendsolid t\n");
        add(QStringLiteral("triangleStl"), temp + QStringLiteral("/cube.stl"));

        // More formats and broken forms of them.
        write(temp + QStringLiteral("/ascii.ply"),
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
              "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
              "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
        add(QStringLiteral("asciiPly"), temp + QStringLiteral("/ascii.ply"));
        write(temp + QStringLiteral("/binary.ply"), binaryPly(3));
        add(QStringLiteral("binaryPly"), temp + QStringLiteral("/binary.ply"));
        write(temp + QStringLiteral("/lying.ply"), binaryPly(1000000));
        add(QStringLiteral("lyingPly"), temp + QStringLiteral("/lying.ply"));
        write(temp + QStringLiteral("/binary.stl"), binaryStl(1, 1));
        add(QStringLiteral("binaryStl"), temp + QStringLiteral("/binary.stl"));
        write(temp + QStringLiteral("/truncated.stl"), binaryStl(5, 1));
        add(QStringLiteral("truncatedStl"), temp + QStringLiteral("/truncated.stl"));

        write(temp + QStringLiteral("/player_stub.html"), stubPlayerPage().toUtf8());
        XEnvironment::setVar(QStringLiteral("youtube.player.url"),
                             QUrl::fromLocalFile(temp + QStringLiteral("/player_stub.html")));
        urls.insert(QStringLiteral("tempFolder"), QUrl::fromLocalFile(temp));
        return urls;
    }

    QTemporaryDir m_home;
    NullSoundServer m_sound;
    bool m_hasSound = false;
};

QUICK_TEST_MAIN_WITH_SETUP(media, MediaSetup)

#include "tst_media.moc"
