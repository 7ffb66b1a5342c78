#include "QmlWarnings.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// The style singleton and the common controls in a real engine with the Basic style, as the
// program runs them.
class StyleSetup : public QObject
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

QUICK_TEST_MAIN_WITH_SETUP(style, StyleSetup)

#include "tst_style.moc"
