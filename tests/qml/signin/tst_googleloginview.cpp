#include "TestAppContext.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

// The program's modules from the resources, with an application context of the test's own.
class GoogleLoginViewSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installTestAppContext(m_home.filePath(QStringLiteral("home")));
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:///qml")); }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(googleloginview, GoogleLoginViewSetup)

#include "tst_googleloginview.moc"
