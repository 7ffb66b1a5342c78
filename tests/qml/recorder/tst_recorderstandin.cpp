#include "TestAppContext.h"
#include "XEnvironment.h"
#include "XPlatform.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtQuickTest>

// The QML engine set up as the program sets it up, with recording switched on in the
// environment, on a platform that is not X11.
class StandInSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        installQuickTestContext(m_home);
        XEnvironment::loadVars(QStringLiteral(RECORDER_ENV_FILE));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        QVariantMap options;
        XPlatform::initializeQmlEngine(engine, options);
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(recorderstandin, StandInSetup)

#include "tst_recorderstandin.moc"
