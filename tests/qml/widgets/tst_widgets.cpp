#include "ImportFlowsProbe.h"
#include "TestAppContext.h"
#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include <memory>

// Files of the test's own for the widgets to read and write, handed to QML as "testFiles".
class TestFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestFiles(const QString &folder)
        : m_folder(folder)
    {
    }

    // Writes `text` (UTF-8) into the file `name` of the test's folder and gives its URL.
    Q_INVOKABLE QUrl write(const QString &name, const QString &text) const
    {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(text.toUtf8());
        return QUrl::fromLocalFile(file.fileName());
    }

    // The text of the file of `url`; empty when there is none.
    Q_INVOKABLE QString read(const QUrl &url) const
    {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    Q_INVOKABLE QUrl url(const QString &name) const
    {
        return QUrl::fromLocalFile(QDir(m_folder).filePath(name));
    }

private:
    QString m_folder;
};

// The classroom widgets in a home folder and settings of the test's own: files through
// "testFiles"; the sharing service on a loopback server and zbarimg to read QR codes back
// through "probe", as in the share flows.
class WidgetsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        XEnvironment::loadVars(QStringLiteral(WIDGETS_ENV_FILE));
        m_probe = std::make_unique<ImportFlowsProbe>();
        XEnvironment::setVar(QStringLiteral("apprequest.short.url"), m_probe->url(QStringLiteral("/short")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        m_files = new TestFiles(m_home.filePath(QStringLiteral("files")));
        m_files->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), m_files);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), m_probe.get());
    }

    void cleanupTestCase()
    {
        m_probe.reset();
    }

private:
    QTemporaryDir m_home;
    TestFiles *m_files = nullptr;
    std::unique_ptr<ImportFlowsProbe> m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, WidgetsSetup)

#include "tst_widgets.moc"
