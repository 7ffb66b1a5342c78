// The room client as the room view makes it: "MVLCloudManager" created from QML in an offscreen
// engine, its properties and change signals seen and written from QML, and calls to the room
// server stand-in whose outcome QML sees: refused before anything is sent while the signing key
// is missing, and the room opened once the key is loaded as the --env option loads it.
#include "MvCloudManager.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>  // for the created object

namespace {

// What the room view relies on: the writable properties, the enumerations, the member list
// and the change signals, each handler noting what it saw.
const char *const ManagerQml = R"(
import QtQml
import Mirvale

MVLCloudManager {
    nickname: "Quinn"
    roomType: "C"
    property string seen: ""
    readonly property bool isDisconnected: connectionState === MVLCloudManager.StateDisconnected
    readonly property int memberCount: memberList ? memberList.count : -1
    readonly property string firstMemberName: memberCount > 0 ? memberList.get(0).clientName : ""
    onRoomIdChanged: seen += "roomId " + roomId + ";"
    onMemberIdChanged: seen += "memberId " + memberId + ";"
    onModeChanged: seen += "mode " + mode + ";"
    function becomeHost() { mode = MVLCloudManager.ModeBecomeHost }
    // The member views' uses of the list: look a member up by id, change it, walk the list.
    function pin(id) {
        const member = memberList.findObject(id)
        if (!member)
            return false
        member.isPinned = !member.isPinned
        return true
    }
    function memberNames() {
        const names = []
        memberList.forEach(member => names.push(member.clientName + (member.isTeacher ? "*" : "")))
        return names.join(",") + " of " + memberList.model.length
    }
    property MVLMember sample: MVLMember { clientName: "Sample" }
    readonly property string sampleMark: sample.markColor.toString()
}
)";

}  // namespace

class TestMvCloudManagerQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<RoomServerFixture>();
        QVERIFY(m_fixture->start());
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    }

    void cleanup()
    {
        m_object.reset();
        m_engine.reset();
        m_fixture.reset();
    }

    // Properties set in QML reach the manager, its enumerations and member list read in QML,
    // and a change on either side is seen on the other.
    void propertiesAndSignalsFromQml()
    {
        MvCloudManager *manager = create();
        QVERIFY(manager);
        QCOMPARE(manager->nickname(), QStringLiteral("Quinn"));
        QCOMPARE(manager->roomType(), QStringLiteral("C"));
        QVERIFY(m_object->property("isDisconnected").toBool());
        QCOMPARE(m_object->property("memberCount").toInt(), 0);

        QVERIFY(QMetaObject::invokeMethod(m_object.get(), "becomeHost"));
        QCOMPARE(manager->mode(), MvCloudManager::ModeBecomeHost);
        manager->setRoomId(QStringLiteral("C42"));
        QCOMPARE(m_object->property("seen").toString(),
                 QStringLiteral("mode %1;roomId C42;").arg(int(MvCloudManager::ModeBecomeHost)));
    }

    // Without the signing key the call fails at once, says why, and sends nothing; with the key
    // loaded as --env loads it, the same call opens a room, and QML sees the room, the member
    // and then the member list the server keeps.
    void callsWithoutAndWithTheSigningKey()
    {
        RoomServerStandIn &server = m_fixture->server;
        QVERIFY(m_fixture->loadEnv(server.baseUrl().toString(), QByteArray()));
        MvCloudManager *manager = create();
        QVERIFY(manager);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] room server request not sent")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] fail to get room info from Mirvale Server")));
        CompletionProbe refused;
        manager->loadRoomHostInfo(refused.completion());
        QVERIFY(refused.wait());
        QVERIFY(!refused.ok);
        QTest::qWait(100);
        QVERIFY(server.http().requests().isEmpty());
        QCOMPARE(m_object->property("seen").toString(), QString());

        QVERIFY(m_fixture->loadEnv(server.baseUrl().toString(), RoomTestKey));
        CompletionProbe opened;
        manager->loadRoomHostInfo(opened.completion());
        QVERIFY(opened.wait());
        QVERIFY(opened.ok);
        const QString roomId = server.roomIds().value(0);
        QVERIFY(!roomId.isEmpty());
        QCOMPARE(m_object->property("seen").toString(),
                 QStringLiteral("memberId %1;roomId %2;").arg(server.hostOf(roomId), roomId));

        QTest::ignoreMessage(QtWarningMsg, "failed to subscribe room");
        CompletionProbe members;
        manager->loadRoomMemberList(members.completion());
        QVERIFY(members.wait());
        QVERIFY(members.ok);
        QCOMPARE(m_object->property("memberCount").toInt(), 1);
        QCOMPARE(m_object->property("firstMemberName").toString(), QStringLiteral("Quinn"));
    }

    // The member list read and changed from QML, and a member made in QML with its defaults.
    void membersFromQml()
    {
        MvCloudManager *manager = create();
        QVERIFY(manager);
        QCOMPARE(m_object->property("sampleMark").toString(), QStringLiteral("#000000"));
        CompletionProbe opened;
        manager->loadRoomHostInfo(opened.completion());
        QVERIFY(opened.wait() && opened.ok);
        m_fixture->server.addMember(manager->roomId(), QStringLiteral("t7"), QStringLiteral("Tess"), true);
        QTest::ignoreMessage(QtWarningMsg, "failed to subscribe room");
        CompletionProbe members;
        manager->loadRoomMemberList(members.completion());
        QVERIFY(members.wait() && members.ok);

        QVariant names;
        QVERIFY(QMetaObject::invokeMethod(m_object.get(), "memberNames", Q_RETURN_ARG(QVariant, names)));
        QCOMPARE(names.toString(), QStringLiteral("Quinn*,Tess* of 2"));
        QSignalSpy pinned(manager->member(QStringLiteral("t7")), &MvMember::isPinnedChanged);
        QVariant found;
        QVERIFY(QMetaObject::invokeMethod(m_object.get(), "pin", Q_RETURN_ARG(QVariant, found),
                                          Q_ARG(QVariant, QStringLiteral("t7"))));
        QVERIFY(found.toBool());
        QVERIFY(manager->member(QStringLiteral("t7"))->isPinned());
        QCOMPARE(pinned.count(), 1);
        QVERIFY(QMetaObject::invokeMethod(m_object.get(), "pin", Q_RETURN_ARG(QVariant, found),
                                          Q_ARG(QVariant, QStringLiteral("nobody"))));
        QVERIFY(!found.toBool());
    }

private:
    // The manager made by QML (after the options are loaded: it reads the server URL once).
    MvCloudManager *create()
    {
        QQmlComponent component(m_engine.get());
        component.setData(ManagerQml, QUrl(QStringLiteral("qrc:/cloudmanager.qml")));
        m_object.reset(component.create());
        if (!m_object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        return qobject_cast<MvCloudManager *>(m_object.get());
    }

    std::unique_ptr<RoomServerFixture> m_fixture;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_object;
};

MV_TEST_MAIN(TestMvCloudManagerQml)
#include "tst_mvcloudmanager_qml.moc"
