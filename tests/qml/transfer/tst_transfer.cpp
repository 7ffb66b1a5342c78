#include "MvContext.h"
#include "XEnvironment.h"

#include "QmlWarnings.h"
#include "TestAppContext.h"
#include "TransferProbe.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

// The editor's transfer flows in a real engine and window, with a home folder and settings of
// the test's own, the loopback server and the clipboard through "probe".
class TransferSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        m_probe = std::make_unique<TransferProbe>();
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
    std::unique_ptr<TransferProbe> m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(transfer, TransferSetup)

#include "tst_transfer.moc"
