#include "TestAppContext.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The main tool button in a real engine with the Basic style, the program's context and its
// resources.
class MainToolButtonSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        QmlWarnings::instance().install();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(maintoolbutton, MainToolButtonSetup)

#include "tst_maintoolbutton.moc"
