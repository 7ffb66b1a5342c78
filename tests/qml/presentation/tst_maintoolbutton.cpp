#include "QmlWarnings.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// The main tool button in a real engine with the Basic style and the program's resources.
class MainToolButtonSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QmlWarnings::instance().install();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"),
                                                  &QmlWarnings::instance());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(maintoolbutton, MainToolButtonSetup)

#include "tst_maintoolbutton.moc"
