#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Collects the warnings the QML under test prints (binding errors, type errors, failed loads), so
// each test case can check that the controls ran cleanly and not merely produced the right values.
class QmlWarnings : public QObject
{
    Q_OBJECT

public:
    static QmlWarnings &instance()
    {
        static QmlWarnings warnings;
        return warnings;
    }

    void install() { s_previous = qInstallMessageHandler(&QmlWarnings::handle); }

    // The warnings since the last call, and forgets them.
    Q_INVOKABLE QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_messages, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            QmlWarnings &self = instance();
            QMutexLocker lock(&self.m_mutex);
            self.m_messages.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    QMutex m_mutex;
    QStringList m_messages;
};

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
