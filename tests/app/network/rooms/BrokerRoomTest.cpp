/*
 * Brings up a room's services in the order they depend on each other: the broker, the shadows on
 * its MQTT port, the transport on its websocket port, then the room stack. openAndJoin needs all
 * of them running. Teardown drops both managers first, then the services in reverse.
 */
#include "BrokerRoomTest.h"

#include "MvMqttTestSeam.h"

#include <QtTest>

bool BrokerRoomTest::brokerInstalled()
{
    return !PrivateBroker::program().isEmpty();
}

void BrokerRoomTest::startRoomServices()
{
    m_broker = std::make_unique<PrivateBroker>();
    QVERIFY(m_broker->start());
    m_shadows = std::make_unique<ShadowService>();
    QVERIFY2(m_shadows->start(m_broker->mqttPort()), qPrintable(m_shadows->error()));
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_broker->wsPort());
    m_stack = std::make_unique<RoomStack>();
    QVERIFY(m_stack->start());
    m_stack->fixture.server.setShadows(m_shadows.get());
}

void BrokerRoomTest::stopRoomServices()
{
    // The room server holds a plain pointer to the shadows, so the stack goes before them.
    m_member.reset();
    m_host.reset();
    m_stack.reset();
    m_shadows.reset();
    m_broker.reset();
    MvMqttTestSeam::reset();
}

void BrokerRoomTest::openAndJoin()
{
    m_host = m_stack->makeManager(20.0);
    QVERIFY(m_stack->openRoom(*m_host));
    QTRY_COMPARE_WITH_TIMEOUT(m_host->connectionState(), MvCloudManager::StateConnected, 10000);
    m_host->setMode(MvCloudManager::ModeHost);
    QVERIFY(!m_host->roomId().isEmpty());

    m_member = m_stack->makeManager(20.0);
    QVERIFY(m_stack->joinRoom(*m_member, m_host->roomId(), QStringLiteral("Ann")));
    QTRY_COMPARE_WITH_TIMEOUT(m_member->connectionState(), MvCloudManager::StateConnected, 10000);
    m_member->setMode(MvCloudManager::ModeClient);
}
