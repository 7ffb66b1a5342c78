#include "MvContext.h"
#include "MvMessageLog.h"
#include "XEnvironment.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest>

// Collects the warnings the QML under test prints (type errors, failed bindings), so a test can
// check that a flow ran cleanly and not merely that it reached the right state.
class QmlWarnings : public QObject
{
    Q_OBJECT

public:
    static QmlWarnings &instance()
    {
        static QmlWarnings warnings;
        return warnings;
    }

    // Chains in front of the handler in place. The test logger puts its own in place for every
    // test case, so each test calls this before it starts.
    Q_INVOKABLE void install()
    {
        const QtMessageHandler previous = qInstallMessageHandler(&QmlWarnings::handle);
        if (previous != &QmlWarnings::handle)
            s_previous = previous;
    }

    // The warnings since the last call, forgotten afterwards.
    Q_INVOKABLE QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_messages, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg) {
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

// The menu, the settings and the watermark views in a real engine with the Basic style, a home
// folder and user settings of the test's own.
class MenuSetup : public QObject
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
        // A log folder of the test's own, which "Report issues" packs.
        MvMessageLog::openFolder(m_home.filePath(QStringLiteral("log")));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:///qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"), &QmlWarnings::instance());
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(menu, MenuSetup)

#include "tst_menu.moc"
