// Two members of one room (the host and a member), each with its own AWS manager, on the
// loopback mosquitto of scripts/services.sh with the shadow service beside it: the room's state
// reaches both in order, editability granted by the host reaches the member, a deleted room
// releases everything before the room layer hears of it, and slow answers still arrive.
#include "AwsTestFixture.h"
#include "../mqtt/MqttBrokerServices.h"
#include "MvMqttTestSeam.h"
#include "MvShadowDocuments.h"
#include "MvTestFamily.h"
#include "ShadowService.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The room's things as the room server leaves them when a room opens with host h1.
bool seedRoom(ShadowService &service, const QString &roomId)
{
    const QString room = QStringLiteral("varo-mvl-room-test-") + roomId;
    auto kind = [&roomId](const char *name) {
        return QStringLiteral("varo-mvl-%1-test-%2").arg(QLatin1String(name), roomId);
    };
    return service.seed(room + QStringLiteral("-0"),
                        json(R"({"shadow_group":[0,1],"members":{"h1":1,"m2":1},"user_mark":1})"),
                        json(R"({"host":"h1"})"))
           && service.seed(room + QStringLiteral("-1"), json(R"({"members":{"m3":0}})"))
           && service.seed(kind("collaboration"), json(R"({"co_creation":{"h1":1}})"))
           && service.seed(kind("screen_follow"), json(R"({"screen_follow":{"current_page_id":"p1","visible_rect":0}})"))
           && service.seed(kind("raise_hand"), json(R"({"raise_hand":{"hand_up":{}},"status":0})"))
           && service.seed(kind("forbidden_hand_up"), json(R"({"forbidden":[]})"));
}

}  // namespace

class TestMvAwsRooms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roomStateArrivesInOrder();
    void hostGrantsEditing();
    void deletedRoomReleasesFirst();
    void slowAnswersStillDeliverTheState();

private:
    MqttBrokerServices m_services;
    std::unique_ptr<ShadowService> m_shadows;
    QString m_roomId;
};

void TestMvAwsRooms::initTestCase()
{
    if (!m_services.load())
        QSKIP(qPrintable(QStringLiteral("[SKIP] ") + m_services.error()));
}

void TestMvAwsRooms::init()
{
    m_shadows = std::make_unique<ShadowService>();
    QVERIFY2(m_shadows->start(m_services.mqttPort()), qPrintable(m_shadows->error()));
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_services.wsPort());
    m_roomId = uniqueRoomId();
    QVERIFY(seedRoom(*m_shadows, m_roomId));
}

void TestMvAwsRooms::cleanup()
{
    m_shadows.reset();
    MvMqttTestSeam::reset();
}

void TestMvAwsRooms::roomStateArrivesInOrder()
{
    IotMember member(m_roomId, QStringLiteral("m2"));
    QVERIFY(member.join());
    AwsSignalLog *signalLog = member.log();
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->events().contains(QStringLiteral("membersOnlineStateChanged {m3=0}")), 10000);
    QTRY_VERIFY(signalLog->count(QStringLiteral("forbiddenHandUpChanged")) == 1);

    const QStringList events = signalLog->events();
    // Group 0's answer in its order: host, members, user mark; group 1 only after it.
    const qsizetype host = events.indexOf(QStringLiteral("hostFound h1"));
    const qsizetype members = events.indexOf(QStringLiteral("membersOnlineStateChanged {h1=1,m2=1}"));
    const qsizetype userMark = events.indexOf(QStringLiteral("isUsingUserMarkChanged true"));
    const qsizetype group1 = events.indexOf(QStringLiteral("membersOnlineStateChanged {m3=0}"));
    QVERIFY2(host > 0 && members == host + 1 && userMark == host + 2 && group1 > userMark, qPrintable(events.join(QLatin1String("; "))));
    QVERIFY(events.contains(QStringLiteral("membersEditableChanged {h1=1}")));
    QVERIFY(events.contains(QStringLiteral(R"(screenFollowChanged {"current_page_id":"p1","visible_rect":0})")));
    QVERIFY(events.contains(QStringLiteral(R"(raiseHandChanged {"hand_up":{}})")));
    QCOMPARE(signalLog->count(QStringLiteral("hostFound")), 1);

    // Every thing is followed; no answer topic is left subscribed.
    const QString room = member.roomThing();
    QTRY_VERIFY(member.aws()->subscribedTopics().contains(MvShadowDocuments::deltaTopic(room + QStringLiteral("-1"))));
    QTRY_COMPARE(member.aws()->subscribedTopics().size(), 7);
    for (const QString &topic : member.aws()->subscribedTopics())
        QVERIFY2(!topic.endsWith(QLatin1String("get/accepted")), qPrintable(topic));

    // The refresh reads the groups and the collaboration thing again and then calls back once.
    const int before = int(events.size());
    int calls = 0;
    member.aws()->refreshMemberlist([&calls] { ++calls; });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    const QStringList again = member.eventsFrom(before);
    QVERIFY2(again.contains(QStringLiteral("membersOnlineStateChanged {h1=1,m2=1}"))
                 && again.contains(QStringLiteral("membersOnlineStateChanged {m3=0}"))
                 && again.contains(QStringLiteral("membersEditableChanged {h1=1}")),
             qPrintable(again.join(QLatin1String("; "))));
    QTest::qWait(200);
    QCOMPARE(calls, 1);
}

void TestMvAwsRooms::hostGrantsEditing()
{
    IotMember host(m_roomId, QStringLiteral("h1"));
    IotMember member(m_roomId, QStringLiteral("m2"));
    QVERIFY(host.join());
    QVERIFY(member.join());
    const QString collaborationDelta = MvShadowDocuments::deltaTopic(
        QStringLiteral("varo-mvl-collaboration-test-") + m_roomId);
    QTRY_VERIFY_WITH_TIMEOUT(member.aws()->subscribedTopics().contains(collaborationDelta), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(member.log()->count(QStringLiteral("forbiddenHandUpChanged")) == 1, 10000);

    const int start = int(member.log()->events().size());
    host.aws()->publishEditable({QStringLiteral("m2")}, true);
    QTRY_VERIFY_WITH_TIMEOUT(member.eventsFrom(start).contains(QStringLiteral("membersEditableChanged {m2=1}")), 10000);

    // Revoked: the member hears 0, and the id then leaves both halves of the shadow.
    host.aws()->publishEditable({QStringLiteral("m2")}, false);
    QTRY_VERIFY_WITH_TIMEOUT(member.eventsFrom(start).contains(QStringLiteral("membersEditableChanged {m2=0}")), 10000);
    const QString thing = QStringLiteral("varo-mvl-collaboration-test-") + m_roomId;
    auto coCreation = [this, &thing](const char *part) {
        return m_shadows->document(thing).value(QStringLiteral("state")).toObject().value(QLatin1String(part))
            .toObject().value(QStringLiteral("co_creation")).toObject();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!coCreation("desired").contains(QStringLiteral("m2")), 10000);
    QVERIFY(!coCreation("reported").contains(QStringLiteral("m2")));
    QCOMPARE(coCreation("desired"), json(R"({"h1":1})"));

    // The user mark the host switches reaches the member through group 0's delta.
    host.aws()->publishUserMark(false);
    QTRY_VERIFY_WITH_TIMEOUT(member.eventsFrom(start).contains(QStringLiteral("isUsingUserMarkChanged false")), 10000);
}

void TestMvAwsRooms::deletedRoomReleasesFirst()
{
    IotMember member(m_roomId, QStringLiteral("m2"));
    QVERIFY(member.join());
    MvAwsManager *aws = member.aws();
    const QString room = member.roomThing() + QStringLiteral("-0");
    QTRY_VERIFY_WITH_TIMEOUT(aws->subscribedTopics().contains(MvShadowDocuments::deleteAcceptedTopic(room)), 10000);
    QVERIFY(aws->hasSnsClient());

    bool releasedFirst = false;
    connect(aws, &MvAwsManager::subscribedTopicDeleted, this, [&] {
        releasedFirst = !aws->hasSnsClient() && !aws->hasSqsClient() && !aws->hasIdentityClient();
    });
    QVERIFY(m_shadows->remove(room));
    QTRY_VERIFY_WITH_TIMEOUT(member.log()->events().contains(QStringLiteral("subscribedTopicDeleted")), 10000);
    QVERIFY(releasedFirst);
    QTRY_VERIFY_WITH_TIMEOUT(member.log()->events().contains(QStringLiteral("iotDisconnected")), 10000);
    QCOMPARE(member.log()->count(QStringLiteral("subscribedTopicDeleted")), 1);
}

void TestMvAwsRooms::slowAnswersStillDeliverTheState()
{
    // Answers come 200 ms after the get, long after the broker acknowledged it.
    QVERIFY(m_shadows->setDelay(200));
    IotMember member(m_roomId, QStringLiteral("m2"));
    QVERIFY(member.join());
    AwsSignalLog *signalLog = member.log();
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->events().contains(QStringLiteral("hostFound h1")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->events().contains(QStringLiteral("membersOnlineStateChanged {m3=0}")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->events().contains(QStringLiteral("membersEditableChanged {h1=1}")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->count(QStringLiteral("forbiddenHandUpChanged")) == 1, 10000);

    // A change made right after the get is not missed either: the delta was followed first.
    IotMember host(m_roomId, QStringLiteral("h1"));
    QVERIFY(host.join());
    host.aws()->publishEditable({QStringLiteral("m2")}, true);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog->events().contains(QStringLiteral("membersEditableChanged {m2=1}")), 10000);
}

MV_TEST_MAIN(TestMvAwsRooms)
#include "tst_mvawsrooms.moc"
