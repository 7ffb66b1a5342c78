#include "MvContext.h"
#include "XEnvironment.h"

#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

// The background pops in a real engine with the Basic style, and a home folder (temporary and
// template folders) and user settings of the test's own.
class BackgroundSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(background, BackgroundSetup)

#include "tst_background.moc"
