// The AWS manager's credentials and messaging against the AWS stand-in on loopback, which checks
// every signature: which signal an authentication ends with, releases while calls run, the FIFO
// then standard publish, long polling that hands messages on before deleting them, credentials
// that are never sent expired. (A refresh in the middle of room traffic and the logs of a room are
// tested with the room client, tests/app/network/rooms.)
#include "AwsStandIn.h"
#include "AwsSignalLog.h"
#include "AwsTestFixture.h"
#include "MvTestFamily.h"
#include "XDispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <atomic>  // for the job flags

namespace {

const QString FifoTopic = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room.fifo");
// The FIFO topic's name without ".fifo". The tests pass only the FIFO topic to publishFIFO() and
// expect the second publish to arrive here.
const QString StandardTopic = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room");
const QString Queue = QStringLiteral("https://sqs.eu-west-1.amazonaws.com/123456789012/member");
const QString IdToken = QStringLiteral("id-token-of-the-member");

// The room_id is expected back as the FIFO message group, and the sequence number "0" as replaced
// in the standard publish.
QString roomMessage(int n)
{
    return QStringLiteral(R"({"event":"addItems","room_id":"C1","n":%1,"sequence_number":"0"})").arg(n);
}

XDispatchPtr cloudQueue()
{
    return XDispatch::global(QStringLiteral("MvCloud"));
}

// Runs the job on the "MvCloud" queue (where blocking AWS calls belong) and waits for it.
bool onCloud(const std::function<void()> &job)
{
    // Shared with the job, so a job that ends after the wait timed out still writes to a living
    // flag. The wait keeps the test thread's event loop running, so queued signals are delivered
    // meanwhile.
    auto done = std::make_shared<std::atomic<bool>>(false);
    cloudQueue()->post(QStringLiteral("test job"), [job, done] {
        job();
        *done = true;
    });
    return QTest::qWaitFor([done] { return done->load(); }, 20000);
}

struct Fixture
{
    Fixture()
    {
        listening = standIn.listen();
        // The pool and the login come from the same reply that the manager is given later, so both
        // sides agree on them.
        standIn.setIdentityPool(certificateReply().value(QStringLiteral("cognito"))["info"]["IdentityPoolId"].toString(),
                                certificateReply().value(QStringLiteral("cognito"))["info"]["Logins"].toString(), IdToken);
        standIn.createTopic(FifoTopic);
        standIn.createTopic(StandardTopic);
        standIn.createQueue(Queue, 2);
        aws.setEndpointOverrideForTesting(standIn.url());
    }

    // The jobs that still use the manager end first.
    ~Fixture() { cloudQueue()->wait(30000); }

    // The room server's identity settings, then the authentication on "MvCloud".
    void loadServerInfo()
    {
        aws.setServerInfo(certificateReply(IdToken).value(QStringLiteral("cognito")).toObject());
        cloudQueue()->post(QStringLiteral("auth"), [this] { aws.auth(false); });
    }

    bool authenticate()
    {
        if (!listening)
            return false;
        loadServerInfo();
        return QTest::qWaitFor([this] { return log->count(QStringLiteral("authFinished")) > 0; }, 10000)
               && log->events().contains(QStringLiteral("authFinished true"));
    }

    // Members are destroyed in reverse order, so the manager goes before the server it talks to.
    // The log needs the manager already constructed and belongs to it as a child.
    AwsStandIn standIn;
    MvAwsManager aws;
    AwsSignalLog *log = new AwsSignalLog(&aws);
    bool listening = false;
};

}  // namespace

// Each test builds its own Fixture, so requests, credentials and queued messages do not carry over
// from one to the next.
class TestMvAwsManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void authEndsWithOneSignal_data();
    void authEndsWithOneSignal();
    void authWithEmptyServerInfo();
    void releaseWaitsForRunningAuth();
    void staleRetryKeepsNewerClient();
    void publishesFifoThenNumberedStandard();
    void sequenceNumbersBeyond64Bits();
    void failedPublishesCallNothing_data();
    void failedPublishesCallNothing();
    void expiredCredentialsAreNeverSent();
    void receivesInOrderThenDeletes();
    void emptyAndConcurrentReceives();
    void releasedReceiveStillHandsOn();
    void failedDeleteEntriesAreLogged();
};

// Four outcomes for each of the two kinds of authentication, eight rows in all. A refused GetId
// ends the sequence before the credentials are asked for, so it expects no getCredentials line in
// the log; the two failures in the credentials step expect one each.
void TestMvAwsManager::authEndsWithOneSignal_data()
{
    QTest::addColumn<bool>("isRefresh");
    QTest::addColumn<QString>("failing");  // the action that fails, or "expired"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("credentialLogs");

    for (const bool refresh : {false, true}) {
        const char *kind = refresh ? "refresh" : "first";
        QTest::addRow("%s, success", kind) << refresh << QString() << true << 0;
        QTest::addRow("%s, GetId refused", kind) << refresh << "GetId" << false << 0;
        QTest::addRow("%s, credentials refused", kind) << refresh << "GetCredentialsForIdentity" << false << 1;
        QTest::addRow("%s, credentials expired on arrival", kind) << refresh << "expired" << false << 1;
    }
}

void TestMvAwsManager::authEndsWithOneSignal()
{
    QFETCH(bool, isRefresh);
    QFETCH(QString, failing);
    QFETCH(bool, ok);
    QFETCH(int, credentialLogs);

    Fixture f;
    QVERIFY(f.listening);
    if (failing == QLatin1String("expired")) {
        // The service itself answers normally here; only the expiry time, a minute in the past,
        // makes the credentials useless.
        f.standIn.setCredentialsExpiration(QDateTime::currentDateTimeUtc().addSecs(-60));
    } else if (!failing.isEmpty()) {
        AwsStandIn::Fault fault;
        fault.action = failing;
        fault.status = 400;
        fault.errorCode = QStringLiteral("NotAuthorizedException");
        fault.errorMessage = QStringLiteral("Invalid login token.");
        f.standIn.injectFault(fault);
    }
    LogCapture log;
    f.aws.setServerInfo(certificateReply(IdToken)[QStringLiteral("cognito")].toObject());
    QVERIFY(onCloud([&] { f.aws.auth(isRefresh); }));
    // Leaves time for a surplus signal to show up. The comparison below takes the whole event
    // list, so a second signal, or one of the other kind, fails the test.
    QTest::qWait(50);

    const QString signal = isRefresh ? QStringLiteral("refreshTokenFinished") : QStringLiteral("authFinished");
    QCOMPARE(f.log->events(), QStringList{signal + (ok ? " true" : " false")});
    QCOMPARE(f.aws.hasUsableCredentials(), ok);
    QCOMPARE(log.count(QStringLiteral("[FAIL] getCredentials failed, error:")), credentialLogs);
    if (failing == QLatin1String("GetCredentialsForIdentity"))
        QCOMPARE(log.count(QStringLiteral("Invalid login token.")), 1);
}

// Leaves out setServerInfo(). The manager is still expected to send GetId once, with blank
// identity settings, and to report the failure through the usual signal instead of staying silent.
void TestMvAwsManager::authWithEmptyServerInfo()
{
    Fixture f;
    QVERIFY(f.listening);
    LogCapture log;
    QVERIFY(onCloud([&] { f.aws.auth(false); }));
    QTRY_COMPARE(f.log->events(), QStringList{"authFinished false"});
    const QList<AwsStandIn::LoggedRequest> requests = f.standIn.requestLog(QStringLiteral("GetId"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().json.value(QStringLiteral("IdentityPoolId")).toString(), QString());
    QCOMPARE(requests.first().json.value(QStringLiteral("Logins")).toObject(), (QJsonObject{{QString(), QString()}}));
    QCOMPARE(log.count(QStringLiteral("getCredentials")), 0);
}

// Checks that a release asked for during an authentication is put off and tried again every
// RetryDelayMs until the job has ended. The manual clock makes these retries happen only when the
// test advances it, while the slow reply runs in real time.
void TestMvAwsManager::releaseWaitsForRunningAuth()
{
    Fixture f;
    QVERIFY(f.listening);
    MvAwsManager *aws = &f.aws;
    aws->jobs().useManualClock();
    AwsStandIn::Fault slow;
    slow.action = QStringLiteral("GetCredentialsForIdentity");
    // Only delayed, not failed: the authentication still succeeds, but stays busy long enough for
    // the release and the first retry to fall inside it.
    slow.delayMs = 1500;
    f.standIn.injectFault(slow);
    f.loadServerInfo();
    // Once GetId has been seen, the job is certainly under way, so the release below cannot come
    // before it.
    QVERIFY(f.standIn.waitForRequests(QStringLiteral("GetId"), 1));

    aws->disconnect(false);
    QVERIFY(aws->hasIdentityClient());
    aws->jobs().advance(MvAwsManager::RetryDelayMs);
    QVERIFY(aws->hasIdentityClient());  // still running: retried again
    QTRY_COMPARE(f.log->events(), QStringList{"authFinished true"});
    QVERIFY(onCloud([] {}));  // the authentication's job has returned
    // The retry above found the manager busy and scheduled the next one a full delay later. One
    // millisecond short of that the client must still exist; the last millisecond releases it.
    aws->jobs().advance(MvAwsManager::RetryDelayMs - 1);
    QVERIFY(aws->hasIdentityClient());
    aws->jobs().advance(1);
    QVERIFY(!aws->hasIdentityClient());
    // Twice with nothing running: harmless.
    aws->disconnect(false);
    aws->disconnect(false);
    QVERIFY(!aws->hasSnsClient() && !aws->hasSqsClient() && !aws->hasIdentityClient());
}

// A put-off release leaves a retry pending. If a later call releases the client first and a new
// one is created, that old retry must not take the new client away.
void TestMvAwsManager::staleRetryKeepsNewerClient()
{
    Fixture f;
    QVERIFY(f.authenticate());
    MvAwsManager *aws = &f.aws;
    aws->jobs().useManualClock();
    AwsStandIn::Fault slow;
    slow.action = QStringLiteral("Publish");
    slow.target = FifoTopic;
    slow.delayMs = 1500;
    f.standIn.injectFault(slow);

    // A release while the publish runs is put off...
    auto published = std::make_shared<std::atomic<bool>>(false);
    cloudQueue()->post(QStringLiteral("publish"), [aws, published] {
        aws->publishFIFO(FifoTopic, roomMessage(1), [](const QString &) {});
        *published = true;
    });
    // Gives the posted job time to send its request; the reply is held for 1500 ms, so the release
    // falls while the publish is running.
    QTest::qWait(500);  // the publish waits for its answer
    aws->disconnectSns();
    QVERIFY(aws->hasSnsClient());
    QTRY_VERIFY(published->load());
    // ...then done at once by a later release; a new client is made for the next period.
    aws->disconnectSns();
    QVERIFY(!aws->hasSnsClient());
    aws->initSnsClient();
    QVERIFY(aws->hasSnsClient());
    // Four delays are more than the pending retry needs to come due, so a client that survives
    // them was deliberately left alone.
    aws->jobs().advance(MvAwsManager::RetryDelayMs * 4);
    QVERIFY(aws->hasSnsClient());
}

// Each message is published twice, first to the FIFO topic and then, with the sequence number from
// that reply, to the standard topic. Two messages therefore log four requests: FIFO at 0 and 2,
// standard at 1 and 3.
void TestMvAwsManager::publishesFifoThenNumberedStandard()
{
    Fixture f;
    QVERIFY(f.authenticate());
    QStringList sequenceNumbers;
    QVERIFY(onCloud([&] {
        for (int n = 1; n <= 2; ++n)
            f.aws.publishFIFO(FifoTopic, roomMessage(n), [&](const QString &sn) { sequenceNumbers.append(sn); });
    }));
    QCOMPARE(sequenceNumbers.size(), 2);
    // All numbers have the same width of 20 digits, which is what makes the string comparison
    // below agree with the numeric order.
    QCOMPARE(sequenceNumbers[0].size(), 20);
    QVERIFY(sequenceNumbers[0] < sequenceNumbers[1]);

    const QList<AwsStandIn::LoggedRequest> publishes = f.standIn.requestLog(QStringLiteral("Publish"));
    QCOMPARE(publishes.size(), 4);
    const AwsStandIn::LoggedRequest &fifo = publishes[0];
    QCOMPARE(fifo.target, FifoTopic);
    QCOMPARE(fifo.fields.value(QStringLiteral("Message")), roomMessage(1));
    QCOMPARE(fifo.fields.value(QStringLiteral("MessageGroupId")), QStringLiteral("C1"));
    QVERIFY(!fifo.fields.value(QStringLiteral("MessageDeduplicationId")).isEmpty());
    // SNS drops a FIFO message whose deduplication id it has seen recently, so two messages need
    // different ids.
    QVERIFY(publishes[2].fields.value(QStringLiteral("MessageDeduplicationId"))
            != fifo.fields.value(QStringLiteral("MessageDeduplicationId")));

    const AwsStandIn::LoggedRequest &standard = publishes[1];
    QCOMPARE(standard.target, StandardTopic);
    // A group id belongs to the FIFO publish. The standard one must also carry neither attributes
    // nor a subject, which the loop checks by field name because attribute fields have numbered
    // names.
    QVERIFY(!standard.fields.contains(QStringLiteral("MessageGroupId")));
    for (auto it = standard.fields.begin(); it != standard.fields.end(); ++it)
        QVERIFY2(!it.key().startsWith(QLatin1String("MessageAttributes")) && it.key() != QLatin1String("Subject"),
                 qPrintable(it.key()));
    // The body with its sequence number replaced (compared parsed: keys are re-ordered).
    QJsonObject expected = QJsonDocument::fromJson(roomMessage(1).toUtf8()).object();
    expected.insert(QStringLiteral("sequence_number"), sequenceNumbers[0]);
    QCOMPARE(QJsonDocument::fromJson(standard.fields.value(QStringLiteral("Message")).toUtf8()).object(), expected);
    QCOMPARE(f.standIn.requestLog().last().status, 200);
}

// 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. A larger sequence number
// survives only if it is handled as text all the way from the reply into the standard message.
void TestMvAwsManager::sequenceNumbersBeyond64Bits()
{
    Fixture f;
    f.standIn.setSequenceMode(AwsStandIn::SequenceMode::Above64Bits);
    QVERIFY(f.authenticate());
    QString sequenceNumber;
    QVERIFY(onCloud([&] {
        f.aws.publishFIFO(FifoTopic, roomMessage(1), [&](const QString &sn) { sequenceNumber = sn; });
    }));
    QVERIFY2(sequenceNumber.size() >= 20 && sequenceNumber > QStringLiteral("18446744073709551615"),
             qPrintable(sequenceNumber));
    const QJsonObject body = QJsonDocument::fromJson(
        f.standIn.requestLog(QStringLiteral("Publish")).last().fields.value(QStringLiteral("Message")).toUtf8()).object();
    QCOMPARE(body.value(QStringLiteral("sequence_number")).toString(), sequenceNumber);
}

// The publishes column counts the requests made up to and including the failing one: a FIFO
// failure stops after 1, while a standard failure comes after a FIFO success and makes 2. A FIFO
// reply with status 200 also counts as failed when it has no readable sequence number.
void TestMvAwsManager::failedPublishesCallNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("rawBody");
    QTest::addColumn<int>("publishes");
    QTest::addColumn<QString>("log");

    QTest::newRow("FIFO refused") << FifoTopic << 400 << QByteArray() << 1 << "[FAIL] publish FIFO failed, error:";
    QTest::newRow("FIFO reply without sequence number")
        << FifoTopic << 200
        << QByteArray("<PublishResponse><PublishResult><MessageId>m-1</MessageId></PublishResult></PublishResponse>")
        << 1 << "[FAIL] publish FIFO failed, error:";
    QTest::newRow("FIFO reply broken") << FifoTopic << 200 << QByteArray("<PublishResponse><Publ") << 1
                                       << "[FAIL] publish FIFO failed, error:";
    QTest::newRow("standard refused") << StandardTopic << 500 << QByteArray() << 2
                                      << "[FAIL] publish standard failed, error:";
}

void TestMvAwsManager::failedPublishesCallNothing()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, rawBody);
    QFETCH(int, publishes);
    QFETCH(QString, log);

    Fixture f;
    QVERIFY(f.authenticate());
    AwsStandIn::Fault fault;
    fault.action = QStringLiteral("Publish");
    fault.target = target;
    fault.status = status;
    fault.errorCode = QStringLiteral("InternalError");
    fault.errorMessage = QStringLiteral("injected");
    fault.rawBody = rawBody;
    // Rows without a body of their own get the error code and message set above.
    fault.useRawBody = !rawBody.isEmpty();
    f.standIn.injectFault(fault);

    LogCapture capture;
    int calls = 0;
    QVERIFY(onCloud([&] { f.aws.publishFIFO(FifoTopic, roomMessage(1), [&](const QString &) { ++calls; }); }));
    // The callback must stay silent even in the last row, where the FIFO publish went through, so
    // a call means that both publishes succeeded.
    QCOMPARE(calls, 0);
    QCOMPARE(f.standIn.requestLog(QStringLiteral("Publish")).size(), publishes);
    QCOMPARE(capture.count(log), 1);
    // Every publish before the failing one logs a success: 0 in the FIFO rows, 1 in the standard
    // row.
    QCOMPARE(capture.count(QStringLiteral("Publish message success")), publishes - 1);
    // The client is free again: a release now is immediate.
    f.aws.disconnectSns();
    QVERIFY(!f.aws.hasSnsClient());
}

// Covers credentials that run out after the clients were made, so the check has to happen when a
// request is about to be sent and not only when a client is built.
void TestMvAwsManager::expiredCredentialsAreNeverSent()
{
    Fixture f;
    // Long enough to authenticate and create both clients, short enough to wait out.
    f.standIn.setCredentialsExpiration(QDateTime::currentDateTimeUtc().addMSecs(1500));
    QVERIFY(f.authenticate());
    f.aws.initSqsClient();
    f.aws.initSnsClient();
    QVERIFY(f.aws.hasSqsClient() && f.aws.hasSnsClient());
    QTRY_VERIFY_WITH_TIMEOUT(!f.aws.hasUsableCredentials(), 5000);

    LogCapture log;
    // Drops the authentication's own requests, so an empty log afterwards proves that nothing went
    // out.
    f.standIn.clearRequestLog();
    int calls = 0;
    QVERIFY(onCloud([&] {
        f.aws.publishFIFO(FifoTopic, roomMessage(1), [&](const QString &) { ++calls; });
        f.aws.receiveMessage(Queue);
    }));
    // A receive does not wait for its answer, so a request sent by mistake gets time to arrive
    // before the log is checked.
    QTest::qWait(200);
    QCOMPARE(calls, 0);
    QVERIFY(f.standIn.requestLog().isEmpty());
    QCOMPARE(log.count(QStringLiteral("[FAIL] publish FIFO failed, error: the credentials are expired")), 1);
    QCOMPARE(log.count(QStringLiteral("[FAIL] receive message refused")), 1);

    // Reset credentials build no client: nothing is sent either.
    f.aws.resetCredentials();
    f.aws.disconnect(true);
    QVERIFY(onCloud([&] { f.aws.publishFIFO(FifoTopic, roomMessage(2), [&](const QString &) { ++calls; }); }));
    QCOMPARE(calls, 0);
    QVERIFY(f.standIn.requestLog().isEmpty());
    QVERIFY(!f.aws.hasSnsClient());
}

// Ten messages fit one receive, as 10 is the most SQS hands out per call. They must come as a
// single signal with the bodies in order, and the delete batch must name the same message ids in
// the same order.
void TestMvAwsManager::receivesInOrderThenDeletes()
{
    Fixture f;
    QVERIFY(f.authenticate());
    QStringList ids;
    QStringList bodies;
    for (int n = 0; n < 10; ++n) {
        bodies.append(QStringLiteral("body %1").arg(n));
        ids.append(f.standIn.sendMessage(Queue, bodies.last()));
    }
    f.aws.initSqsClient();
    QVERIFY(onCloud([&] { f.aws.receiveMessage(Queue); }));
    QTRY_COMPARE(f.log->count(QStringLiteral("sqsMessageReceived")), 1);
    QCOMPARE(f.log->events().filter(QStringLiteral("sqsMessageReceived")), QStringList{"sqsMessageReceived 10"});
    QCOMPARE(f.log->receivedBodies(), bodies);

    QVERIFY(f.standIn.waitForRequests(QStringLiteral("DeleteMessageBatch"), 1));
    const QJsonArray entries = f.standIn.requestLog(QStringLiteral("DeleteMessageBatch")).first().json.value(QStringLiteral("Entries")).toArray();
    QStringList deletedIds;
    for (const QJsonValue &entry : entries)
        deletedIds.append(entry.toObject().value(QStringLiteral("Id")).toString());
    QCOMPARE(deletedIds, ids);
    QTRY_COMPARE(f.standIn.queueSize(Queue), 0);
    const AwsStandIn::LoggedRequest receive = f.standIn.requestLog(QStringLiteral("ReceiveMessage")).first();
    QCOMPARE(receive.json.value(QStringLiteral("MaxNumberOfMessages")).toInt(), 10);
    // Three seconds of long polling; the timeouts in the next test are chosen around this value.
    QCOMPARE(receive.json.value(QStringLiteral("WaitTimeSeconds")).toInt(), 3);
}

void TestMvAwsManager::emptyAndConcurrentReceives()
{
    Fixture f;
    QVERIFY(f.authenticate());
    f.aws.initSqsClient();
    QVERIFY(onCloud([&] {
        f.aws.receiveMessage(Queue);
        // One in flight: another call does nothing, even for another queue.
        f.aws.receiveMessage(Queue + QStringLiteral("-other"));
    }));
    // The job has already returned while the server still holds the poll, which shows that
    // receiveMessage() does not block the queue.
    QTRY_COMPARE(f.standIn.waitingReceives(), 1);
    // The limit of 6 seconds leaves room for the full 3-second poll to run out without a message.
    QVERIFY(f.standIn.waitForRequests(QStringLiteral("ReceiveMessage"), 1, 6000));  // ends empty
    QTest::qWait(200);
    QCOMPARE(f.standIn.requestLog(QStringLiteral("ReceiveMessage")).size(), 1);
    QCOMPARE(f.log->count(QStringLiteral("sqsMessageReceived")), 0);
    QVERIFY(f.standIn.requestLog(QStringLiteral("DeleteMessageBatch")).isEmpty());
    // The next tick polls again, and a message arriving wakes it at once.
    QVERIFY(onCloud([&] { f.aws.receiveMessage(Queue); }));
    // The message is sent only once the poll is being held, so it has to wake a running request
    // and cannot be found at its start.
    QTRY_COMPARE(f.standIn.waitingReceives(), 1);
    f.standIn.sendMessage(Queue, QStringLiteral("late"));
    // Two seconds is less than the 3-second poll, so merely waiting for the poll to expire would
    // fail.
    QTRY_COMPARE_WITH_TIMEOUT(f.log->receivedBodies(), QStringList{"late"}, 2000);
}

// A receive that is already running survives the release of its client: the message it gets is
// still handed on, but no delete is sent for it.
void TestMvAwsManager::releasedReceiveStillHandsOn()
{
    Fixture f;
    QVERIFY(f.authenticate());
    MvAwsManager *aws = &f.aws;
    aws->initSqsClient();
    QVERIFY(onCloud([&] { aws->receiveMessage(Queue); }));
    QTRY_COMPARE(f.standIn.waitingReceives(), 1);
    // The refresh releases the client under the running receive, which then gets a message.
    aws->resetCredentials();
    aws->disconnect(true);
    // The SQS client is gone at once although a receive is in progress, unlike the SNS and
    // identity clients, whose release is put off while they are busy.
    QVERIFY(!aws->hasSqsClient());
    f.standIn.sendMessage(Queue, QStringLiteral("during the refresh"));
    QTRY_COMPARE(f.log->receivedBodies(), QStringList{"during the refresh"});
    // Time for a wrongly sent delete to reach the server before its absence is checked.
    QTest::qWait(200);
    QVERIFY(f.standIn.requestLog(QStringLiteral("DeleteMessageBatch")).isEmpty());
    // Not deleted: the queue offers it again once its visibility timeout passed.
    QCOMPARE(f.standIn.queueSize(Queue), 1);
}

// The batch delete can fail for single entries. Both bodies are still delivered, one failure is
// logged with the id of the message concerned, and only that message stays in the queue.
void TestMvAwsManager::failedDeleteEntriesAreLogged()
{
    Fixture f;
    QVERIFY(f.authenticate());
    const QString kept = f.standIn.sendMessage(Queue, QStringLiteral("a"));
    f.standIn.sendMessage(Queue, QStringLiteral("b"));
    f.standIn.failDeleteOf(kept);
    LogCapture log;
    f.aws.initSqsClient();
    QVERIFY(onCloud([&] { f.aws.receiveMessage(Queue); }));
    QTRY_COMPARE(f.log->receivedBodies().size(), 2);
    // Waits for the first failure line of any message; the next check then makes sure that it
    // names the right one.
    QTRY_COMPARE(log.count(QStringLiteral("[FAIL] fail to delete MessageId:")), 1);
    QCOMPARE(log.count(QStringLiteral("[FAIL] fail to delete MessageId: ") + kept), 1);
    QCOMPARE(f.standIn.queueSize(Queue), 1);
}

MV_TEST_MAIN(TestMvAwsManager)
#include "tst_mvawsmanager.moc"
