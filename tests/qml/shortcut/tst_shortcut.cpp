#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The shortcuts in a real window with the application context (its key bindings and task
// posting) in a home folder of the test's own.
class ShortcutSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installTestAppContext(m_home.path());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"), &QmlWarnings::instance());
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(shortcut, ShortcutSetup)

#include "tst_shortcut.moc"
