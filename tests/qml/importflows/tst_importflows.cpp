#include "ImportFlowsProbe.h"
#include "TestAppContext.h"
#include "XEnvironment.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// The toolbar's import and share flows in a real engine: a home folder of the test's own, the
// import limits of ImportFlowsTest.env, the sharing service on a loopback server and a
// recording xdg-email first in PATH, all through "probe".
class ImportFlowsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        XEnvironment::loadVars(QStringLiteral(IMPORTFLOWS_ENV_FILE));
        m_probe = std::make_unique<ImportFlowsProbe>();
        qputenv("PATH", (m_probe->toolFolder() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        // The sharing endpoints are the loopback server's.
        XEnvironment::setVar(QStringLiteral("apprequest.short.url"), m_probe->url(QStringLiteral("/short")));
        XEnvironment::setVar(QStringLiteral("apprequest.url"), m_probe->url(QStringLiteral("/batch")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), m_probe.get());
    }

    void cleanupTestCase()
    {
        m_probe.reset();
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<ImportFlowsProbe> m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(importflows, ImportFlowsSetup)

#include "tst_importflows.moc"
