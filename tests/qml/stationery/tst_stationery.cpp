#include "TestAppContext.h"

#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <utility>

// The messages the QML under test logs, informational ones included: the stand-ins of the
// recognisers report what they cannot do with "[SKIP]" notices. Handed to QML as "messageLog".
class StationeryLog : public QObject
{
    Q_OBJECT

public:
    static StationeryLog &instance()
    {
        static StationeryLog log;
        return log;
    }

    // Chains in front of the handler in place (the test logger installs its own per test case).
    Q_INVOKABLE void install()
    {
        const QtMessageHandler previous = qInstallMessageHandler(&StationeryLog::handle);
        if (previous != &StationeryLog::handle)
            s_previous = previous;
    }

    // The messages since the last call, as { type, text }.
    Q_INVOKABLE QVariantList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_messages, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
        {
            StationeryLog &self = instance();
            QMutexLocker lock(&self.m_mutex);
            self.m_messages.append(QVariantMap{{QStringLiteral("type"), QString::fromLatin1(names[type])},
                                               {QStringLiteral("text"), message}});
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    QMutex m_mutex;
    QVariantList m_messages;
};

// The stationery (ruler, set square, protractor, compass, calculator) and their host on a real
// canvas, in a home folder and settings of the test's own.
class StationerySetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("messageLog"), &StationeryLog::instance());
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(stationery, StationerySetup)

#include "tst_stationery.moc"
