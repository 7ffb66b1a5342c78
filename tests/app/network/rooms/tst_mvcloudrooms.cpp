// A host and a member, each a room client of its own, in one process, against the room server
// stand-in, the AWS stand-in, the shadow service and a private mosquitto (so that the test may
// restart it): the room opens and is joined, both follow who hosts and who is online, a grant
// makes the member writable, hands go up and down, and the host's messages reach the member in
// order and once each, also through a credential refresh, a broker restart and a publish whose
// answer was lost. Closing the room tells the member that it is gone. Granted and released item
// tokens reach every member as the room service's marks; a first connection to a broker that is
// down is a lost connection that heals once the broker is up.
#include "AwsStandIn.h"
#include "BrokerRoomTest.h"
#include "MvAwsManager.h"
#include "MvCloudManager.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QtTest>

namespace {

QString roomMessage(const MvCloudManager &host, int n)
{
    const QJsonObject object{{QStringLiteral("event"), QStringLiteral("updateItems")},
                             {QStringLiteral("page_id"), QStringLiteral("p%1").arg(n)},
                             {QStringLiteral("room_id"), host.roomId()},
                             {QStringLiteral("owner"), host.memberId()},
                             {QStringLiteral("token"), host.roomToken()},
                             {QStringLiteral("sequence_number"), QString()},
                             {QStringLiteral("n"), n},
                             {QStringLiteral("elements"), QJsonArray{}}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The numbers of the FIFO copies among the bodies the member received, in order.
QList<int> fifoNumbers(const QStringList &bodies)
{
    QList<int> numbers;
    for (const QString &body : bodies) {
        const QJsonObject envelope = QJsonDocument::fromJson(body.toUtf8()).object();
        if (!envelope.contains(QStringLiteral("SequenceNumber")))
            continue;
        const QJsonObject message = QJsonDocument::fromJson(envelope.value(QStringLiteral("Message")).toString().toUtf8()).object();
        numbers.append(message.value(QStringLiteral("n")).toInt());
    }
    return numbers;
}

QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int n = from; n < to; ++n)
        numbers.append(n);
    return numbers;
}

// One room message as a member's queue delivered it.
struct Delivered
{
    QJsonObject message;
    bool fromFifo = false;
    QString sequenceNumber;  // the envelope's (FIFO) or the body's (standard copy)
};

QList<Delivered> delivered(const QStringList &bodies, const QString &event)
{
    QList<Delivered> found;
    for (const QString &body : bodies) {
        const QJsonObject envelope = QJsonDocument::fromJson(body.toUtf8()).object();
        const QJsonObject message =
            QJsonDocument::fromJson(envelope.value(QStringLiteral("Message")).toString().toUtf8()).object();
        if (message.value(QStringLiteral("event")).toString() != event)
            continue;
        const bool fromFifo = envelope.value(QStringLiteral("TopicArn")).toString().endsWith(QLatin1String(".fifo"));
        found.append({message, fromFifo,
                      fromFifo ? envelope.value(QStringLiteral("SequenceNumber")).toString()
                               : message.value(QStringLiteral("sequence_number")).toString()});
    }
    return found;
}

// The FIFO copies of the mark messages as "owner page status element_ids".
QStringList marks(const QList<Delivered> &messages)
{
    QStringList lines;
    for (const Delivered &entry : messages) {
        if (!entry.fromFifo)
            continue;
        const QJsonObject &mark = entry.message;
        const QJsonValue ids = mark.value(QStringLiteral("element_ids"));
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(mark.value(QStringLiteral("owner")).toString(), mark.value(QStringLiteral("page_id")).toString())
                         .arg(mark.value(QStringLiteral("status")).toInt())
                         .arg(ids.isArray() ? QString::fromUtf8(QJsonDocument(ids.toArray()).toJson(QJsonDocument::Compact))
                                            : QStringLiteral("null")));
    }
    return lines;
}

class TestMvCloudRooms : public BrokerRoomTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!brokerInstalled())
            QSKIP("[SKIP] mosquitto is not installed");
    }

    void init()
    {
        startRoomServices();
    }

    void cleanup()
    {
        stopRoomServices();
    }

    void hostAndMemberShareARoom()
    {
        openAndJoin();
        MvCloudManager &host = *m_host;
        MvCloudManager &member = *m_member;

        // Both know who hosts and who is there.
        QTRY_VERIFY_WITH_TIMEOUT(member.member(host.memberId()) && member.member(host.memberId())->isHost(), 10000);
        // The member's processor obeys room-wide events from that host only.
        QCOMPARE(member.sqs()->hostId(), host.memberId());
        QVERIFY(!member.member(member.memberId())->isHost());
        QTRY_VERIFY_WITH_TIMEOUT(host.member(member.memberId()) && host.member(member.memberId())->isOnline(), 10000);
        QCOMPARE(host.clientName(member.memberId()), QStringLiteral("Ann"));
        QTRY_VERIFY(!host.isReadOnly());
        QVERIFY(member.isReadOnly());

        // A grant makes the member writable.
        host.publishEditable({member.memberId()}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!member.isReadOnly(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(host.editableCount(), 1, 10000);

        // Hands up and down.
        member.handUp();
        QTRY_VERIFY_WITH_TIMEOUT(host.member(member.memberId())->isHandRaised(), 10000);
        bool lowered = false;
        host.handsDown(member.memberId(), [&lowered](bool ok) { lowered = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(lowered && !host.member(member.memberId())->isHandRaised(), 10000);
        member.handUp();
        QTRY_VERIFY_WITH_TIMEOUT(host.member(member.memberId())->isHandRaised(), 10000);
        host.handsDown(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!host.member(member.memberId())->isHandRaised(), 10000);

        // Messages reach the member in order, once each, and its processor applies them up to
        // the last one the host published.
        const ReceivedBodies received(member);
        member.sqs()->setActive(true);
        for (int n = 0; n < 10; ++n)
            host.publishMessage(roomMessage(host, n));
        QTRY_COMPARE_WITH_TIMEOUT(fifoNumbers(received.bodies()), range(0, 10), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(host.pendingOutgoingMessages(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(member.receivedSequenceNumber(), host.publishedSequenceNumber(), 10000);

        // Closing the room tells the member.
        QSignalSpy deleted(&member, &MvCloudManager::roomDeleted);
        host.closeRoom();
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, 10000);
        QCOMPARE(member.mode(), MvCloudManager::ModeLocal);
        QCOMPARE(host.mode(), MvCloudManager::ModeLocal);
    }

    // Mid-traffic: a credential refresh of the host, a restart of the broker and a publish whose
    // answer was lost; every message still reaches the member once, in order.
    void trafficSurvivesRefreshRestartAndLostAnswers()
    {
        openAndJoin();
        MvCloudManager &host = *m_host;
        MvCloudManager &member = *m_member;
        const ReceivedBodies received(member);
        int next = 0;
        auto send = [&](int count) {
            for (int i = 0; i < count; ++i, ++next)
                host.publishMessage(roomMessage(host, next));
        };

        send(5);
        QSignalSpy refreshed(&host, &MvCloudManager::refreshTokenFinished);
        host.refreshToken();
        send(5);
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 10000);
        QVERIFY(refreshed.first().first().toBool());
        QTRY_COMPARE_WITH_TIMEOUT(host.connectionState(), MvCloudManager::StateConnected, 10000);

        QSignalSpy reconnecting(&member, &MvCloudManager::reconnecting);
        m_broker->stop();
        QTRY_COMPARE_WITH_TIMEOUT(member.connectionState(), MvCloudManager::StateAborted, 10000);
        send(5);
        QVERIFY(m_broker->start());
        QTRY_COMPARE_WITH_TIMEOUT(member.connectionState(), MvCloudManager::StateConnected, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(host.connectionState(), MvCloudManager::StateConnected, 20000);
        QVERIFY(!reconnecting.isEmpty());


        AwsStandIn::Fault lost;
        lost.action = QStringLiteral("Publish");
        lost.target = RoomStack::FifoTopic;
        lost.dropAfterHandling = true;
        lost.times = 2;
        m_stack->aws->injectFault(lost);
        send(5);
        QTRY_COMPARE_WITH_TIMEOUT(fifoNumbers(received.bodies()), range(0, next), 20000);
        QTest::qWait(500);
        QCOMPARE(fifoNumbers(received.bodies()), range(0, next));

        // The room works on after the restart: a grant still arrives (asked again while the
        // shadow service, a client of the broker too, may still be reconnecting).
        for (int attempt = 0; attempt < 10 && member.isReadOnly(); ++attempt) {
            host.publishEditable({member.memberId()}, true);
            if (QTest::qWaitFor([&member] { return !member.isReadOnly(); }, 2000))
                break;
        }
        QVERIFY(!member.isReadOnly());
    }

    // The shadow tells the whole editing state again after a reconnect: a right told twice
    // counts once, and so does its withdrawal.
    void repeatedRightsCountOnce()
    {
        openAndJoin();
        MvCloudManager &host = *m_host;
        MvCloudManager &member = *m_member;
        host.publishEditable({member.memberId()}, true);
        QTRY_COMPARE_WITH_TIMEOUT(member.editableCount(), 1, 10000);
        for (int state : {1, 1, 0, 0}) {
            Q_EMIT member.aws()->membersEditableChanged({{member.memberId(), state}});
            QTRY_COMPARE_WITH_TIMEOUT(member.isReadOnly(), state == 0, 5000);
            QTest::qWait(100);
            QCOMPARE(member.editableCount(), state);
        }
    }

    // Item tokens as the room sees them: every grant and release reaches the other member as the
    // room service's mark message, with the keys its receiver reads and the room's token; a
    // refused request (another member holds the items, or the whole page) tells nobody.
    void itemTokensAreMarkedToTheRoom()
    {
        openAndJoin();
        MvCloudManager &host = *m_host;
        MvCloudManager &member = *m_member;
        const ReceivedBodies memberBodies(member);
        const ReceivedBodies hostBodies(host);
        // With an editor in the room, requests wait for the server's answer.
        host.publishEditable({member.memberId()}, true);
        QTRY_COMPARE_WITH_TIMEOUT(member.editableCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(host.editableCount(), 1, 10000);

        // Each request is answered and handled by the server before the next one goes (a release
        // is answered before it is sent).
        RoomServerStandIn &server = m_stack->fixture.server;
        const QString tokens = QStringLiteral("whiteboard/element/token");
        QStringList answers;
        auto acquire = [&](MvCloudManager &manager, const QJsonValue &ids, const QString &name) {
            const qsizetype answered = answers.size();
            const qsizetype handled = server.calls(tokens).size();
            manager.acquireItems(QStringLiteral("p1"), ids, [&answers, name](bool ok) {
                answers.append(name + (ok ? QStringLiteral(" granted") : QStringLiteral(" refused")));
            });
            return server.waitForCalls(tokens, int(handled) + 1)
                   && QTest::qWaitFor([&] { return answers.size() > answered; }, 10000);
        };
        const QString hostId = host.memberId();
        const QString memberId = member.memberId();
        const QString heldByOther = QStringLiteral("[FAIL] the item has been selected or fail to select");

        QVERIFY(acquire(host, QJsonArray{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("host a b")));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(heldByOther));
        QVERIFY(acquire(member, QJsonArray{QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("member b c")));
        QVERIFY(acquire(host, QJsonArray{}, QStringLiteral("host release")));
        QVERIFY(acquire(member, QJsonValue::Null, QStringLiteral("member page")));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(heldByOther));
        QVERIFY(acquire(host, QJsonArray{QStringLiteral("a")}, QStringLiteral("host a")));
        QCOMPARE(answers, (QStringList{QStringLiteral("host a b granted"), QStringLiteral("member b c refused"),
                                       QStringLiteral("host release granted"), QStringLiteral("member page granted"),
                                       QStringLiteral("host a refused")}));

        const QStringList expected{hostId + QStringLiteral(R"( p1 1 ["a","b"])"), hostId + QStringLiteral(" p1 0 []"),
                                   memberId + QStringLiteral(" p1 1 null")};
        QTRY_COMPARE_WITH_TIMEOUT(marks(delivered(memberBodies.bodies(), QStringLiteral("markUserStatus"))),
                                  expected, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(marks(delivered(hostBodies.bodies(), QStringLiteral("markUserStatus"))),
                                  expected, 10000);

        // Each mark comes as the room's messages do: a FIFO copy numbered in its envelope, and a
        // standard copy that carries the same number; both in the room, with its token.
        QTRY_COMPARE_WITH_TIMEOUT(delivered(memberBodies.bodies(), QStringLiteral("markUserStatus")).size(),
                                  2 * expected.size(), 10000);
        QStringList fifoNumbers;
        QStringList standardNumbers;
        for (const Delivered &entry : delivered(memberBodies.bodies(), QStringLiteral("markUserStatus"))) {
            const QJsonObject &mark = entry.message;
            QCOMPARE(mark.value(QStringLiteral("room_id")).toString(), host.roomId());
            QCOMPARE(mark.value(QStringLiteral("token")).toString(), member.roomToken());
            QVERIFY(mark.value(QStringLiteral("status")).isDouble());
            QVERIFY(!entry.sequenceNumber.isEmpty());
            if (entry.fromFifo)
                QCOMPARE(mark.value(QStringLiteral("sequence_number")).toString(), QString());
            (entry.fromFifo ? fifoNumbers : standardNumbers).append(entry.sequenceNumber);
        }
        QCOMPARE(QSet<QString>(standardNumbers.begin(), standardNumbers.end()),
                 QSet<QString>(fifoNumbers.begin(), fifoNumbers.end()));
        QCOMPARE(QSet<QString>(fifoNumbers.begin(), fifoNumbers.end()).size(), expected.size());
    }

    // A first connection to a broker that is not there is a lost connection, not a silent wait:
    // the client says so, tries again on its own and is in the room once the broker is up.
    void refusedFirstConnectionRecovers()
    {
        m_broker->stop();
        m_host = m_stack->makeManager(20.0);
        QSignalSpy reconnecting(m_host.get(), &MvCloudManager::reconnecting);
        QVERIFY(m_stack->openRoom(*m_host));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->connectionState(), MvCloudManager::StateAborted, 10000);
        QVERIFY(!reconnecting.isEmpty());


        QVERIFY(m_broker->start());
        QTRY_COMPARE_WITH_TIMEOUT(m_host->connectionState(), MvCloudManager::StateConnected, 20000);
        QCOMPARE(m_host->mode(), MvCloudManager::ModeBecomeHost);
    }
};

}  // namespace

MV_TEST_MAIN(TestMvCloudRooms)
#include "tst_mvcloudrooms.moc"
