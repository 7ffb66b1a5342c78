#include "AwsStandIn.h"
#include "MvAwsManager.h"
#include "MvCloudManager.h"
#include "MvMqttTestSeam.h"
#include "PrivateBroker.h"
#include "RoomTestFixture.h"
#include "ShadowService.h"
#include "StorageStandIn.h"
#include "TestAppContext.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>  // for the services

// A whole room on loopback as the test files see it (`roomServices`): a broker of this test
// alone with the device-shadow service on it, the room server with its storage and the AWS
// stand-in. Room clients made in QML are pointed at them with prepare(); the broker can be
// stopped and started again on the same ports.
class RoomServicesControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    ~RoomServicesControl() override { MvMqttTestSeam::reset(); }

    // False when mosquitto is not installed; fatal when a service does not come up.
    bool start()
    {
        if (PrivateBroker::program().isEmpty())
            return false;
        if (!m_broker.start())
            qFatal("the broker did not start");
        if (!m_shadows.start(m_broker.mqttPort()))
            qFatal("the shadow service did not start: %s", qPrintable(m_shadows.error()));
        MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_broker.wsPort());
        if (!m_stack.start() || !m_storage.listen())
            qFatal("the room server stand-ins did not start");
        m_stack.fixture.server.setShadows(&m_shadows);
        m_stack.fixture.server.setStorage(&m_storage);
        m_available = true;
        return true;
    }

    bool available() const { return m_available; }

    // Points the room client's transport at the AWS stand-in and runs its timers this many
    // times faster.
    Q_INVOKABLE void prepare(QObject *roomClient, double timeScale)
    {
        if (auto *manager = qobject_cast<MvCloudManager *>(roomClient)) {
            manager->aws()->setEndpointOverrideForTesting(m_stack.aws->url());
            manager->setTimeScaleForTesting(timeScale);
        }
    }

    Q_INVOKABLE void stopBroker()
    {
        m_broker.stop();
        m_brokerStopped = true;
    }

    Q_INVOKABLE bool startBroker()
    {
        m_brokerStopped = !m_broker.start();
        return !m_brokerStopped;
    }

    // Starts the broker again when a test stopped it and did not get to start it.
    Q_INVOKABLE void restoreBroker()
    {
        if (m_brokerStopped)
            startBroker();
    }

    // Messages waiting in the member's queue, or taken but not yet deleted by its client.
    Q_INVOKABLE int queueSize(QObject *roomClient) const
    {
        auto *manager = qobject_cast<MvCloudManager *>(roomClient);
        return manager ? m_stack.aws->queueSize(RoomStack::queueUrl(*manager)) : -1;
    }

    // Calls of the room server's endpoint ("whiteboard/delta") so far.
    Q_INVOKABLE int callCount(const QString &endpoint) const { return m_stack.fixture.server.calls(endpoint).size(); }

    // Room messages published so far, by every member.
    Q_INVOKABLE int publishedCount() const { return m_stack.aws->requestLog(QStringLiteral("Publish")).size(); }

private:
    PrivateBroker m_broker;
    ShadowService m_shadows;
    StorageStandIn m_storage;
    RoomStack m_stack;
    bool m_available = false;
    bool m_brokerStopped = false;
};

class RoomBrokerSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        m_services = std::make_unique<RoomServicesControl>();
        m_services->start();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("roomServices"), m_services.get());
    }

    void cleanupTestCase() { m_services.reset(); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<RoomServicesControl> m_services;
};

QUICK_TEST_MAIN_WITH_SETUP(roombroker, RoomBrokerSetup)

#include "tst_roombroker.moc"
