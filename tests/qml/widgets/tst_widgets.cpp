#include "TestAppContext.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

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

class WidgetsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        m_files = new TestFiles(m_home.filePath(QStringLiteral("files")));
        m_files->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), m_files);
    }

private:
    QTemporaryDir m_home;
    TestFiles *m_files = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, WidgetsSetup)

#include "tst_widgets.moc"
