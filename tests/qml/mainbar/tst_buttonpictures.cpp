#include "AppWindow.h"
#include "KelboContext.h"
#include "MvContext.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The buttons' pictures in the program's real window on a virtual X server: the pops and bars
// that show the most icons, and the control bars of audio and video items, opened by mouse or
// inserted, cut from the window and compared with reviewed pictures (every icon drawn, in its
// colours, the current eraser visible on its disc).
class ButtonPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void popsLookAsReviewed_data();
    void popsLookAsReviewed();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    // Waits until the item named `name` shows at full size and enabled, then clicks its middle.
    void click(const QString &name);
    // The window's rectangle covering the named items, with a margin.
    QRect areaOf(const QStringList &names) const;
    // A short silent clip and a tone made by ffmpeg in the context's temporary folder, where media
    // items play from; an empty map when ffmpeg cannot make them.
    static QMap<QString, QString> makeClips();

    QTemporaryDir m_home;
    QMap<QString, QString> m_clips;
    std::unique_ptr<AppWindow> m_app;
    ReferencePicture m_references{QStringLiteral(PICTURES_REFERENCE_DIR), QStringLiteral(PICTURES_OUTPUT_DIR)};
};

void ButtonPictures::initTestCase()
{
    QVERIFY(m_home.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
    m_clips = makeClips();
}

QMap<QString, QString> ButtonPictures::makeClips()
{
    auto *context = qobject_cast<MvContext *>(KelboContext::instance());
    if (!context)
        return {};
    const QString temp = context->tempFolder().toLocalFile();
    QDir().mkpath(temp);
    const QMap<QString, QStringList> sources = {
        {QStringLiteral("clip.mp4"),
         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25"),
          QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}},
        {QStringLiteral("tone.wav"),
         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
          QStringLiteral("-t"), QStringLiteral("2")}}};
    QMap<QString, QString> clips;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const QString path = QDir(temp).filePath(it.key());
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                           QStringLiteral("-y")} + it.value() + QStringList{path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
            return {};
        clips.insert(it.key(), QUrl::fromLocalFile(path).toString());
    }
    return clips;
}

void ButtonPictures::cleanupTestCase()
{
    m_app.reset();
}

void ButtonPictures::init()
{
    eval(QStringLiteral("finishEditing(false); toolBar.closeAllPop();"
                        "resetScene(); toolBar.eraserPop.lastEraserMode = MVLStyle.fingerEraserMode;"
                        "mode = MVLStyle.penMode"));
    QTRY_VERIFY(!eval(QStringLiteral("toolBar.isBarOpened")).toBool());
    // The pointer rests on the canvas, away from every tooltip.
    QTest::mouseMove(m_app->window(), QPoint(960, 700));
}

// A picker left open is cancelled, as its own button does; the page navigator is closed.
void ButtonPictures::cleanup()
{
    eval(QStringLiteral("if (toolBar.navigatorView && toolBar.navigatorView.visible) toolBar.toggleNavigator()"));
    if (QQuickItem *cancel = m_app->item(QStringLiteral("cancel")))
        m_app->click(AppWindow::centreOf(cancel));
    QTRY_VERIFY(!m_app->item(QStringLiteral("entryGrid")));
}

void ButtonPictures::click(const QString &name)
{
    QString why;
    QQuickItem *item = m_app->readyItem(name, &why);
    QVERIFY2(item, qPrintable(why));
    m_app->click(AppWindow::centreOf(item));
}

QRect ButtonPictures::areaOf(const QStringList &names) const
{
    QRectF area;
    for (const QString &name : names) {
        if (QQuickItem *item = m_app->item(name))
            area |= item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    return area.toAlignedRect().adjusted(-12, -12, 12, 12).intersected(QRect(QPoint(0, 0), m_app->window()->size()));
}

void ButtonPictures::popsLookAsReviewed_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("shown");
    const QString none;
    QTest::newRow("shape-pop") << none
        << QStringList{QStringLiteral("insertButton"), QStringLiteral("shapesButton")}
        << QStringList{QStringLiteral("insertGeoPop")};
    QTest::newRow("insert-pop") << none << QStringList{QStringLiteral("insertButton")}
        << QStringList{QStringLiteral("toolInsertPop")};
    QTest::newRow("toolbox-pop") << none << QStringList{QStringLiteral("toolboxButton")}
        << QStringList{QStringLiteral("toolToolsPop")};
    QTest::newRow("eraser-pop") << none << QStringList{QStringLiteral("eraserButton")}
        << QStringList{QStringLiteral("toolEraserPop")};
    QTest::newRow("alignment-bar")
        << QStringLiteral("mode = MVLStyle.selectMode; canvas.trySelectItems([canvas.insertRect(Qt.rect(300, 300, 200, 120), {}),"
                          "canvas.insertRect(Qt.rect(700, 420, 160, 160), {})])")
        << QStringList{QStringLiteral("alignmentButton")}
        << QStringList{QStringLiteral("alignToolbar"), QStringLiteral("alignmentButton"), QStringLiteral("groupButton")};
    // The page picker's first page, checked.
    QTest::newRow("page-picker") << none
        << QStringList{QStringLiteral("insertButton"), QStringLiteral("illustrationButton")}
        << QStringList{QStringLiteral("entryArea")};
    // Media items play only from the temporary folder; the scripts name the clips made there.
    QTest::newRow("audio-bar")
        << QStringLiteral("insertAudio(\"%1\", \"tone\"); canvas.tryDeselectAll()").arg(m_clips.value(QStringLiteral("tone.wav")))
        << QStringList() << QStringList{QStringLiteral("playButton"), QStringLiteral("foldButton")};
    QTest::newRow("video-bar")
        << QStringLiteral("insertVideo(\"%1\", \"clip\"); canvas.tryDeselectAll()").arg(m_clips.value(QStringLiteral("clip.mp4")))
        << QStringList() << QStringList{QStringLiteral("volumeButton"), QStringLiteral("speedButton")};
    QTest::newRow("navigator-zoom") << none << QStringList{QStringLiteral("previewButton")}
        << QStringList{QStringLiteral("zoomOutButton"), QStringLiteral("zoomInButton")};
    // Last: the calculator stays open.
    QTest::newRow("calculator") << none
        << QStringList{QStringLiteral("toolboxButton"), QStringLiteral("calculatorButton")}
        << QStringList{QStringLiteral("calculator")};
}

void ButtonPictures::popsLookAsReviewed()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, shown);
    if (setup.contains(QLatin1String("\"\"")))
        QSKIP("[SKIP] ffmpeg could not make the media clips");
    if (!setup.isEmpty()) {
        eval(setup);
        // A video takes its size from the clip once GStreamer has read it.
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("canvas.pageModel.contentRect.width > 0")).toBool(), 20000);
    }
    for (const QString &name : clicks) {
        click(name);
        if (QTest::currentTestFailed())
            return;
    }
    for (const QString &name : shown) {
        QString why;
        QVERIFY2(m_app->readyItem(name, &why), qPrintable(name + QStringLiteral(": ") + why));
    }
    // Pops grow and fade in within half a second; the pointer leaves for no tooltip to show.
    QTest::mouseMove(m_app->window(), QPoint(1900, 1060));
    QTest::qWait(800);
    const QImage picture = m_app->grab().copy(areaOf(shown));
    const double share = m_references.differingShare(picture, QString::fromLatin1(QTest::currentDataTag()), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

QTEST_MAIN(ButtonPictures)
#include "tst_buttonpictures.moc"
