// The room client's life cycle and member upkeep against the room server stand-in: what the
// room-right replies store, the reply convention of the endpoints, the silent parts of a reset,
// an aborted connection, the connection states, and the member list as the transport's shadow
// signals (emitted here as the transport emits them) change it.
#include "MvAwsManager.h"
#include "MvCloudManager.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// The raw HTTP functions, enqueue() and requests(), take full paths and need this prefix;
// server.calls() takes the bare endpoint name.
const QString Api = QStringLiteral("/test/api/v1/");

// Builds the id-to-state maps that the transport's signals carry. In these tests 1 stands for
// online or editable, and -1 takes the member off the list. An id given twice keeps its last
// state.
QMap<QString, int> states(std::initializer_list<std::pair<QString, int>> entries)
{
    QMap<QString, int> map;
    for (const auto &[id, state] : entries)
        map.insert(id, state);
    return map;
}

}  // namespace

// init() opens no room, because some tests need the client before it has one; the others begin
// with openRoom(). Transport events are emitted on aws() by the tests themselves, so their order
// is exact. Warnings announced with ignoreMessage() are assertions too: Qt Test fails a test whose
// announced message never comes.
class TestMvCloudManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<RoomServerFixture>();
        QVERIFY(m_fixture->start());
        m_host = std::make_unique<MvCloudManager>();
    }

    // The client is destroyed before the server it may still be talking to.
    void cleanup()
    {
        m_host.reset();
        m_fixture.reset();
    }

    // The host's right names the room and the member, and later calls carry its access token.
    void hostRightStoresTheRoom()
    {
        QSignalSpy roomIdChanged(m_host.get(), &MvCloudManager::roomIdChanged);
        QSignalSpy memberIdChanged(m_host.get(), &MvCloudManager::memberIdChanged);
        openRoom();
        QCOMPARE(roomIdChanged.count(), 1);
        QCOMPARE(memberIdChanged.count(), 1);
        QCOMPARE(m_fixture->server.hostOf(m_host->roomId()), m_host->memberId());
        QCOMPARE(m_host->roomToken(), m_fixture->server.roomToken(m_host->roomId()));

        CompletionProbe members;
        m_host->loadRoomMemberList(members.completion());
        QVERIFY(members.wait());
        QVERIFY(members.ok);
        QCOMPARE(m_fixture->server.calls(QStringLiteral("room/members")).last().memberId, m_host->memberId());
        QVERIFY(m_host->member(m_host->memberId())->isSelf());
        QVERIFY(m_host->member(m_host->memberId())->isTeacher());
    }

    // A reset forgets the room without the id signals, and the token goes empty.
    void resetIsSilentAndForgetsTheToken()
    {
        openRoom();
        // Set before the spies exist, so the one modeChanged counted below comes from the reset.
        m_host->setMode(MvCloudManager::ModeBecomeHost);
        QSignalSpy modeChanged(m_host.get(), &MvCloudManager::modeChanged);
        QSignalSpy roomIdChanged(m_host.get(), &MvCloudManager::roomIdChanged);
        QSignalSpy memberIdChanged(m_host.get(), &MvCloudManager::memberIdChanged);
        QSignalSpy roomTypeChanged(m_host.get(), &MvCloudManager::roomTypeChanged);
        m_host->resetState();
        QCOMPARE(m_host->roomType(), QStringLiteral("C"));
        QVERIFY(m_host->roomId().isEmpty() && m_host->memberId().isEmpty());
        // Counts can't be negative, so a sum of zero means that each of the three signals stayed
        // silent.
        QCOMPARE(roomIdChanged.count() + memberIdChanged.count() + roomTypeChanged.count(), 0);
        QCOMPARE(modeChanged.count(), 1);

        // Clears the requests of openRoom(), so that first() below is the call made after the
        // reset.
        m_fixture->server.http().clearRequests();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] fail to get room member")));
        CompletionProbe members;
        m_host->loadRoomMemberList(members.completion());
        QVERIFY(members.wait());
        QCOMPARE(members.code, 401);
        const auto request = m_fixture->server.http().requests().first();
        // value() gives an empty array for an absent header too, so only this check proves that
        // the header is sent with nothing in it.
        QVERIFY(request.headers.contains("mvl-access-token"));
        QCOMPARE(request.headers.value("mvl-access-token"), QByteArray());
    }

    // The client right tells the views why a room cannot be joined.
    void clientRightFailures_data()
    {
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("code");
        // "open" is replaced by the id of the host's room, which doesn't exist yet when the rows
        // are made. With a limit of 1 the host already takes the only place.
        QTest::newRow("room full") << "open" << 1 << 4221;
        // The limit of 100 keeps a full room from being the cause in this row and the next.
        QTest::newRow("unknown room") << "C999" << 100 << 4226;
        QTest::newRow("no room id") << "" << 100 << 422;
    }

    void clientRightFailures()
    {
        QFETCH(QString, roomId);
        QFETCH(int, limit);
        QFETCH(int, code);
        openRoom();
        // Lowered only after the host is in, or a limit of 1 could concern the host itself.
        m_fixture->server.setConnectionLimit(limit);
        MvCloudManager member;
        member.setRoomId(roomId == QLatin1String("open") ? m_host->roomId() : roomId);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] fail to get room token")));
        CompletionProbe right;
        member.loadRoomClientInfo(right.completion());
        QVERIFY(right.wait());
        QVERIFY(!right.ok);
        QCOMPARE(right.code, code);
    }

    // A reply without result_code fails with -1; one with 200 and no data gives an empty array.
    void replyConvention()
    {
        openRoom();
        // The queued reply answers the next client right request in place of the server. It has a
        // member id but no result_code, and the id alone must not pass for success.
        m_fixture->server.http().enqueue(Api + QStringLiteral("room/right/client"),
                                         LoopbackHttpServer::Response::json({{QStringLiteral("member_id"), QStringLiteral("x")}}));
        MvCloudManager member;
        member.setRoomId(m_host->roomId());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] fail to get room token")));
        CompletionProbe right;
        member.loadRoomClientInfo(right.completion());
        QVERIFY(right.wait());
        QCOMPARE(right.code, -1);

        m_fixture->server.http().enqueue(Api + QStringLiteral("whiteboard/element/token"),
                                         LoopbackHttpServer::Response::json({{QStringLiteral("result_code"), 200}}));
        bool called = false;
        bool ok = false;
        // Starts with one element, so the empty array at the end must have come from the callback.
        QJsonArray data{1};
        m_host->getElements([&](bool isOk, const QJsonArray &array) {
            called = true;
            ok = isOk;
            data = array;
        });
        QTRY_VERIFY(called);
        QVERIFY(ok);
        QVERIFY(data.isEmpty());
    }

    // Token requests: answered at once while nobody else may edit or when releasing ([]); a 401
    // logs one line and answers false; the queue moves on either way.
    void itemTokenRequests()
    {
        openRoom();
        QList<QPair<QString, bool>> answers;
        // Makes a completion that notes its name and result in one shared list, so the order of
        // the answers can be checked as well as their values.
        auto answer = [&answers](const QString &name) {
            return [&answers, name](bool ok) { answers.append({name, ok}); };
        };
        m_host->acquireItems(QStringLiteral("p1"), QJsonArray{QStringLiteral("a")}, answer(QStringLiteral("alone")));
        // Compared without waiting: the answer came inside the call. The list holds one entry from
        // here on.
        QCOMPARE(answers, (QList<QPair<QString, bool>>{{QStringLiteral("alone"), true}}));

        makeEditableMember(QStringLiteral("m2"));
        QCOMPARE(m_host->editableCount(), 1);
        const QString tokens = Api + QStringLiteral("whiteboard/element/token");
        // One token request has reached the server by now. Waiting for it makes sure that the
        // second one counted below belongs to the release.
        QTRY_COMPARE(m_fixture->server.http().requests(tokens).size(), 1);
        QTest::qWait(50);  // its reply is handled and the queue is empty again
        m_host->acquireItems(QStringLiteral("p1"), QJsonArray{}, answer(QStringLiteral("release")));
        // A release is answered inside the call as well, but the server is still told of it, which
        // brings the count to 2.
        QCOMPARE(answers.last(), (QPair<QString, bool>{QStringLiteral("release"), true}));
        QTRY_COMPARE(m_fixture->server.http().requests(tokens).size(), 2);
        QTest::qWait(50);

        m_fixture->server.http().enqueue(Api + QStringLiteral("whiteboard/element/token"),
                                         LoopbackHttpServer::Response::json({{QStringLiteral("result_code"), 401}}, 401));
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] illegal room id or room key");
        // Both requests are made before the event loop runs, so the second has to wait behind the
        // first. The 401 goes to the first and must not hold up or spoil the second: the answers
        // at 2 and 3 are false, then true.
        m_host->acquireItems(QStringLiteral("p1"), QJsonArray{QStringLiteral("b")}, answer(QStringLiteral("refused")));
        m_host->acquireItems(QStringLiteral("p1"), QJsonArray{QStringLiteral("c")}, answer(QStringLiteral("granted")));
        QTRY_COMPARE(answers.size(), 4);
        QCOMPARE(answers[2], (QPair<QString, bool>{QStringLiteral("refused"), false}));
        QCOMPARE(answers[3], (QPair<QString, bool>{QStringLiteral("granted"), true}));
        // Time for a stray second answer to arrive; the list must still hold four.
        QTest::qWait(100);
        QCOMPARE(answers.size(), 4);
    }

    // An aborted connection: the next right clears the flag; an authentication that ends while
    // it is set starts nothing.
    void abortedConnection()
    {
        m_host->abortConnection();
        QVERIFY(m_host->isConnectionAborted());
        QSignalSpy auth(m_host.get(), &MvCloudManager::authFinished);
        // The client handles the signal during the emit, so the spy can be read at once.
        Q_EMIT m_host->aws()->authFinished(true);
        QCOMPARE(auth.count(), 0);
        // Asking for the host right is what clears the flag, so an abort lasts only until the next
        // attempt to open a room.
        openRoom();
        QVERIFY(!m_host->isConnectionAborted());
    }

    // Lost connections: ignored while disconnected, quiet during a refresh.
    void connectionStates()
    {
        QSignalSpy reconnecting(m_host.get(), &MvCloudManager::reconnecting);
        // The client has never been connected, so this loss must not start a reconnection. The spy
        // is read once at the end and covers this loss and the later one.
        Q_EMIT m_host->aws()->iotDisconnected();
        QCOMPARE(m_host->connectionState(), MvCloudManager::StateDisconnected);
        Q_EMIT m_host->aws()->iotConnected();
        QCOMPARE(m_host->connectionState(), MvCloudManager::StateConnected);

        openRoom();
        m_host->refreshToken();
        // Emitted straight after refreshToken(), before the event loop can bring its reply, so the
        // loss falls within the refresh.
        Q_EMIT m_host->aws()->iotDisconnected();
        QCOMPARE(m_host->connectionState(), MvCloudManager::StateDisconnected);
        QCOMPARE(reconnecting.count(), 0);
    }

    // The online update of the example: the own member counts online whatever it says, a new
    // id is appended with the next mark colour, a gone editable member leaves the count.
    void onlineStateUpdate()
    {
        openRoom();
        // Added before makeEditableMember(), whose loading of the list then brings in both A and
        // B.
        m_fixture->server.addMember(m_host->roomId(), QStringLiteral("A"), QStringLiteral("Ann"));
        makeEditableMember(QStringLiteral("B"));
        QCOMPARE(m_host->editableCount(), 1);
        QSignalSpy finished(m_host.get(), &MvCloudManager::parseMemberListFinished);
        // The id may be logged with or without quotes; the pattern accepts both. C was never added
        // to the server, so the lookup must come back without it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("client ID = \"?C\"? is not in DB")));
        // A stays, B leaves and C is new. The own member is given 0 and must still count as
        // online.
        Q_EMIT m_host->aws()->membersOnlineStateChanged(
            states({{QStringLiteral("A"), 1}, {QStringLiteral("B"), -1}, {QStringLiteral("C"), 1}, {m_host->memberId(), 0}}));
        // The end is waited for, because the unknown C is looked up at the server before the
        // update can finish.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 2);
        QVERIFY(!m_host->member(QStringLiteral("B")));
        QVERIFY(m_host->member(QStringLiteral("C")));
        QVERIFY(m_host->member(m_host->memberId())->isOnline());
        QCOMPARE(m_host->editableCount(), 0);
        QCOMPARE(m_host->clientName(QStringLiteral("A")), QStringLiteral("Ann"));
        QCOMPARE(m_host->clientName(QStringLiteral("nobody")), QString());
        QVERIFY(m_host->member(QStringLiteral("C"))->markColor() != QColor(Qt::black));
        QVERIFY(m_host->member(QStringLiteral("C"))->markColor() != m_host->member(QStringLiteral("A"))->markColor());
    }

    // Both rows send the same empty map and differ only in the mode: when nobody is listed as
    // editable a client becomes read-only, while the host can still edit.
    void emptyEditableMap_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("host") << int(MvCloudManager::ModeHost) << false;
        QTest::newRow("client") << int(MvCloudManager::ModeClient) << true;
    }

    void emptyEditableMap()
    {
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        openRoom();
        m_host->setMode(MvCloudManager::Mode(mode));
        Q_EMIT m_host->aws()->membersEditableChanged({});
        QCOMPARE(m_host->isReadOnly(), readOnly);
        QCOMPARE(m_host->editableCount(), 0);
    }

    void handsUpAndDown()
    {
        openRoom();
        m_fixture->server.addMember(m_host->roomId(), QStringLiteral("m1"), QStringLiteral("One"));
        m_fixture->server.addMember(m_host->roomId(), QStringLiteral("m2"), QStringLiteral("Two"));
        loadMembers();
        // A leftover order of 3, so that the 0 checked at the end proves a reset and not just a
        // default.
        m_host->member(QStringLiteral("m2"))->setRaiseHandOrder(3);
        // The object maps member ids to the time a hand went up. An empty time means that the hand
        // is down, as for m2; the time of m1 is kept as text.
        Q_EMIT m_host->aws()->raiseHandChanged(
            {{QStringLiteral("hand_up"), QJsonObject{{QStringLiteral("m1"), QStringLiteral("1700000000")},
                                                     {QStringLiteral("m2"), QString()}}}});
        QVERIFY(m_host->member(QStringLiteral("m1"))->isHandRaised());
        QCOMPARE(m_host->member(QStringLiteral("m1"))->raiseHandTime(), QStringLiteral("1700000000"));
        QVERIFY(!m_host->member(QStringLiteral("m2"))->isHandRaised());
        QCOMPARE(m_host->member(QStringLiteral("m2"))->raiseHandOrder(), 0);
    }

    // Outside ordinary rooms the server is not asked and the update goes on with what is known.
    void otherRoomsCompleteAtOnce()
    {
        // No room is opened here, so the empty request list at the end covers the whole test.
        m_host->setRoomType(QStringLiteral("G"));
        bool completed = false;
        m_host->checkNewMembersData({QStringLiteral("unknown")}, [&completed] { completed = true; });
        // Read straight after the call: the completion runs inside it.
        QVERIFY(completed);
        QVERIFY(m_fixture->server.http().requests().isEmpty());
    }

    // The host member leaves and is deleted; what reads it later finds nothing, not freed memory.
    void hostMemberIsGuarded()
    {
        openRoom();
        m_fixture->server.addMember(m_host->roomId(), QStringLiteral("t1"), QStringLiteral("Teacher"), true);
        loadMembers();
        Q_EMIT m_host->aws()->hostFound(QStringLiteral("t1"));
        // member() is dereferenced here, so t1 has to be on the list already; loadMembers() took
        // care of that.
        QTRY_VERIFY(m_host->member(QStringLiteral("t1"))->isHost());
        Q_EMIT m_host->aws()->membersOnlineStateChanged(states({{QStringLiteral("t1"), -1}}));
        QTRY_VERIFY(!m_host->member(QStringLiteral("t1")));
        QTest::qWait(50);  // the member is deleted
        QSignalSpy follow(m_host.get(), &MvCloudManager::screenFollowChanged);
        // The client handles a page change of the host at a moment when the host it knew is gone.
        // The signal must still come out, once.
        Q_EMIT m_host->aws()->screenFollowChanged({{QStringLiteral("current_page_id"), QStringLiteral("p1")}});
        QCOMPARE(follow.count(), 1);
    }

    void deploymentFolder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("folder");
        // The host name holds both words, and "test" wins over "stage".
        QTest::newRow("test and stage") << "https://stage.test.example/api/v1/" << "test";
        QTest::newRow("stage") << "https://rooms.stage.example/api/v1/" << "stage";
        QTest::newRow("other") << "https://rooms.example/api/v1/" << "production";
    }

    void deploymentFolder()
    {
        QFETCH(QString, url);
        QFETCH(QString, folder);
        // Loaded before the manager below is made, because m_host was created for another address.
        QVERIFY(m_fixture->loadEnv(url, RoomTestKey));
        const MvCloudManager manager;
        QCOMPARE(manager.serverUrl(), url);
        QCOMPARE(manager.deploymentFolder(), folder);
    }

private:
    // A failed QVERIFY in a helper returns from the helper only: the failure is recorded, but the
    // calling test runs on.
    void openRoom()
    {
        CompletionProbe right;
        m_host->loadRoomHostInfo(right.completion());
        QVERIFY(right.wait());
        QVERIFY(right.ok);
    }

    // Each load is expected to give this warning once, so it is announced on each call and before
    // the request.
    void loadMembers()
    {
        QTest::ignoreMessage(QtWarningMsg, "failed to subscribe room");
        CompletionProbe members;
        m_host->loadRoomMemberList(members.completion());
        QVERIFY(members.wait());
    }

    // The order matters: the server has to know the member before the list is loaded, and the list
    // has to hold it before the editable state arrives and member(id) is dereferenced. The id also
    // serves as the name.
    void makeEditableMember(const QString &id)
    {
        m_fixture->server.addMember(m_host->roomId(), id, id);
        loadMembers();
        Q_EMIT m_host->aws()->membersEditableChanged(states({{id, 1}}));
        QTRY_VERIFY(m_host->member(id)->isEditable());
    }

    std::unique_ptr<RoomServerFixture> m_fixture;
    std::unique_ptr<MvCloudManager> m_host;
};

MV_TEST_MAIN(TestMvCloudManager)
#include "tst_mvcloudmanager.moc"
