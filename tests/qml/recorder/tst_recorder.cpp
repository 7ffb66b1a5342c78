#include "FileDialogDriver.h"
#include "TestAppContext.h"
#include "XEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

// Files of the test's own, handed to QML as "testFiles".
class RecorderFiles : public QObject
{
    Q_OBJECT

public:
    explicit RecorderFiles(const QString &folder)
        : m_folder(folder)
    {
    }

    Q_INVOKABLE QUrl url(const QString &name) const
    {
        return QUrl::fromLocalFile(QDir(m_folder).filePath(name));
    }

    Q_INVOKABLE bool exists(const QUrl &url) const { return QFile::exists(url.toLocalFile()); }

    Q_INVOKABLE qint64 size(const QUrl &url) const { return QFileInfo(url.toLocalFile()).size(); }

    // The proposed name in the file dialog that is up; empty when none is.
    Q_INVOKABLE QString fileDialogName() const
    {
        QFileDialog *dialog = FileDialogDriver::visibleDialog();
        auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        return edit ? edit->text() : QString();
    }

    // Types the path of `url` into the file dialog that is up and presses Enter, as a person
    // does; false when no dialog came or it stayed up.
    Q_INVOKABLE bool answerFileDialog(const QUrl &url) const { return FileDialogDriver::answer(url.toLocalFile()); }

    // Cancels the file dialog that is up.
    Q_INVOKABLE bool cancelFileDialog() const { return FileDialogDriver::cancel(); }

    // The streams of the media file of `url` as ffprobe reports them (codec_type, codec_name,
    // width, height); empty when it cannot read the file.
    Q_INVOKABLE QVariantList probeStreams(const QUrl &url) const
    {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-show_streams"), QStringLiteral("-of"),
                                                QStringLiteral("json"), url.toLocalFile()});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(probe.readAllStandardOutput())
            .object().value(QStringLiteral("streams")).toArray().toVariantList();
    }

    // Sets a variable of the environment the next processes start with (empty: removed).
    Q_INVOKABLE void setEnv(const QString &name, const QString &value) const
    {
        if (value.isEmpty())
            qunsetenv(name.toLocal8Bit().constData());
        else
            qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
    }

private:
    QString m_folder;
};

// The recorder's views offscreen, in a home folder and settings of the test's own.
class RecorderSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        XEnvironment::loadVars(QStringLiteral(RECORDER_ENV_FILE));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        auto *files = new RecorderFiles(m_home.filePath(QStringLiteral("files")));
        files->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), files);
    }

private:
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // The program's file dialogs fall back to widgets, which need a QApplication.
    QApplication app(argc, argv);
    RecorderSetup setup;
    return quick_test_main_with_setup(argc, argv, "recorder", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_recorder.moc"
