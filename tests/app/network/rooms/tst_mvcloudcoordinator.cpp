// The room's coordinator of the canvas, on a real canvas with real transactions and a real room
// client talking to the room server and AWS stand-ins: which room message each edit publishes
// when done, undone and redone; that outside a room nothing is published and every acquisition
// is granted at once; the state table; the answers of the forwarded operations without a room
// client; item tokens asked of the room server (granted and refused); and user marks.
#include "AwsStandIn.h"
#include "CanvasFixture.h"
#include "LogCapture.h"
#include "MvAwsManager.h"
#include "MvCloudCoordinator.h"
#include "MvCloudManager.h"
#include "MvMemoModel.h"
#include "MvSelectionView.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "MvUserMark.h"
#include "RoomTestFixture.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

namespace cloudcoordinatortest {

QMap<QString, int> states(std::initializer_list<std::pair<QString, int>> entries)
{
    QMap<QString, int> map;
    for (const auto &[id, state] : entries)
        map.insert(id, state);
    return map;
}

// A canvas with two pages and a selection, two rectangles on the first page, bound to the
// coordinator and a room client of the stand-ins.
struct RoomCanvas
{
    RoomCanvas() : canvas(2, false)
    {
        selection.setParentItem(canvas.canvas);
        canvas.canvas->setSelection(&selection);
        a = canvas.addItem(canvas.page(0), MvModuleItem::TypeRect, {0, 0, 10, 10});
        b = canvas.addItem(canvas.page(0), MvModuleItem::TypeRect, {20, 0, 10, 10});
        canvas.canvas->refresh();
    }

    // Starts the stand-ins and binds a room client that is still local.
    bool bind()
    {
        if (!stack.start())
            return false;
        manager = stack.makeManager(20.0);
        coordinator.setCanvas(canvas.canvas);
        coordinator.setManager(manager.get());
        return true;
    }

    // Opens a room and hosts it with the editing right.
    bool host()
    {
        if (!stack.openRoom(*manager))
            return false;
        manager->setMode(MvCloudManager::ModeHost);
        Q_EMIT manager->aws()->membersEditableChanged({});
        stack.aws->clearRequestLog();
        return coordinator.isActive();
    }

    // The room messages published so far, as JSON objects.
    QList<QJsonObject> published() const
    {
        QList<QJsonObject> messages;
        for (const auto &request : stack.aws->requestLog(QStringLiteral("Publish"))) {
            if (request.target == RoomStack::FifoTopic)
                messages << QJsonDocument::fromJson(request.fields.value(QStringLiteral("Message")).toUtf8()).object();
        }
        return messages;
    }

    QStringList events() const
    {
        QStringList names;
        for (const QJsonObject &message : published())
            names << message.value(QStringLiteral("event")).toString();
        return names;
    }

    bool waitForEvents(qsizetype count) const
    {
        return QTest::qWaitFor([&] { return events().size() >= count; }, 10000);
    }

    // The room client goes after the stand-ins, which end its waiting queue polls.
    std::unique_ptr<MvCloudManager> manager;
    RoomStack stack;
    CanvasFixture canvas;
    MvSelectionView selection;
    MvCloudCoordinator coordinator;
    MvItemModel *a = nullptr;
    MvItemModel *b = nullptr;
};

using Edit = std::function<bool(RoomCanvas &)>;

// A JavaScript callback that keeps the arguments of each call.
struct ScriptAnswers
{
    QJSEngine engine;
    QJSValue callback = engine.evaluate(QStringLiteral(
        "var answers = []; (function() { answers.push(Array.prototype.slice.call(arguments)) })"));
    QString text() { return engine.evaluate(QStringLiteral("JSON.stringify(answers)")).toString(); }
};

using Forward = std::function<void(MvCloudCoordinator &, const QJSValue &)>;

}  // namespace cloudcoordinatortest

using namespace cloudcoordinatortest;

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Forward)

class TestMvCloudCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each family of canvas edits publishes its event when done, the opposite when undone and
    // the event again when redone; outside a room the same edits publish nothing.
    void editsPublishTheirEvents_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char *name, Edit edit, const char *done, const char *undone) {
            QTest::newRow(name) << edit
                                << QStringList{QLatin1String(done), QLatin1String(undone), QLatin1String(done)};
        };
        row("insert item", [](RoomCanvas &r) { return r.canvas.canvas->insertRect({40, 40, 30, 30}) != nullptr; },
            "addItems", "delItems");
        row("delete items", [](RoomCanvas &r) { return r.canvas.canvas->deleteItems({r.a, r.b}); }, "delItems",
            "addItems");
        row("delete all", [](RoomCanvas &r) { return r.canvas.canvas->deleteAllItems(); }, "clearItems", "addItems");
        row("group items", [](RoomCanvas &r) { return r.canvas.canvas->groupItems({r.a, r.b}); }, "groupItems",
            "ungroupItems");
        row("move selected items",
            [](RoomCanvas &r) {
                r.selection.selectModels({r.a}, false);
                return r.canvas.canvas->moveSelectedItems(5, 5);
            },
            "updateItems", "updateItems");
        row("insert page", [](RoomCanvas &r) { return r.canvas.canvas->insertPage(1) != nullptr; }, "addPage",
            "delPage");
        row("duplicate page", [](RoomCanvas &r) { return r.canvas.canvas->duplicatePage(0); }, "copyPage",
            "delPage");
        row("delete page", [](RoomCanvas &r) { return r.canvas.canvas->deletePage(1); }, "delPage", "addPage");
        row("background colour", [](RoomCanvas &r) { return r.canvas.canvas->updateBackgroundColor(Qt::red); },
            "updatePage", "updatePage");
        row("ungroup items",
            [](RoomCanvas &r) {
                r.a->setGroupName(QStringLiteral("g"));
                r.b->setGroupName(QStringLiteral("g"));
                return r.canvas.canvas->ungroupItems({r.a, r.b});
            },
            "ungroupItems", "groupItems");
        row("duplicate items", [](RoomCanvas &r) { return r.canvas.canvas->duplicateItems({r.a}); }, "addItems",
            "delItems");
        row("lock selected items",
            [](RoomCanvas &r) {
                r.selection.selectModels({r.a, r.b}, false);
                return r.canvas.canvas->lockSelectedItems();
            },
            "updateItems", "updateItems");
        row("flip forward",
            [](RoomCanvas &r) {
                r.selection.selectModels({r.a}, false);
                return r.canvas.canvas->flipSelectedItemsForward();
            },
            "updateItems", "updateItems");
        row("move page", [](RoomCanvas &r) { return r.canvas.canvas->movePage(0, 1); }, "updatePage", "updatePage");
        row("upload finished",
            [](RoomCanvas &r) {
                r.a->setIsContentValid(false);
                r.canvas.canvas->tryUpsertItem(r.a, QStringLiteral("Upload"),
                                               r.canvas.engine.evaluate(QStringLiteral("(function(t) {})")));
                return r.a->isContentValid();
            },
            "addItems", "delItems");
    }

    // The hooks QML calls itself, and what their messages carry.
    void directHooks_data()
    {
        QTest::addColumn<Edit>("call");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("reset room") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyResetRoom(r.canvas.page(1));
            return true;
        }) << "resetRoom" << "new_page/page_id" << "page 1";
        QTest::newRow("reset scene") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyResetScene(r.canvas.page(0));
            return true;
        }) << "clearPage" << "new_page/page_id" << "page 0";
        QTest::newRow("imported pages") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyImportPages(r.canvas.page(0), r.canvas.page(1), r.canvas.page(1));
            return true;
        }) << "insertPage" << "previous_page_id" << "page 0";
        QTest::newRow("update page, index changed") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyUpdatePage(r.canvas.page(0), true);
            return true;
        }) << "updatePage" << "next_page_id" << "page 1";
        QTest::newRow("update page, same index") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyUpdatePage(r.canvas.page(0), false);
            return true;
        }) << "updatePage" << "next_page_id" << "null";
        QTest::newRow("copied page") << Edit([](RoomCanvas &r) {
            r.coordinator.notifyInsertPage(r.canvas.page(1), r.canvas.page(0));
            return true;
        }) << "copyPage" << "copied_page_id" << "page 0";
        QTest::newRow("kick out") << Edit([](RoomCanvas &r) {
            r.coordinator.removeMember(QStringLiteral("m2"));
            return true;
        }) << "kickOut" << "member_id" << "m2";
        QTest::newRow("group without members left out") << Edit([](RoomCanvas &r) {
            QTest::ignoreMessage(QtWarningMsg, "[Fail] invalid group element in: a");
            MvSceneCoordinator::GroupMap groups;
            groups.insert(QStringLiteral("a"), {});
            groups.insert(QStringLiteral("b"), {{r.a, r.b}, {}});
            r.coordinator.notifyGroupItems(groups);
            return true;
        }) << "groupItems" << "groups/0/group_id" << "b";
    }

    void directHooks()
    {
        QFETCH(Edit, call);
        QFETCH(QString, event);
        QFETCH(QString, key);
        QFETCH(QString, value);

        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        QVERIFY(call(room));
        QVERIFY(room.waitForEvents(1));
        const QJsonObject message = room.published().constFirst();
        QCOMPARE(message.value(QStringLiteral("event")).toString(), event);
        QJsonValue found = message;
        for (const QString &part : key.split(u'/')) {
            bool isIndex = false;
            const int index = part.toInt(&isIndex);
            found = isIndex ? found.toArray().at(index) : found.toObject().value(part);
        }
        if (value == QLatin1String("null"))
            QVERIFY(found.isNull());
        else if (value.startsWith(QLatin1String("page ")))
            QCOMPARE(found.toString(), room.canvas.page(value.mid(5).toInt())->objectName());
        else
            QCOMPARE(found.toString(), value);
    }

    void editsPublishTheirEvents()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);

        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        QVERIFY(edit(room));
        QVERIFY(room.waitForEvents(1));
        room.canvas.stack.undo();
        QVERIFY(room.waitForEvents(2));
        room.canvas.stack.redo();
        QVERIFY(room.waitForEvents(3));
        QTest::qWait(100);
        QCOMPARE(room.events(), expected);
        for (const QJsonObject &message : room.published()) {
            QCOMPARE(message.value(QStringLiteral("owner")).toString(), room.manager->memberId());
            QCOMPARE(message.value(QStringLiteral("room_id")).toString(), room.manager->roomId());
        }
    }

    // Bound but local, the coordinator cannot be told from the canvas's own: the same edits,
    // undone and redone, leave the same scene and publish nothing; acquisitions and releases
    // are granted before they return.
    void localEditsStayLocal_data() { editsPublishTheirEvents_data(); }

    void localEditsStayLocal()
    {
        QFETCH(Edit, edit);

        RoomCanvas local;
        QVERIFY(local.bind());
        RoomCanvas plain;
        QCOMPARE(local.canvas.canvas->coordinator(), &local.coordinator);
        QVERIFY(!local.coordinator.isActive() && !local.coordinator.isReadOnly());

        const auto sameScenes = [&] {
            for (int i = 0; i < 3; ++i) {
                MvPageModel *mine = local.canvas.scene->page(i);
                MvPageModel *theirs = plain.canvas.scene->page(i);
                if (!mine || !theirs)
                    return !mine && !theirs;
                if (mine->items()->count() != theirs->items()->count()
                    || mine->backgroundColor() != theirs->backgroundColor())
                    return false;
            }
            return true;
        };
        QCOMPARE(edit(local), edit(plain));
        QVERIFY(sameScenes());
        local.canvas.stack.undo();
        plain.canvas.stack.undo();
        QVERIFY(sameScenes());
        local.canvas.stack.redo();
        plain.canvas.stack.redo();
        QVERIFY(sameScenes());

        QList<bool> answers;
        const auto confirm = [&answers](bool granted) { answers << granted; };
        local.coordinator.tryAcquireItems({local.a}, confirm);
        local.coordinator.tryAcquireAll(local.canvas.page(0), confirm);
        local.coordinator.tryReleaseAll(local.canvas.page(0), confirm);
        QCOMPARE(answers, QList<bool>({true, true, true}));
        QTest::qWait(100);
        QVERIFY(local.stack.aws->requestLog(QStringLiteral("Publish")).isEmpty());
        QVERIFY(local.stack.fixture.server.calls(QStringLiteral("whiteboard/element/token")).isEmpty());
    }

    // Who publishes and whose processor applies room events, by mode and editing right. A
    // joining member's processor waits until the join hands over the room's scene.
    void stateTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("managerReadOnly");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("sqsActive");
        QTest::newRow("local") << int(MvCloudManager::ModeLocal) << true << false << false << false;
        QTest::newRow("becoming client") << int(MvCloudManager::ModeBecomeClient) << false << false << true << false;
        QTest::newRow("client") << int(MvCloudManager::ModeClient) << false << true << false << true;
        QTest::newRow("read-only client") << int(MvCloudManager::ModeClient) << true << false << true << true;
        QTest::newRow("becoming host") << int(MvCloudManager::ModeBecomeHost) << false << false << true << false;
        QTest::newRow("host") << int(MvCloudManager::ModeHost) << false << true << false << true;
        QTest::newRow("read-only host") << int(MvCloudManager::ModeHost) << true << false << true << true;
    }

    void stateTable()
    {
        QFETCH(int, mode);
        QFETCH(bool, managerReadOnly);
        QFETCH(bool, active);
        QFETCH(bool, readOnly);
        QFETCH(bool, sqsActive);

        MvCloudManager manager;
        MvCloudCoordinator coordinator;
        coordinator.setManager(&manager);
        QCOMPARE(coordinator.sqs(), manager.sqs());
        // The room client's right follows its mode when the room's rights are emptied.
        manager.setMode(managerReadOnly ? MvCloudManager::ModeBecomeHost : MvCloudManager::ModeHost);
        Q_EMIT manager.aws()->membersEditableChanged({});
        QCOMPARE(manager.isReadOnly(), managerReadOnly);
        QSignalSpy activeChanged(&coordinator, &MvSceneCoordinator::isActiveChanged);
        manager.setMode(MvCloudManager::Mode(mode));
        QCOMPARE(coordinator.isActive(), active);
        QCOMPARE(coordinator.isReadOnly(), readOnly);
        QCOMPARE(manager.sqs()->isActive(), sqsActive);
        // Signals only on change.
        Q_EMIT manager.isReadOnlyChanged();
        QVERIFY(activeChanged.count() <= 1);

        coordinator.setManager(nullptr);
        QVERIFY(!coordinator.isActive() && !coordinator.isReadOnly());
        QCOMPARE(coordinator.sqs(), nullptr);
    }

    // A member whose right is withdrawn stops publishing at once.
    void withdrawnRightPublishesNothing()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        room.manager->setMode(MvCloudManager::ModeBecomeHost);
        Q_EMIT room.manager->aws()->membersEditableChanged({});
        room.manager->setMode(MvCloudManager::ModeHost);
        QVERIFY(room.coordinator.isReadOnly() && !room.coordinator.isActive());
        QVERIFY(room.canvas.canvas->insertRect({40, 40, 30, 30}));
        room.coordinator.removeMember(QStringLiteral("someone"));
        QTest::qWait(200);
        QVERIFY(room.events().isEmpty());
    }

    // Without a room client every forwarded operation answers at once with its failure value.
    void forwardedAnswersWithoutManager_data()
    {
        QTest::addColumn<Forward>("call");
        QTest::addColumn<QString>("answers");
        const QUrl url(QStringLiteral("file:///tmp/a.png"));
        QTest::newRow("loadServerInfo") << Forward([](auto &c, auto cb) { c.loadServerInfo(cb); }) << "[[false,-1]]";
        QTest::newRow("loadRoomHostInfo") << Forward([](auto &c, auto cb) { c.loadRoomHostInfo(cb); }) << "[[false,-1]]";
        QTest::newRow("closeRoom") << Forward([](auto &c, auto cb) { c.closeRoom(cb); }) << "[[false,-1]]";
        QTest::newRow("loadRoomClientInfo") << Forward([](auto &c, auto cb) { c.loadRoomClientInfo(cb); })
                                            << "[[false,-1]]";
        QTest::newRow("joinRoom") << Forward([](auto &c, auto cb) { c.joinRoom(cb); }) << "[[false,-1]]";
        QTest::newRow("leaveRoom") << Forward([](auto &c, auto cb) { c.leaveRoom(cb); }) << "[[false,-1]]";
        QTest::newRow("uploadSnapshot") << Forward([url](auto &c, auto cb) { c.uploadSnapshot(url, true, cb); })
                                        << "[[false]]";
        QTest::newRow("downloadSnapshot") << Forward([](auto &c, auto cb) { c.downloadSnapshot(cb); }) << "[[false]]";
        QTest::newRow("requestStorageUrls")
            << Forward([url](auto &c, auto cb) { c.requestStorageUrls(url, QStringLiteral("image/png"), cb); })
            << R"([["",""]])";
        QTest::newRow("uploadFile") << Forward([url](auto &c, auto cb) { c.uploadFile(url, QStringLiteral("image/png"), cb); })
                                    << "[[false]]";
        QTest::newRow("getCloudFile") << Forward([url](auto &c, auto cb) { c.getCloudFile(url, cb); }) << R"([[""]])";
        QTest::newRow("refreshMemberList") << Forward([](auto &c, auto cb) { c.refreshMemberList(cb); }) << "[[]]";
        QTest::newRow("getMetaInfo") << Forward([url](auto &c, auto cb) { c.getMetaInfo(url, cb); }) << R"([[false,""]])";
        QTest::newRow("downloadFile") << Forward([url](auto &c, auto cb) { c.downloadFile(url, url, cb); })
                                      << "[[false]]";
        QTest::newRow("handsDown") << Forward([](auto &c, auto cb) { c.handsDown(QStringLiteral("m7"), cb); })
                                   << R"([[false,"m7"]])";
    }

    void forwardedAnswersWithoutManager()
    {
        QFETCH(Forward, call);
        QFETCH(QString, answers);
        MvCloudCoordinator coordinator;
        ScriptAnswers script;
        call(coordinator, script.callback);
        QCOMPARE(script.text(), answers);
        // The forms without a callback do nothing and call nothing.
        call(coordinator, QJSValue());
        QCOMPARE(script.text(), answers);
    }

    // The plain answers without a room client, and for members the room does not know.
    void queriesWithoutAnswer()
    {
        MvCloudCoordinator coordinator;
        QCOMPARE(coordinator.clientName(QStringLiteral("m1")), QString());
        QCOMPARE(coordinator.member(QStringLiteral("m1")), nullptr);
        QVERIFY(!coordinator.isBusy());
        MvCloudManager manager;
        coordinator.setManager(&manager);
        QCOMPARE(coordinator.clientName(QStringLiteral("nobody")), QString());
        QVERIFY(!coordinator.isBusy());
    }

    // Item tokens against the room server: a new set is asked for and held when granted; the
    // same set again asks nothing; a smaller one asks again; a refusal (42210) empties what is
    // held; a release answers before the server and tells it; items still uploading are not
    // asked for.
    void itemTokensFromTheRoomServer()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        RoomServerStandIn &server = room.stack.fixture.server;
        // With another editor in the room, requests wait for the server's answer.
        server.addMember(room.manager->roomId(), QStringLiteral("m2"), QStringLiteral("m2"));
        CompletionProbe members;
        room.manager->loadRoomMemberList(members.completion());
        QVERIFY(members.wait());
        Q_EMIT room.manager->aws()->membersEditableChanged(states({{QStringLiteral("m2"), 1}}));
        QTRY_COMPARE(room.manager->editableCount(), 1);
        QTest::qWait(100);

        const QString tokens = QStringLiteral("whiteboard/element/token");
        QList<bool> answers;
        const auto confirm = [&answers](bool granted) { answers << granted; };
        const auto acquire = [&](const QList<MvItemModel *> &items) {
            const qsizetype before = answers.size();
            room.coordinator.tryAcquireItems(items, confirm);
            return QTest::qWaitFor([&] { return answers.size() > before; }, 10000);
        };

        QVERIFY(acquire({room.a, room.b}));
        QCOMPARE(answers.last(), true);
        QCOMPARE(server.calls(tokens).size(), 1);
        QVERIFY(!room.coordinator.isAcquiring());
        QVERIFY(acquire({room.b, room.a}));
        QCOMPARE(answers.last(), true);
        QCOMPARE(server.calls(tokens).size(), 1);
        QVERIFY(acquire({room.a}));
        QCOMPARE(server.calls(tokens).size(), 2);

        // Items not yet in the room are granted without asking.
        room.b->setIsContentValid(false);
        QVERIFY(acquire({room.b}));
        QCOMPARE(answers.last(), true);
        QCOMPARE(server.calls(tokens).size(), 2);
        room.b->setIsContentValid(true);

        // Refused: nothing is held any more, so the same set is asked for again.
        RoomServerStandIn::Failure held;
        held.resultCode = 42210;
        server.failNext(tokens, held);
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] the item has been selected or fail to select");
        QVERIFY(acquire({room.a, room.b}));
        QCOMPARE(answers.last(), false);
        QVERIFY(acquire({room.a, room.b}));
        QCOMPARE(answers.last(), true);

        // A release answers at once and reaches the server; a second one has nothing to give.
        const qsizetype asked = server.calls(tokens).size();
        room.coordinator.tryReleaseAll(room.canvas.page(0), confirm);
        QCOMPARE(answers.last(), true);
        QVERIFY(server.waitForCalls(tokens, int(asked) + 1));
        room.coordinator.tryReleaseAll(room.canvas.page(0), confirm);
        QCOMPARE(answers.last(), true);
        QTest::qWait(100);
        QCOMPARE(server.calls(tokens).size(), asked + 1);
        QTRY_VERIFY(!room.coordinator.isAcquiring());
    }

    // No items and no canvas: nothing to release on, refused with a warning.
    void emptyAcquisitionWithoutCanvas()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        room.coordinator.setCanvas(nullptr);
        QCOMPARE(room.canvas.canvas->coordinator() == &room.coordinator, false);
        QList<bool> answers;
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] try to acquire no items, and can't get info of the correct page");
        room.coordinator.tryAcquireItems({}, [&answers](bool granted) { answers << granted; });
        QCOMPARE(answers, QList<bool>{false});
    }

    // Marks of other members: one that names items not there yet waits and is shown once they
    // are; the own member is never marked; status 0 removes the mark; marks come per page in
    // ascending order of member id.
    void userMarks()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        room.coordinator.setUsingUserMark(true);
        MvPageModel *page = room.canvas.page(0);
        const auto mark = [&](const QString &owner, int status, const QStringList &names) {
            return QJsonObject{{QStringLiteral("event"), QStringLiteral("markUserStatus")},
                               {QStringLiteral("owner"), owner},
                               {QStringLiteral("page_id"), page->objectName()},
                               {QStringLiteral("status"), status},
                               {QStringLiteral("element_ids"), QJsonArray::fromStringList(names)}};
        };
        QSignalSpy changed(&room.coordinator, &MvCloudCoordinator::userMarksChanged);

        room.coordinator.applyUserMark(mark(QStringLiteral("m9"), 1, {QStringLiteral("later")}));
        QVERIFY(room.coordinator.userMarksForPage(page).isEmpty());
        room.coordinator.applyUserMark(mark(room.manager->memberId(), 1, {room.a->objectName()}));
        QVERIFY(room.coordinator.userMarksForPage(page).isEmpty());
        room.coordinator.applyUserMark(mark(QStringLiteral("m5"), 1, {room.a->objectName()}));
        QCOMPARE(changed.count(), 1);

        MvItemModel *later = room.canvas.addItem(page, MvModuleItem::TypeRect, {50, 50, 10, 10});
        later->setObjectName(QStringLiteral("later"));
        room.coordinator.applyPendingMarks();
        const QList<MvUserMark *> marks = room.coordinator.userMarksForPage(page);
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0]->memberId(), QStringLiteral("m5"));
        QCOMPARE(marks[0]->items(), QList<MvItemModel *>{room.a});
        QCOMPARE(marks[1]->memberId(), QStringLiteral("m9"));
        QCOMPARE(marks[1]->items(), QList<MvItemModel *>{later});
        QVERIFY(room.coordinator.userMarksForPage(room.canvas.page(1)).isEmpty());

        room.coordinator.applyUserMark(mark(QStringLiteral("m5"), 0, {}));
        QCOMPARE(room.coordinator.userMarksForPage(page).size(), 1);
        // Switched off, marks are left alone.
        room.coordinator.setUsingUserMark(false);
        room.coordinator.applyUserMark(mark(QStringLiteral("m9"), 0, {}));
        QCOMPARE(room.coordinator.userMarksForPage(page).size(), 1);
    }

    // A reload of the marks from the room server marks the other members' items, never the own.
    void refreshedMarksLeaveOutTheOwnMember()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        MvPageModel *page = room.canvas.page(0);
        auto member = room.stack.makeManager(20.0);
        QVERIFY(room.stack.joinRoom(*member, room.manager->roomId(), QStringLiteral("Ann")));
        bool held = false;
        member->acquireItems(page->objectName(), QJsonArray{room.b->objectName()}, [&held](bool ok) { held = ok; });
        bool own = false;
        room.manager->acquireItems(page->objectName(), QJsonArray{room.a->objectName()}, [&own](bool ok) { own = ok; });
        QTRY_VERIFY(held && own);
        QTRY_COMPARE(room.stack.fixture.server.calls(QStringLiteral("whiteboard/element/token")).size(), 2);

        QSignalSpy changed(&room.coordinator, &MvCloudCoordinator::userMarksChanged);
        room.coordinator.refreshUserMarks();
        QVERIFY(room.coordinator.isAcquiring());
        QTRY_COMPARE(changed.count(), 1);
        const QList<MvUserMark *> marks = room.coordinator.userMarksForPage(page);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0]->memberId(), member->memberId());
        QCOMPARE(marks[0]->items(), QList<MvItemModel *>{room.b});
        QVERIFY(!room.coordinator.isAcquiring());
    }

    // An item that has left its page cannot be named in a message: nothing is published.
    void itemWithoutPagePublishesNothing()
    {
        RoomCanvas room;
        QVERIFY(room.bind());
        QVERIFY(room.host());
        std::unique_ptr<MvItemModel> loose(room.canvas.page(0)->items()->takeOne(room.a));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] updateItems of items that are on no page")));
        room.coordinator.notifyUpdateItems({loose.get()});
        // The same edit with its page named goes out.
        room.coordinator.notifyDeleteItems({loose.get()}, room.canvas.page(0));
        QVERIFY(room.waitForEvents(1));
        QTest::qWait(100);
        QCOMPARE(room.events(), QStringList{QStringLiteral("delItems")});
    }

    // Memos are named after the new owner, outside any transaction.
    void changeSceneOwner()
    {
        RoomCanvas room;
        MvItemModel *memo = room.canvas.canvas->insertMemo(QStringLiteral("note"));
        QVERIFY(qobject_cast<MvMemoModel *>(memo));
        const int steps = room.canvas.stack.count();
        room.coordinator.changeSceneOwner(room.canvas.scene);
        QCOMPARE(qobject_cast<MvMemoModel *>(memo)->name(), QStringLiteral("Host"));
        room.coordinator.changeSceneOwner(room.canvas.scene, QStringLiteral("Ann"));
        QCOMPARE(qobject_cast<MvMemoModel *>(memo)->name(), QStringLiteral("Ann"));
        QCOMPARE(room.canvas.stack.count(), steps);
    }

    // Suspensions nest; extra resumes are ignored.
    void suspensionsNest()
    {
        MvCloudCoordinator coordinator;
        QSignalSpy changed(&coordinator, &MvCloudCoordinator::isSuspendedChanged);
        coordinator.suspend();
        coordinator.suspend();
        coordinator.resume();
        QVERIFY(coordinator.isSuspended());
        coordinator.resume();
        coordinator.resume();
        QVERIFY(!coordinator.isSuspended());
        QCOMPARE(changed.count(), 2);
    }
};

MV_TEST_MAIN(TestMvCloudCoordinator)
#include "tst_mvcloudcoordinator.moc"
