// The AWS manager's device-shadow side through a recording broker on loopback: what it asks for
// after connecting, the fetch-then-follow protocol, how incoming shadow documents turn into
// signals, what the publishers write, the screen-follow throttle on a test clock, the member
// list refresh, and refusals of names and endpoints that would address something else.
#include "AwsTestFixture.h"
#include "MvMqttTestSeam.h"
#include "MvShadowDocuments.h"
#include "MvTestFamily.h"
#include "RecordingIotBroker.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Both placeholders are filled in one arg call, so a percent sign in the thing name is not
// expanded again. With the suffix "get " (trailing space) the result equals a recorded publish
// without payload, because the broker notes topic, space, payload.
QString thingTopic(const QString &thing, const char *suffix)
{
    return QStringLiteral("$aws/things/%1/shadow/%2").arg(thing, QLatin1String(suffix));
}

// A payload that is not JSON, or is an array, gives an empty object here, so a bad publish shows
// up as a failed comparison. Comparing objects instead of bytes also makes key order and spacing
// irrelevant.
QJsonObject parsed(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

QJsonObject parsed(const char *json)
{
    return parsed(QByteArray(json));
}

// A member joined to the recording broker, the delayed jobs on a test clock.
struct Joined
{
    // The order matters: the transport must point at the broker before join connects, and the
    // manual clock must be in place before the connection starts its first fetch timeouts. The
    // result of join is only stored, because a failed check in here would not stop the calling
    // test; each test verifies joined itself.
    explicit Joined(RecordingIotBroker &broker)
        : roomId(uniqueRoomId())
        , member(roomId, QStringLiteral("m1"))
    {
        MvMqttTestSeam::setTransport(QStringLiteral("ws"), broker.port());
        member.aws()->jobs().useManualClock();
        joined = member.join();
    }

    QString room() const { return member.roomThing(); }
    QString group(int g) const { return MvShadowDocuments::roomGroupThing(room(), g); }
    QString kind(const char *kind) const
    {
        // The kind takes the third field, where the room's own thing has "room", and the room id
        // stays last: kind("raise_hand") for room R gives varo-mvl-raise_hand-test-R.
        return QStringLiteral("varo-mvl-%1-test-%2").arg(QLatin1String(kind), roomId);
    }

    // Must stay declared before member: members are initialised in declaration order, and member
    // is built from this id.
    QString roomId;
    IotMember member;
    bool joined = false;
};

}  // namespace

// Each test, and each row of a data-driven test, gets a new broker from init, so the absolute
// request counts in the tests start at zero. The counts build on one another: a join always leads
// to five gets, and later numbers are that five plus what the test provoked.
class TestMvAwsShadows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRequestsFollowEveryThing();
    void answerEndsTheFetchAndTimeoutDropsIt();
    void roomGroupsAreFetchedOnce();
    void decodesShadowDocuments_data();
    void decodesShadowDocuments();
    void roomDeletionReleasesEverythingFirst();
    void publishers_data();
    void publishers();
    void revokingWaitsForTheFirstPublish();
    void screenFollowPublishesTheLastCall();
    void refreshCallsBackOnceWhenEveryReadEnded();
    void refreshWithNothingToReadCallsBackAtOnce();
    void refusesNamesThatAddressOtherThings_data();
    void refusesNamesThatAddressOtherThings();
    void endpointsOutsideAwsAreRefused_data();
    void endpointsOutsideAwsAreRefused();
    void lateCompletionsTouchNothingGone();
    void lostConnectionEndsTheSession();

private:
    std::unique_ptr<RecordingIotBroker> m_broker;
};

// Qt Test runs this before every test function and every data row. If listening fails, the test
// body is skipped.
void TestMvAwsShadows::init()
{
    m_broker = std::make_unique<RecordingIotBroker>();
    QVERIFY(m_broker->listen());
}

// Runs after the test body has returned, so a Joined in that body is already destroyed when its
// broker goes. Resetting the seam keeps the loopback transport from reaching the next test; the
// endpoint rows that expect loopback to be refused depend on that.
void TestMvAwsShadows::cleanup()
{
    m_broker.reset();
    MvMqttTestSeam::reset();
}

void TestMvAwsShadows::firstRequestsFollowEveryThing()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    // The order of this list is part of the check: the four kinds are asked first, group 0 last.
    const QStringList answers{MvShadowDocuments::getAcceptedTopic(j.kind("collaboration")),
                              MvShadowDocuments::getAcceptedTopic(j.kind("screen_follow")),
                              MvShadowDocuments::getAcceptedTopic(j.kind("raise_hand")),
                              MvShadowDocuments::getAcceptedTopic(j.kind("forbidden_hand_up")),
                              MvShadowDocuments::getAcceptedTopic(j.group(0))};
    // Five gets, one for each thing in answers. A get is the last step of a thing's sequence, so
    // once all five are recorded the subscribes before them are recorded as well.
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 5);
    const QStringList subscribes = m_broker->requests(QStringLiteral("subscribe"));
    // Only the first six subscribes are compared: the delete topic of group 0, then the five
    // answer topics. The delta subscribes depend on earlier acknowledgements and are checked per
    // thing below.
    QCOMPARE(subscribes.mid(0, 6), QStringList{thingTopic(j.group(0), "delete/accepted")} + answers);

    // Each thing: its delta is subscribed before its get goes out, and nothing is dropped yet.
    for (const QString &answer : answers) {
        const QString thing = MvShadowDocuments::thingOfTopic(answer);
        // indexOf on a string list matches whole entries and gives -1 when there is none. The
        // condition below therefore also fails when the get is missing, since -1 is never greater
        // than a valid delta index.
        const qsizetype delta = m_broker->events.indexOf(QStringLiteral("subscribe ") + thingTopic(thing, "update/delta"));
        const qsizetype get = m_broker->events.indexOf(QStringLiteral("publish ") + thingTopic(thing, "get") + QLatin1Char(' '));
        QVERIFY2(delta >= 0 && get > delta, qPrintable(thing));
    }
    QVERIFY(m_broker->requests(QStringLiteral("unsubscribe")).isEmpty());
    // The messaging clients are made once connected.
    QVERIFY(j.member.aws()->hasSnsClient());
    QVERIFY(j.member.aws()->hasSqsClient());
}

void TestMvAwsShadows::answerEndsTheFetchAndTimeoutDropsIt()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    const QString collaborationAnswer = MvShadowDocuments::getAcceptedTopic(j.kind("collaboration"));
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 5);
    // Wait until the manager itself counts the topic as subscribed, not just until the broker has
    // seen the request: a message on a topic the manager does not hold is dropped.
    QTRY_VERIFY(aws->subscribedTopics().contains(collaborationAnswer));

    // An answer that comes late (after the get was acknowledged) still arrives and ends the fetch.
    QTest::qWait(100);
    m_broker->deliver(collaborationAnswer, R"({"state":{"desired":{"co_creation":{"m2":1}}}})");
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("membersEditableChanged {m2=1}")));
    // Exactly one unsubscribe: the answer ends only its own thing's fetch. The delta topic of the
    // same thing stays, so later changes still arrive.
    QTRY_COMPARE(m_broker->requests(QStringLiteral("unsubscribe")), QStringList{collaborationAnswer});
    QTRY_VERIFY(!aws->subscribedTopics().contains(collaborationAnswer));
    QVERIFY(aws->subscribedTopics().contains(thingTopic(j.kind("collaboration"), "update/delta")));

    // The others never answer: after ten seconds their answer topics are dropped.
    aws->jobs().advance(MvAwsManager::FetchTimeoutMs - 1);
    // The clock stands one millisecond before the timeout. The real wait gives a premature
    // unsubscribe time to reach the broker, which a check made at once would miss.
    QTest::qWait(50);
    QCOMPARE(m_broker->requests(QStringLiteral("unsubscribe")).size(), 1);
    aws->jobs().advance(1);
    // One unsubscribe from the answered collaboration fetch plus four from the things that stayed
    // silent makes five.
    QTRY_COMPARE(m_broker->requests(QStringLiteral("unsubscribe")).size(), 5);
    QTRY_VERIFY(aws->subscribedTopics().size() == 6);  // the delete topic and five deltas
    for (const QString &topic : aws->subscribedTopics())
        QVERIFY2(!topic.endsWith(QLatin1String("get/accepted")), qPrintable(topic));
}

void TestMvAwsShadows::roomGroupsAreFetchedOnce()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 5);
    // Of the five list entries only 1 and 2 start a fetch: 0 is already being fetched, "x" is not
    // a number and -1 is not a valid group. That gives 5 + 2 = 7 publishes.
    m_broker->deliver(MvShadowDocuments::getAcceptedTopic(j.group(0)),
                      R"({"state":{"desired":{"shadow_group":[0,1,2,"x",-1]},"reported":{"host":"m9"}}})");
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 7);
    const QStringList gets = m_broker->requests(QStringLiteral("publish")).mid(5);
    QCOMPARE(gets, (QStringList{thingTopic(j.group(1), "get "), thingTopic(j.group(2), "get ")}));
    QTRY_VERIFY(j.member.aws()->subscribedTopics().contains(thingTopic(j.group(2), "update/delta")));

    // The same list again in a delta starts nothing.
    QTest::qWait(100);
    // Taken after the pause, when the subscribes of groups 1 and 2 have settled, so that a late
    // one is not mistaken for a reaction to the repeated list.
    const qsizetype subscribes = m_broker->requests(QStringLiteral("subscribe")).size();
    m_broker->deliver(thingTopic(j.group(0), "update/delta"), R"({"state":{"shadow_group":[0,1,2]}})");
    QTest::qWait(200);
    QCOMPARE(m_broker->requests(QStringLiteral("subscribe")).size(), subscribes);
}

// Each row delivers one payload on one topic and lists the signals expected from it, in order,
// with the number of "message dropped" log lines. Answers carry their values under desired and
// reported, deltas directly under state, so the same content appears in two shapes.
void TestMvAwsShadows::decodesShadowDocuments_data()
{
    QTest::addColumn<QString>("thing");      // "group0", "group1", or a kind
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("failures");

    const QStringList none;
    // The m9 entry exists only in reported and must not show up in the signal.
    QTest::newRow("collaboration answer reads desired only")
        << "collaboration" << "get/accepted"
        << QByteArray(R"({"state":{"desired":{"co_creation":{"m1":1,"m2":0}},"reported":{"co_creation":{"m9":1}}}})")
        << QStringList{"membersEditableChanged {m1=1,m2=0}"} << 0;
    QTest::newRow("collaboration delta") << "collaboration" << "update/delta"
                                         << QByteArray(R"({"state":{"co_creation":{"m3":1}}})")
                                         << QStringList{"membersEditableChanged {m3=1}"} << 0;
    // This is the form publishEditable writes for an empty list (see the "empty list" publisher
    // row); the reader turns the number into an empty map instead of dropping the message.
    QTest::newRow("collaboration map replaced by 0") << "collaboration" << "update/delta"
                                                     << QByteArray(R"({"state":{"co_creation":0}})")
                                                     << QStringList{"membersEditableChanged {}"} << 0;
    // The host comes from reported, the rest from desired. A member value that is not a number
    // counts as 0, so "b":"x" becomes b=0.
    QTest::newRow("group 0 answer with host")
        << "group0" << "get/accepted"
        << QByteArray(R"({"state":{"desired":{"shadow_group":[0],"members":{"a":1,"b":"x"},"user_mark":1},"reported":{"host":"m1"}}})")
        << QStringList{"hostFound m1", "membersOnlineStateChanged {a=1,b=0}", "isUsingUserMarkChanged true"} << 0;
    // Without a host the signal still goes out, with an empty id (hence the trailing space), and
    // nothing follows it: members and user mark are in the payload but are not reported.
    QTest::newRow("group 0 answer without host")
        << "group0" << "get/accepted"
        << QByteArray(R"({"state":{"desired":{"shadow_group":[0,1],"members":{"a":1},"user_mark":1}}})")
        << QStringList{"hostFound "} << 0;
    // In a delta a missing host just means it did not change, so no hostFound is sent and the
    // other values are still read. The value -1 is passed on as it is.
    QTest::newRow("group 0 delta reports no host")
        << "group0" << "update/delta" << QByteArray(R"({"state":{"members":{"a":-1},"user_mark":0}})")
        << QStringList{"membersOnlineStateChanged {a=-1}", "isUsingUserMarkChanged false"} << 0;
    QTest::newRow("raise hand answer reads desired")
        << "raise_hand" << "get/accepted"
        << QByteArray(R"({"state":{"desired":{"raise_hand":{"hand_up":{"m2":"10:00"}},"status":1}}})")
        << QStringList{R"(raiseHandChanged {"hand_up":{"m2":"10:00"}})", "allHandsDown"} << 0;
    QTest::newRow("all hands down alone") << "raise_hand" << "update/delta"
                                          << QByteArray(R"({"state":{"status":1}})")
                                          << QStringList{"allHandsDown"} << 0;
    // A status of the wrong type is skipped without a signal and without a failure line; the
    // message as a whole still counts as well formed.
    QTest::newRow("status not a number") << "raise_hand" << "update/delta"
                                         << QByteArray(R"({"state":{"status":"one"}})") << none << 0;
    QTest::newRow("screen follow") << "screen_follow" << "update/delta"
                                   << QByteArray(R"({"state":{"screen_follow":{"current_page_id":"p2","visible_rect":0}}})")
                                   << QStringList{R"(screenFollowChanged {"current_page_id":"p2","visible_rect":0})"} << 0;
    // Unlike the other kinds, the signal keeps the outer key: it carries {"forbidden":[...]} and
    // not the bare list.
    QTest::newRow("forbidden hand-up, whole document")
        << "forbidden_hand_up" << "get/accepted"
        << QByteArray(R"({"state":{"desired":{"forbidden":["m2"]}}})")
        << QStringList{R"(forbiddenHandUpChanged {"forbidden":["m2"]})"} << 0;
    QTest::newRow("payload not JSON") << "collaboration" << "update/delta" << QByteArray("{not json") << none << 1;
    QTest::newRow("payload an array") << "collaboration" << "update/delta" << QByteArray("[1,2]") << none << 1;
    QTest::newRow("state not an object") << "collaboration" << "update/delta"
                                         << QByteArray(R"({"state":[1]})") << none << 1;
    // The payload is valid; only the topic is wrong. Group 7 was never in a group list, so nothing
    // subscribed to it.
    QTest::newRow("topic not subscribed") << "group7" << "update/delta"
                                          << QByteArray(R"({"state":{"members":{"a":1}}})") << none << 1;
}

void TestMvAwsShadows::decodesShadowDocuments()
{
    QFETCH(QString, thing);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    QFETCH(int, failures);

    Joined j(*m_broker);
    QVERIFY(j.joined);
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 5);
    // "group1" becomes group(1) through the digits after the fifth character; other names are
    // kinds. The temporary from toLatin1 lives until the end of the full expression, long enough
    // for kind to copy it.
    const QString name = thing.startsWith(QLatin1String("group")) ? j.group(thing.mid(5).toInt())
                                                                 : j.kind(thing.toLatin1().constData());
    const QString topic = thingTopic(name, suffix.toLatin1().constData());
    if (thing != QLatin1String("group7"))
        QTRY_VERIFY(j.member.aws()->subscribedTopics().contains(topic));

    // Capture and start index are taken after the join, so neither the log lines nor the signals
    // of connecting are counted for the row.
    LogCapture log;
    const int start = int(j.member.log()->events().size());
    m_broker->deliver(topic, payload);
    // An empty expected list would match immediately, before the message has arrived. The wait
    // gives an unwanted signal time to appear.
    if (expected.isEmpty())
        QTest::qWait(200);
    QTRY_COMPARE(j.member.eventsFrom(start), expected);
    QTRY_COMPARE(log.count(QStringLiteral("[FAIL] shadow message dropped")), failures);
}

void TestMvAwsShadows::roomDeletionReleasesEverythingFirst()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    const QString deleted = thingTopic(j.group(0), "delete/accepted");
    QTRY_VERIFY(aws->subscribedTopics().contains(deleted));
    QVERIFY(aws->hasSnsClient() && aws->hasSqsClient() && aws->hasIdentityClient());

    // Stays false if the signal never comes. The lambda runs during the emission itself, so it
    // sees which clients exist at that moment and not after the event loop has moved on.
    bool releasedFirst = false;
    connect(aws, &MvAwsManager::subscribedTopicDeleted, this, [&] {
        releasedFirst = !aws->hasSnsClient() && !aws->hasSqsClient() && !aws->hasIdentityClient();
    });
    m_broker->deliver(deleted, R"({"version":3,"timestamp":1})");
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("subscribedTopicDeleted")));
    QVERIFY(releasedFirst);
    // The IoT connection ends too.
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("iotDisconnected")));
    QVERIFY(!aws->hasIotClient());
    QVERIFY(aws->roomThing().isEmpty());
}

// The call column is a small command: verb, then comma-separated ids or the flag, then the flag
// for editable. A "-" stands for an empty id list. The expected column holds every payload written
// to the thing's update topic, in order.
void TestMvAwsShadows::publishers_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("thing");
    QTest::addColumn<QList<QJsonObject>>("expected");

    // Revoking takes two publishes: 0 first, so that followers receive the change, then null in
    // both halves, which removes the keys from the shadow. Sending only null would leave the
    // members without a 0 to react to.
    QTest::newRow("revoke two") << "editable m1,m2 0" << "collaboration"
                                << QList<QJsonObject>{parsed(R"({"state":{"desired":{"co_creation":{"m1":0,"m2":0}}}})"),
                                                      parsed(R"({"state":{"desired":{"co_creation":{"m1":null,"m2":null}},"reported":{"co_creation":{"m1":null,"m2":null}}}})")};
    QTest::newRow("grant one") << "editable m1 1" << "collaboration"
                               << QList<QJsonObject>{parsed(R"({"state":{"desired":{"co_creation":{"m1":1}}}})")};
    // No ids means one publish with the number 0 in place of the map, and no second publish with
    // nulls, although the flag is 0.
    QTest::newRow("empty list") << "editable - 0" << "collaboration"
                                << QList<QJsonObject>{parsed(R"({"state":{"desired":{"co_creation":0}}})")};
    QTest::newRow("forbid in order") << "forbid m2,m1" << "forbidden_hand_up"
                                     << QList<QJsonObject>{parsed(R"({"state":{"desired":{"forbidden":["m2","m1"]}}})")};
    QTest::newRow("user mark on group 0") << "usermark 1" << "group0"
                                          << QList<QJsonObject>{parsed(R"({"state":{"desired":{"user_mark":1}}})")};
    QTest::newRow("user mark off") << "usermark 0" << "group0"
                                   << QList<QJsonObject>{parsed(R"({"state":{"desired":{"user_mark":0}}})")};
}

void TestMvAwsShadows::publishers()
{
    QFETCH(QString, call);
    QFETCH(QString, thing);
    QFETCH(QList<QJsonObject>, expected);

    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    const QStringList words = call.split(QLatin1Char(' '));
    // "editable m1,m2 0" splits into three words and the ids m1 and m2. The "-" needs its own case
    // because splitting an empty string would give a list with one empty id.
    const QStringList ids = words.value(1) == QLatin1String("-") ? QStringList() : words.value(1).split(QLatin1Char(','));
    if (words[0] == QLatin1String("editable"))
        aws->publishEditable(ids, words[2] == QLatin1String("1"));
    else if (words[0] == QLatin1String("forbid"))
        aws->publishForbidRaiseHand(ids);
    else
        aws->publishUserMark(words[1] == QLatin1String("1"));

    const QString topic = thingTopic(thing == QLatin1String("group0") ? j.group(0) : j.kind(thing.toLatin1().constData()), "update");
    QTRY_COMPARE(m_broker->published(topic).size(), expected.size());
    // The count may be right only for the moment; the extra wait lets a surplus publish arrive,
    // and the list comparison below then fails.
    QTest::qWait(100);
    QList<QJsonObject> actual;
    for (const QByteArray &payload : m_broker->published(topic))
        actual.append(parsed(payload));
    QCOMPARE(actual, expected);
}

void TestMvAwsShadows::revokingWaitsForTheFirstPublish()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    const QString topic = thingTopic(j.kind("collaboration"), "update");
    // The broker withholds the acknowledgement for this topic. The publish with the nulls follows
    // only on that acknowledgement, so just the first one may appear; sent too early, it could
    // overtake the 0.
    m_broker->unansweredPublishes.insert(topic);
    j.member.aws()->publishEditable({QStringLiteral("m1")}, false);
    QTRY_COMPARE(m_broker->published(topic).size(), 1);
    QTest::qWait(300);
    QCOMPARE(m_broker->published(topic).size(), 1);
}

void TestMvAwsShadows::screenFollowPublishesTheLastCall()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    const QString topic = thingTopic(j.kind("screen_follow"), "update");

    aws->publishScreenFollow(QStringLiteral("p1"), QRectF(0, 0, 10, 10));
    // Calls come at 0, 100 and 300 on the test clock, and each restarts the delay. Nothing may go
    // out before 300 + ScreenFollowDelayMs, and then only the values of the last call, p3.
    aws->jobs().advance(100);
    aws->publishScreenFollow(QStringLiteral("p2"), QRectF(1, 2, 30, 40));
    aws->jobs().advance(200);
    aws->publishScreenFollow(QStringLiteral("p3"), QRectF(1.5, 2, 300, 400));
    aws->jobs().advance(MvAwsManager::ScreenFollowDelayMs - 1);
    QTest::qWait(100);
    QVERIFY(m_broker->published(topic).isEmpty());
    aws->jobs().advance(1);
    QTRY_COMPARE(m_broker->published(topic).size(), 1);
    QCOMPARE(parsed(m_broker->published(topic).first()),
             parsed(R"({"state":{"desired":{"screen_follow":{"current_page_id":"p3","visible_rect":{"x":1.5,"y":2,"width":300,"height":400}}}}})"));

    // A null rectangle is written as 0.
    aws->publishScreenFollow(QStringLiteral("p4"), QRectF());
    aws->jobs().advance(MvAwsManager::ScreenFollowDelayMs);
    QTRY_COMPARE(m_broker->published(topic).size(), 2);
    QCOMPARE(parsed(m_broker->published(topic).last()),
             parsed(R"({"state":{"desired":{"screen_follow":{"current_page_id":"p4","visible_rect":0}}}})"));
}

void TestMvAwsShadows::refreshCallsBackOnceWhenEveryReadEnded()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 5);
    m_broker->deliver(MvShadowDocuments::getAcceptedTopic(j.group(0)),
                      R"({"state":{"desired":{"shadow_group":[0,1,2]},"reported":{"host":"m9"}}})");
    QTRY_VERIFY(aws->subscribedTopics().contains(thingTopic(j.group(2), "update/delta")));
    QTRY_VERIFY(aws->subscribedTopics().contains(thingTopic(j.kind("collaboration"), "update/delta")));
    aws->jobs().advance(MvAwsManager::FetchTimeoutMs);
    // Group 0's fetch ended with its answer; the four kinds and groups 1 and 2 ran into the
    // timeout. 1 + 6 = 7 unsubscribes, so no fetch is open when the refresh begins.
    QTRY_COMPARE(m_broker->requests(QStringLiteral("unsubscribe")).size(), 7);

    // Group 1's answer topic is refused: that read ends at once, the others with their answers.
    m_broker->refusedTopics.insert(MvShadowDocuments::getAcceptedTopic(j.group(1)));
    int calls = 0;
    aws->refreshMemberlist([&calls] { ++calls; });
    // Seven gets came before (five at the join, two for groups 1 and 2). The refresh adds three:
    // groups 0 and 2 and the collaboration thing. Group 1 gets none, because its answer topic
    // could not be subscribed.
    QTRY_COMPARE(m_broker->requests(QStringLiteral("publish")).size(), 10);
    const QStringList gets = m_broker->requests(QStringLiteral("publish")).mid(7);
    QVERIFY(gets.contains(thingTopic(j.group(0), "get ")));
    QVERIFY(gets.contains(thingTopic(j.group(2), "get ")));
    QVERIFY(gets.contains(thingTopic(j.kind("collaboration"), "get ")));

    m_broker->deliver(MvShadowDocuments::getAcceptedTopic(j.group(0)),
                      R"({"state":{"desired":{"members":{"a":1}},"reported":{"host":"m9"}}})");
    m_broker->deliver(MvShadowDocuments::getAcceptedTopic(j.group(2)), R"({"state":{"desired":{"members":{"c":1}}}})");
    // This signal proves that group 2's answer has been handled, so the callback is now held back
    // by the collaboration read alone.
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("membersOnlineStateChanged {c=1}")));
    QTest::qWait(100);
    QCOMPARE(calls, 0);
    m_broker->deliver(MvShadowDocuments::getAcceptedTopic(j.kind("collaboration")),
                      R"({"state":{"desired":{"co_creation":{"a":1}}}})");
    QTRY_COMPARE(calls, 1);
    // Moves past the timeouts of the finished reads: one that still fired would end its read a
    // second time and call back again.
    aws->jobs().advance(MvAwsManager::FetchTimeoutMs);
    QTest::qWait(100);
    QCOMPARE(calls, 1);
}

void TestMvAwsShadows::refreshWithNothingToReadCallsBackAtOnce()
{
    // This manager never connected and has no room, so there is no read to wait for. The callback
    // still comes through the event loop, so callers can rely on refreshMemberlist returning
    // first.
    MvAwsManager aws;
    int calls = 0;
    aws.refreshMemberlist([&calls] { ++calls; });
    QCOMPARE(calls, 0);  // never inside the call
    QTRY_COMPARE(calls, 1);
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

// A room thing has exactly five non-empty fields separated by hyphens. The name becomes part of
// topics, where + and # would match other things and a slash would add a level. The last row has a
// valid name, so only its endpoint can cause the refusal.
void TestMvAwsShadows::refusesNamesThatAddressOtherThings_data()
{
    QTest::addColumn<QString>("roomThing");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("log");

    const QString loopback = QStringLiteral("127.0.0.1");
    QTest::newRow("four fields") << "varo-mvl-room-test" << loopback << "not a room thing name";
    QTest::newRow("six fields") << "varo-mvl-room-test-a-b" << loopback << "not a room thing name";
    QTest::newRow("empty field") << "varo-mvl--test-a" << loopback << "not a room thing name";
    QTest::newRow("wildcard +") << "varo-mvl-room-test-+" << loopback << "not a room thing name";
    QTest::newRow("wildcard #") << "varo-mvl-room-test-#" << loopback << "not a room thing name";
    QTest::newRow("topic level") << "varo-mvl-room-test-a/b" << loopback << "not a room thing name";
    QTest::newRow("foreign endpoint") << "varo-mvl-room-test-R1" << "iot.example.com" << "not an AWS IoT endpoint";
}

void TestMvAwsShadows::refusesNamesThatAddressOtherThings()
{
    QFETCH(QString, roomThing);
    QFETCH(QString, endpoint);
    QFETCH(QString, log);

    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_broker->port());
    IotMember member(uniqueRoomId(), QStringLiteral("m1"));
    // Authenticates without joining, so that the initIot call below is the only attempt to
    // connect.
    QVERIFY(member.authenticate());
    LogCapture capture;
    member.aws()->initIot(endpoint, roomThing + QStringLiteral("-m1-0"), roomThing);
    QVERIFY(!member.aws()->hasIotClient());
    QCOMPARE(capture.count(QStringLiteral("[FAIL] init AWS IoT refused, ") + log), 1);
    QTest::qWait(100);
    // The refusal must come before any network traffic: the broker is listening, yet sees no
    // client.
    QVERIFY(!m_broker->hasClient());
}

// With no test transport only host names under the AWS domains count. The lookalike rows place the
// domain in the middle or leave out the dot before it; the path, port and user rows are not bare
// host names. A test transport admits loopback, but no other host.
void TestMvAwsShadows::endpointsOutsideAwsAreRefused_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("testTransport");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ats endpoint") << "abc123-ats.iot.eu-west-1.amazonaws.com" << false << true;
    QTest::newRow("china") << "abc123.ats.iot.cn-north-1.amazonaws.com.cn" << false << true;
    QTest::newRow("suffix lookalike") << "iot.eu-west-1.amazonaws.com.evil.example" << false << false;
    QTest::newRow("prefix lookalike") << "evilamazonaws.com" << false << false;
    QTest::newRow("with a path") << "abc.iot.eu-west-1.amazonaws.com/x" << false << false;
    QTest::newRow("with a port") << "abc.iot.eu-west-1.amazonaws.com:8443" << false << false;
    QTest::newRow("with user info") << "user@abc.iot.eu-west-1.amazonaws.com" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("loopback in the product") << "127.0.0.1" << false << false;
    QTest::newRow("loopback with a test broker") << "127.0.0.1" << true << true;
    QTest::newRow("other host with a test broker") << "10.0.0.1" << true << false;
}

void TestMvAwsShadows::endpointsOutsideAwsAreRefused()
{
    QFETCH(QString, endpoint);
    QFETCH(bool, testTransport);
    QFETCH(bool, valid);
    if (testTransport)
        MvMqttTestSeam::setTransport(QStringLiteral("ws"), 1883);
    // A static check of the string and the seam; nothing connects, so the port given above need
    // not have a listener.
    QCOMPARE(MvAwsManager::isValidIotEndpoint(endpoint), valid);
}

void TestMvAwsShadows::lateCompletionsTouchNothingGone()
{
    // Released with requests waiting for their acknowledgements: the completions run later and
    // must find nothing of the manager.
    {
        // Leaving the scope as soon as the first subscribe is recorded destroys the manager while
        // requests are still in flight. The wait afterwards runs the event loop with the broker
        // alive, so that late completions really execute.
        Joined j(*m_broker);
        QVERIFY(j.joined);
        QTRY_VERIFY(!m_broker->requests(QStringLiteral("subscribe")).isEmpty());
    }
    QTest::qWait(200);

    // Disconnected while fetches wait for answers: a refresh still calls back, once.
    Joined j(*m_broker);
    QVERIFY(j.joined);
    QTRY_VERIFY(j.member.aws()->subscribedTopics().contains(thingTopic(j.group(0), "update/delta")));
    int calls = 0;
    // Refresh and disconnect follow each other without returning to the event loop, so no read can
    // finish normally. The disconnect has to end them, or the caller would wait forever.
    j.member.aws()->refreshMemberlist([&calls] { ++calls; });
    j.member.aws()->disconnect(false);
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("iotDisconnected")));
    QTRY_COMPARE(calls, 1);
    QTest::qWait(200);
    QCOMPARE(calls, 1);
}

void TestMvAwsShadows::lostConnectionEndsTheSession()
{
    Joined j(*m_broker);
    QVERIFY(j.joined);
    MvAwsManager *aws = j.member.aws();
    QTRY_VERIFY(!aws->subscribedTopics().isEmpty());
    // The broker ends the connection, not the manager. The manager must still clear its topics and
    // room, as it does when it disconnects itself.
    m_broker->closeConnection();
    QTRY_VERIFY(j.member.log()->events().contains(QStringLiteral("iotDisconnected")));
    QVERIFY(aws->subscribedTopics().isEmpty());
    QVERIFY(aws->roomThing().isEmpty());
    // The publishers are refused until the next connection.
    LogCapture log;
    // The refusal is logged inside the call, which is why the count can be checked without
    // waiting.
    aws->publishUserMark(true);
    QCOMPARE(log.count(QStringLiteral("Fail to publish: IoT is not connected")), 1);
}

MV_TEST_MAIN(TestMvAwsShadows)
#include "tst_mvawsshadows.moc"
