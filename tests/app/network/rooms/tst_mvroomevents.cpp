// The room's events applied to a member's board by the room's coordinator of the canvas: the
// host's edits are composed from a real host board as its hooks compose them and reach the
// member's real room event processor as queue notifications; the coordinator applies them to a
// real canvas and scene, one action per turn of the event loop. The join runs on the room
// server, storage and AWS stand-ins with the host's real room snapshot.
#include "AwsStandIn.h"
#include "CanvasFixture.h"
#include "MvAwsManager.h"
#include "MvCloudCoordinator.h"
#include "MvCloudManager.h"
#include "MvCloudSnapshot.h"
#include "MvPolylineModel.h"
#include "MvRoomMessage.h"
#include "MvRoomMessageKeys.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "MvUserMark.h"
#include "RoomTestFixture.h"
#include "StorageStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlProperty>
#include <QtTest>

#include <functional>

namespace roomeventstest {

using Keys = MvRoomMessageKeys;

const QString RoomId = QStringLiteral("room-7");
const QString RoomToken = QStringLiteral("token-of-room-7");
const QString HostId = QStringLiteral("host");
const QString MemberId = QStringLiteral("member");

// A host board and a member board whose pages carry the same names, the member's canvas bound
// to the coordinator and a room client that is a member of the room (its processor active, the
// member without editing right, so that local edits stay local).
struct RoomBoards
{
    explicit RoomBoards(int pages = 1) : host(pages, false), member(pages, false)
    {
        for (int i = 0; i < pages; ++i)
            member.page(i)->setObjectName(host.page(i)->objectName());
        member.canvas->setDefaultBackgroundColor(QColor(QStringLiteral("#123456")));
        coordinator.setCanvas(member.canvas);
        coordinator.setManager(&manager);
        manager.sqs()->setRoom(RoomId, RoomToken, MemberId);
        // Without editing right: the room client's right follows its mode when the room's
        // rights are emptied.
        manager.setMode(MvCloudManager::ModeBecomeHost);
        Q_EMIT manager.aws()->membersEditableChanged({});
        manager.setMode(MvCloudManager::ModeClient);
        member.canvas->refresh();
    }

    // The host's item of `type`, on the host's page, named as it will be on every board.
    MvItemModel *hostItem(MvModuleItem::Type type, const QString &name, const QRectF &rect, int page = 0)
    {
        MvItemModel *item = host.addItem(host.page(page), type, rect);
        item->setObjectName(name);
        return item;
    }

    MvRoomMessage::Sender sender() const { return {RoomId, HostId, RoomToken}; }

    // The message as the member's queue delivers it: the FIFO copy with the next number.
    void deliver(const QJsonObject &message)
    {
        const QJsonObject envelope{{Keys::EnvelopeMessage, MvRoomMessage::toText(message)},
                                   {Keys::EnvelopeTopicArn, RoomStack::FifoTopic},
                                   {Keys::EnvelopeSequenceNumber, QString::number(++m_sequenceNumber)}};
        coordinator.sqs()->processSqsMessages(
            {QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact))});
    }

    // Delivers the host's items as an addItems message.
    void add(const QList<MvItemModel *> &items) { deliver(MvRoomMessage::items(Keys::AddItems, sender(), items)); }

    // Whether the processor has read every message delivered.
    bool read() const
    {
        return QTest::qWaitFor(
            [this] { return coordinator.sqs()->lastSequenceNumber() == QString::number(m_sequenceNumber); }, 5000);
    }

    // Delivers and waits until the member's board has applied it.
    bool apply(const QJsonObject &message)
    {
        deliver(message);
        return read() && QTest::qWaitFor([this] { return !coordinator.isBusy(); }, 5000);
    }

    QStringList memberNames(int page = 0) const
    {
        QStringList names;
        for (MvItemModel *item : member.page(page)->items()->model())
            names << item->objectName();
        return names;
    }

    CanvasFixture host;
    CanvasFixture member;
    MvCloudManager manager;
    MvCloudCoordinator coordinator;

private:
    quint64 m_sequenceNumber = 100;
};

// A host and a member in a room of the room server, storage and AWS stand-ins, the member's
// room client bound to the boards' coordinator in place of the one of the boards. The boards'
// messages (their room's id and token) still reach the member's processor directly.
struct StoredRoom
{
    bool start(RoomBoards &boards)
    {
        if (!stack.start() || !storage.listen())
            return false;
        stack.fixture.server.setStorage(&storage);
        host = stack.makeManager(20.0);
        member = stack.makeManager(20.0);
        if (!stack.openRoom(*host) || !stack.joinRoom(*member, host->roomId(), QStringLiteral("Ann")))
            return false;
        boards.coordinator.setManager(member.get());
        member->sqs()->setRoom(RoomId, RoomToken, MemberId);
        member->sqs()->setHostId(HostId);
        member->setMode(MvCloudManager::ModeClient);
        return member->sqs()->isActive();
    }

    RoomStack stack;
    StorageStandIn storage;
    std::unique_ptr<MvCloudManager> host;
    std::unique_ptr<MvCloudManager> member;
};

// The number of items on the page before and after each turn of the event loop, until `count`
// (or a limit).
QList<qsizetype> countsPerTurn(const MvPageModel *page, qsizetype count)
{
    QList<qsizetype> counts{page->items()->count()};
    for (int turn = 0; turn < 2000 && page->items()->count() < count; ++turn) {
        QCoreApplication::processEvents();
        counts << page->items()->count();
    }
    return counts;
}

using RoomEdit = std::function<QJsonObject(RoomBoards &)>;
using BoardCheck = std::function<void(RoomBoards &)>;

}  // namespace roomeventstest

using namespace roomeventstest;

Q_DECLARE_METATYPE(RoomEdit)
Q_DECLARE_METATYPE(BoardCheck)

class TestMvRoomEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A burst of room events is applied one action per turn of the event loop, in order; the
    // events that arrive while one waits add no second task.
    void oneActionPerTurn()
    {
        RoomBoards boards;
        constexpr int Burst = 12;
        boards.coordinator.suspend();
        QStringList names;
        for (int i = 0; i < Burst; ++i) {
            names << QStringLiteral("stroke-%1").arg(i);
            boards.add({boards.hostItem(MvModuleItem::TypeRect, names.last(), {10.0 * i, 0, 8, 8})});
        }
        QVERIFY(boards.read());
        QVERIFY(boards.coordinator.isBusy());
        QCoreApplication::processEvents();
        QCOMPARE(boards.member.page()->items()->count(), 0);

        boards.coordinator.resume();
        const QList<qsizetype> counts = countsPerTurn(boards.member.page(), Burst);
        QCOMPARE(counts.last(), Burst);
        for (qsizetype turn = 1; turn < counts.size(); ++turn)
            QVERIFY2(counts[turn] - counts[turn - 1] <= 1, qPrintable(QStringLiteral("turn %1").arg(turn)));
        QCOMPARE(boards.memberNames(), names);
        QVERIFY(!boards.coordinator.isBusy());

        // Events that arrive while the board applies them: each arrival asks for the task,
        // which still waits once.
        for (int i = Burst; i < 2 * Burst; ++i) {
            names << QStringLiteral("stroke-%1").arg(i);
            boards.add({boards.hostItem(MvModuleItem::TypeRect, names.last(), {10.0 * i, 0, 8, 8})});
        }
        const QList<qsizetype> more = countsPerTurn(boards.member.page(), 2 * Burst);
        QCOMPARE(more.last(), 2 * Burst);
        for (qsizetype turn = 1; turn < more.size(); ++turn)
            QVERIFY2(more[turn] - more[turn - 1] <= 1, qPrintable(QStringLiteral("turn %1").arg(turn)));
        QCOMPARE(boards.memberNames(), names);
    }

    // A suspension during a burst stops after the action that runs; suspensions nest, and the
    // last resume goes on with the next action.
    void suspendInABurst()
    {
        RoomBoards boards;
        constexpr int Burst = 8;
        boards.coordinator.suspend();
        for (int i = 0; i < Burst; ++i)
            boards.add({boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("r%1").arg(i), {0, 0, 8, 8})});
        QVERIFY(boards.read());
        // The third item's arrival (inside its action) suspends twice, as two toasts would.
        QMetaObject::Connection suspending = connect(boards.member.page()->items(), &MvItemModelList::countChanged,
                                                      &boards.coordinator, [&boards] {
            if (boards.member.page()->items()->count() == 3) {
                boards.coordinator.suspend();
                boards.coordinator.suspend();
            }
        });
        boards.coordinator.resume();
        QTRY_COMPARE(boards.member.page()->items()->count(), 3);
        QTest::qWait(100);
        QCOMPARE(boards.member.page()->items()->count(), 3);
        QVERIFY(boards.coordinator.isBusy());
        disconnect(suspending);
        boards.coordinator.resume();
        QTest::qWait(100);
        QCOMPARE(boards.member.page()->items()->count(), 3);
        boards.coordinator.resume();
        QTRY_COMPARE(boards.member.page()->items()->count(), Burst);
    }

    // Deleting pages: the page that is shown afterwards, and the last page that comes back empty
    // under its name with the default background colour.
    void deletePages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("deleted");
        // The index (on the host's board) of the page shown afterwards; -1: the page made anew.
        QTest::addColumn<int>("displayed");
        QTest::newRow("the only page") << 1 << 0 << 0 << -1;
        QTest::newRow("the shown page") << 3 << 1 << 1 << 2;
        QTest::newRow("the shown last page") << 3 << 2 << 2 << 1;
        QTest::newRow("the shown first page") << 3 << 0 << 0 << 1;
        QTest::newRow("another page") << 3 << 2 << 0 << 2;
    }

    void deletePages()
    {
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(int, deleted);
        QFETCH(int, displayed);

        RoomBoards boards(pages);
        boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("doomed"), {0, 0, 8, 8}, deleted);
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(),
                                                  boards.host.page(deleted)->items()->model())));
        boards.member.canvas->setPageIndex(shown);
        const QString deletedName = boards.host.page(deleted)->objectName();
        QSignalSpy discarded(&boards.coordinator, &MvCloudCoordinator::aboutToDiscardPage);
        QSignalSpy displays(&boards.coordinator, &MvCloudCoordinator::aboutToDisplayPage);

        QVERIFY(boards.apply(MvRoomMessage::deletePage(boards.sender(), boards.host.page(deleted))));
        QCOMPARE(discarded.count(), 1);
        QCOMPARE(displays.count(), 1);
        auto *page = displays.first().first().value<MvPageModel *>();
        QVERIFY(page);
        MvSceneModel *scene = boards.member.scene;
        if (displayed < 0) {
            QCOMPARE(scene->pageCount(), 1);
            QCOMPARE(scene->page(0), page);
            QCOMPARE(page->objectName(), deletedName);
            QVERIFY(page->isEmpty());
            QCOMPARE(page->backgroundColor(), QColor(QStringLiteral("#123456")));
        } else {
            QCOMPARE(scene->pageCount(), pages - 1);
            QVERIFY(!scene->findPage(deletedName));
            QCOMPARE(page->objectName(), boards.host.page(displayed)->objectName());
        }
    }

    // "clearItems" leaves the items that are not the room's to clear (locked, infinite clones,
    // still uploading); "clearPage" leaves nothing and takes the page's new attributes. Either
    // steps the page's revision, so that the host's next snapshot has it.
    void clearing_data()
    {
        QTest::addColumn<RoomEdit>("edit");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("clearItems") << RoomEdit([](RoomBoards &b) {
            return MvRoomMessage::clearItems(b.sender(), b.host.page());
        }) << QStringList{QStringLiteral("locked"), QStringLiteral("clone"), QStringLiteral("uploading")};
        QTest::newRow("clearPage") << RoomEdit([](RoomBoards &b) {
            b.host.page()->setBackgroundColor(Qt::yellow);
            return MvRoomMessage::newPage(Keys::ClearPage, b.sender(), b.host.page());
        }) << QStringList{};
    }

    void clearing()
    {
        QFETCH(RoomEdit, edit);
        QFETCH(QStringList, left);

        RoomBoards boards;
        QList<MvItemModel *> items;
        for (const char *name : {"plain", "locked", "clone", "uploading", "other"})
            items << boards.hostItem(MvModuleItem::TypeRect, QLatin1String(name), {0, 0, 8, 8});
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), items)));
        MvPageModel *page = boards.member.page();
        QCOMPARE(page->items()->count(), 5);
        page->findByName(QStringLiteral("locked"))->setIsLocked(true);
        page->findByName(QStringLiteral("clone"))->setIsInfiniteClone(true);
        page->findByName(QStringLiteral("uploading"))->setIsContentValid(false);
        const quint32 revision = page->revision();
        QSignalSpy discarded(&boards.coordinator, &MvCloudCoordinator::aboutToDiscardPage);

        QVERIFY(boards.apply(edit(boards)));
        QCOMPARE(boards.memberNames(), left);
        QVERIFY(discarded.count() >= 1);
        QVERIFY(page->revision() != revision);
        QCOMPARE(page->backgroundColor(), boards.host.page()->backgroundColor());
    }

    // A new size from the room does not rescale the content the message carries with it, even
    // for an item whose content stretches with its box; the item stays stretchable.
    void sizeUpdateKeepsTheContentItCarries()
    {
        RoomBoards boards;
        auto *stroke = qobject_cast<MvPolylineModel *>(
            boards.hostItem(MvModuleItem::TypePolyline, QStringLiteral("stroke"), {0, 0, 10, 10}));
        QVERIFY(stroke);
        stroke->setLineWidth(4);
        stroke->fitToPoints(QPolygonF{{0, 0}, {40, 10}, {80, 60}}, {100, 100});
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), {stroke})));
        auto *copy = qobject_cast<MvPolylineModel *>(boards.member.page()->findByName(QStringLiteral("stroke")));
        QVERIFY(copy);
        QVERIFY(copy->isContentStretchable());
        const quint32 revision = copy->revision();

        // The host drags the box to twice the width and one and a half times the height.
        stroke->setSize(QSizeF(stroke->width() * 2, stroke->height() * 1.5));
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::UpdateItems, boards.sender(), {stroke})));
        QCOMPARE(copy->size(), stroke->size());
        QCOMPARE(copy->lineWidth(), stroke->lineWidth());
        QCOMPARE(copy->points()->polygon(), stroke->points()->polygon());
        QVERIFY(copy->isContentStretchable());
        QVERIFY(copy->revision() != revision);
    }

    // An element whose name is on the page already is skipped: a repeated delivery never makes
    // two items of one name, and the other elements of the message still arrive.
    void repeatedAddMakesNoSecondItem()
    {
        RoomBoards boards;
        MvItemModel *first = boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("first"), {0, 0, 8, 8});
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), {first})));
        MvItemModel *second = boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("second"), {20, 0, 8, 8});
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\] addItems: first is on page")));
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), {first, second})));
        QCOMPARE(boards.memberNames(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // A member's mark that names items the board has not received yet is shown once they
    // arrive.
    void markBeforeItsItems()
    {
        RoomBoards boards;
        boards.coordinator.setUsingUserMark(true);
        MvPageModel *page = boards.member.page();
        boards.deliver({{Keys::Event, Keys::MarkUserStatus},
                        {Keys::RoomId, RoomId},
                        {Keys::Owner, QStringLiteral("m5")},
                        {Keys::Token, RoomToken},
                        {Keys::PageId, page->objectName()},
                        {Keys::Status, 1},
                        {Keys::ElementIds, QJsonArray{QStringLiteral("late")}}});
        QVERIFY(boards.read());
        QTRY_VERIFY(!boards.coordinator.isBusy());
        QVERIFY(boards.coordinator.userMarksForPage(page).isEmpty());

        QVERIFY(boards.apply(MvRoomMessage::items(
            Keys::AddItems, boards.sender(),
            {boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("late"), {0, 0, 8, 8})})));
        const QList<MvUserMark *> marks = boards.coordinator.userMarksForPage(page);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first()->memberId(), QStringLiteral("m5"));
        QCOMPARE(marks.first()->items(), QList<MvItemModel *>{page->findByName(QStringLiteral("late"))});
    }

    // Each edit family from the room reaches the board and steps the revisions the host's
    // incremental snapshot compares.
    void roomEditsStepRevisions_data()
    {
        QTest::addColumn<RoomEdit>("edit");
        QTest::addColumn<BoardCheck>("check");
        QTest::newRow("updateItems") << RoomEdit([](RoomBoards &b) {
            MvItemModel *item = b.host.page()->findByName(QStringLiteral("a"));
            item->setPosition(50, 60);
            return MvRoomMessage::items(Keys::UpdateItems, b.sender(), {item});
        }) << BoardCheck([](RoomBoards &b) {
            QCOMPARE(b.member.page()->findByName(QStringLiteral("a"))->position(), QPointF(50, 60));
        });
        QTest::newRow("delItems") << RoomEdit([](RoomBoards &b) {
            return MvRoomMessage::items(Keys::DelItems, b.sender(), {b.host.page()->findByName(QStringLiteral("a"))});
        }) << BoardCheck([](RoomBoards &b) { QCOMPARE(b.memberNames(), QStringList{QStringLiteral("b")}); });
        QTest::newRow("groupItems") << RoomEdit([](RoomBoards &b) {
            const QList<MvItemModel *> items = b.host.page()->items()->model();
            return MvRoomMessage::groups(Keys::GroupItems, b.sender(), {{QStringLiteral("g1"), {items, {}}}});
        }) << BoardCheck([](RoomBoards &b) { QCOMPARE(b.member.page()->group(QStringLiteral("g1")).size(), 2); });
        QTest::newRow("updatePage") << RoomEdit([](RoomBoards &b) {
            b.host.page()->setBackgroundColor(Qt::green);
            return MvRoomMessage::page(Keys::UpdatePage, b.sender(), b.host.page(), false);
        }) << BoardCheck([](RoomBoards &b) { QCOMPARE(b.member.page()->backgroundColor(), QColor(Qt::green)); });
        QTest::newRow("updatePage without background image") << RoomEdit([](RoomBoards &b) {
            b.member.page()->setBackgroundImage(QUrl(QStringLiteral("qrc:/image/background/FullHD/bg_grid.png")));
            return MvRoomMessage::page(Keys::UpdatePage, b.sender(), b.host.page(), false);
        }) << BoardCheck([](RoomBoards &b) { QVERIFY(b.member.page()->backgroundImage().isEmpty()); });
    }

    void roomEditsStepRevisions()
    {
        QFETCH(RoomEdit, edit);
        QFETCH(BoardCheck, check);

        RoomBoards boards;
        QList<MvItemModel *> items{boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("a"), {0, 0, 8, 8}),
                                   boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("b"), {20, 0, 8, 8})};
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), items)));
        MvPageModel *page = boards.member.page();
        const quint32 revision = page->revision();
        const int steps = boards.member.stack.count();
        QVERIFY(boards.apply(edit(boards)));
        check(boards);
        QVERIFY(page->revision() != revision);
        // Nothing of it can be undone locally.
        QCOMPARE(boards.member.stack.count(), steps);
    }

    // The member's own edits of two items, undone and redone after the room deleted one of
    // them: nothing crashes, and the other item gets exactly its own states back.
    void undoAfterRoomDelete_data()
    {
        QTest::addColumn<BoardCheck>("localEdit");
        QTest::newRow("moved") << BoardCheck([](RoomBoards &b) {
            MvPageModel *page = b.member.page();
            XTransaction *transaction = page->createTransaction(QStringLiteral("Move"));
            QVERIFY(transaction);
            page->findByName(QStringLiteral("a"))->setPosition(50, 50);
            page->findByName(QStringLiteral("b"))->setPosition(60, 60);
            transaction->commit();
        });
        QTest::newRow("grouped") << BoardCheck([](RoomBoards &b) {
            QVERIFY(b.member.canvas->groupItems({b.member.page()->findByName(QStringLiteral("a")),
                                                b.member.page()->findByName(QStringLiteral("b"))}));
        });
    }

    void undoAfterRoomDelete()
    {
        QFETCH(BoardCheck, localEdit);

        RoomBoards boards;
        MvItemModel *hostA = boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("a"), {0, 0, 8, 8});
        MvItemModel *hostB = boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("b"), {20, 0, 8, 8});
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::AddItems, boards.sender(), {hostA, hostB})));
        MvItemModel *b = boards.member.page()->findByName(QStringLiteral("b"));
        const auto state = [b] { return QVariantList{b->position(), b->size(), b->z(), b->groupName()}; };
        const QVariantList before = state();

        localEdit(boards);
        const QVariantList edited = state();
        QVERIFY(edited != before);
        QVERIFY(boards.apply(MvRoomMessage::items(Keys::DelItems, boards.sender(), {hostA})));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boards.member.stack.undo();
        QCOMPARE(boards.memberNames(), QStringList{QStringLiteral("b")});
        QCOMPARE(state(), before);
        boards.member.stack.redo();
        QCOMPARE(boards.memberNames(), QStringList{QStringLiteral("b")});
        QCOMPARE(state(), edited);
    }

    // Page backgrounds from room storage: the page keeps its cloud URL (added) or its old
    // image (updated) until the file is fetched. A suspension before the fetch started keeps
    // it waiting, and resume() sends it; without the file the page has no background image.
    void cloudBackgroundsOutliveASuspension()
    {
        RoomBoards boards(2);
        StoredRoom room;
        QVERIFY(room.start(boards));
        const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\nnot much of a picture");
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
        const QString path =
            QStringLiteral("test/rooms/%1/%2_%3_imagepng").arg(room.host->roomId()).arg(png.size()).arg(md5);
        room.storage.putFile(path, png);
        MvCloudManager *member = room.member.get();

        MvPageModel *updated = boards.member.page(1);
        const QUrl oldImage(QStringLiteral("file:///old/background.png"));
        updated->setBackgroundImage(oldImage);

        const QUrl cloudUrl(QStringLiteral("cloud:") + path);
        boards.host.page(1)->setBackgroundImage(cloudUrl);
        MvPageModel *added = boards.host.scene->insertPage(2);
        added->setBackgroundImage(cloudUrl);
        const auto resolver = [](const QUrl &url) { return url.scheme() == QLatin1String("cloud") ? url.path() : QString(); };

        // The added page's display suspends (a toast) right after its fetch was posted.
        connect(&boards.coordinator, &MvCloudCoordinator::aboutToDisplayPage, &boards.coordinator,
                [&boards] { boards.coordinator.suspend(); }, Qt::SingleShotConnection);
        // Right after the update is applied, the page still shows its old image.
        QList<QUrl> whileFetching;
        connect(member->sqs(), &MvSqsProcessor::aboutToUpdatePage, &boards.coordinator,
                [&] { whileFetching << updated->backgroundImage(); });
        boards.deliver(MvRoomMessage::page(Keys::AddPage, boards.sender(), added, true, resolver));
        boards.deliver(MvRoomMessage::page(Keys::UpdatePage, boards.sender(), boards.host.page(1), false, resolver));
        QVERIFY(boards.read());
        QTRY_COMPARE(boards.member.scene->pageCount(), 3);
        MvPageModel *addedCopy = boards.member.scene->findPage(added->objectName());
        QVERIFY(addedCopy);
        QVERIFY(boards.coordinator.isSuspended());
        QTest::qWait(300);
        QCOMPARE(addedCopy->backgroundImage().scheme(), QStringLiteral("cloud"));
        QVERIFY(whileFetching.isEmpty());

        boards.coordinator.resume();
        QTRY_VERIFY(addedCopy->backgroundImage().isLocalFile());
        QTRY_VERIFY(updated->backgroundImage().isLocalFile());
        QCOMPARE(whileFetching, QList<QUrl>{oldImage});
        QFile fetched(addedCopy->backgroundImage().toLocalFile());
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), png);

        // A file the storage does not have leaves no background image.
        const QUrl missing(
            QStringLiteral("cloud:test/rooms/%1/9_%2_imagepng").arg(room.host->roomId(), QString(32, u'0')));
        boards.host.page(1)->setBackgroundImage(missing);
        boards.deliver(MvRoomMessage::page(Keys::UpdatePage, boards.sender(), boards.host.page(1), false, resolver));
        QTRY_VERIFY_WITH_TIMEOUT(updated->backgroundImage().isEmpty(), 10000);
    }

    // Pages the host imports reach the member from their own snapshot: they are inserted after
    // the page before them, with their items.
    void importedPagesFromTheirSnapshot()
    {
        RoomBoards boards(1);
        StoredRoom room;
        QVERIFY(room.start(boards));
        MvPageModel *imported = boards.host.scene->insertPage(1);
        boards.hostItem(MvModuleItem::TypeRect, QStringLiteral("imported-item"), {0, 0, 8, 8}, 1);
        MvCloudSnapshot snapshot;
        snapshot.setManager(room.host.get());
        snapshot.setScene(boards.host.scene);
        QSignalSpy written(&snapshot, &MvCloudSnapshot::updated);
        snapshot.startForPages({imported}, true);
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
        CompletionProbe uploaded;
        room.host->uploadSnapshot(written.first().first().toUrl(), true,
                                  [&uploaded](bool ok) { uploaded.completion()(ok, 0); });
        QVERIFY(uploaded.wait());
        QVERIFY(uploaded.ok);
        QSignalSpy displays(&boards.coordinator, &MvCloudCoordinator::aboutToDisplayPage);

        boards.deliver(MvRoomMessage::insertPages(boards.sender(), imported, imported, room.host->lastSnapshotPath()));
        MvSceneModel *scene = boards.member.scene;
        QTRY_COMPARE_WITH_TIMEOUT(scene->pageCount(), 2, 10000);
        QTRY_VERIFY(!boards.coordinator.isBusy() && scene->page(1)->items()->count() == 1);
        QCOMPARE(scene->page(0)->objectName(), boards.host.page(0)->objectName());
        QCOMPARE(scene->page(1)->objectName(), imported->objectName());
        QCOMPARE(boards.memberNames(1), QStringList{QStringLiteral("imported-item")});
        QVERIFY(!displays.isEmpty());
    }

    // A member joins while the host edits: a live edit that arrives during the join (held by
    // the processor) and is also in the delta after the snapshot is applied once, after the
    // snapshot's board; the scene of the snapshot replaces the member's own first page.
    void liveEditDuringTheJoin()
    {
        RoomStack stack;
        QVERIFY(stack.start());
        StorageStandIn storage;
        QVERIFY(storage.listen());
        stack.fixture.server.setStorage(&storage);
        auto host = stack.makeManager(20.0);
        QVERIFY(stack.openRoom(*host));
        host->setMode(MvCloudManager::ModeHost);

        // The host's board and its snapshot, uploaded as the host's views do.
        CanvasFixture hostBoard(1, false);
        MvItemModel *before = hostBoard.addItem(hostBoard.page(), MvModuleItem::TypeRect, {0, 0, 8, 8});
        before->setObjectName(QStringLiteral("before"));
        MvCloudSnapshot snapshot;
        snapshot.setManager(host.get());
        snapshot.setScene(hostBoard.scene);
        QSignalSpy written(&snapshot, &MvCloudSnapshot::updated);
        snapshot.startForScene(true);
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
        CompletionProbe uploaded;
        host->uploadSnapshot(written.first().first().toUrl(), false,
                             [&uploaded](bool ok) { uploaded.completion()(ok, 0); });
        QVERIFY(uploaded.wait());
        QVERIFY(uploaded.ok);

        // The member's board, its room client joining.
        CanvasFixture memberBoard(1, false);
        auto member = stack.makeManager(20.0);
        MvCloudCoordinator coordinator;
        coordinator.setCanvas(memberBoard.canvas);
        coordinator.setManager(member.get());
        coordinator.setUsingUserMark(true);
        ReceivedBodies received(*member);
        QVERIFY(stack.joinRoom(*member, host->roomId(), QStringLiteral("Ann")));
        QCOMPARE(member->mode(), MvCloudManager::ModeBecomeClient);
        QVERIFY(!member->sqs()->isActive());

        // The live edit, received while the member is still joining.
        MvItemModel *live = hostBoard.addItem(hostBoard.page(), MvModuleItem::TypeRect, {20, 0, 8, 8});
        live->setObjectName(QStringLiteral("live"));
        const MvRoomMessage::Sender sender{host->roomId(), host->memberId(), host->roomToken()};
        host->publishMessage(MvRoomMessage::toText(MvRoomMessage::items(Keys::AddItems, sender, {live})));
        QTRY_VERIFY_WITH_TIMEOUT(received.bodies().size() >= 2, 10000);
        // A state change of the join leaves the held message held.
        Q_EMIT member->isReadOnlyChanged();
        QTest::qWait(300);
        QCOMPARE(memberBoard.page()->items()->count(), 0);

        bool joined = false;
        bool answered = false;
        coordinator.downloadSnapshot([&](bool ok) {
            answered = true;
            joined = ok;
        });
        const QString tokens = QStringLiteral("whiteboard/element/token");
        const qsizetype tokenCalls = stack.fixture.server.calls(tokens).size();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY(joined);
        // The marks of the room are loaded with it.
        QVERIFY(stack.fixture.server.waitForCalls(tokens, int(tokenCalls) + 1));
        QCOMPARE(stack.fixture.server.calls(tokens).constLast().method, QStringLiteral("GET"));
        QVERIFY(member->sqs()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator.isBusy(), 10000);
        // A state change after the join does not stop the room's events.
        Q_EMIT member->isReadOnlyChanged();
        QVERIFY(member->sqs()->isActive());
        QTest::qWait(300);

        MvSceneModel *scene = memberBoard.scene;
        QCOMPARE(scene->pageCount(), 1);
        MvPageModel *page = scene->page(0);
        QCOMPARE(page->objectName(), hostBoard.page()->objectName());
        QStringList names;
        for (MvItemModel *item : page->items()->model())
            names << item->objectName();
        QCOMPARE(names, (QStringList{QStringLiteral("before"), QStringLiteral("live")}));
    }

    // Without a room client or processor the join fails at once; isBusy() is false.
    void joinWithoutRoomClient()
    {
        MvCloudCoordinator coordinator;
        QList<bool> answers;
        coordinator.downloadSnapshot([&answers](bool ok) { answers << ok; });
        QCOMPARE(answers, QList<bool>{false});
        QVERIFY(!coordinator.isBusy());
    }
};

MV_TEST_MAIN(TestMvRoomEvents)
#include "tst_mvroomevents.moc"
