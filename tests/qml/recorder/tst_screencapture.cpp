#include "TestAppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtQuickTest>

// Folders and pictures of the test's own, handed to QML as "captureFiles".
class CaptureFiles : public QObject
{
    Q_OBJECT
    // A compositor runs: without one a transparent window hides what lies under it.
    Q_PROPERTY(bool hasCompositor MEMBER m_hasCompositor CONSTANT)

public:
    CaptureFiles(const QString &folder, bool hasCompositor)
        : m_folder(folder)
        , m_hasCompositor(hasCompositor)
    {
    }

    Q_INVOKABLE QUrl url(const QString &name) const
    {
        return QUrl::fromLocalFile(QDir(m_folder).filePath(name));
    }

    // The colour of the picture of `url` at (x, y); invalid when it cannot be read.
    Q_INVOKABLE QColor pixel(const QUrl &url, int x, int y) const
    {
        const QImage image(url.toLocalFile());
        if (image.isNull() || !image.valid(x, y))
            return {};
        return image.pixelColor(x, y);
    }

    Q_INVOKABLE QSize imageSize(const QUrl &url) const { return QImage(url.toLocalFile()).size(); }

    // Puts a plain file where the folder of `url` is, so that nothing can be written into it;
    // restoreFolder() makes it a folder again.
    Q_INVOKABLE bool blockFolder(const QUrl &url) const
    {
        const QString path = QDir::cleanPath(url.toLocalFile());
        QDir(path).removeRecursively();
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }

    Q_INVOKABLE bool restoreFolder(const QUrl &url) const
    {
        const QString path = QDir::cleanPath(url.toLocalFile());
        QFile::remove(path);
        return QDir().mkpath(path);
    }

private:
    QString m_folder;
    bool m_hasCompositor = false;
};

// The screen capture in a transparent full-screen window on the suite's X server, with a
// compositor of the test's own so that the window shows what lies under it.
class CaptureSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        startCompositor();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        auto *files = new CaptureFiles(m_home.filePath(QStringLiteral("files")),
                                       m_compositor.state() == QProcess::Running);
        files->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("captureFiles"), files);
    }

    void cleanupTestCase()
    {
        if (m_compositor.state() == QProcess::NotRunning)
            return;
        m_compositor.terminate();
        if (!m_compositor.waitForFinished(3000))
            m_compositor.kill();
        m_compositor.waitForFinished(3000);
    }

private:
    void startCompositor()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty()) {
            qWarning("[SKIP] xcompmgr is not installed: the capture's pixels are not checked");
            return;
        }
        m_compositor.start(program, {});
        if (!m_compositor.waitForStarted(3000))
            qWarning("[SKIP] xcompmgr did not start: the capture's pixels are not checked");
        // The compositor takes over the screen's drawing shortly after it starts.
        QThread::msleep(300);
    }

    QTemporaryDir m_home;
    QProcess m_compositor;
};

QUICK_TEST_MAIN_WITH_SETUP(screencapture, CaptureSetup)

#include "tst_screencapture.moc"
