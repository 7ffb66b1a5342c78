#include "TestAppContext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

// Pictures for the dialog to work on, handed to QML as "aiFiles".
class AiFiles : public QObject
{
    Q_OBJECT

public:
    explicit AiFiles(const QString &folder)
        : m_folder(folder)
    {
    }

    // A picture with a white left half and a black right half, written as PNG.
    Q_INVOKABLE QUrl picture(const QString &name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(0, 0, width / 2, height, Qt::white);
        const QString path = QDir(m_folder).filePath(name);
        return image.save(path) ? QUrl::fromLocalFile(path) : QUrl();
    }

    // A file named like a picture that holds none.
    Q_INVOKABLE QUrl broken(const QString &name) const
    {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("not a picture");
        return QUrl::fromLocalFile(file.fileName());
    }

    Q_INVOKABLE QUrl url(const QString &name) const { return QUrl::fromLocalFile(QDir(m_folder).filePath(name)); }

    // The picture in the file: its size, and the alpha of its pixel (x, y); -1 when unreadable.
    Q_INVOKABLE QSize imageSize(const QUrl &url) const { return QImage(url.toLocalFile()).size(); }
    Q_INVOKABLE int alphaAt(const QUrl &url, int x, int y) const
    {
        const QImage image(url.toLocalFile());
        return image.valid(x, y) ? qAlpha(image.pixel(x, y)) : -1;
    }

private:
    QString m_folder;
};

// The program's resource folder for background removal (beside the test program) holds the tiny
// channel-mean network for the run, and nothing is there for style transfer.
class AiFunctionSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        m_modelFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tf_u2netp"));
        QDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("styletransfer"))).removeRecursively();
        installMaskModel();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        m_files = new AiFiles(m_home.filePath(QStringLiteral("files")));
        m_files->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("aiFiles"), m_files);
    }

    void cleanupTestCase()
    {
        QDir(m_modelFolder).removeRecursively();
    }

private:
    void installMaskModel()
    {
        const QString networks = m_home.filePath(QStringLiteral("networks"));
        QProcess writer;
        writer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(MIRVALE_TINY_MODELS_SCRIPT), networks});
        if (!writer.waitForFinished(60000) || writer.exitCode() != 0)
            qFatal("the tiny-model writer failed: %s", writer.readAllStandardError().constData());
        QDir(m_modelFolder).removeRecursively();
        QDir().mkpath(m_modelFolder);
        const QString network = QDir(m_modelFolder).filePath(QStringLiteral("u2netp.onnx"));
        QFile::copy(networks + QStringLiteral("/mask.onnx"), network);
        QFile file(network);
        file.open(QIODevice::ReadOnly);
        const QJsonObject description{
            {"model", "u2netp.onnx"},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())},
            {"inputs", QJsonArray{"input.1"}},
            {"output", "mask"}};
        QFile json(QDir(m_modelFolder).filePath(QStringLiteral("model.json")));
        json.open(QIODevice::WriteOnly);
        json.write(QJsonDocument(description).toJson());
    }

    QTemporaryDir m_home;
    QString m_modelFolder;
    AiFiles *m_files = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(aifunction, AiFunctionSetup)

#include "tst_aifunction.moc"
