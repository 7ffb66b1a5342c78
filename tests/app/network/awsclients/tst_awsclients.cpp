// The AWS clients (Cognito Identity, SNS, SQS) against the loopback stand-in: the calls and
// fields they send, the services' errors, malformed replies, refusals before anything is sent,
// long polling and deletes, threads, TLS with the test CA, and what reaches the logs.
#include "AwsClientFixture.h"
#include "AwsLogCapture.h"
#include "MvAwsCognitoClient.h"
#include "MvAwsHttp.h"
#include "MvAwsSnsClient.h"
#include "MvAwsSqsClient.h"
#include "MvTestFamily.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>  // for std::atomic
#include <memory>  // for std::shared_ptr

using ClientFixture = AwsClientFixture;

namespace {

const QString Pool = QStringLiteral("eu-west-1:0f1e2d3c-pool");
const QString Provider = QStringLiteral("cognito-idp.eu-west-1.amazonaws.com/eu-west-1_Room");
const QString ClientIdToken = QStringLiteral("eyJraWQiOiJ0ZXN0In0.eyJzdWIiOiJtMSJ9.c2lnbmF0dXJl");
const QString RoomMessage = QStringLiteral("{\"event\":\"addItems\",\"room_id\":\"C1\"}");

QString topic()
{
    return QString::fromLatin1(ClientFixture::TopicArn);
}

QString queue()
{
    return QString::fromLatin1(ClientFixture::QueueUrl);
}

MvAwsSnsClient::PublishRequest fifoRequest(const QString &dedupId,
                                           const QString &message = RoomMessage)
{
    return {topic(), message, QStringLiteral("C1"), dedupId};
}

// Completion of an asynchronous call, waited for on the test thread.
template <typename Result>
struct Completion
{
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Result> result = std::make_shared<Result>();
    std::shared_ptr<std::atomic<bool>> onNetworkThread = std::make_shared<std::atomic<bool>>(false);

    std::function<void(const Result &)> handler() const
    {
        return [done = done, result = result, onNetworkThread = onNetworkThread](const Result &r) {
            *result = r;
            *onNetworkThread = MvAwsHttp::isNetworkThread();
            *done = true;
        };
    }
    bool wait(int ms = 10000) const
    {
        QDeadlineTimer deadline(ms);
        while (!*done && !deadline.hasExpired())
            QTest::qWait(5);
        return *done;
    }
};

}  // namespace

class TestAwsClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture.reset(new ClientFixture);
        QVERIFY(m_fixture->start());
        m_fixture->standIn().setIdentityPool(Pool, Provider, ClientIdToken);
    }

    void cleanup()
    {
        m_fixture.reset();
    }

    // ---- configuration ----

    void regionalEndpoints_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("eu") << "eu-west-1" << "https://sqs.eu-west-1.amazonaws.com/";
        QTest::newRow("gov") << "us-gov-west-1" << "https://sqs.us-gov-west-1.amazonaws.com/";
        QTest::newRow("china") << "cn-north-1" << "https://sqs.cn-north-1.amazonaws.com.cn/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("upper case") << "EU-WEST-1" << "";
        QTest::newRow("other host") << "eu-west-1.example.org" << "";
        QTest::newRow("path") << "eu-west-1/x" << "";
        QTest::newRow("user info") << "a@eu-west-1" << "";
        QTest::newRow("no number") << "eu-west" << "";
    }

    void regionalEndpoints()
    {
        QFETCH(QString, region);
        QFETCH(QString, endpoint);
        MvAwsClientConfiguration configuration;
        configuration.region = region;
        QCOMPARE(configuration.endpoint(QStringLiteral("sqs")).toString(), endpoint);
    }

    // Nothing leaves for a host made of a bad region, nor with missing or expired credentials.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("region");
        // 0 valid, 1 empty, 2 expired, 3 key id with a line break, 4 token with a line break,
        // 5 key id with DEL
        QTest::addColumn<int>("credentialsState");
        QTest::addColumn<QString>("code");
        QTest::newRow("bad region") << "eu-west-1.example.org" << 0 << "InvalidConfiguration";
        QTest::newRow("empty region") << "" << 0 << "InvalidConfiguration";
        QTest::newRow("no credentials") << "eu-west-1" << 1 << "MissingCredentials";
        QTest::newRow("expired credentials") << "eu-west-1" << 2 << "ExpiredCredentials";
        QTest::newRow("key id injecting a header") << "eu-west-1" << 3 << "InvalidCredentials";
        QTest::newRow("token injecting a header") << "eu-west-1" << 4 << "InvalidCredentials";
        QTest::newRow("key id with DEL") << "eu-west-1" << 5 << "InvalidCredentials";
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, region);
        QFETCH(int, credentialsState);
        QFETCH(QString, code);
        MvAwsClientConfiguration configuration = m_fixture->configuration();
        configuration.region = region;
        if (region != m_fixture->standIn().region())
            configuration.setEndpointOverride(QUrl());  // the region names the host
        MvAwsCredentials credentials = m_fixture->issueCredentials();
        if (credentialsState == 1)
            credentials.clear();
        if (credentialsState == 2)
            credentials.expiration = QDateTime::currentDateTimeUtc().addSecs(-1);
        if (credentialsState == 3)
            credentials.accessKeyId += QStringLiteral("\r\nX-Injected: 1");
        if (credentialsState == 4)
            credentials.sessionToken += QStringLiteral("\nX-Injected: 1");
        if (credentialsState == 5)
            credentials.accessKeyId += QChar(0x7F);

        AwsLogCapture log;
        const MvAwsSnsClient sns(configuration, credentials);
        const auto published = ClientFixture::offMain([&] { return sns.publish(fifoRequest("d1")); });
        QCOMPARE(published.outcome.errorCode, code);
        const MvAwsSqsClient sqs(configuration, credentials);
        Completion<MvAwsSqsClient::ReceiveResult> received;
        sqs.receiveMessageAsync({queue(), 10, 0}, received.handler());
        QVERIFY(received.wait());
        QCOMPARE(received.result->outcome.errorCode, code);
        QCOMPARE(log.tagged(QStringLiteral("[FAIL]")).size(), 2);
        QTest::qWait(50);
        QVERIFY(m_fixture->standIn().requestLog().isEmpty());
    }

    // ---- Cognito Identity ----

    void cognito_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("faultAction");
        QTest::addColumn<int>("faultKind");  // 0 none, 1 status 500, 2 drop, 3 raw body
        QTest::addColumn<QByteArray>("rawBody");
        QTest::addColumn<QString>("getIdCode");
        QTest::addColumn<QString>("credentialsCode");

        QTest::newRow("success") << Pool << Provider << ClientIdToken << "" << 0 << QByteArray() << ""
                                 << "";
        QTest::newRow("wrong id token") << Pool << Provider << "other" << "" << 0 << QByteArray()
                                        << "NotAuthorizedException" << "";
        QTest::newRow("unknown pool") << "eu-west-1:none" << Provider << ClientIdToken << "" << 0
                                      << QByteArray() << "ResourceNotFoundException" << "";
        QTest::newRow("empty server info") << "" << "" << "" << "" << 0 << QByteArray()
                                           << "ResourceNotFoundException" << "";
        QTest::newRow("service error") << Pool << Provider << ClientIdToken << "GetId" << 1
                                       << QByteArray() << "InternalErrorException" << "";
        QTest::newRow("dropped connection") << Pool << Provider << ClientIdToken << "GetId" << 2
                                            << QByteArray() << "NetworkError" << "";
        QTest::newRow("broken JSON") << Pool << Provider << ClientIdToken << "GetId" << 3
                                     << QByteArray("{\"IdentityId\":") << "MalformedReply" << "";
        QTest::newRow("no IdentityId") << Pool << Provider << ClientIdToken << "GetId" << 3
                                       << QByteArray("{}") << "MalformedReply" << "";
        QTest::newRow("credentials error") << Pool << Provider << ClientIdToken
                                           << "GetCredentialsForIdentity" << 1 << QByteArray()
                                           << "" << "InternalErrorException";
        QTest::newRow("no Credentials") << Pool << Provider << ClientIdToken
                                        << "GetCredentialsForIdentity" << 3
                                        << QByteArray("{\"IdentityId\":\"x\"}") << ""
                                        << "MalformedReply";
        QTest::newRow("Expiration as text")
            << Pool << Provider << ClientIdToken << "GetCredentialsForIdentity" << 3
            << QByteArray("{\"Credentials\":{\"AccessKeyId\":\"A\",\"SecretKey\":\"S\","
                          "\"SessionToken\":\"T\",\"Expiration\":\"soon\"}}")
            << "" << "MalformedReply";
    }

    void cognito()
    {
        QFETCH(QString, pool);
        QFETCH(QString, provider);
        QFETCH(QString, token);
        QFETCH(QString, faultAction);
        QFETCH(int, faultKind);
        QFETCH(QByteArray, rawBody);
        QFETCH(QString, getIdCode);
        QFETCH(QString, credentialsCode);

        AwsStandIn &standIn = m_fixture->standIn();
        if (faultKind > 0) {
            AwsStandIn::Fault fault;
            fault.action = faultAction;
            fault.status = faultKind == 1 ? 500 : 0;
            fault.errorCode = QStringLiteral("InternalErrorException");
            fault.drop = faultKind == 2;
            // The network layer re-sends once on a dropped connection: drop every attempt.
            fault.times = faultKind == 2 ? -1 : 1;
            fault.useRawBody = faultKind == 3;
            fault.rawBody = rawBody;
            standIn.injectFault(fault);
        }
        AwsLogCapture log;
        const MvAwsCognitoClient client(m_fixture->configuration());
        const MvAwsCognitoClient::Logins logins{{provider, token}};
        const auto id = ClientFixture::offMain([&] { return client.getId(pool, logins); });
        QCOMPARE(id.outcome.errorCode, getIdCode);
        const QList<AwsStandIn::LoggedRequest> getIds = standIn.requestLog(QStringLiteral("GetId"));
        // A dropped connection is tried once more before the call fails.
        QCOMPARE(getIds.size(), faultKind == 2 ? 2 : 1);
        // Unsigned, with exactly the pool and the one Logins entry.
        QVERIFY(!getIds.first().headers.contains("authorization"));
        QCOMPARE(getIds.first().json,
                 (QJsonObject{{QStringLiteral("IdentityPoolId"), pool},
                              {QStringLiteral("Logins"), QJsonObject{{provider, token}}}}));
        const int malformed = (getIdCode == QLatin1String("MalformedReply")
                               || credentialsCode == QLatin1String("MalformedReply")) ? 1 : 0;
        if (!id.outcome.ok) {
            QCOMPARE(log.tagged(QStringLiteral("[FAIL]")).size(), malformed);
            return;
        }

        const auto result =
            ClientFixture::offMain([&] { return client.getCredentialsForIdentity(id.identityId, logins); });
        QCOMPARE(result.outcome.errorCode, credentialsCode);
        QCOMPARE(log.tagged(QStringLiteral("[FAIL]")).size(), malformed);
        if (!result.outcome.ok) {
            QVERIFY(result.credentials.isEmpty());
            return;
        }
        const AwsStandIn::IssuedCredentials issued = standIn.issuedCredentials().first();
        QCOMPARE(result.credentials.accessKeyId, issued.accessKeyId);
        QCOMPARE(result.credentials.secretKey, issued.secretKey);
        QCOMPARE(result.credentials.sessionToken, issued.sessionToken);
        QCOMPARE(result.credentials.expiration, issued.expiration);
        QCOMPARE(result.credentials.expiration.timeSpec(), Qt::UTC);
        QVERIFY(result.credentials.isUsable());
    }

    // An expiry the service dates in the past gives credentials that are never used.
    void credentialsIssuedExpired()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        standIn.setCredentialsExpiration(QDateTime::currentDateTimeUtc().addSecs(-60));
        const MvAwsCognitoClient client(m_fixture->configuration());
        const MvAwsCognitoClient::Logins logins{{Provider, ClientIdToken}};
        const auto result = ClientFixture::offMain([&] {
            return client.getCredentialsForIdentity(client.getId(Pool, logins).identityId, logins);
        });
        QVERIFY(result.outcome.ok);
        QVERIFY(result.credentials.isExpired());
        QVERIFY(!result.credentials.isUsable());
    }

    // ---- SNS ----

    void publishFifoThenStandard()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        standIn.subscribe(topic(), queue());
        const MvAwsSnsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto first = ClientFixture::offMain([&] { return client.publish(fifoRequest("d1")); });
        const auto second = ClientFixture::offMain([&] { return client.publish(fifoRequest("d2")); });
        QVERIFY2(first.outcome.ok, qPrintable(first.outcome.describe()));
        QVERIFY(second.outcome.ok);
        QCOMPARE(first.sequenceNumber.size(), 20);
        QVERIFY(second.sequenceNumber > first.sequenceNumber);
        QVERIFY(!first.messageId.isEmpty());

        const QString numbered = QStringLiteral("{\"event\":\"addItems\",\"room_id\":\"C1\","
                                                "\"sequence_number\":\"%1\"}")
                                     .arg(first.sequenceNumber);
        const auto standard = ClientFixture::offMain([&] {
            return client.publish({MvAwsSnsClient::standardTopicArn(topic()), numbered, {}, {}});
        });
        QVERIFY(standard.outcome.ok);
        QVERIFY(standard.sequenceNumber.isEmpty());

        // Exactly the fields the service needs, no attributes or subject.
        const QList<AwsStandIn::LoggedRequest> log = standIn.requestLog(QStringLiteral("Publish"));
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].fields.keys(),
                 (QStringList{"Action", "Message", "MessageDeduplicationId", "MessageGroupId",
                              "TopicArn", "Version"}));
        QCOMPARE(log[0].fields.value("Message"), RoomMessage);
        QCOMPARE(log[0].fields.value("MessageGroupId"), QStringLiteral("C1"));
        QCOMPARE(log[2].fields.keys(), (QStringList{"Action", "Message", "TopicArn", "Version"}));
        QCOMPARE(log[2].fields.value("TopicArn"), QString::fromLatin1(ClientFixture::StandardTopicArn));
        QCOMPARE(log[2].fields.value("Message"), numbered);
        QVERIFY(log[0].headers.value("authorization").contains("x-amz-security-token"));

        // The FIFO topic fanned out two envelopes with their numbers.
        const MvAwsSqsClient sqs(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto received = ClientFixture::offMain([&] { return sqs.receiveMessage({queue(), 10, 0}); });
        QCOMPARE(received.messages.size(), 2);
        const QJsonObject envelope =
            QJsonDocument::fromJson(received.messages[0].body.toUtf8()).object();
        QCOMPARE(envelope.value("Type").toString(), QStringLiteral("Notification"));
        QCOMPARE(envelope.value("TopicArn").toString(), topic());
        QCOMPARE(envelope.value("Message").toString(), RoomMessage);
        QCOMPARE(envelope.value("SequenceNumber").toString(), first.sequenceNumber);
        QCOMPARE(envelope.value("MessageId").toString(), first.messageId);
    }

    void sequenceNumbersBeyond64BitsStayText()
    {
        m_fixture->standIn().setSequenceMode(AwsStandIn::SequenceMode::Above64Bits);
        const MvAwsSnsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto result = ClientFixture::offMain([&] { return client.publish(fifoRequest("d1")); });
        QVERIFY(result.outcome.ok);
        QCOMPARE(result.sequenceNumber, QStringLiteral("18446744073709551617"));
    }

    // A repeated deduplication id is accepted once: same id and number, no second delivery.
    void fifoDeduplication()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        standIn.subscribe(topic(), queue());
        const MvAwsSnsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto first = ClientFixture::offMain([&] { return client.publish(fifoRequest("same")); });
        const auto again = ClientFixture::offMain([&] { return client.publish(fifoRequest("same")); });
        QVERIFY(again.outcome.ok);
        QCOMPARE(again.messageId, first.messageId);
        QCOMPARE(again.sequenceNumber, first.sequenceNumber);
        QCOMPARE(standIn.queueSize(queue()), 1);
    }

    void publishRefusedByTheService_data()
    {
        QTest::addColumn<QString>("topicArn");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("dedup");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        const QString fifo = topic();
        const QString standard = QString::fromLatin1(ClientFixture::StandardTopicArn);
        QTest::newRow("fifo without group") << fifo << "" << "d" << "InvalidParameter" << 400;
        QTest::newRow("fifo without dedup id") << fifo << "C1" << "" << "InvalidParameter" << 400;
        QTest::newRow("standard with group") << standard << "C1" << "d" << "InvalidParameter"
                                             << 400;
        QTest::newRow("unknown topic") << fifo + "x" << "C1" << "d" << "NotFound" << 404;
    }

    void publishRefusedByTheService()
    {
        QFETCH(QString, topicArn);
        QFETCH(QString, group);
        QFETCH(QString, dedup);
        QFETCH(QString, code);
        QFETCH(int, status);
        const MvAwsSnsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto result = ClientFixture::offMain(
            [&] { return client.publish({topicArn, RoomMessage, group, dedup}); });
        QCOMPARE(result.outcome.errorCode, code);
        QCOMPARE(result.outcome.httpStatus, status);
        QVERIFY(!result.outcome.errorMessage.isEmpty());
    }

    // What the stand-in refuses for the signature, through the real clients.
    void signatureChecks_data()
    {
        QTest::addColumn<int>("tamper");
        QTest::addColumn<QString>("code");
        QTest::newRow("valid") << 0 << "";
        QTest::newRow("wrong secret") << 1 << "SignatureDoesNotMatch";
        QTest::newRow("unknown key id") << 2 << "InvalidClientTokenId";
        QTest::newRow("other session token") << 3 << "InvalidClientTokenId";
        QTest::newRow("expired at the service") << 4 << "ExpiredToken";
        QTest::newRow("scoped to another region") << 5 << "SignatureDoesNotMatch";
    }

    void signatureChecks()
    {
        QFETCH(int, tamper);
        QFETCH(QString, code);
        MvAwsCredentials credentials = m_fixture->issueCredentials();
        MvAwsClientConfiguration configuration = m_fixture->configuration();
        if (tamper == 1)
            credentials.secretKey[0] = credentials.secretKey[0] == QLatin1Char('A') ? 'B' : 'A';
        if (tamper == 2)
            credentials.accessKeyId = QStringLiteral("ASIAUNKNOWN");
        if (tamper == 3)
            credentials.sessionToken += QLatin1Char('x');
        if (tamper == 4)
            m_fixture->standIn().expireCredentials(credentials.accessKeyId);
        if (tamper == 5)
            configuration.region = QStringLiteral("us-east-1");
        const MvAwsSnsClient sns(configuration, credentials);
        const auto published = ClientFixture::offMain([&] { return sns.publish(fifoRequest("d")); });
        QCOMPARE(published.outcome.errorCode, code);
        const MvAwsSqsClient sqs(configuration, credentials);
        const auto received = ClientFixture::offMain([&] { return sqs.receiveMessage({queue(), 1, 0}); });
        QCOMPARE(received.outcome.errorCode, code);
        if (!code.isEmpty())
            QCOMPARE(received.outcome.httpStatus, 403);
    }

    // ---- malformed replies and transport faults ----

    void malformedReplies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("delivered");  // well-formed messages still handed on
        QTest::newRow("publish: broken XML")
            << "Publish" << QByteArray("<PublishResponse><PublishResult><MessageId>1")
            << "MalformedReply" << 0;
        QTest::newRow("publish: no MessageId")
            << "Publish"
            << QByteArray("<PublishResponse><PublishResult><SequenceNumber>10000000000000000001"
                          "</SequenceNumber></PublishResult></PublishResponse>")
            << "MalformedReply" << 0;
        QTest::newRow("publish: FIFO without SequenceNumber")
            << "Publish"
            << QByteArray("<PublishResponse><PublishResult><MessageId>m1</MessageId>"
                          "</PublishResult></PublishResponse>")
            << "MalformedReply" << 0;
        QTest::newRow("publish: SequenceNumber no number")
            << "Publish"
            << QByteArray("<PublishResponse><PublishResult><MessageId>m1</MessageId>"
                          "<SequenceNumber>-1</SequenceNumber></PublishResult></PublishResponse>")
            << "MalformedReply" << 0;
        QTest::newRow("receive: broken JSON") << "ReceiveMessage" << QByteArray("{\"Messages\":[")
                                              << "MalformedReply" << 0;
        QTest::newRow("receive: Messages no list")
            << "ReceiveMessage" << QByteArray("{\"Messages\":{}}") << "MalformedReply" << 0;
        QTest::newRow("receive: messages without id, handle or body")
            << "ReceiveMessage"
            << QByteArray("{\"Messages\":[{\"ReceiptHandle\":\"r1\",\"Body\":\"a\"},"
                          "{\"MessageId\":\"m2\",\"Body\":\"b\"},"
                          "{\"MessageId\":\"m3\",\"ReceiptHandle\":\"r3\"},"
                          "{\"MessageId\":\"m4\",\"ReceiptHandle\":\"r4\",\"Body\":\"d\"}]}")
            << "" << 1;
        QTest::newRow("delete: broken JSON") << "DeleteMessageBatch" << QByteArray("[")
                                             << "MalformedReply" << 0;
    }

    void malformedReplies()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(int, delivered);
        AwsStandIn::Fault fault;
        fault.action = action;
        fault.useRawBody = true;
        fault.rawBody = body;
        m_fixture->standIn().injectFault(fault);
        const MvAwsCredentials credentials = m_fixture->issueCredentials();
        AwsLogCapture log;
        MvAwsOutcome outcome;
        int handedOn = 0;
        if (action == QLatin1String("Publish")) {
            const MvAwsSnsClient client(m_fixture->configuration(), credentials);
            const auto result = ClientFixture::offMain([&] { return client.publish(fifoRequest("d")); });
            outcome = result.outcome;
            QVERIFY(result.sequenceNumber.isEmpty());
            QVERIFY(result.messageId.isEmpty());
        } else if (action == QLatin1String("ReceiveMessage")) {
            const MvAwsSqsClient client(m_fixture->configuration(), credentials);
            const auto result = ClientFixture::offMain([&] { return client.receiveMessage({queue()}); });
            outcome = result.outcome;
            handedOn = int(result.messages.size());
            if (delivered)
                QCOMPARE(result.messages.first().body, QStringLiteral("d"));
        } else {
            const MvAwsSqsClient client(m_fixture->configuration(), credentials);
            const auto result = ClientFixture::offMain(
                [&] { return client.deleteMessageBatch(queue(), {{"m1", "r1"}}); });
            outcome = result.outcome;
        }
        QCOMPARE(outcome.errorCode, code);
        QCOMPARE(handedOn, delivered);
        QCOMPARE(log.tagged(QStringLiteral("[FAIL]")).size(), 1);
    }

    void transportFaults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("code");
        QTest::newRow("publish 500") << "Publish" << 500 << false << "InternalError";
        QTest::newRow("publish dropped") << "Publish" << 0 << true << "NetworkError";
        QTest::newRow("receive 503") << "ReceiveMessage" << 503 << false << "InternalError";
        QTest::newRow("receive dropped") << "ReceiveMessage" << 0 << true << "NetworkError";
    }

    void transportFaults()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, code);
        AwsStandIn::Fault fault;
        fault.action = action;
        fault.status = status;
        fault.errorCode = QStringLiteral("InternalError");
        fault.errorMessage = QStringLiteral("try again");
        fault.drop = drop;
        // The network layer re-sends once on a dropped connection: drop every attempt.
        fault.times = drop ? -1 : 1;
        m_fixture->standIn().injectFault(fault);
        const MvAwsCredentials credentials = m_fixture->issueCredentials();
        MvAwsOutcome outcome;
        if (action == QLatin1String("Publish")) {
            const MvAwsSnsClient client(m_fixture->configuration(), credentials);
            outcome = ClientFixture::offMain([&] { return client.publish(fifoRequest("d")); }).outcome;
        } else {
            const MvAwsSqsClient client(m_fixture->configuration(), credentials);
            outcome = ClientFixture::offMain([&] { return client.receiveMessage({queue()}); }).outcome;
        }
        QCOMPARE(outcome.errorCode, code);
        QCOMPARE(outcome.httpStatus, status);
        if (!drop)
            QCOMPARE(outcome.errorMessage, QStringLiteral("try again"));
    }

    // A reply that never ends within the request timeout fails instead of blocking for ever.
    void requestTimeout()
    {
        AwsStandIn::Fault fault;
        fault.action = QStringLiteral("Publish");
        fault.delayMs = 3000;
        m_fixture->standIn().injectFault(fault);
        MvAwsClientConfiguration configuration = m_fixture->configuration();
        configuration.requestTimeoutMs = 300;
        const MvAwsSnsClient client(configuration, m_fixture->issueCredentials());
        QElapsedTimer timer;
        timer.start();
        const auto result = ClientFixture::offMain([&] { return client.publish(fifoRequest("d")); });
        QCOMPARE(result.outcome.errorCode, QStringLiteral("NetworkError"));
        QVERIFY(timer.elapsed() < 2500);
    }

    // ---- SQS ----

    void longPollWakesOnArrival()
    {
        const MvAwsSqsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        Completion<MvAwsSqsClient::ReceiveResult> received;
        QElapsedTimer timer;
        timer.start();
        client.receiveMessageAsync({queue(), 10, 3}, received.handler());
        QTRY_COMPARE(m_fixture->standIn().waitingReceives(), 1);
        m_fixture->standIn().sendMessage(queue(), QStringLiteral("hello"));
        QVERIFY(received.wait());
        QVERIFY2(timer.elapsed() < 2000, "the receive waited for its whole poll time");
        QVERIFY(*received.onNetworkThread);
        QCOMPARE(received.result->messages.size(), 1);
        QCOMPARE(received.result->messages.first().body, QStringLiteral("hello"));
        // The request carried exactly the poll's fields.
        const QJsonObject sent =
            m_fixture->standIn().requestLog(QStringLiteral("ReceiveMessage")).first().json;
        QCOMPARE(sent, (QJsonObject{{"QueueUrl", queue()}, {"MaxNumberOfMessages", 10},
                                    {"WaitTimeSeconds", 3}}));
    }

    void emptyReceiveWaitsItsTime()
    {
        const MvAwsSqsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        QElapsedTimer timer;
        timer.start();
        const auto result = ClientFixture::offMain([&] { return client.receiveMessage({queue(), 10, 1}); });
        QVERIFY(result.outcome.ok);
        QVERIFY(result.messages.isEmpty());
        QVERIFY(timer.elapsed() >= 900);
    }

    void tenMessagesInOrderThenBatchDelete()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        QStringList ids;
        for (int i = 0; i < 12; ++i)
            ids.append(standIn.sendMessage(queue(), QStringLiteral("body %1").arg(i)));
        const MvAwsSqsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto received = ClientFixture::offMain([&] { return client.receiveMessage({queue()}); });
        QCOMPARE(received.messages.size(), 10);
        QList<MvAwsSqsClient::DeleteEntry> entries;
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(received.messages[i].body, QStringLiteral("body %1").arg(i));
            QCOMPARE(received.messages[i].messageId, ids[i]);
            entries.append({received.messages[i].messageId, received.messages[i].receiptHandle});
        }
        Completion<MvAwsSqsClient::DeleteBatchResult> deleted;
        client.deleteMessageBatchAsync(queue(), entries, deleted.handler());
        QVERIFY(deleted.wait());
        QVERIFY(*deleted.onNetworkThread);
        QVERIFY(deleted.result->outcome.ok);
        QCOMPARE(deleted.result->successful, ids.mid(0, 10));
        QVERIFY(deleted.result->failed.isEmpty());
        QCOMPARE(standIn.queueSize(queue()), 2);
    }

    // Per-entry failures: a service-side failure and a receipt handle no longer valid.
    void deleteEntryFailures()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        const QString first = standIn.sendMessage(queue(), QStringLiteral("a"));
        const QString second = standIn.sendMessage(queue(), QStringLiteral("b"));
        standIn.failDeleteOf(second);
        const MvAwsSqsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto received = ClientFixture::offMain([&] { return client.receiveMessage({queue()}); });
        QCOMPARE(received.messages.size(), 2);
        const auto result = ClientFixture::offMain([&] {
            return client.deleteMessageBatch(
                queue(), {{first, received.messages[0].receiptHandle},
                          {second, received.messages[1].receiptHandle},
                          {QStringLiteral("stale"), QStringLiteral("rh-stale")}});
        });
        QVERIFY(result.outcome.ok);
        QCOMPARE(result.successful, QStringList{first});
        QCOMPARE(result.failed.size(), 2);
        QCOMPARE(result.failed[0].id, second);
        QCOMPARE(result.failed[0].code, QStringLiteral("InternalError"));
        QVERIFY(!result.failed[0].senderFault);
        QCOMPARE(result.failed[1].code, QStringLiteral("ReceiptHandleIsInvalid"));
        QVERIFY(result.failed[1].senderFault);
    }

    // A message not deleted comes back after the visibility timeout, with a new receipt handle.
    void visibilityTimeoutRedelivers()
    {
        AwsStandIn &standIn = m_fixture->standIn();
        standIn.createQueue(queue(), 1);
        const QString id = standIn.sendMessage(queue(), QStringLiteral("again"));
        const MvAwsSqsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        const auto first = ClientFixture::offMain([&] { return client.receiveMessage({queue(), 10, 0}); });
        QCOMPARE(first.messages.size(), 1);
        const auto hidden = ClientFixture::offMain([&] { return client.receiveMessage({queue(), 10, 0}); });
        QVERIFY(hidden.messages.isEmpty());
        const auto again = ClientFixture::offMain([&] { return client.receiveMessage({queue(), 10, 3}); });
        QCOMPARE(again.messages.size(), 1);
        QCOMPARE(again.messages.first().messageId, id);
        QVERIFY(again.messages.first().receiptHandle != first.messages.first().receiptHandle);
    }

    // A receive whose client is gone still completes with what it received.
    void completionOutlivesTheClient()
    {
        auto *client = new MvAwsSqsClient(m_fixture->configuration(), m_fixture->issueCredentials());
        Completion<MvAwsSqsClient::ReceiveResult> received;
        client->receiveMessageAsync({queue(), 10, 3}, received.handler());
        delete client;
        QTRY_COMPARE(m_fixture->standIn().waitingReceives(), 1);
        m_fixture->standIn().sendMessage(queue(), QStringLiteral("late"));
        QVERIFY(received.wait());
        QCOMPARE(received.result->messages.size(), 1);
        QCOMPARE(received.result->messages.first().body, QStringLiteral("late"));
    }

    // ---- threads ----

    void blockingCallsRefusedOnMainAndNetworkThread()
    {
        const MvAwsSnsClient client(m_fixture->configuration(), m_fixture->issueCredentials());
        AwsLogCapture log;
        const auto onMain = client.publish(fifoRequest("d"));
        QCOMPARE(onMain.outcome.errorCode, QStringLiteral("WrongThread"));

        // From a completion, which runs on the network thread.
        const MvAwsSqsClient sqs(m_fixture->configuration(), m_fixture->issueCredentials());
        auto nested = std::make_shared<MvAwsSnsClient::PublishResult>();
        Completion<MvAwsSqsClient::ReceiveResult> received;
        auto handler = received.handler();
        sqs.receiveMessageAsync({queue(), 1, 0},
                                [handler, nested, client](const MvAwsSqsClient::ReceiveResult &r) {
                                    *nested = client.publish(fifoRequest("d"));
                                    handler(r);
                                });
        QVERIFY(received.wait());
        QCOMPARE(nested->outcome.errorCode, QStringLiteral("WrongThread"));
        QCOMPARE(log.tagged(QStringLiteral("[FAIL]")).size(), 2);
        QVERIFY(m_fixture->standIn().requestLog(QStringLiteral("Publish")).isEmpty());
    }

    // ---- TLS ----

    void httpsWithTheTestCa()
    {
        ClientFixture tls;
        if (!tls.start(true))
            QSKIP("[SKIP] no test CA: start scripts/services.sh for the HTTPS case");
        const MvAwsCredentials credentials = tls.issueCredentials();
        // Without the test CA the system trust store refuses the stand-in's certificate. (First:
        // a connection once verified would be reused whatever a later call's trust store.)
        MvAwsClientConfiguration untrusted = tls.configuration();
        untrusted.caFile.clear();
        const MvAwsSnsClient refused(untrusted, credentials);
        const auto result = ClientFixture::offMain([&] { return refused.publish(fifoRequest("x")); });
        QCOMPARE(result.outcome.errorCode, QStringLiteral("NetworkError"));
        QVERIFY(tls.standIn().requestLog().isEmpty());

        const MvAwsSnsClient client(tls.configuration(), credentials);
        for (int i = 0; i < 3; ++i) {
            const auto published = ClientFixture::offMain(
                [&] { return client.publish(fifoRequest(QStringLiteral("d%1").arg(i))); });
            QVERIFY2(published.outcome.ok, qPrintable(published.outcome.describe()));
        }
        // One connection carried all calls.
        QCOMPARE(tls.standIn().tlsHandshakes(), 1);
    }

    // ---- logs ----

    // With every debug category on, neither the console nor the layer's file log holds the id
    // token, a key or the session token, also when calls fail.
    void secretsNeverLogged()
    {
        QTemporaryDir home;
        MvAwsHttp::initApi(home.filePath(QStringLiteral("log/AWS-")));
        const QString logFile = MvAwsHttp::logFilePath();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        AwsLogCapture log;

        AwsStandIn &standIn = m_fixture->standIn();
        standIn.subscribe(topic(), queue());
        const MvAwsCognitoClient cognito(m_fixture->configuration());
        const MvAwsCognitoClient::Logins logins{{Provider, ClientIdToken}};
        const auto credentials = ClientFixture::offMain([&] {
            return cognito.getCredentialsForIdentity(cognito.getId(Pool, logins).identityId, logins);
        });
        QVERIFY(credentials.outcome.ok);
        ClientFixture::offMain([&] { return cognito.getId(Pool, {{Provider, ClientIdToken + "x"}}); });
        const MvAwsSnsClient sns(m_fixture->configuration(), credentials.credentials);
        QVERIFY(ClientFixture::offMain([&] { return sns.publish(fifoRequest("d")); }).outcome.ok);
        MvAwsCredentials wrong = credentials.credentials;
        wrong.secretKey += QLatin1Char('x');
        ClientFixture::offMain([&] { return MvAwsSnsClient(m_fixture->configuration(), wrong)
                                          .publish(fifoRequest("e")); });
        MvAwsCredentials expired = credentials.credentials;
        expired.expiration = QDateTime::currentDateTimeUtc().addSecs(-5);
        ClientFixture::offMain([&] { return MvAwsSnsClient(m_fixture->configuration(), expired)
                                          .publish(fifoRequest("f")); });
        const MvAwsSqsClient sqs(m_fixture->configuration(), credentials.credentials);
        const auto received = ClientFixture::offMain([&] { return sqs.receiveMessage({queue(), 10, 0}); });
        QCOMPARE(received.messages.size(), 1);
        ClientFixture::offMain([&] {
            return sqs.deleteMessageBatch(queue(), {{received.messages[0].messageId,
                                                     received.messages[0].receiptHandle}});
        });
        QLoggingCategory::setFilterRules(QString());
        MvAwsHttp::shutdownApi();

        QFile file(logFile);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(logFile));
        const QString fileText = QString::fromUtf8(file.readAll());
        QVERIFY(fileText.contains(QStringLiteral("sns:Publish 200")));
        QVERIFY(fileText.contains(QStringLiteral("sns:Publish 403")));
        const QString console = log.messages().join(QLatin1Char('\n'));
        QVERIFY(!console.isEmpty());
        const QStringList secrets = standIn.secrets();
        QVERIFY(secrets.contains(ClientIdToken));
        for (const QString &secret : secrets) {
            QVERIFY2(!console.contains(secret), "a secret reached the console log");
            QVERIFY2(!fileText.contains(secret), "a secret reached the file log");
        }
        for (const char *header : {"Authorization", "X-Amz-Security-Token", "Logins"}) {
            QVERIFY(!console.contains(QLatin1String(header), Qt::CaseInsensitive));
            QVERIFY(!fileText.contains(QLatin1String(header), Qt::CaseInsensitive));
        }
    }

private:
    std::unique_ptr<ClientFixture> m_fixture;
};

MV_TEST_GUILESS_MAIN(TestAwsClients)
#include "tst_awsclients.moc"
