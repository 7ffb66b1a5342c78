#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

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
        qputenv("MIRVALE_HOME", m_home.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        XEnvironment::setVar(QStringLiteral("appupdate.server"), false);
        MvContext::installFactory();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(workspace, WorkspaceSetup)

#include "tst_workspace.moc"
