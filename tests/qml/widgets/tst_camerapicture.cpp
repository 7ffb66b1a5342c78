#include "AppWindow.h"
#include "QmlWarnings.h"
#include "ReferencePicture.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

// The camera window in the program's real window on a virtual X server, opened as the toolbar
// opens it for a plugged camera, its picture a still clip of ffmpeg's test source played in the
// camera's place (ClipCamera), cut from the window and compared with a reviewed picture: the
// frame, the device list, the letterboxed picture and the buttons.
class CameraPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cameraWindowLooksAsReviewed();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    bool makeStillClip(const QString &path) const;

    QTemporaryDir m_home;
    std::unique_ptr<AppWindow> m_app;
    ReferencePicture m_references{QStringLiteral(PICTURES_REFERENCE_DIR), QStringLiteral(PICTURES_OUTPUT_DIR)};
};

// Two seconds of the test source's first frame: the same picture whenever it is taken.
bool CameraPicture::makeStillClip(const QString &path) const
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25"),
                  QStringLiteral("-vf"), QStringLiteral("loop=loop=-1:size=1:start=0"),
                  QStringLiteral("-t"), QStringLiteral("2"),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

void CameraPicture::initTestCase()
{
    QVERIFY(m_home.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
}

void CameraPicture::cleanupTestCase()
{
    m_app.reset();
}

void CameraPicture::cameraWindowLooksAsReviewed()
{
    const QString clip = m_home.filePath(QStringLiteral("still.mp4"));
    QVERIFY2(makeStillClip(clip), "ffmpeg could not make the still clip");
    const QString maker = QStringLiteral(
        "Qt.createQmlObject('import QtQuick; import \"%1\"; Component { ClipCamera { source: \"%2\" } }',"
        " interactiveViews, 'clipCamera')")
        .arg(QUrl::fromLocalFile(QStringLiteral(CLIP_CAMERA_DIR)).toString(), QUrl::fromLocalFile(clip).toString());
    eval(QStringLiteral("availableCameras = [{ id: 'clip', description: 'Document camera' }];"
                        "interactiveViews.cameraView.view.captureComponent = %1;"
                        "interactiveViews.openCamera('clip')").arg(maker));
    auto *view = qobject_cast<QQuickItem *>(eval(QStringLiteral("interactiveViews.cameraView.view")).value<QObject *>());
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("const c = interactiveViews.cameraView.view.camera;"
                                                 "c !== null && c.isPlaying && c.contentRect.width > 0"
                                                 " && c.contentRect.width < c.width - 1")).toBool(),
                             10000);
    // The pointer rests away from the window, for no tooltip or hover to show.
    QTest::mouseMove(m_app->window(), QPoint(20, 1060));
    QTest::qWait(800);
    const QRect area = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).toAlignedRect()
                           .adjusted(-4, -4, 4, 4).intersected(QRect(QPoint(0, 0), m_app->window()->size()));
    const QImage picture = m_app->grab().copy(area);
    const double share = m_references.differingShare(picture, QStringLiteral("camera-clip"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
    eval(QStringLiteral("interactiveViews.closeAllTools()"));
    QTRY_VERIFY(!view->isVisible());
}

QTEST_MAIN(CameraPicture)
#include "tst_camerapicture.moc"
