#include "RoomTestFixture.h"
#include "TestAppContext.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>  // for the room server

// The room server stand-in on loopback as the test files see it (`roomServer`): the room
// client made by the views talks to it; a test plans its refusals and reads what it was asked.
class RoomServerControl : public QObject
{
    Q_OBJECT

public:
    bool start() { return m_fixture.start(); }

    // The next call of the endpoint ("room/right/client") is answered with this result code.
    Q_INVOKABLE void failNext(const QString &endpoint, int resultCode)
    {
        RoomServerStandIn::Failure failure;
        failure.resultCode = resultCode;
        m_fixture.server.failNext(endpoint, failure);
    }

    // The options of the last call of the endpoint; empty before any.
    Q_INVOKABLE QJsonObject lastOptions(const QString &endpoint) const
    {
        const QList<RoomServerStandIn::Call> calls = m_fixture.server.calls(endpoint);
        return calls.isEmpty() ? QJsonObject() : calls.last().options;
    }

    Q_INVOKABLE int callCount(const QString &endpoint) const { return m_fixture.server.calls(endpoint).size(); }

    Q_INVOKABLE void reset()
    {
        m_fixture.server.clearFailures();
        m_fixture.server.clearCalls();
    }

private:
    RoomServerFixture m_fixture;
};

// The room views offscreen: their rules as tables and the views on the program's own modules,
// in a home folder and user settings of the test's own, with the room server stand-in.
class RoomsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        m_server = std::make_unique<RoomServerControl>();
        if (!m_server->start())
            qFatal("the room server stand-in did not start");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("roomServer"), m_server.get());
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<RoomServerControl> m_server;
};

QUICK_TEST_MAIN_WITH_SETUP(rooms, RoomsSetup)

#include "tst_rooms.moc"
