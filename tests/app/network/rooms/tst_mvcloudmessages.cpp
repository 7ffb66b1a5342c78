// The room client's outgoing messages and sequence numbers, published through the real transport
// to the AWS stand-in (which checks every signature and honours deduplication ids): merging of
// waiting messages within the SNS size limit, splitting of oversize ones, retries that keep
// their deduplication id so that a publish whose answer was lost arrives once, permanent
// refusals dropped, a reset that forgets the room's messages and waiting token requests,
// sequence numbers beyond 64 bits, a credential refresh in the middle of traffic, and logs that
// hold no secret.
#include "AwsStandIn.h"
#include "LogCapture.h"
#include "MvCloudManager.h"
#include "MvAwsSnsClient.h"
#include "MvSequenceNumber.h"
#include "MvSqsProcessor.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"
#include "XDispatch.h"
#include "XNetworkCall.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QtTest>

#include <atomic>  // for the queue gate

namespace {

QString message(const char *event, const QString &pageId, const QStringList &elementIds,
                int padding = 0)
{
    QJsonArray elements;
    for (const QString &id : elementIds)
        elements.append(QJsonObject{{QStringLiteral("element_id"), id},
                                    {QStringLiteral("attribute"), QString(padding, u'x')}});
    const QJsonObject object{{QStringLiteral("event"), QLatin1String(event)},
                             {QStringLiteral("page_id"), pageId},
                             {QStringLiteral("room_id"), QStringLiteral("C1")},
                             {QStringLiteral("token"), QStringLiteral("t")},
                             {QStringLiteral("sequence_number"), QString()},
                             {QStringLiteral("elements"), elements}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList elementIdsOf(const QString &text)
{
    QStringList ids;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const QJsonValue &element : object.value(QStringLiteral("elements")).toArray())
        ids.append(element[QStringLiteral("element_id")].toString());
    return ids;
}

// Holds the "MvCloud" queue until released, so that messages wait together.
class CloudGate
{
public:
    // Returns once the queue runs the gate, so that everything posted afterwards waits.
    CloudGate()
    {
        auto started = std::make_shared<std::atomic<bool>>(false);
        XDispatch::global(QStringLiteral("MvCloud"))->post(QStringLiteral("test gate"), [open = m_open, started] {
            started->store(true);
            while (!open->load())
                QThread::msleep(5);
        });
        if (!QTest::qWaitFor([started] { return started->load(); }, 10000))
            qWarning("the cloud queue did not reach the gate");
    }
    ~CloudGate() { release(); }
    void release() { m_open->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

class TestMvCloudMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_stack = std::make_unique<RoomStack>();
        QVERIFY(m_stack->start());
        m_host = m_stack->makeManager(20.0);
        QVERIFY(m_stack->openRoom(*m_host));
        m_stack->aws->clearRequestLog();
    }

    void cleanup()
    {
        m_host.reset();
        m_stack.reset();
    }

    void sequenceNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("9 after 10") << "9" << "10" << -1;
        QTest::newRow("leading zeros") << "0010" << "10" << 0;
        QTest::newRow("twenty digits") << "10000000000000000002" << "10000000000000000001" << 1;
        QTest::newRow("above 2^64") << "18446744073709551617" << "18446744073709551615" << 1;
        QTest::newRow("128 bits against 20 digits") << "340282366920938463463374607431768211455"
                                                    << "99999999999999999999" << 1;
        QTest::newRow("non-digits count 0") << "12a" << "0" << 0;
        QTest::newRow("empty counts 0") << "" << "1" << -1;
    }

    void sequenceNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(MvSequenceNumber::compare(a, b), order);
        QCOMPARE(MvSequenceNumber::compare(b, a), -order);
    }

    void merging_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("merged");  // element ids; empty: no merge
        QTest::newRow("updates of one page") << message("updateItems", "p1", {"a"}) << message("updateItems", "p1", {"b", "c"})
                                             << QStringList{"a", "b", "c"};
        QTest::newRow("add then delete") << message("addItems", "p1", {"a"}) << message("delItems", "p1", {"b"}) << QStringList{};
        QTest::newRow("two pages") << message("addItems", "p1", {"a"}) << message("addItems", "p2", {"b"}) << QStringList{};
        QTest::newRow("no entries to join") << message("updatePage", "p1", {}) << message("updatePage", "p1", {}) << QStringList{};
    }

    void merging()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, merged);
        const QString result = MvCloudManager::mergeMessages(first, second);
        QCOMPARE(result.isEmpty(), merged.isEmpty());
        if (!merged.isEmpty())
            QCOMPARE(elementIdsOf(result), merged);
    }

    // Queue [A, B, C]: B and C merge while A is published, unless the event differs or the merged
    // message would pass the size limit.
    void waitingMessagesMerge_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QList<QStringList>>("published");
        QTest::newRow("B and C update one page")
            << QStringList{message("addItems", "p1", {"a"}), message("updateItems", "p1", {"b"}), message("updateItems", "p1", {"c"})}
            << QList<QStringList>{{"a"}, {"b", "c"}};
        QTest::newRow("B adds, C deletes")
            << QStringList{message("addItems", "p1", {"a"}), message("addItems", "p1", {"b"}), message("delItems", "p1", {"c"})}
            << QList<QStringList>{{"a"}, {"b"}, {"c"}};
        QTest::newRow("merged would pass 200 KiB")
            << QStringList{message("addItems", "p1", {"a"}), message("updateItems", "p1", {"b"}, 110 * 1024),
                           message("updateItems", "p1", {"c"}, 110 * 1024)}
            << QList<QStringList>{{"a"}, {"b"}, {"c"}};
    }

    void waitingMessagesMerge()
    {
        QFETCH(QStringList, queued);
        QFETCH(QList<QStringList>, published);
        {
            CloudGate gate;
            for (const QString &text : queued)
                m_host->publishMessage(text);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);
        QCOMPARE(fifoPublishes(), published);
    }

    // A backlog leaves one publish at a time, and the room queue's other work (its polls, the
    // reading of what arrived) runs between the publishes instead of after the last of them.
    void otherWorkRunsBetweenPublishes()
    {
        const int count = 40;
        m_stack->aws->setResponseDelayMs(5);
        {
            CloudGate gate;
            for (int n = 0; n < count; ++n)
                m_host->publishMessage(message("addItems", QStringLiteral("p%1").arg(n), {QStringLiteral("e%1").arg(n)}));
        }
        QVERIFY(m_stack->aws->waitForRequests(QStringLiteral("Publish"), 2));
        auto waitingWhenRun = std::make_shared<std::atomic<int>>(-1);
        MvCloudManager *host = m_host.get();
        XDispatch::global(QStringLiteral("MvCloud"))->post(QStringLiteral("other work"), [host, waitingWhenRun] {
            waitingWhenRun->store(host->pendingOutgoingMessages());
        });
        QTRY_VERIFY_WITH_TIMEOUT(waitingWhenRun->load() >= 0, 20000);
        QVERIFY2(waitingWhenRun->load() > 0, "the other work waited for the whole backlog");
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 20000);
        QCOMPARE(fifoPublishes().size(), count);
    }

    // An items message over the limit leaves as several of the same event, in order.
    void oversizeMessageIsSplit()
    {
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids.append(QStringLiteral("e%1").arg(i));
        const QString big = message("addItems", "p1", ids, 60 * 1024);
        const QStringList parts = MvCloudManager::splitMessage(big);
        QVERIFY(parts.size() >= 2);
        for (const QString &part : parts)
            QVERIFY(part.toUtf8().size() <= MvCloudManager::MaxMessageBytes);

        m_host->publishMessage(big);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);
        QStringList arrived;
        for (const QStringList &published : fifoPublishes())
            arrived += published;
        QCOMPARE(arrived, ids);
        QCOMPARE(m_stack->aws->requestLog(QStringLiteral("Publish")).last().status, 200);
    }

    // A failed publish is tried again by itself, with the deduplication id of its first try; a
    // publish whose answer was lost after the service took it arrives once.
    void failedPublishRetriesOnce_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::newRow("service error") << false;
        QTest::newRow("answer lost after delivery") << true;
    }

    void failedPublishRetriesOnce()
    {
        QFETCH(bool, answerLost);
        AwsStandIn::Fault fault;
        fault.action = QStringLiteral("Publish");
        fault.target = RoomStack::FifoTopic;
        if (answerLost) {
            fault.dropAfterHandling = true;
        } else {
            fault.status = 500;
            fault.errorCode = QStringLiteral("InternalError");
        }
        m_stack->aws->injectFault(fault);
        const ReceivedBodies received(*m_host);
        m_host->publishMessage(message("addItems", "p1", {"a"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);

        const auto tries = fifoRequests();
        QCOMPARE(tries.size(), 2);
        QCOMPARE(tries[0].fields.value(QStringLiteral("MessageDeduplicationId")),
                 tries[1].fields.value(QStringLiteral("MessageDeduplicationId")));
        // The host's own queue brought the FIFO copy once, and the standard copy.
        QTRY_COMPARE_WITH_TIMEOUT(received.bodies().size(), 2, 10000);
        QTest::qWait(300);
        const QStringList bodies = received.bodies();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies.filter(QStringLiteral("SequenceNumber")).size(), 1);
    }

    // The FIFO topic took the message and the standard topic failed: the retry goes to the
    // standard topic alone, so the FIFO copy is neither sent nor delivered twice.
    void standardTopicFailureRetriesThatTopicAlone()
    {
        AwsStandIn::Fault fault;
        fault.action = QStringLiteral("Publish");
        fault.target = MvAwsSnsClient::standardTopicArn(RoomStack::FifoTopic);
        fault.status = 500;
        fault.errorCode = QStringLiteral("InternalError");
        m_stack->aws->injectFault(fault);
        const ReceivedBodies received(*m_host);
        m_host->publishMessage(message("addItems", "p1", {"a"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);

        QCOMPARE(fifoRequests().size(), 1);
        int standardTries = 0;
        for (const auto &request : m_stack->aws->requestLog(QStringLiteral("Publish")))
            standardTries += request.target == fault.target ? 1 : 0;
        QCOMPARE(standardTries, 2);
        QTRY_COMPARE_WITH_TIMEOUT(received.bodies().size(), 2, 10000);
        QTest::qWait(300);
        QCOMPARE(received.bodies().size(), 2);
    }

    // A refusal of the message itself drops it with a "[FAIL]" log, and the next one goes.
    void permanentRefusalDropsTheMessage()
    {
        AwsStandIn::Fault fault;
        fault.action = QStringLiteral("Publish");
        fault.target = RoomStack::FifoTopic;
        fault.status = 400;
        fault.errorCode = QStringLiteral("InvalidParameter");
        m_stack->aws->injectFault(fault);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] publish FIFO failed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] room message refused by the topic, dropped")));
        m_host->publishMessage(message("addItems", "p1", {"a"}));
        m_host->publishMessage(message("delItems", "p1", {"b"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);
        QCOMPARE(fifoPublishes(), (QList<QStringList>{{"b"}}));
    }

    // Refusals about credentials or throttling keep the head and its order: it is retried (2, 4
    // and 8 s, then every 8 s, here 20 times faster) until it passes.
    void transientRefusalKeepsRetrying()
    {
        AwsStandIn::Fault fault;
        fault.action = QStringLiteral("Publish");
        fault.target = RoomStack::FifoTopic;
        fault.status = 400;
        fault.errorCode = QStringLiteral("Throttling");
        fault.times = 5;
        m_stack->aws->injectFault(fault);
        m_host->publishMessage(message("addItems", "p1", {"a"}));
        m_host->publishMessage(message("delItems", "p1", {"b"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 15000);
        QCOMPARE(fifoRequests().size(), 7);
        QCOMPARE(fifoPublishes(), (QList<QStringList>{{"a"}, {"b"}}));
    }

    // Leaving forgets the room's messages and answers waiting token requests false.
    void resetForgetsTheRoomsWork()
    {
        QList<bool> answers;
        {
            CloudGate gate;
            m_host->publishMessage(message("addItems", "p1", {"a"}));
            m_host->publishMessage(message("addItems", "p1", {"b"}));
            QCOMPARE(m_host->pendingOutgoingMessages(), 2);
            // Someone else may edit, so the requests wait for the server.
            m_stack->fixture.server.http().enqueue(QStringLiteral("/test/api/v1/whiteboard/element/token"),
                                                   LoopbackHttpServer::Response::hanging());
            m_host->acquireItems(QStringLiteral("p1"), QJsonArray{QStringLiteral("a")},
                                 [&answers](bool ok) { answers.append(ok); });
            m_host->acquireItems(QStringLiteral("p1"), QJsonArray{QStringLiteral("b")},
                                 [&answers](bool ok) { answers.append(ok); });
            m_host->resetState();
            QCOMPARE(m_host->pendingOutgoingMessages(), 0);
        }
        QCOMPARE(answers, (QList<bool>{true, false}));  // the first was answered at once (no editors)
        QTest::qWait(200);
        QVERIFY(fifoRequests().isEmpty());
        QCOMPARE(m_host->publishedSequenceNumber(), QStringLiteral("0"));
    }

    // Numbers beyond 2^64 keep the published sequence number rising.
    void sequenceNumbersAbove64Bits()
    {
        m_stack->aws->setSequenceMode(AwsStandIn::SequenceMode::Above64Bits);
        m_host->publishMessage(message("addItems", "p1", {"a"}));
        m_host->publishMessage(message("delItems", "p1", {"b"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 10000);
        QTRY_COMPARE(fifoPublishes().size(), 2);
        const QString last = fifoSequenceNumbers().last();
        QVERIFY(MvSequenceNumber::isGreater(last, QStringLiteral("18446744073709551615")));
        QCOMPARE(m_host->publishedSequenceNumber(), last);
    }

    // The refresh timer fires in the middle of traffic: nothing is lost, nothing is sent with
    // credentials the service no longer takes, and each message is published once.
    void refreshMidTrafficLosesNothing()
    {
        m_stack->aws->setResponseDelayMs(20);
        QSignalSpy refreshed(m_host.get(), &MvCloudManager::refreshTokenFinished);
        const int count = 30;
        for (int n = 0; n < count; ++n) {
            m_host->publishMessage(message("addItems", QStringLiteral("p%1").arg(n), {QStringLiteral("e%1").arg(n)}));
            if (n == count / 2) {
                QTest::qWait(30);
                m_host->refreshToken();
            }
            QTest::qWait(10);
        }
        QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 10000);
        QVERIFY(refreshed.first().first().toBool());
        QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingOutgoingMessages(), 0, 20000);

        QStringList published;
        for (const QStringList &ids : fifoPublishes())
            published += ids;
        QCOMPARE(published.size(), count);
        QCOMPARE(QSet<QString>(published.begin(), published.end()).size(), count);
        for (const AwsStandIn::LoggedRequest &request : m_stack->aws->requestLog())
            QVERIFY2(request.status < 400 || request.action == QLatin1String("ReceiveMessage"),
                     qPrintable(request.action + QLatin1Char(' ') + request.errorCode));
    }

    // A room's life with verbose logs (and the transport's log files) tells no token, key or
    // credential, and no message body.
    void logsHoldNoSecret()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("MIRVALE_HOME", home.path().toUtf8());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
        XNetworkCall::setVerbose(true);
        LogCapture log;
        QStringList secrets;
        {
            auto host = m_stack->makeManager(20.0);
            QVERIFY(m_stack->openRoom(*host));
            const QString body = message("addItems", QStringLiteral("p1"), {QStringLiteral("a")})
                                     .replace(QStringLiteral("\"token\":\"t\""),
                                              QStringLiteral("\"token\":\"") + host->roomToken() + u'"');
            host->publishMessage(body);
            QTRY_COMPARE_WITH_TIMEOUT(host->pendingOutgoingMessages(), 0, 10000);
            // A failure path too: the service says the credentials expired.
            AwsStandIn::Fault expired;
            expired.action = QStringLiteral("Publish");
            expired.status = 403;
            expired.errorCode = QStringLiteral("ExpiredToken");
            expired.errorMessage = QStringLiteral("The security token included in the request is expired");
            m_stack->aws->injectFault(expired);
            host->publishMessage(body);
            QTRY_VERIFY_WITH_TIMEOUT(
                [this] {
                    for (const auto &request : m_stack->aws->requestLog(QStringLiteral("Publish"))) {
                        if (request.status >= 400)
                            return true;
                    }
                    return false;
                }(),
                10000);
            QSignalSpy refreshed(host.get(), &MvCloudManager::refreshTokenFinished);
            host->refreshToken();
            QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(host->pendingOutgoingMessages(), 0, 10000);
            secrets << host->roomToken() << QString::fromUtf8(RoomTestKey) << m_stack->aws->secrets();
            for (const LoopbackHttpServer::Request &request : m_stack->fixture.server.http().requests()) {
                secrets << QString::fromUtf8(request.headers.value("signature"))
                        << QString::fromUtf8(request.headers.value("mvl-access-token"));
            }
            host->leaveRoom();
        }
        XNetworkCall::setVerbose(false);
        QLoggingCategory::setFilterRules(QString());
        qunsetenv("MIRVALE_HOME");

        QStringList texts = log.lines();
        QDirIterator files(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            texts.append(QString::fromUtf8(file.readAll()));
        }
        QVERIFY(texts.size() > 10);
        secrets.removeAll(QString());
        QVERIFY(secrets.size() > 5);
        for (const QString &text : std::as_const(texts)) {
            for (const QString &secret : std::as_const(secrets))
                QVERIFY2(!text.contains(secret), qPrintable(text));
        }
    }

private:
    QList<AwsStandIn::LoggedRequest> fifoRequests() const
    {
        QList<AwsStandIn::LoggedRequest> found;
        for (const auto &request : m_stack->aws->requestLog(QStringLiteral("Publish"))) {
            if (request.target == RoomStack::FifoTopic)
                found.append(request);
        }
        return found;
    }

    // The element ids of each FIFO message the service took, in order.
    QList<QStringList> fifoPublishes() const
    {
        QList<QStringList> published;
        for (const auto &request : fifoRequests()) {
            if (request.status == 200)
                published.append(elementIdsOf(request.fields.value(QStringLiteral("Message"))));
        }
        return published;
    }

    QStringList fifoSequenceNumbers() const
    {
        QStringList numbers;
        for (const auto &request : m_stack->aws->requestLog(QStringLiteral("Publish"))) {
            if (request.target != RoomStack::FifoTopic && request.status == 200)
                numbers.append(QJsonDocument::fromJson(request.fields.value(QStringLiteral("Message")).toUtf8())
                                   .object().value(QStringLiteral("sequence_number")).toString());
        }
        return numbers;
    }

    std::unique_ptr<RoomStack> m_stack;
    std::unique_ptr<MvCloudManager> m_host;
};

MV_TEST_MAIN(TestMvCloudMessages)
#include "tst_mvcloudmessages.moc"
