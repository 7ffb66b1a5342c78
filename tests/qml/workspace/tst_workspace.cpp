#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "TestAppContext.h"

// The workspace shell from QML: first-start questions, screens, update dialogs, the agreement,
// the privacy view and the busy overlay, with the real context and settings in folders of the
// test's own. The updater is kept off the network: the start-up check is switched off here and
// the update tests hand in an updater of their own.
class WorkspaceSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        XEnvironment::setVar(QStringLiteral("appupdate.server"), false);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(workspace, WorkspaceSetup)

#include "tst_workspace.moc"
