// Room members as QML sees them: every property with its default and its change signal, the
// member list's own signals and ownership, and the roles the room client gives members from the
// room server's records and the shadows (emitted here as the transport emits them).
#include "MvAwsManager.h"
#include "MvCloudManager.h"
#include "MvMember.h"
#include "MvMemberList.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"

#include <QMetaProperty>
#include <QtTest>

class TestMvMember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each QML property starts at its default, and its signal tells a change once and nothing
    // for a write of the same value.
    void propertiesNotifyOnChangeOnly_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QVariant>("other");
        for (const char *flag : {"isSelf", "isHost", "isTeacher", "isOnline", "isMicOpened", "isCamOpened",
                                 "isHandRaised", "isPinned", "isEditable"})
            QTest::newRow(flag) << QByteArray(flag) << QVariant(false) << QVariant(true);
        for (const char *right : {"canOpenMic", "canOpenCam", "canRaiseHand"})
            QTest::newRow(right) << QByteArray(right) << QVariant(true) << QVariant(false);
        QTest::newRow("clientName") << QByteArray("clientName") << QVariant(QString()) << QVariant(QStringLiteral("Ann"));
        QTest::newRow("clientImageUrl") << QByteArray("clientImageUrl") << QVariant(QUrl())
                                        << QVariant(QUrl(QStringLiteral("https://example.org/a.png")));
        QTest::newRow("raiseHandTime") << QByteArray("raiseHandTime") << QVariant(QString())
                                       << QVariant(QStringLiteral("1700000000"));
        QTest::newRow("raiseHandOrder") << QByteArray("raiseHandOrder") << QVariant(0) << QVariant(2);
        QTest::newRow("markColor") << QByteArray("markColor") << QVariant(QColor(Qt::black))
                                   << QVariant(QColor(QStringLiteral("#4a6ee4")));
    }
    void propertiesNotifyOnChangeOnly()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, initial);
        QFETCH(QVariant, other);

        MvMember member;
        const QMetaObject *meta = member.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.constData()));
        QVERIFY(property.isValid() && property.isWritable() && property.hasNotifySignal());
        QCOMPARE(QByteArray(property.notifySignal().name()), name + "Changed");
        QCOMPARE(member.property(name.constData()), initial);

        QSignalSpy changed(&member, property.notifySignal());
        QVERIFY(member.setProperty(name.constData(), initial));
        QCOMPARE(changed.count(), 0);
        QVERIFY(member.setProperty(name.constData(), other));
        QCOMPARE(member.property(name.constData()), other);
        QCOMPARE(changed.count(), 1);
        QVERIFY(member.setProperty(name.constData(), other));
        QCOMPARE(changed.count(), 1);
    }

    // Members are found by their id; the list tells insertions and removals, disposes of what it
    // removes and hands over what is taken.
    void listFindsAndOwnsMembers()
    {
        MvMemberList list;
        QSignalSpy inserted(&list, &MvMemberList::itemInserted);
        QSignalSpy removed(&list, &MvMemberList::itemRemoved);
        QSignalSpy count(&list, &MvMemberList::countChanged);
        auto *ann = new MvMember;
        ann->setMemberId(QStringLiteral("m-ann"));
        auto *bob = new MvMember;
        bob->setMemberId(QStringLiteral("m-bob"));
        list.append(ann);
        list.append(bob);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(count.count(), 2);
        QCOMPARE(list.findObject(QStringLiteral("m-bob")), bob);
        QCOMPARE(list.findObject(QStringLiteral("nobody")), nullptr);

        QObject holder;
        QCOMPARE(list.takeAt(0, &holder), ann);
        QCOMPARE(ann->parent(), &holder);
        QVERIFY(!list.removeOne(ann));
        QPointer<MvMember> gone = bob;
        QVERIFY(list.removeOne(bob));
        QCOMPARE(removed.count(), 2);
        QCOMPARE(list.count(), 0);
        QTRY_VERIFY(!gone);
        QVERIFY(ann);  // taken, not disposed of
    }

    // From the room server's records: the own member is marked as self (and only it), teachers
    // are editable, colours wait for the online state; the host keeps its role through updates
    // and no other member gets it.
    void rolesFromTheRoom()
    {
        RoomServerFixture fixture;
        QVERIFY(fixture.start());
        MvCloudManager manager;
        CompletionProbe right;
        manager.loadRoomHostInfo(right.completion());
        QVERIFY(right.wait() && right.ok);
        fixture.server.addMember(manager.roomId(), QStringLiteral("t1"), QStringLiteral("Teacher"), true);
        fixture.server.addMember(manager.roomId(), QStringLiteral("s1"), QStringLiteral("Student"));
        QTest::ignoreMessage(QtWarningMsg, "failed to subscribe room");
        CompletionProbe members;
        manager.loadRoomMemberList(members.completion());
        QVERIFY(members.wait());

        MvMember *self = manager.member(manager.memberId());
        MvMember *teacher = manager.member(QStringLiteral("t1"));
        MvMember *student = manager.member(QStringLiteral("s1"));
        QVERIFY(self && teacher && student);
        QVERIFY(self->isSelf() && !teacher->isSelf() && !student->isSelf());
        QVERIFY(teacher->isTeacher() && teacher->isEditable());
        QVERIFY(!student->isTeacher() && !student->isEditable());
        QCOMPARE(student->clientName(), QStringLiteral("Student"));
        QCOMPARE(student->markColor(), QColor(Qt::black));

        Q_EMIT manager.aws()->hostFound(manager.memberId());
        QTRY_VERIFY(self->isHost());
        QMap<QString, int> online{{QStringLiteral("t1"), 1}, {QStringLiteral("s1"), 1}};
        Q_EMIT manager.aws()->membersOnlineStateChanged(online);
        QTRY_VERIFY(student->isOnline());
        QVERIFY(student->markColor() != QColor(Qt::black));
        QVERIFY(student->markColor() != teacher->markColor());
        Q_EMIT manager.aws()->membersEditableChanged({{QStringLiteral("s1"), 1}});
        QTRY_VERIFY(student->isEditable());
        QVERIFY(self->isHost());
        QVERIFY(!teacher->isHost() && !student->isHost());
    }
};

MV_TEST_MAIN(TestMvMember)
#include "tst_mvmember.moc"
