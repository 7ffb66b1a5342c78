/*
 * Feeds queue notification bodies to an MvSqsProcessor and compares the signals it emits, written
 * down as lines of text, with the lines expected. The helpers in the anonymous namespace build a
 * room message and wrap it in an envelope, or read a ready one from a fixture. The processor reads
 * its batches later than the call that hands them over, so a test waits for lastSequenceNumber()
 * to reach a known value before it looks at results. What was read waits as actions until
 * runOneAction() is called in a loop, and that is when the signals arrive. A fresh scene and
 * processor are set up before each test and each data row, so numbers and names start over.
 */
#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExtensionPlugin>

#include <memory>

#include "ModelFixture.h"
#include "MvTestFamily.h"
#include "MvRoomMessage.h"
#include "MvRoomMessageKeys.h"
#include "MvSqsProcessor.h"

// A statically linked QML plugin is registered only if something refers to its plugin class. This
// macro makes that reference, so the linker keeps the plugin.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using Keys = MvRoomMessageKeys;

// Room, token and sender have to match what init() gives the processor, or the message is refused.
// Host and Self must differ, because a message owned by Self counts as the member's own and emits
// nothing.
const QString RoomId = QStringLiteral("C1");
const QString Token = QStringLiteral("t1");
const QString Host = QStringLiteral("host");
const QString Self = QStringLiteral("me");
// The topic name has no suffix here. envelope() appends ".fifo" when it builds a FIFO
// notification.
const QString Arn = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room-C1");

// MV_ROOM_FIXTURES must be a string literal from the build, since it is joined to "/" at compile
// time. A missing file ends the whole run through qFatal(), so a test never goes on with empty
// bytes in place of a body.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(MV_ROOM_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Used twice for one notification: first for the message, then for the envelope that carries this
// text as a string value. The second pass escapes the quotes of the first, so the message must be
// parsed separately after the envelope.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A message of the test room from `owner`, with the event's own keys.
QJsonObject message(QLatin1StringView event, const QJsonObject &keys = {}, const QString &owner = Host)
{
    // The sequence number starts as an empty text. envelope() fills it in for a standard topic and
    // leaves it empty for a FIFO topic, where the envelope has the number.
    QJsonObject object{{Keys::Event, event},    {Keys::SequenceNumber, QString()},
                       {Keys::RoomId, RoomId},  {Keys::Owner, owner},
                       {Keys::Token, Token}};
    // insert() replaces a key that is already there, so an event's own keys win over the common
    // ones set above.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Numbers travel as text in the attributes, as does the z order. x is the one coordinate a caller
// can choose because it is the one the recorder prints: rect("a1", 40) shows up as "a1@40".
QJsonObject rect(const QString &id, double x = 10, const QString &z = QStringLiteral("3"))
{
    return QJsonObject{{Keys::ElementId, id},
                       {Keys::ElementType, Keys::ElementTypeObject},
                       {Keys::ElementOrderNumber, z},
                       {Keys::Attribute, QJsonObject{{"id", id}, {"type", "rect"}, {"x", QString::number(x)},
                                                     {"y", "20"}, {"width", "100"}, {"height", "50"}}}};
}

QJsonObject items(QLatin1StringView event, const QString &pageId, const QJsonArray &elements)
{
    return message(event, {{Keys::PageId, pageId}, {Keys::Elements, elements}});
}

// The neighbours are QJsonValue and not QString so that a row can pass a JSON null as well as an
// id. The two lead to different positions in some of the updatePage rows.
QJsonObject pageMessage(QLatin1StringView event, const QString &pageId, const QJsonValue &previous,
                        const QJsonValue &next)
{
    return message(event, {{Keys::PageId, pageId},
                           {Keys::Attribute, QJsonObject{{"fill", "#ff0000"}}},
                           {Keys::PreviousPageId, previous},
                           {Keys::NextPageId, next}});
}

// The page id sits inside a nested object here, not at the top level as in pageMessage(). The
// owner can be changed to send the same event from a member who is not the host.
QJsonObject newPage(QLatin1StringView event, const QString &pageId, const QString &owner = Host)
{
    return message(event, {{Keys::NewPage, QJsonObject{{Keys::PageId, pageId}, {Keys::Attribute, QJsonObject{}}}}},
                   owner);
}

// A queue notification body: on a FIFO topic the number is the envelope's, else the body's.
QString envelope(QJsonObject message, const QString &number, bool fifo = true)
{
    // The end of the topic name decides where the processor looks for the number, so the suffix
    // and the place of the number have to change together.
    QJsonObject body{{Keys::EnvelopeTopicArn, fifo ? Arn + QStringLiteral(".fifo") : Arn}};
    if (fifo)
        body.insert(Keys::EnvelopeSequenceNumber, number);
    else
        message.insert(Keys::SequenceNumber, number);
    // The message is turned into text only now, because on a standard topic its number has just
    // been written into it. It was passed by value, so the caller's object keeps its empty number.
    body.insert(Keys::EnvelopeMessage, compact(message));
    return compact(body);
}

const QJsonValue Null(QJsonValue::Null);

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row when a slot
// with the same name plus "_data" supplies rows. The column names there must match the names given
// to QFETCH.
class TestMvSqsProcessor : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneFixture> m_scene;
    // Declared after the scene, so it is destroyed before it. The processor is given a pointer to
    // that scene.
    std::unique_ptr<MvSqsProcessor> m_processor;
    // Filled by the lambdas of record() and, in the delta test, by the done callback too, so that
    // signals and callback share one order. drain() hands it over and empties it.
    QStringList m_emitted;
    // The last number handed out by next(): above every number the tests write themselves.
    qint64 m_marker = 0;

    MvPageModel *page(int at) const { return m_scene->scene.page(at); }

    static QString names(const QList<MvItemModel *> &items)
    {
        QStringList list;
        for (const MvItemModel *item : items)
            list.append(item->objectName());
        return list.join(u' ');
    }

    // Every aboutTo signal as one line of text, in the order emitted.
    void record(MvSqsProcessor *p)
    {
        // The lambdas below copy this one, which holds only the test object's pointer. The
        // connections end with the processor in cleanup(), so a later row is not recorded twice.
        auto add = [this](const QString &line) { m_emitted.append(line); };
        connect(p, &MvSqsProcessor::aboutToAddItems, this,
                [add](MvPageModel *page, const QList<int> &types, const QList<QVariantMap> &props) {
                    QStringList parts{QStringLiteral("addItems"), page->objectName()};
                    // Types and properties are parallel lists: entry i of both describes one item.
                    // A rectangle n1 gives "5:n1", with the type number first.
                    for (int i = 0; i < props.size(); ++i) {
                        parts.append(QStringLiteral("%1:%2").arg(types.at(i)).arg(props.at(i).value("objectName").toString()));
                        // The file name is added only if the key is present, so a rectangle's line
                        // stays short while an image also shows the path it was given.
                        if (props.at(i).contains("fileName"))
                            parts.append(props.at(i).value("fileName").toString());
                    }
                    add(parts.join(u' '));
                });
        connect(p, &MvSqsProcessor::aboutToUpdateItems, this,
                [add](const QList<MvItemModel *> &items, const QList<QVariantMap> &props) {
                    // Pairing each item with the x of its own property map reveals lists that have
                    // slipped against each other. A map without x would print as "@0".
                    QStringList parts{QStringLiteral("updateItems")};
                    for (int i = 0; i < items.size(); ++i)
                        parts.append(QStringLiteral("%1@%2").arg(items.at(i)->objectName()).arg(props.at(i).value("x").toDouble()));
                    add(parts.join(u' '));
                });
        connect(p, &MvSqsProcessor::aboutToDeleteItems, this,
                [add](const QList<MvItemModel *> &items) { add(QStringLiteral("deleteItems ") + names(items)); });
        connect(p, &MvSqsProcessor::aboutToClearItems, this,
                [add](MvPageModel *page) { add(QStringLiteral("clearItems ") + page->objectName()); });
        // The group comes first and the items after it, because the number of items varies:
        // "groupItems g2 a1 b1".
        connect(p, &MvSqsProcessor::aboutToGroupItems, this, [add](const QList<MvItemModel *> &items, const QString &group) {
            add(QStringLiteral("groupItems %1 %2").arg(group, names(items)));
        });
        connect(p, &MvSqsProcessor::aboutToUngroupItems, this,
                [add](const QList<MvItemModel *> &items, const QList<qreal> &zs) {
                    // The z orders are parallel to the items. Whole values print without decimals,
                    // so 1.0 becomes "a1=1" and 9.5 becomes "a2=9.5".
                    QStringList parts{QStringLiteral("ungroupItems")};
                    for (int i = 0; i < items.size(); ++i)
                        parts.append(QStringLiteral("%1=%2").arg(items.at(i)->objectName()).arg(zs.at(i)));
                    add(parts.join(u' '));
                });
        connect(p, &MvSqsProcessor::aboutToAddPage, this, [add](int at, const QVariantMap &props) {
            add(QStringLiteral("addPage %1 %2").arg(at).arg(props.value("objectName").toString()));
        });
        // This signal carries page ids and a snapshot path as text, unlike the add, copy and move
        // signals, which carry positions in the scene.
        connect(p, &MvSqsProcessor::aboutToInsertPage, this, [add](const QString &from, const QString &to, const QString &path) {
            add(QStringLiteral("insertPage %1 %2 %3").arg(from, to, path));
        });
        connect(p, &MvSqsProcessor::aboutToCopyPage, this, [add](int from, int to, const QVariantMap &props) {
            add(QStringLiteral("copyPage %1 %2 %3").arg(from).arg(to).arg(props.value("objectName").toString()));
        });
        // The lambdas only write text and change nothing in the scene. Positions in the expected
        // lines therefore refer to the pages as init() left them, even after an earlier line has
        // announced a move or a deletion.
        connect(p, &MvSqsProcessor::aboutToMovePage, this,
                [add](int from, int to) { add(QStringLiteral("movePage %1 %2").arg(from).arg(to)); });
        connect(p, &MvSqsProcessor::aboutToUpdatePage, this, [add](MvPageModel *page, const QVariantMap &props) {
            add(QStringLiteral("updatePage %1 %2").arg(page->objectName(), props.value("objectName").toString()));
        });
        connect(p, &MvSqsProcessor::aboutToClearPage, this, [add](MvPageModel *page, const QVariantMap &props) {
            add(QStringLiteral("clearPage %1 %2").arg(page->objectName(), props.value("objectName").toString()));
        });
        connect(p, &MvSqsProcessor::aboutToDeletePage, this,
                [add](int at) { add(QStringLiteral("deletePage %1").arg(at)); });
        connect(p, &MvSqsProcessor::aboutToResetScene, this,
                [add](const QVariantMap &props) { add(QStringLiteral("resetScene ") + props.value("objectName").toString()); });
        connect(p, &MvSqsProcessor::aboutToLeave, this, [add] { add(QStringLiteral("leave")); });
        // The signal hands over the JSON object itself, so three of its fields are picked out by
        // key. toInt() gives 0 for a missing status.
        connect(p, &MvSqsProcessor::aboutToMark, this, [add](const QJsonObject &obj) {
            add(QStringLiteral("mark %1 %2 %3").arg(obj.value("owner").toString(), obj.value("page_id").toString())
                    .arg(obj.value("status").toInt()));
        });
    }

    // A number above every one used so far.
    QString next() { return QString::number(++m_marker); }

    // Sends this member's own message with the next number and waits until it counts:
    // everything sent before it has been read by then.
    void flush()
    {
        // After this the last number is the marker, at least 1000000000001, so messages with small
        // numbers are dropped as old. A test that sends more after a flush has to take its number
        // from next().
        const QString number = next();
        // An own message raises the last number but queues no action, so the marker leaves no
        // trace in what drain() returns.
        m_processor->processSqsMessages({envelope(message(Keys::ClearItems, {}, Self), number)});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), number);
    }

    // Runs the waiting actions as the coordinator does; what they emitted.
    QStringList drain()
    {
        // Each call runs at most one action and tells whether there was one, so the loop needs no
        // body and stops when the queue is empty.
        while (m_processor->runOneAction()) {
        }
        // Returns the lines so far and leaves an empty list in one step, so the next drain()
        // reports only what came after.
        return std::exchange(m_emitted, {});
    }

    // Hands over all bodies as one batch, waits until they are read, then runs their actions.
    // Draining before the flush could find the queue still empty and miss them.
    QStringList apply(const QStringList &bodies)
    {
        m_processor->processSqsMessages(bodies);
        flush();
        return drain();
    }

private Q_SLOTS:
    void init()
    {
        // Pages p0..p3; on p1 the items a1 (z 1) and a2 (z 2) in group g1 and b1 (z 5).
        m_scene = std::make_unique<SceneFixture>();
        // Three pages are added to the one the new scene already has, which gives the positions 0
        // to 3.
        for (int i = 1; i < 4; ++i)
            m_scene->scene.insertPage();
        // The object name is the id by which messages find a page, and the same holds for the
        // names given to the items below.
        for (int i = 0; i < 4; ++i)
            page(i)->setObjectName(QStringLiteral("p%1").arg(i));
        // addItem() works on the page set here, so this must come before the items are made.
        m_scene->page = page(1);
        MvItemModel *a1 = m_scene->addItem(QRectF(0, 0, 10, 10), 1, QStringLiteral("a1"));
        MvItemModel *a2 = m_scene->addItem(QRectF(0, 0, 10, 10), 2, QStringLiteral("a2"));
        m_scene->addItem(QRectF(0, 0, 10, 10), 5, QStringLiteral("b1"));
        // The ungroupItems rows name only the group, so its members a1 and a2 have to be found
        // through this name.
        a1->setGroupName(QStringLiteral("g1"));
        a2->setGroupName(QStringLiteral("g1"));

        m_processor = std::make_unique<MvSqsProcessor>();
        m_processor->setRoom(RoomId, Token, Self);
        m_processor->setHostId(Host);
        m_processor->setSceneModel(&m_scene->scene);
        // Activated last, when room, host and scene are set, because an inactive processor keeps
        // its batches waiting.
        m_processor->setActive(true);
        // Far above the small numbers most tests use. A test whose numbers exceed it, as in
        // sequenceOrder(), has to wait for them directly, since flush() would send a number that
        // is already passed.
        m_marker = 1000000000000;
        m_emitted.clear();
        record(m_processor.get());
    }

    void cleanup()
    {
        // The processor goes first because it still points to the scene.
        m_processor.reset();
        m_scene.reset();
    }

    // One message of each event, looked up in the scene when its action runs.
    void events_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QStringList>("expected");

        // n3 is left out because its element type is not the one rect() uses. The two entries
        // before it are still added in a single signal.
        QTest::newRow("addItems: objects only")
            << items(Keys::AddItems, "p1", {rect("n1"), rect("n2"), QJsonObject{{"element_id", "n3"}, {"element_type", "text"}}})
            << QStringList{"addItems p1 5:n1 5:n2"};
        QTest::newRow("addItems: unknown page") << items(Keys::AddItems, "zz", {rect("n1")}) << QStringList{};
        // The unknown zz comes first with x 7 on purpose. If only the item were skipped and not
        // its properties, a1 would be paired with 7 and not 40.
        QTest::newRow("updateItems: found ones") << items(Keys::UpdateItems, "p1", {rect("zz", 7), rect("a1", 40)})
                                                 << QStringList{"updateItems a1@40"};
        QTest::newRow("delItems: found ones")
            << items(Keys::DelItems, "p1", {QJsonObject{{"element_id", "zz"}}, QJsonObject{{"element_id", "b1"}}})
            << QStringList{"deleteItems b1"};
        // Nothing found means no signal at all, not a signal with an empty list.
        QTest::newRow("delItems: none found") << items(Keys::DelItems, "p1", {QJsonObject{{"element_id", "zz"}}})
                                              << QStringList{};
        QTest::newRow("clearItems") << message(Keys::ClearItems, {{"page_id", "p1"}}) << QStringList{"clearItems p1"};
        // g3 names only an unknown item and produces no action, and the groups on either side of
        // it keep their order.
        QTest::newRow("groupItems: one action per group, in order")
            << message(Keys::GroupItems, {{"page_id", "p1"},
                                          {"groups", QJsonArray{QJsonObject{{"group_id", "g2"}, {"elements", QJsonArray{"a1", "b1"}}},
                                                                QJsonObject{{"group_id", "g3"}, {"elements", QJsonArray{"zz"}}},
                                                                QJsonObject{{"group_id", "g4"}, {"elements", QJsonArray{"a2"}}}}}})
            << QStringList{"groupItems g2 a1 b1", "groupItems g4 a2"};
        // Without new values the items keep the z orders 1 and 2 from init().
        QTest::newRow("ungroupItems: no new z orders")
            << message(Keys::UngroupItems, {{"page_id", "p1"},
                                            {"groups", QJsonArray{QJsonObject{{"group_id", "g1"}, {"order_number_changed_elements", QJsonObject{}}}}}})
            << QStringList{"ungroupItems a1=1 a2=2"};
        // Only a2 is listed, so a1 keeps its 1. The value arrives as text and has to be read as a
        // number.
        QTest::newRow("ungroupItems: new z order as text")
            << message(Keys::UngroupItems, {{"page_id", "p1"},
                                            {"groups", QJsonArray{QJsonObject{{"group_id", "g1"}, {"order_number_changed_elements", QJsonObject{{"a2", "9.5"}}}}}}})
            << QStringList{"ungroupItems a1=1 a2=9.5"};
        // The anchor p1 is at position 1, so the new page goes to 1 + 1 = 2. An anchor that is
        // null or not found puts it at 0, as the next two rows show.
        QTest::newRow("addPage after its anchor") << pageMessage(Keys::AddPage, "pn", "p1", "p2") << QStringList{"addPage 2 pn"};
        QTest::newRow("addPage first: null anchor") << pageMessage(Keys::AddPage, "pn", Null, "p0") << QStringList{"addPage 0 pn"};
        QTest::newRow("addPage first: unknown anchor") << pageMessage(Keys::AddPage, "pn", "zz", Null) << QStringList{"addPage 0 pn"};
        QTest::newRow("addPage of an existing page") << pageMessage(Keys::AddPage, "p2", "p1", Null) << QStringList{};
        // The source p1 is at 1 and the anchor p2 at 2, so the copy goes to 3.
        QTest::newRow("copyPage after its anchor")
            << message(Keys::CopyPage, {{"copied_page_id", "p1"}, {"new_page_id", "pc"}, {"previous_page_id", "p2"}})
            << QStringList{"copyPage 1 3 pc"};
        QTest::newRow("copyPage first: null anchor")
            << message(Keys::CopyPage, {{"copied_page_id", "p1"}, {"new_page_id", "pc"}, {"previous_page_id", Null}})
            << QStringList{"copyPage 1 0 pc"};
        QTest::newRow("copyPage to an existing page")
            << message(Keys::CopyPage, {{"copied_page_id", "p1"}, {"new_page_id", "p3"}, {"previous_page_id", "p2"}})
            << QStringList{};
        QTest::newRow("copyPage of a missing page")
            << message(Keys::CopyPage, {{"copied_page_id", "zz"}, {"new_page_id", "pc"}, {"previous_page_id", "p2"}})
            << QStringList{};
        // With both neighbours null the message says nothing about the place, so no move is
        // emitted.
        QTest::newRow("updatePage: properties only") << pageMessage(Keys::UpdatePage, "p2", Null, Null)
                                                     << QStringList{"updatePage p2 p2"};
        // The target is the position after p2 has been taken out: p3 then slides from 3 to 2, and
        // the place behind it is 3. Counting p3 at its old position would give 4, one past the
        // end.
        QTest::newRow("updatePage: after the page behind it") << pageMessage(Keys::UpdatePage, "p2", "p3", Null)
                                                              << QStringList{"movePage 2 3", "updatePage p2 p2"};
        // An anchor in front of the page does not slide, so the target is simply 0 + 1 = 1.
        QTest::newRow("updatePage: after an earlier page") << pageMessage(Keys::UpdatePage, "p2", "p0", "p1")
                                                           << QStringList{"movePage 2 1", "updatePage p2 p2"};
        // The place behind p1 is 1 + 1 = 2, where p2 already is, so the move is left out and only
        // the properties are updated.
        QTest::newRow("updatePage: same place") << pageMessage(Keys::UpdatePage, "p2", "p1", "p3")
                                                << QStringList{"updatePage p2 p2"};
        // A null anchor means the front only because the next page is given. This is what
        // separates it from the row with two nulls, where the page stays.
        QTest::newRow("updatePage: null anchor, next set") << pageMessage(Keys::UpdatePage, "p2", Null, "p0")
                                                           << QStringList{"movePage 2 0", "updatePage p2 p2"};
        QTest::newRow("updatePage: unknown anchor, next set") << pageMessage(Keys::UpdatePage, "p2", "zz", "p0")
                                                              << QStringList{"movePage 2 0", "updatePage p2 p2"};
        QTest::newRow("updatePage: unknown page") << pageMessage(Keys::UpdatePage, "zz", Null, Null) << QStringList{};
        QTest::newRow("insertPage from the host")
            << message(Keys::InsertPage, {{"previous_page_id", "p0"}, {"next_page_id", "p1"}, {"snapshot_path", "a/b/c/s1"}})
            << QStringList{"insertPage p0 p1 a/b/c/s1"};
        QTest::newRow("clearPage") << newPage(Keys::ClearPage, "p1") << QStringList{"clearPage p1 p1"};
        QTest::newRow("clearPage of an unknown page") << newPage(Keys::ClearPage, "zz") << QStringList{};
        // The unknown zz is passed over, and the pages are announced in the order of the message,
        // not sorted by position.
        QTest::newRow("delPage: one action per id")
            << message(Keys::DelPage, {{"pageIds", QJsonArray{"p3", "zz", "p1"}}})
            << QStringList{"deletePage 3", "deletePage 1"};
        QTest::newRow("resetRoom from the host") << newPage(Keys::ResetRoom, "pr") << QStringList{"resetScene pr"};
        QTest::newRow("kickOut of this member") << message(Keys::KickOut, {{"member_id", Self}}) << QStringList{"leave"};
        QTest::newRow("kickOut of another member") << message(Keys::KickOut, {{"member_id", "m2"}}) << QStringList{};
        // Sent by m2, who is not the host: marking is open to every member, unlike resetRoom,
        // kickOut and insertPage.
        QTest::newRow("markUserStatus passed on whole")
            << message(Keys::MarkUserStatus, {{"page_id", "p1"}, {"status", 1}, {"element_ids", QJsonArray{"a1"}}}, "m2")
            << QStringList{"mark m2 p1 1"};
        QTest::newRow("unknown event") << message(QLatin1StringView("shakePage"), {{"page_id", "p1"}}) << QStringList{};
        QTest::newRow("own message") << message(Keys::ClearItems, {{"page_id", "p1"}}, Self) << QStringList{};
    }

    void events()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QStringList, expected);
        // 10 is enough as a number because a new processor starts from 0.
        QCOMPARE(apply({envelope(message, "10")}), expected);
    }

    // Messages of another room or with another token are refused, and their number does not
    // count: the next message of the room still applies.
    void foreignMessagesAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("other room") << "room_id" << "C2";
        QTest::newRow("other token") << "token" << "t2";
        QTest::newRow("no token") << "token" << "";
    }

    void foreignMessagesAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QJsonObject foreign = message(Keys::ClearItems, {{"page_id", "p1"}});
        foreign.insert(key, value);
        // Has to be set before the message is processed. Qt Test also fails the test if the
        // announced warning never comes, so this line checks the log as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] invalid sqs message");
        m_processor->processSqsMessages({envelope(foreign, "50")});
        flush();
        QCOMPARE(drain(), QStringList{});
        // Room and token are right here, but 20 lies below the marker that flush() has just sent,
        // so the message is dropped as old. The next line sends the same with a current number,
        // and it applies.
        QCOMPARE(apply({envelope(message(Keys::ClearItems, {{"page_id", "p2"}}), "20")}), QStringList{});
        QCOMPARE(apply({envelope(message(Keys::ClearItems, {{"page_id", "p2"}}), next())}), QStringList{"clearItems p2"});
    }

    // Queue messages apply in the order of their numbers, once each.
    void sequenceOrder()
    {
        // Starting from 9 shows that numbers are compared by value: as plain text "10" would sort
        // before "9" and be dropped.
        m_processor->setLastSequenceNumber("9");
        auto add = [](const QString &id, const QString &number, const QString &owner = Host) {
            QJsonObject m = items(Keys::AddItems, "p1", {rect(id)});
            m.insert("owner", owner);
            return envelope(m, number);
        };
        // One batch in the wrong order, 12, 10, 11, has to come out as 10, 11, 12. There is no
        // flush in this test, because its marker would make the 13 further down too old.
        m_processor->processSqsMessages({add("n12", "12"), add("n10", "10"), add("n11", "11")});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("12"));
        QCOMPARE(drain(), (QStringList{"addItems p1 5:n10", "addItems p1 5:n11", "addItems p1 5:n12"}));

        // 11 again: dropped unseen.
        m_processor->processSqsMessages({add("n11", "11")});
        // Own message: nothing emitted, its number counts.
        m_processor->processSqsMessages({add("n13", "13", Self)});
        // Reaching 13 also shows that the batch with the repeated 11 has been read, so an empty
        // result is not just an early look.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("13"));
        QCOMPARE(drain(), QStringList{});
        QVERIFY(!m_processor->hasActions());

        // Numbers beyond 64 bits still order.
        m_processor->processSqsMessages({add("big2", "100000000000000000000001"), add("big1", "100000000000000000000000")});
        // Both numbers exceed 18446744073709551615, the largest unsigned 64-bit value, and differ
        // only in the last digit. A conversion to double would make them equal, so they have to be
        // compared digit by digit or with a wider type.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("100000000000000000000001"));
        QCOMPARE(drain(), (QStringList{"addItems p1 5:big1", "addItems p1 5:big2"}));
    }

    // Every message arrives twice: from the FIFO topic with the number in the envelope, and
    // from the standard topic with the number in the body.
    void envelopes()
    {
        m_processor->processSqsMessages({QString::fromUtf8(fixture("fifo-envelope.json"))});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("10"));
        // init() has already put an a1 on p1, and the signal is expected all the same: addItems
        // does not look for an item of that name.
        QCOMPARE(drain(), QStringList{"addItems p1 5:a1"});
        // The standard copy of the same message: dropped.
        m_processor->processSqsMessages({QString::fromUtf8(fixture("standard-envelope.json"))});
        // A capital suffix is no FIFO topic: the body's 11 counts, not the envelope's 99.
        m_processor->processSqsMessages({QString::fromUtf8(fixture("capitals-envelope.json"))});
        // The standard copy has no visible effect to wait for. Waiting for the 11 sent after it
        // makes sure that it was read before the result is checked.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("11"));
        QCOMPARE(drain(), QStringList{"addItems p1 5:c1"});
        // A body without number never applies.
        QCOMPARE(apply({envelope(message(Keys::ClearItems, {{"page_id", "p1"}}), "", false)}), QStringList{});
    }

    // Ids holding a quote and a backslash reach the signals unchanged.
    void quotedIds()
    {
        page(1)->setObjectName(QStringLiteral("p\"1\\"));
        QCOMPARE(apply({QString::fromUtf8(fixture("quoted-ids-envelope.json"))}),
                 QStringList{QStringLiteral("addItems p\"1\\ 5:a\"b\\c")});
    }

    // Ids with quotes and backslashes, in the sender's keys and the scene's names, travel
    // through the text and the processor unchanged.
    void quotedIdsTravel()
    {
        // Unescaped, this is p"1\","x and the item below is a\"b. The page id contains characters
        // that would end a JSON string and start another one if they were pasted in without
        // escaping.
        const QString pageId = QStringLiteral("p\"1\\\",\"x");
        const QString itemId = QStringLiteral("a\\\"b");
        const MvRoomMessage::Sender sender{QStringLiteral("C\"1"), QStringLiteral("h\\o\"st"), QStringLiteral("t\"1")};
        m_scene->page->setObjectName(pageId);
        m_scene->page->findByName(QStringLiteral("a1"))->setObjectName(itemId);
        // The text comes from the sending side's own code, so the test covers the round trip and
        // not just the reading half. The item must have its new name before it is looked up here.
        const QString text = MvRoomMessage::toText(MvRoomMessage::items(Keys::UpdateItems, sender, {m_scene->page->findByName(itemId)}));

        // A processor of its own is needed because the room id and token have quotes too. No host
        // is set, since item updates do not depend on it.
        MvSqsProcessor processor;
        processor.setRoom(sender.roomId, sender.token, QStringLiteral("me"));
        processor.setSceneModel(&m_scene->scene);
        processor.setActive(true);
        QStringList updated;
        connect(&processor, &MvSqsProcessor::aboutToUpdateItems, this, [&updated](const QList<MvItemModel *> &items) {
            updated.append(items.first()->objectName());
        });
        const QJsonObject body{{Keys::EnvelopeTopicArn, "arn:aws:sns:eu-west-1:1:room.fifo"},
                               {Keys::EnvelopeSequenceNumber, "5"},
                               {Keys::EnvelopeMessage, text}};
        // toJson() indents by default, so this envelope contains line breaks and spaces, unlike
        // those from compact().
        processor.processSqsMessages({QString::fromUtf8(QJsonDocument(body).toJson())});
        QTRY_COMPARE(processor.lastSequenceNumber(), QStringLiteral("5"));
        while (processor.runOneAction()) {
        }
        QCOMPARE(updated, QStringList{itemId});
    }

    void inactiveBatchWaitsForActivation()
    {
        m_processor->setActive(false);
        m_processor->processSqsMessages({envelope(message(Keys::ClearItems, {{"page_id", "p1"}}), "10")});
        // That nothing happens cannot be waited for with a condition, so the batch gets 100 ms in
        // which it could wrongly be read.
        QTest::qWait(100);
        QVERIFY(!m_processor->hasActions());
        QCOMPARE(m_processor->lastSequenceNumber(), QStringLiteral("0"));
        // Created after the deactivation, so it counts the activation alone.
        QSignalSpy activated(m_processor.get(), &MvSqsProcessor::activeChanged);
        m_processor->setActive(true);
        QCOMPARE(activated.count(), 1);
        // The batch was kept and not thrown away: it is read now without being sent again.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("10"));
        QCOMPARE(drain(), QStringList{"clearItems p1"});
    }

    void emptyDeltaIsDoneAtOnce()
    {
        bool called = false;
        // With no entries the callback runs before applyDelta() returns, which is why it is
        // checked without waiting. Copying its argument also demands that it reports success.
        m_processor->applyDelta({}, [&called](bool done) { called = done; });
        QVERIFY(called);
    }

    // Delta entries apply in their order after the messages already applied; done comes last.
    void deltaAfterLiveMessages()
    {
        // A live message numbered 21 was applied while the room loaded.
        m_processor->setLastSequenceNumber("20");
        m_processor->processSqsMessages({envelope(items(Keys::AddItems, "p1", {rect("d1")}), "21")});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("21"));
        QCOMPARE(drain(), QStringList{"addItems p1 5:d1"});

        const QJsonArray entries = QJsonDocument::fromJson(fixture("delta-reply.json")).object().value("data").toArray();
        bool done = false;
        // Writes into the same list as the signals, so its place after them can be compared. It
        // refers to a local variable and must run before the test ends, which drain() sees to.
        m_processor->applyDelta(entries, [this, &done](bool ok) {
            m_emitted.append(QStringLiteral("done %1").arg(ok));
            done = true;
        });
        QTRY_VERIFY(m_processor->hasActions());
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("23"));
        // The callback is itself run from the queue: it shows up only while the actions are
        // drained, behind the two entries of the delta.
        QCOMPARE(drain(), (QStringList{"updateItems a1@60", "deleteItems b1", "done 1"}));
        QVERIFY(done);
    }

    // Leaving a room drops its waiting actions: none of them reaches the next room.
    void resetDropsTheRoom()
    {
        // Both events are room-wide and sent by the host, so they pass the host check and really
        // leave two actions waiting.
        m_processor->processSqsMessages({envelope(newPage(Keys::ResetRoom, "pr"), "10"),
                                         envelope(message(Keys::KickOut, {{"member_id", Self}}), "11")});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("11"));
        QVERIFY(m_processor->hasActions());
        m_processor->reset();
        QVERIFY(!m_processor->hasActions());
        QVERIFY(m_processor->hostId().isEmpty());
        // The waiting actions and the host are gone at once, while the number may take a moment to
        // return to 0, hence the wait.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("0"));
        QVERIFY(!m_processor->isActive());

        // The next room, with another host, and the messages of the old room still in flight.
        m_processor->setRoom(QStringLiteral("C2"), QStringLiteral("t2"), Self);
        // reset() cleared the host, so it is set again for the new room. The scene is not set
        // again, and the clearItems at the end still finds p1, so the scene outlives a reset.
        m_processor->setHostId(QStringLiteral("host2"));
        m_processor->setActive(true);
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] invalid sqs message");
        m_processor->processSqsMessages({envelope(newPage(Keys::ResetRoom, "pr"), "12")});
        QJsonObject next = message(Keys::ClearItems, {{"page_id", "p1"}}, QStringLiteral("host2"));
        next.insert("room_id", "C2");
        next.insert("token", "t2");
        // The number 1 applies only because the count began again at 0. Had the old room's 11 or
        // the refused 12 stayed in force, it would be dropped.
        m_processor->processSqsMessages({envelope(next, "1")});
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("1"));
        QCOMPARE(drain(), QStringList{"clearItems p1"});
    }

    // Messages are taken as hostile: what breaks a rule is dropped with a log line, and the
    // room goes on with its next message.
    void hostileMessages_data()
    {
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QStringList>("expected");
        // A pattern for the one warning the row must produce, or empty if it requires none.
        QTest::addColumn<QString>("log");

        auto image = [](const QString &href) {
            QJsonObject entry = rect(QStringLiteral("i1"));
            // Replaces the rectangle's attributes as a whole, while the element id, type and z
            // order from rect() stay.
            entry.insert("attribute", QJsonObject{{"id", "i1"}, {"type", "image"}, {"xlink:href", href},
                                                  {"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}});
            return envelope(items(Keys::AddItems, "p1", {entry}), "10");
        };
        QTest::newRow("media name leaving its folder")
            << QStringList{image("images/../../evil.png")} << QStringList{} << "^\\[SKIP\\] .*media name refused";
        // The "%2F" is not decoded, so no separator appears and the name is passed on exactly as
        // received. The 9 is the type number for an image, as 5 is for a rectangle.
        QTest::newRow("media name with an encoded separator stays one name")
            << QStringList{image("images/..%2F..%2Fevil.png")}
            << QStringList{"addItems p1 9:i1 images/..%2F..%2Fevil.png"} << QString();

        // The number is the largest 64-bit value. If it counted although the token is wrong, the
        // 11 behind it and everything later would be too old, and the room would stand still.
        QJsonObject forged = message(Keys::ClearItems, {{"page_id", "p1"}});
        forged.insert("token", "stolen");
        QTest::newRow("forged number from outside the room")
            << QStringList{envelope(forged, "18446744073709551615"),
                           envelope(message(Keys::ClearItems, {{"page_id", "p2"}}), "11")}
            << QStringList{"clearItems p2"} << "^\\[FAIL\\] invalid sqs message$";
        // In this row and the next two the sender m2 is neither the host nor this member. The same
        // events from the host are applied in events_data().
        QTest::newRow("kickOut from a member")
            << QStringList{envelope(message(Keys::KickOut, {{"member_id", Self}}, "m2"), "10")}
            << QStringList{} << "^\\[SKIP\\] kickOut from a member who does not host the room$";
        QTest::newRow("resetRoom from a member")
            << QStringList{envelope(newPage(Keys::ResetRoom, "pr", "m2"), "10")}
            << QStringList{} << "^\\[SKIP\\] resetRoom from a member who does not host the room$";
        QTest::newRow("insertPage from a member")
            << QStringList{envelope(message(Keys::InsertPage, {{"snapshot_path", "a/b/c/s"}}, "m2"), "10")}
            << QStringList{} << "^\\[SKIP\\] insertPage from a member who does not host the room$";
        QTest::newRow("item edit from a member applies")
            << QStringList{envelope(message(Keys::UpdateItems, {{"page_id", "p1"}, {"elements", QJsonArray{rect("a1", 40)}}}, "m2"), "10")}
            << QStringList{"updateItems a1@40"} << QString();

        QJsonObject big = message(Keys::UpdateItems, {{"page_id", "p1"}, {"elements", QJsonArray{rect("a1", 40)}}});
        // 3 << 20 is 3145728 characters of one byte each, well over the limit of 512 KiB, or
        // 524288 bytes. The message is otherwise valid, so its size alone is the reason it is
        // dropped.
        big.insert("padding", QString(3 << 20, u'x'));
        QTest::newRow("3 MiB body")
            << QStringList{envelope(big, "10"), envelope(message(Keys::ClearItems, {{"page_id", "p2"}}), "11")}
            << QStringList{"clearItems p2"} << "^\\[FAIL\\] room message body over 512 KiB dropped$";
        QTest::newRow("body not JSON") << QStringList{QStringLiteral("{\"Message\": ")} << QStringList{} << QString();
        // The envelope is sound and has a number, but the message inside breaks off. The two are
        // parsed one after the other, and this row reaches the second step.
        QTest::newRow("message not JSON")
            << QStringList{compact({{"TopicArn", Arn + ".fifo"}, {"SequenceNumber", "10"}, {"Message", "{\"event\":"}})}
            << QStringList{} << "^\\[FAIL\\] invalid sqs message$";

        QJsonArray elements;
        QJsonArray groups;
        // The loop includes the limit itself, so it makes one entry more than allowed: ids 0 to
        // 10000, which is 10001 entries.
        for (int i = 0; i <= MvSqsProcessor::MaxEntries; ++i) {
            elements.append(QJsonObject{{"element_id", QString::number(i)}});
            groups.append(QJsonObject{{"group_id", QString::number(i)}});
        }
        QTest::newRow("too many elements")
            << QStringList{envelope(items(Keys::DelItems, "p1", elements), "10")} << QStringList{}
            << "^\\[FAIL\\] room message delItems with more than 10000 entries dropped$";
        QTest::newRow("too many groups")
            << QStringList{envelope(message(Keys::UngroupItems, {{"page_id", "p1"}, {"groups", groups}}), "10")}
            << QStringList{} << "^\\[FAIL\\] room message ungroupItems with more than 10000 entries dropped$";
    }

    void hostileMessages()
    {
        QFETCH(QStringList, bodies);
        QFETCH(QStringList, expected);
        QFETCH(QString, log);
        // Skipped for an empty pattern, because it would match any warning and the test would fail
        // if none came.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(log));
        QCOMPARE(apply(bodies), expected);
        // The room goes on.
        QCOMPARE(apply({envelope(message(Keys::ClearItems, {{"page_id", "p3"}}), next())}), QStringList{"clearItems p3"});
    }

    // Room-wide events wait for the host to be known.
    void roomEventsBeforeTheHostIsKnown()
    {
        // The message is skipped and logged here although Host sent it: as long as no host is set,
        // no sender qualifies. init() has set one, so it is taken away first.
        m_processor->setHostId(QString());
        QTest::ignoreMessage(QtWarningMsg, "[SKIP] resetRoom from a member who does not host the room");
        QCOMPARE(apply({envelope(newPage(Keys::ResetRoom, "pr"), "10")}), QStringList{});
    }

    // The actions waiting for the main thread are capped: a message whose actions do not fit
    // is dropped whole, and the room goes on once they have run.
    void waitingActionsAreCapped()
    {
        QJsonArray ids;
        // Each id costs one action even if its page does not exist, because pages are looked up
        // only when the action runs. Unknown ids therefore fill the queue without emitting
        // anything.
        for (int i = 0; i < MvSqsProcessor::MaxEntries; ++i)
            ids.append(QStringLiteral("zz"));
        QStringList bodies;
        // 100000 / 10000 makes ten messages, numbered 10 to 19, each with exactly the number of
        // entries still allowed. Together they fill the queue to its limit, so the single action
        // of the next message no longer fits.
        for (int n = 0; n < MvSqsProcessor::MaxActions / MvSqsProcessor::MaxEntries; ++n)
            bodies.append(envelope(message(Keys::DelPage, {{"pageIds", ids}}), QString::number(10 + n)));
        bodies.append(envelope(message(Keys::ClearItems, {{"page_id", "p1"}}), "100"));
        QTest::ignoreMessage(QtWarningMsg, "[FAIL] more than 100000 room actions waiting, message clearItems dropped");
        m_processor->processSqsMessages(bodies);
        // The dropped message still counts with its number, so it would not be applied if it
        // arrived again.
        QTRY_COMPARE(m_processor->lastSequenceNumber(), QStringLiteral("100"));
        QCOMPARE(drain(), QStringList{});
        // drain() has emptied the queue, so there is room once more. The number has to come from
        // next() because 100 has been passed.
        QCOMPARE(apply({envelope(message(Keys::ClearItems, {{"page_id", "p1"}}), next())}), QStringList{"clearItems p1"});
    }

    // Without a scene the actions do nothing.
    void noScene()
    {
        // The messages are still read and counted, and the actions run without a scene to look
        // anything up in. Even addPage with two null neighbours, which needs no existing page,
        // emits nothing.
        m_processor->setSceneModel(nullptr);
        QCOMPARE(apply({envelope(items(Keys::AddItems, "p1", {rect("n1")}), "10"),
                        envelope(pageMessage(Keys::AddPage, "pn", Null, Null), "11"),
                        envelope(pageMessage(Keys::UpdatePage, "p1", "p2", Null), "12"),
                        envelope(message(Keys::DelPage, {{"pageIds", QJsonArray{"p1"}}}), "13")}),
                 QStringList{});
    }
};

// The include below is needed because a class with Q_OBJECT is defined in a source file: its moc
// code has to be compiled where the class is visible.
MV_TEST_MAIN(TestMvSqsProcessor)
#include "tst_mvsqsprocessor.moc"
