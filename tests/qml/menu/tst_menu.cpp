#include "MvContext.h"
#include "MvMessageLog.h"
#include "XEnvironment.h"

#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

// The menu, the settings and the watermark views in a real engine with the Basic style, a home
// folder and user settings of the test's own.
class MenuSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        // A log folder of the test's own, which "Report issues" packs.
        MvMessageLog::openFolder(m_home.filePath(QStringLiteral("log")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(menu, MenuSetup)

#include "tst_menu.moc"
