#pragma once

#include "MvCloudManager.h"
#include "PrivateBroker.h"
#include "RoomTestFixture.h"
#include "ShadowService.h"

#include <QObject>

#include <memory> // for unique_ptr

// The shared set-up of the tests whose room runs over a broker of their own: the broker, the
// shadow service on it, the room server and AWS stand-ins, and a host and a member that open
// and join one room. The test classes call these from their init and cleanup slots.
class BrokerRoomTest : public QObject
{
protected:
    // Whether the broker can run here; the test skips otherwise.
    static bool brokerInstalled();
    void startRoomServices();
    void stopRoomServices();
    // The host opens a room and hosts it, the member "Ann" joins it; both end connected.
    void openAndJoin();

    std::unique_ptr<PrivateBroker> m_broker;
    std::unique_ptr<ShadowService> m_shadows;
    std::unique_ptr<RoomStack> m_stack;
    std::unique_ptr<MvCloudManager> m_host;
    std::unique_ptr<MvCloudManager> m_member;
};
