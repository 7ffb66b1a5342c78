#include "MvContext.h"
#include "XEnvironment.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

// The on-screen keyboard in a real window with the virtual keyboard as input method (the test's
// environment sets QT_IM_MODULE), driven through MVLContext as the shell drives it.
class KeyboardSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(keyboard, KeyboardSetup)

#include "tst_keyboard.moc"
