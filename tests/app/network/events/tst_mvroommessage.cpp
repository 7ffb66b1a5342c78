/*
 * Checks the JSON messages that MvRoomMessage composes for room events. Each row of compose_data
 * pairs a function that builds a message with the whole object expected from it; compose runs it
 * on the scene from init, compares the attributes of full element entries with elementToJson and
 * the rest with the expected object, then sends the message through toText and back. nothingToSend
 * covers input that must give an empty message.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExtensionPlugin>

#include <functional>
#include <memory>

#include "ModelFixture.h"
#include "MvElementJson.h"
#include "MvRoomMessage.h"
#include "MvRoomMessageKeys.h"
#include "MvTestFamily.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

using Keys = MvRoomMessageKeys;
using Compose = std::function<QJsonObject(const MvRoomMessage::Sender &, SceneFixture &)>;

// These three values come back as room_id, owner and token in the header that compose_data
// expects, so change both together.
const MvRoomMessage::Sender Sender{QStringLiteral("C1"), QStringLiteral("host"), QStringLiteral("t1")};

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Searches page 1 only, where init places all the rectangles.
MvItemModel *item(SceneFixture &s, const char *name)
{
    return s.scene.page(1)->findByName(QLatin1String(name));
}

} // namespace

class TestMvRoomMessage : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneFixture> m_scene;

private Q_SLOTS:
    void init()
    {
        // Pages p0..p3; on p1 the rectangles a1 (z 1), a2 (z 2.123456789) and b1 (z 5).
        m_scene = std::make_unique<SceneFixture>();
        // The fixture already has one page, so three more make p0 to p3. This leaves p1 and p2
        // with neighbours on both sides, while p0 and p3 cover the ends.
        for (int i = 1; i < 4; ++i)
            m_scene->scene.insertPage();
        for (int i = 0; i < 4; ++i)
            m_scene->scene.page(i)->setObjectName(QStringLiteral("p%1").arg(i));
        // addItem puts items on the fixture's current page, and compose later looks up its source
        // items through the same pointer.
        m_scene->page = m_scene->scene.page(1);
        m_scene->addItem(QRectF(10, 20, 30, 40), 1, QStringLiteral("a1"));
        m_scene->addItem(QRectF(10, 20, 30, 40), 2.123456789, QStringLiteral("a2"));
        m_scene->addItem(QRectF(10, 20, 30, 40), 5, QStringLiteral("b1"));
    }

    void cleanup() { m_scene.reset(); }

    // Each message whole: the common keys and those of its event. The attributes of full
    // element entries are the codec's and are compared with its output separately.
    void compose_data()
    {
        // Rows store functions and not finished messages, because QtTest runs the data function
        // before init, when no scene exists yet.
        QTest::addColumn<Compose>("compose");
        QTest::addColumn<QJsonObject>("expected");
        const char *header = R"("sequence_number":"","room_id":"C1","owner":"host","token":"t1")";
        auto withHeader = [header](const char *event, const char *rest) {
            // All three parts go into one arg() call, which fills the markers in a single pass, so
            // a percent sign in an inserted part can not be taken for a marker.
            return parse(QStringLiteral(R"({"event":"%1",%2,%3})").arg(QLatin1String(event), QLatin1String(header), QLatin1String(rest)).toUtf8());
        };

        // Entries keep the order of the given list, a2 before a1, although a1 is lower in z. The
        // order number keeps all nine decimals here.
        QTest::newRow("addItems") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::items(Keys::AddItems, sender, {item(s, "a2"), item(s, "a1")});
        }) << withHeader("addItems", R"("page_id":"p1","elements":[
                {"element_id":"a2","element_type":"object","element_order_number":"2.123456789"},
                {"element_id":"a1","element_type":"object","element_order_number":"1"}])");
        // b1 lies on p1, but the page passed in wins and the message names p3. A deleted item
        // carries just its type as attribute and no element_type, so compose compares this entry
        // whole.
        QTest::newRow("delItems from a given page") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::items(Keys::DelItems, sender, {item(s, "b1")}, s.scene.page(3));
        }) << withHeader("delItems", R"("page_id":"p3","elements":[{"element_id":"b1","attribute":{"type":"rect"}}])");
        // Each group is a pair: its members, then the items whose order number changed. g0 has no
        // members and is dropped with a warning although it has a changed item. The others come
        // out sorted by name, and z 2.123456789 is shortened to "2.12346" in this list, unlike in
        // addItems.
        QTest::newRow("groupItems: by name, empty group left out") << Compose([](auto &sender, SceneFixture &s) {
            MvRoomMessage::Groups groups;
            groups.insert(QStringLiteral("g2"), {{item(s, "b1")}, {}});
            groups.insert(QStringLiteral("g0"), {{}, {item(s, "a1")}});
            groups.insert(QStringLiteral("g1"), {{item(s, "a2"), item(s, "a1")}, {item(s, "a2")}});
            return MvRoomMessage::groups(Keys::GroupItems, sender, groups);
        }) << withHeader("groupItems", R"("page_id":"p1","groups":[
                {"group_id":"g1","elements":["a2","a1"],"order_number_changed_elements":{"a2":"2.12346"}},
                {"group_id":"g2","elements":["b1"],"order_number_changed_elements":{}}])");
        // The member list is not sent when ungrouping; only the changed order numbers are, here
        // for a1 and b1.
        QTest::newRow("ungroupItems") << Compose([](auto &sender, SceneFixture &s) {
            MvRoomMessage::Groups groups;
            groups.insert(QStringLiteral("g1"), {{item(s, "a1")}, {item(s, "a1"), item(s, "b1")}});
            return MvRoomMessage::groups(Keys::UngroupItems, sender, groups);
        }) << withHeader("ungroupItems", R"("page_id":"p1","groups":[
                {"group_id":"g1","order_number_changed_elements":{"a1":"1","b1":"5"}}])");
        // The last argument decides whether neighbours are named: p2 lies between p1 and p3, yet
        // both ids are null. The attribute is removed because the expected object does not list
        // it.
        QTest::newRow("updatePage without neighbours") << Compose([](auto &sender, SceneFixture &s) {
            QJsonObject m = MvRoomMessage::page(Keys::UpdatePage, sender, s.scene.page(2), false);
            m.remove(Keys::Attribute);
            return m;
        }) << withHeader("updatePage", R"("page_id":"p2","previous_page_id":null,"next_page_id":null)");
        QTest::newRow("addPage: first page") << Compose([](auto &sender, SceneFixture &s) {
            QJsonObject m = MvRoomMessage::page(Keys::AddPage, sender, s.scene.page(0), true);
            m.remove(Keys::Attribute);
            return m;
        }) << withHeader("addPage", R"("page_id":"p0","previous_page_id":null,"next_page_id":"p1")");
        QTest::newRow("addPage: last page") << Compose([](auto &sender, SceneFixture &s) {
            QJsonObject m = MvRoomMessage::page(Keys::AddPage, sender, s.scene.page(3), true);
            m.remove(Keys::Attribute);
            return m;
        }) << withHeader("addPage", R"("page_id":"p3","previous_page_id":"p2","next_page_id":null)");
        // The new page comes first in the call and the copied one second. The neighbours are those
        // of the new page p2, so p1 appears both as source and as previous page.
        QTest::newRow("copyPage") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::copyPage(sender, s.scene.page(2), s.scene.page(1));
        }) << withHeader("copyPage", R"("copied_page_id":"p1","new_page_id":"p2","previous_page_id":"p1","next_page_id":"p3")");
        QTest::newRow("delPage") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::deletePage(sender, s.scene.page(2));
        }) << withHeader("delPage", R"("pageIds":["p2"])");
        QTest::newRow("clearItems") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::clearItems(sender, s.scene.page(1));
        }) << withHeader("clearItems", R"("page_id":"p1")");
        // The two pages are the first and last of the inserted range, so the neighbours lie
        // outside it: p0 before p1 and p3 after p2.
        QTest::newRow("insertPage") << Compose([](auto &sender, SceneFixture &s) {
            return MvRoomMessage::insertPages(sender, s.scene.page(1), s.scene.page(2), QStringLiteral("d/rooms/C1/s"));
        }) << withHeader("insertPage", R"("previous_page_id":"p0","next_page_id":"p3","snapshot_path":"d/rooms/C1/s")");
        QTest::newRow("kickOut") << Compose([](auto &sender, SceneFixture &) {
            return MvRoomMessage::kickOut(sender, QStringLiteral("m2"));
        }) << withHeader("kickOut", R"("member_id":"m2")");
    }

    void compose()
    {
        QFETCH(Compose, compose);
        QFETCH(QJsonObject, expected);
        // Only this row contains the memberless g0. The tag "ungroupItems" does not start with
        // "groupItems", so no warning is announced for it; announcing one that never comes would
        // fail the row.
        if (QByteArray(QTest::currentDataTag()).startsWith("groupItems"))
            QTest::ignoreMessage(QtWarningMsg, "[Fail] invalid group element in: g0");
        const QJsonObject composed = compose(Sender, *m_scene);
        // Works on a copy, because the round trip at the end needs the composed message with its
        // attributes still in place.
        QJsonObject message = composed;
        QJsonArray elements = message.value(Keys::Elements).toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            QJsonObject entry = elements.at(i).toObject();
            if (!entry.contains(Keys::ElementType))
                continue;
            const MvItemModel *source = m_scene->page->findByName(entry.value(Keys::ElementId).toString());
            // take() removes the attribute while comparing it, so the entry left over matches the
            // short form in the expected rows. The entry is a copy and has to be put back into the
            // array.
            QCOMPARE(entry.take(Keys::Attribute).toObject(), elementToJson(source));
            elements.replace(i, entry);
        }
        // Without this check an empty "elements" array would be added to messages that have none,
        // such as delPage, and they would no longer equal the expected object.
        if (!elements.isEmpty())
            message.insert(Keys::Elements, elements);
        QCOMPARE(message, expected);
        // The text is the same object again.
        QCOMPARE(QJsonDocument::fromJson(MvRoomMessage::toText(composed).toUtf8()).object(), composed);
    }

    void nothingToSend()
    {
        QVERIFY(MvRoomMessage::items(Keys::AddItems, Sender, {}).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "[Fail] invalid group element in: g1");
        MvRoomMessage::Groups groups;
        // Here the only group has no members, so after it is dropped the entire message is empty,
        // not one with an empty group list and a header.
        groups.insert(QStringLiteral("g1"), {{}, {}});
        QVERIFY(MvRoomMessage::groups(Keys::GroupItems, Sender, groups).isEmpty());
    }
};

MV_TEST_MAIN(TestMvRoomMessage)
#include "tst_mvroommessage.moc"
