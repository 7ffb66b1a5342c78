// Frames of the program's item views drawn on the virtual X server: a translucent stroke that
// crosses itself, and a page with one item of every kind compared with a reviewed picture:
// shapes, texts (in DejaVu fonts of the Debian package fonts-dejavu-core), pictures, a table, a
// bookmark with local pictures, a video paused on a still, audio items in both sizes, a
// YouTube item on its picture face (no network: its details are known) and a 3D cube drawn
// by Qt 3D through Mesa. Media play through GStreamer into a sound server of the test's own.
// A picture that differs is saved next to the test (actual and difference) for review; with
// MIRVALE_UPDATE_REFERENCE=1 the run writes a new reference into the source tree instead.

#include "TestAppContext.h"
#include "KelboPolygon.h"
#include "MvContext.h"
#include "MvItemModel.h"
#include "MvItemModelList.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "NullSoundServer.h"
#include "MvSceneModel.h"
#include "PixelWindow.h"
#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQuaternion>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char *const kReference = MIRVALE_SOURCE_DIR "/tests/app/canvas/data/itemviews_page.png";
// Channel difference above which a pixel counts as different, and the share of such pixels a
// frame may have (anti-aliasing and text rendering differ slightly between Mesa versions).
constexpr int PixelTolerance = 40;
constexpr double DifferentShare = 0.005;
const QSize PageSize(1200, 1000);
// A font of a Debian package, so that every machine draws the same glyphs.
const char *const kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

}  // namespace

class TestItemViewsPixels : public QObject
{
    Q_OBJECT

private:
    NullSoundServer m_sound;
    PixelWindow m_window;
    std::unique_ptr<MvModule> m_module;
    std::unique_ptr<MvSceneModel> m_scene;
    MvPageModel *m_page = nullptr;
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    // The context's temporary folder: media are played only from there.
    QString m_temp;
    // Items made for the current test, deleted after it.
    QList<QQuickItem *> m_views;

    MvItemModel *add(MvModuleItem::Type type, const QRectF &rect, const QVariantMap &props = {})
    {
        MvItemModel *model = m_module->createItemModel(type, nullptr, props);
        if (!model)
            return nullptr;
        // An empty rectangle leaves the box to the item (a line's box follows its end points).
        if (!rect.isNull()) {
            model->setPosition(rect.topLeft());
            model->setSize(rect.size(), false);
        }
        model->setZ(m_page->items()->nextZOrder());
        m_page->items()->append(model);
        return model;
    }

    static void setPoints(MvItemModel *model, const QPolygonF &points)
    {
        model->property("points").value<KelboPolygon *>()->setPolygon(points);
    }

    QUrl writePng(const QString &name, const QSize &size, const QColor &colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
        painter.end();
        image.save(m_dir.filePath(name));
        return QUrl::fromLocalFile(m_dir.filePath(name));
    }

    // Runs ffmpeg with `arguments`; false when it is missing or fails.
    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("ffmpeg"),
                      QStringList{"-loglevel", "error", "-y"} + arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The media the page shows, made in the temporary folder: a minute of colour bars that stay
    // the same in every frame, so that neither the still nor the slider (a few pixels from its
    // start) depends on where playback paused; a 2 s tone; a cube.
    bool makeMedia()
    {
        const QString clip = m_temp + QStringLiteral("/bars.mp4");
        const QString tone = m_temp + QStringLiteral("/tone.wav");
        QFile cube(m_temp + QStringLiteral("/cube.obj"));
        return ffmpeg({"-f", "lavfi", "-i", "smptebars=size=320x240:rate=25", "-t", "60",
                       "-c:v", "libx264", "-pix_fmt", "yuv420p", clip})
            && ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", tone})
            && cube.open(QIODevice::WriteOnly)
            && cube.write("v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\n"
                          "v 1 1 1\nv -1 1 1\nf 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\n"
                          "f 3 7 8 4\nf 5 1 4 8\n") > 0;
    }

    QUrl tempUrl(const QString &name) const { return QUrl::fromLocalFile(m_temp + '/' + name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
        installTestAppContext(m_home.path());
        m_sound.start();
        QVERIFY2(QFile::exists(QString::fromUtf8(kSerifFont)), "fonts-dejavu-core is missing");
        QVERIFY(QFontDatabase::addApplicationFont(QString::fromUtf8(kSerifFont)) >= 0);
        // The context empties its temporary folder when it starts: made first, then the files.
        auto *context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(context);
        m_temp = context->tempFolder().toLocalFile();
        QVERIFY(QDir().mkpath(m_temp));
        QVERIFY2(makeMedia(), "ffmpeg could not make the media");
        QQmlComponent style(&m_window.engine());
        style.setData("import QtQuick\nimport Mirvale\nQtObject { Component.onCompleted:"
                      " MVLStyle.screenGeometry = Qt.rect(0, 0, 1920, 1080) }", QUrl());
        std::unique_ptr<QObject> setter(style.create());
        QVERIFY2(setter, qPrintable(style.errorString()));
        QVERIFY(m_window.load("import QtQuick\nRectangle { color: \"white\" }", QUrl()));
        QQmlComponent component(&m_window.engine(), QUrl(QStringLiteral("qrc:/qml/Mirvale/MirvaleModule.qml")));
        m_module.reset(qobject_cast<MvModule *>(component.create()));
        QVERIFY2(m_module, qPrintable(component.errorString()));
        m_scene.reset(m_module->createSceneModel(nullptr));
        m_scene->setViewport(PageSize);
        m_page = m_scene->insertPage(0);
        m_page->setVisibleRect(QRectF(QPointF(0, 0), PageSize));
        QVERIFY(m_window.show(PageSize));
    }

    void cleanup()
    {
        qDeleteAll(m_views);
        m_views.clear();
        while (m_page->items()->count())
            delete m_page->items()->takeAt(0);
    }

    // Half-transparent blue over white where one segment lies, and where two cross: the same.
    void translucentStrokeHasNoDarkerJoins()
    {
        MvItemModel *model = add(MvModuleItem::TypePolyline, QRectF(100, 100, 220, 220),
                                 {{"lineColor", QColor(0, 0, 255, 128)}, {"lineWidth", 20.0}});
        // A cross: down-right, then back across to the lower left and up the right.
        setPoints(model, {{10, 10}, {210, 210}, {10, 210}, {210, 10}});
        QQuickItem *view = m_module->createItemView(MvModuleItem::TypePolyline, m_window.root());
        m_views << view;
        model->bindView(view);
        const QImage frame = m_window.grab();
        const QColor single = frame.pixelColor(100 + 60, 100 + 60);
        const QColor crossing = frame.pixelColor(100 + 110, 100 + 110);
        QVERIFY2(colourNear(single, QColor(127, 127, 255), 12), qPrintable(single.name()));
        QVERIFY2(colourNear(crossing, single, 6), qPrintable(crossing.name() + " vs " + single.name()));
    }

    void pageOfEveryKind()
    {
        using T = MvModuleItem;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        const QUrl picture = writePng("picture.png", QSize(160, 100), QColor(220, 120, 40));

        MvItemModel *stroke = add(T::TypePolyline, QRectF(20, 20, 200, 120),
                                  {{"lineColor", QColor(30, 60, 200)}, {"lineWidth", 8.0}, {"endTip", 1}});
        setPoints(stroke, {{10, 100}, {60, 20}, {120, 90}, {190, 20}});
        MvItemModel *polygon = add(T::TypePolygon, QRectF(240, 20, 160, 120),
                                   {{"lineColor", QColor(20, 120, 60)}, {"lineWidth", 4.0},
                                    {"fillColor", QColor(160, 230, 170)}});
        setPoints(polygon, {{10, 110}, {80, 10}, {150, 110}, {10, 110}});
        add(T::TypeLine, QRectF(), {{"startPoint", QPointF(430, 40)}, {"endPoint", QPointF(600, 120)},
                                    {"lineWidth", 6.0}, {"startTip", 2}, {"endTip", 1}});
        add(T::TypeRect, QRectF(630, 20, 160, 110), {{"lineColor", QColor(90, 30, 120)}, {"lineWidth", 4.0},
                                                     {"fillColor", QColor(240, 220, 250)}, {"cornerRadius", 12.0}});
        add(T::TypeOval, QRectF(820, 20, 160, 110), {{"lineColor", QColor(160, 30, 30)}, {"lineWidth", 4.0},
                                                    {"fillColor", QColor(250, 210, 200)}});
        add(T::TypeRevealer, QRectF(1010, 20, 160, 110), {{"fillColor", QColor(90, 90, 90)}});
        MvItemModel *calligraphy = add(T::TypeCalligraphy, QRectF(20, 170, 200, 100),
                                       {{"lineColor", QColor(20, 20, 20)}});
        calligraphy->setProperty("radiuses", QVariant::fromValue(QList<qreal>{3, 6, 9, 6, 3}));
        setPoints(calligraphy, {{10, 80}, {50, 30}, {100, 60}, {150, 20}, {190, 70}});
        add(T::TypeText, QRectF(240, 170, 300, 40), {{"font", font}, {"text", QStringLiteral("Text on the board")},
                                                     {"textColor", QColor(40, 40, 40)}});
        add(T::TypeMemo, QRectF(560, 170, 204, 204), {{"font", font}, {"text", QStringLiteral("A note")}});
        add(T::TypeImage, QRectF(790, 170, 160, 100), {{"url", picture}});
        add(T::TypeTable, QRectF(20, 400, 300, 160),
            {{"rowNodes", QVariant::fromValue(QList<qreal>{80, 160})},
             {"columnNodes", QVariant::fromValue(QList<qreal>{150, 300})},
             {"contentTexts", QStringList{"1", "2", "3", "4"}}, {"lineWidth", 2.0},
             {"fillColor", QColor(255, 255, 255)}});
        add(T::TypeBookmark, QRectF(350, 400, 604, 224),
            {{"title", QStringLiteral("A page")}, {"description", QStringLiteral("What the page is about")},
             {"linkUrl", QUrl("https://example.org")}, {"thumbUrl", picture}, {"favIconUrl", picture}});
        add(T::TypeSlides, QRectF(980, 170, 200, 150));
        add(T::TypeRect, QRectF(980, 400, 120, 80), {{"linkUrl", QUrl("https://example.org")},
                                                     {"isInfiniteClone", true}, {"lineWidth", 2.0},
                                                     {"fillColor", QColor(200, 230, 250)}});

        QFont serif(QStringLiteral("DejaVu Serif"));
        serif.setPixelSize(24);
        add(T::TypeText, QRectF(940, 660, 240, 40), {{"font", serif}, {"text", QStringLiteral("Serif text")},
                                                     {"textColor", QColor(120, 40, 40)}});
        MvItemModel *video = add(T::TypeVideo, QRectF(20, 660, 360, 300), {{"url", tempUrl("bars.mp4")}});
        MvItemModel *audio = add(T::TypeAudio, QRectF(400, 660, 516, 104),
                                 {{"url", tempUrl("tone.wav")}, {"title", QStringLiteral("A tone")}});
        MvItemModel *folded = add(T::TypeAudio, QRectF(400, 790, 124, 104),
                                  {{"url", tempUrl("tone.wav")}, {"audioSize", 1}});
        MvItemModel *cube = add(T::TypeThreeD, QRectF(560, 790, 200, 200),
                                {{"url", tempUrl("cube.obj")}, {"assets", QVariant::fromValue(QList<QUrl>{tempUrl("cube.obj")})}});
        cube->setProperty("rotations", QVariant::fromValue(QQuaternion::fromEulerAngles(25, 35, 0)));
        add(T::TypeYoutube, QRectF(780, 790, 400, 200),
            {{"videoId", QStringLiteral("aB3_-xYz012")}, {"title", QStringLiteral("A video &amp; its title")},
             {"thumbnailUrl", writePng("thumb.png", QSize(320, 180), QColor(40, 140, 200))},
             {"linkUrl", QUrl("https://www.youtube.com/watch?v=aB3_-xYz012")}});

        auto *pageView = qobject_cast<MvPageView *>(m_module->createPageView(m_window.root()));
        QVERIFY(pageView);
        m_views << pageView;
        pageView->setSize(PageSize);
        pageView->setModel(m_page);
        pageView->refresh();

        // The video plays a moment and pauses on a still of its current frame.
        QQuickItem *videoView = pageView->findItemView(video);
        QVERIFY(videoView);
        QObject *player = videoView->property("video").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(videoView, "play"));
        QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toLongLong() > 300, 10000);
        QVERIFY(QMetaObject::invokeMethod(videoView, "pause"));
        QVERIFY(videoView->property("stillVisible").toBool());
        QTRY_VERIFY(!videoView->property("isPlaying").toBool());
        // The still is taken from the next frame the video sink hands over: wait until the
        // first bar (light grey) shows where the empty area is dark grey.
        QTRY_VERIFY_WITH_TIMEOUT(colourNear(m_window.grab().pixelColor(40, 700), QColor(192, 192, 192), 30), 10000);
        for (MvItemModel *model : {audio, folded}) {
            QObject *sound = pageView->findItemView(model)->property("audio").value<QObject *>();
            QTRY_VERIFY_WITH_TIMEOUT(sound->property("duration").toLongLong() > 0, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(pageView->findItemView(cube)->property("isLoaded").toBool(), 20000);
        // Pictures load on their own threads; the still and the cube's picture are taken a
        // moment after they were asked for.
        QTest::qWait(1000);
        const QImage actual = m_window.grab().convertToFormat(QImage::Format_RGB32);

        if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE")) {
            QVERIFY(actual.save(QString::fromUtf8(kReference)));
            QSKIP("reference written");
        }
        const QImage reference = QImage(QString::fromUtf8(kReference)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!reference.isNull(), kReference);
        QCOMPARE(actual.size(), reference.size());
        QImage difference(actual.size(), QImage::Format_RGB32);
        difference.fill(Qt::black);
        qint64 different = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QColor a = actual.pixelColor(x, y), r = reference.pixelColor(x, y);
                const int d = std::max({std::abs(a.red() - r.red()), std::abs(a.green() - r.green()),
                                        std::abs(a.blue() - r.blue())});
                if (d > PixelTolerance) {
                    ++different;
                    difference.setPixelColor(x, y, Qt::red);
                }
            }
        }
        const double share = double(different) / (actual.width() * actual.height());
        if (share > DifferentShare) {
            actual.save(QDir::current().filePath("itemviews_page-actual.png"));
            difference.save(QDir::current().filePath("itemviews_page-difference.png"));
            QFAIL(qPrintable(QStringLiteral("%1 % of the pixels differ; see %2").arg(share * 100)
                                 .arg(QDir::current().filePath("itemviews_page-*.png"))));
        }
    }
};

QTEST_MAIN(TestItemViewsPixels)
#include "tst_itemviews_pixels.moc"
