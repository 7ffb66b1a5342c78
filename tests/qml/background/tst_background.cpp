#include "MvContext.h"
#include "XEnvironment.h"

#include "QmlWarnings.h"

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
        qputenv("MIRVALE_HOME", m_home.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"), &QmlWarnings::instance());
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(background, BackgroundSetup)

#include "tst_background.moc"
