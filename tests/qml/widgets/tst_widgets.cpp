#include "ImportFlowsProbe.h"
#include "TestAppContext.h"
#include "XEnvironment.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// The lesson widgets (clocks, spotlight, split whiteboard) and their rules, loaded from the
// program's own modules in a home folder and settings of the test's own; the sharing service on
// a loopback server and zbarimg to read QR codes back, through "probe".
class WidgetsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        XEnvironment::loadVars(QStringLiteral(WIDGETS_ENV_FILE));
        m_probe = std::make_unique<ImportFlowsProbe>();
        XEnvironment::setVar(QStringLiteral("apprequest.short.url"), m_probe->url(QStringLiteral("/short")));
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

QUICK_TEST_MAIN_WITH_SETUP(widgets, WidgetsSetup)

#include "tst_widgets.moc"
