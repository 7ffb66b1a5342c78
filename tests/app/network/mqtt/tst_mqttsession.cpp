// The MQTT session against a scripted peer on loopback: what a real broker will not do on
// request (refusals, protocol violations, withheld pongs, text frames, refused subscriptions),
// the upgrade request as it arrives, and every request's callback running exactly once.
#include "MqttTestPeer.h"
#include "MvAwsSigner.h"
#include "MvMqttTestSeam.h"
#include "MvTestFamily.h"
#include "QAwsIoTClient.h"
#include "QAwsIoTNetworkRequest.h"
#include "QMqttClient.h"
#include "QMqttClientPrivate.h"
#include "QMqttNetworkRequest.h"

#include <QWebSocketProtocol>
#include <QtTest>

#include <memory>  // for std::shared_ptr

namespace {

// Lets packets be written as spaced byte pairs, the way toHex(' ') prints them on a failed
// comparison: "40 02 00 01" becomes four bytes, a PUBACK for identifier 1.
QByteArray sessionHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Collects the callbacks' results by name; each must come exactly once.
struct Results
{
    // The returned lambda keeps a pointer to this object, so it may run only while the Results is
    // alive. It appends the name and the outcome, for example "publish true"; a callback that ran
    // twice would leave two entries and break the list comparison.
    QMqttClient::Callback callback(const QString &name)
    {
        return [this, name](bool ok) { calls.append(name + (ok ? QStringLiteral(" true") : QStringLiteral(" false"))); };
    }
    // Holds the results in the order the callbacks ran, which need not be the order of the
    // requests.
    QStringList calls;
};

// Takes over the process-wide Qt message handler for its lifetime and stores each message instead
// of passing it on. The handler is a plain function pointer without an object, so the lines are
// static; two instances alive together would share and clear the same list.
class CapturedLog
{
public:
    CapturedLog()
    {
        // The static list outlives each instance, so what an earlier test or data row logged must
        // be dropped before the new capture starts.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&CapturedLog::handle);
    }
    // Puts back the handler that was active before, so messages after this scope reach QtTest
    // again and its ignoreMessage() expectations work.
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        // A line is the category, a space and the text, as in "QtMqtt.QMqttClient Already
        // connected."; without a category it starts with the space.
        s_lines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Reads the identifier of a PUBLISH above QoS 0. It counts on a Remaining Length of one byte, so
// the packet body must stay below 128 bytes. In 32 07 00 01 74 00 01 68 69 the topic length is 1,
// so the identifier is the two bytes from index 5: 00 01.
QByteArray publishPacketId(const QByteArray &packet)
{
    // 32 <len> <topic length> <topic> <id>
    const int topicLength = (quint8(packet[2]) << 8) | quint8(packet[3]);
    return packet.mid(4 + topicLength, 2);
}

}  // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so a row starts
// with a new peer, a new client and an empty event record. The tests compare whole event lists and
// packet lists and depend on that.
class TestMqttSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void upgradeCarriesTheSignedHeaders();
    void iotWillNeedsTopicAndPayload_data();
    void iotWillNeedsTopicAndPayload();
    void refusedConnackEndsTheAttempt_data();
    void refusedConnackEndsTheAttempt();
    void protocolViolationsCloseTheConnection_data();
    void protocolViolationsCloseTheConnection();
    void withheldPongEndsTheSession();
    void answeredPingsKeepTheSession();
    void keepAliveStopsWhenOffline();
    void requestsWaitForTheirAcknowledgement();
    void requestsWhileNotConnectedFailNextTurn();
    void endOfSessionFailsWaitingRequests();
    void identifierWrapSkipsWaitingRequests();
    void oversizedRequestIsNeverSent();
    void topicFilters_data();
    void topicFilters();
    void acknowledgesIncomingMessages();
    void parserErrorsLeaveTheSessionUp();
    void craftedPacketsFromThePeer_data();
    void craftedPacketsFromThePeer();
    void unsignableRequestOpensNoConnection();
    void disconnectClosesNormally();

private:
    void connectClient(int keepAliveMs = QMqttClientPrivate::DefaultKeepAliveMs);
    // The packets the peer got after CONNECT.
    QList<QByteArray> afterConnect() const;

    // The peer is the server side: tests set how it answers before connecting and read what it
    // received. The client connects to its URL, and the event record turns the client's signals
    // into strings such as "state 2" or "error 8 ...".
    std::unique_ptr<MqttTestPeer> m_peer;
    std::unique_ptr<QMqttClient> m_client;
    std::unique_ptr<MqttClientEvents> m_events;
};

// The peer must listen before a test asks for its URL or port. The event record is attached before
// any connection attempt, so the first state change is already in it.
void TestMqttSession::init()
{
    m_peer = std::make_unique<MqttTestPeer>();
    QVERIFY(m_peer->listen());
    m_client = std::make_unique<QMqttClient>(QStringLiteral("session-test"), QSet<QSslError>());
    m_events = std::make_unique<MqttClientEvents>(m_client.get());
}

// Tears down in reverse order of creation, so the event record goes before the client it watches
// and the client before its peer. The seam is set through static calls and outlives these objects;
// without the reset a transport chosen by one test would carry over into the next.
void TestMqttSession::cleanup()
{
    m_events.reset();
    m_client.reset();
    m_peer.reset();
    MvMqttTestSeam::reset();
}

// Brings m_client to CONNECTED against the peer's current answer settings, so a test that wants
// pings unanswered must say so before calling this. Afterwards the event record holds "state 1",
// "state 2" and "connected".
void TestMqttSession::connectClient(int keepAliveMs)
{
    // The period is set on the private child object, before connecting, so that the session runs
    // with it from its start. Tests pass 100 or 150 ms to see several periods within a short wait.
    m_client->findChild<QMqttClientPrivate *>()->keepAlive = keepAliveMs;
    QMqttNetworkRequest request;
    request.setUrl(m_peer->url());
    m_client->connectToHost(request, QMqttWill(), QString(), QByteArray());
    QTRY_COMPARE(m_events->count(QStringLiteral("connected")), 1);
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTED);
}

QList<QByteArray> TestMqttSession::afterConnect() const
{
    // Drops just the first packet. The peer's list goes on across connections, so after a second
    // connect in the same test the second CONNECT would show up here.
    return m_peer->received.mid(1);
}

void TestMqttSession::upgradeCarriesTheSignedHeaders()
{
    // The IoT client builds its own URL from the host name, so the seam is what points it at the
    // plain WebSocket port of the peer.
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_peer->port());
    // Turns on the debug output too, so that the search for secrets further down covers the most
    // talkative logging.
    QLoggingCategory::setFilterRules(QStringLiteral("QtMqtt.*=true"));
    CapturedLog log;
    const QString secret = QStringLiteral("s3az1s/Aux+Rahij");
    const QString token = QStringLiteral("SESSION-TOKEN-abc123");
    // The signature depends on the time of signing. The same instant goes to the client and to the
    // request built for comparison; two separate clock readings could give different signatures.
    const qint64 instant = QDateTime::currentMSecsSinceEpoch();
    QAwsIoTClient iot(QStringLiteral("iot-client-1"));
    MqttClientEvents events(&iot);
    iot.connectToHost(QStringLiteral("127.0.0.1"), QStringLiteral("eu-west-1"), QString(), QByteArray(),
                      instant, QStringLiteral("AKIDTEST"), secret, token);
    // A second call while connecting only warns; its relays are not doubled.
    iot.connectToHost(QStringLiteral("127.0.0.1"), QStringLiteral("eu-west-1"), QString(), QByteArray(),
                      instant, QStringLiteral("AKIDTEST"), secret, token);
    // Besides waiting, the count of exactly 1 shows that the second connectToHost() did not
    // connect the signals again; doubled relays would report "connected" twice.
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);
    QLoggingCategory::setFilterRules(QString());

    const QNetworkRequest &upgrade = m_peer->upgrade;
    // Signs the same inputs independently of the client. Equal Authorization headers then mean
    // that the client passed region, host, credentials and time on unchanged.
    const QAwsIoTNetworkRequest expected(QStringLiteral("eu-west-1"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("AKIDTEST"), secret, token, instant);
    QCOMPARE(QString::fromLatin1(upgrade.rawHeader("Host")), MvAwsSigner::canonicalHost(expected.url()));
    // The host is part of what is signed. The port is not a default one, so it has to appear in
    // the Host header exactly as it was signed; a header without it would not match the signature.
    QCOMPARE(upgrade.rawHeader("Host"), QByteArray("127.0.0.1:") + QByteArray::number(m_peer->port()));
    QCOMPARE(upgrade.rawHeader("X-Amz-Date"), expected.rawHeader("X-Amz-Date"));
    QCOMPARE(upgrade.rawHeader("Authorization"), expected.rawHeader("Authorization"));
    // Checks the fixed form apart from the comparison above, which a mistake shared by both sides
    // would pass. The scope is date, region, iotdata and aws4_request, and the session token is
    // not among the signed headers although it is sent.
    QVERIFY(upgrade.rawHeader("Authorization").startsWith(
        "AWS4-HMAC-SHA256 Credential=AKIDTEST/" + MvAwsSigner::dateStamp(MvAwsSigner::signingTime(instant)).toLatin1()
        + "/eu-west-1/iotdata/aws4_request, SignedHeaders=host;x-amz-date, Signature="));
    QCOMPARE(upgrade.rawHeader("X-Amz-Security-Token"), token.toLatin1());
    QCOMPARE(upgrade.rawHeader("Sec-WebSocket-Protocol"), QByteArray("mqttv3.1"));
    QCOMPARE(upgrade.url().path(), QStringLiteral("/mqtt"));
    // CONNECT: no user, password or will; clean session; the client identifier alone.
    QCOMPARE(m_peer->received.first().toHex(' '),
             sessionHex("10 18 00 04 4D 51 54 54 04 02 00 1E 00 0C 69 6F 74 2D 63 6C 69 65 6E 74 2D 31").toHex(' '));

    QVERIFY(log.lines().contains(QStringLiteral("QtMqtt.QMqttClient Already connected.")));
    // The header ends in "Signature=" followed by hex digits, which contain no equals sign, so the
    // last piece of the split is the signature itself.
    const QByteArray signature = upgrade.rawHeader("Authorization").split('=').last();
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(secret) && !line.contains(token) && !line.contains(QString::fromLatin1(signature))
                     && !line.contains(QLatin1String("Authorization"), Qt::CaseInsensitive)
                     && !line.contains(QLatin1String("X-Amz-Security-Token"), Qt::CaseInsensitive),
                 qPrintable(line));
    }
    // With an empty log the loop above would pass without checking anything, so this makes sure
    // that logging was really on.
    QVERIFY(log.lines().size() > 2);
}

void TestMqttSession::iotWillNeedsTopicAndPayload_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("connect");
    // The byte after the protocol level 04 holds the connect flags. 02 is clean session alone; the
    // row with both parts expects 0E, which is 02 plus will flag 04 plus will QoS 1 at 08. A topic
    // or payload on its own must give the same bytes as no will.
    const QByteArray withoutWill = sessionHex("10 0D 00 04 4D 51 54 54 04 02 00 1E 00 01 63");
    QTest::newRow("topic only") << QStringLiteral("w") << QByteArray() << withoutWill;
    QTest::newRow("payload only") << QString() << QByteArray("x") << withoutWill;
    // Will flag and will QoS 1, not retained.
    QTest::newRow("both") << QStringLiteral("w") << QByteArray("x")
                          << sessionHex("10 13 00 04 4D 51 54 54 04 0E 00 1E 00 01 63 00 01 77 00 01 78");
}

void TestMqttSession::iotWillNeedsTopicAndPayload()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, connect);
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_peer->port());
    QAwsIoTClient iot(QStringLiteral("c"));
    MqttClientEvents events(&iot);
    iot.connectToHost(QStringLiteral("127.0.0.1"), QStringLiteral("eu-west-1"), topic, payload,
                      QDateTime::currentMSecsSinceEpoch(), QStringLiteral("AKID"), QStringLiteral("secret"), QString());
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);
    QCOMPARE(m_peer->received.first().toHex(' '), connect.toHex(' '));
    // An empty session token leaves the header out altogether instead of sending it with an empty
    // value.
    QVERIFY(!m_peer->upgrade.hasRawHeader("X-Amz-Security-Token"));

    // The IoT client always asks for QoS 1; a refusal completes with false.
    Results results;
    iot.subscribe(QStringLiteral("a/b"), results.callback(QStringLiteral("subscribe")));
    QTRY_COMPARE(m_peer->received.size(), 2);
    // Body of 8 bytes: identifier 1, filter length 3, "a/b", then the requested QoS 01.
    QCOMPARE(m_peer->received.at(1), sessionHex("82 08 00 01 00 03 61 2F 62 01"));
    // Return code 80 is the failure code of a SUBACK, so the callback gets false although the
    // broker did answer.
    m_peer->send(sessionHex("90 03 00 01 80"));
    QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe false")});
}

void TestMqttSession::refusedConnackEndsTheAttempt_data()
{
    QTest::addColumn<int>("code");
    // MQTT 3.1.1 defines the return codes 1 to 5 as refusals; 0 means accepted.
    for (int code = 1; code <= 5; ++code)
        QTest::addRow("return code %d", code) << code;
}

void TestMqttSession::refusedConnackEndsTheAttempt()
{
    QFETCH(int, code);
    // The answer has to be in place before connecting, as the peer sends it in reply to CONNECT.
    // For code 5 it is 20 02 00 05.
    m_peer->connack = QByteArray::fromHex("200200") + char(code);
    QMqttNetworkRequest request;
    request.setUrl(m_peer->url());
    m_client->connectToHost(request, QMqttWill(), QString(), QByteArray());
    QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
    // The CONNACK return code is passed on as the error number, so code 5 gives "error 5
    // Connection refused". "state 2" and "connected" must be missing, and the error comes before
    // the return to state 0.
    QCOMPARE(m_events->events,
             (QStringList{QStringLiteral("state 1"), QStringLiteral("error %1 Connection refused").arg(code),
                          QStringLiteral("state 0"), QStringLiteral("disconnected")}));
    QCOMPARE(m_client->state(), QMqttProtocol::OFFLINE);
}

void TestMqttSession::protocolViolationsCloseTheConnection_data()
{
    // A row fills either the binary or the text column; the test sends a text frame when the
    // binary one is empty.
    QTest::addColumn<QByteArray>("binary");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("second CONNACK")
        << sessionHex("20 02 00 00") << QString()
        << QStringLiteral("error 8 Received a CONNACK packet while the MQTT connection is already connected.");
    QTest::newRow("text frame") << QByteArray() << QStringLiteral("hello")
                                << QStringLiteral("error 8 Received a text message on the MQTT connection "
                                                  "(hello). This should not happen. Connection will be closed.");
}

void TestMqttSession::protocolViolationsCloseTheConnection()
{
    QFETCH(QByteArray, binary);
    QFETCH(QString, text);
    QFETCH(QString, error);
    connectClient();
    Results results;
    // Left without an acknowledgement on purpose, so that a request is waiting when the session is
    // closed and its callback has to be failed.
    m_client->publish(QStringLiteral("t"), "m", results.callback(QStringLiteral("publish")));
    if (!binary.isEmpty())
        m_peer->send(binary);
    else
        m_peer->sendText(text);
    QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
    QCOMPARE(m_events->errors(), QStringList{error});
    QTRY_COMPARE(results.calls, QStringList{QStringLiteral("publish false")});
    QCOMPARE(m_client->state(), QMqttProtocol::OFFLINE);
}

void TestMqttSession::withheldPongEndsTheSession()
{
    // Must be set before connecting, since with a period of 150 ms the first ping follows soon
    // after.
    m_peer->answerPings = false;
    connectClient(150);
    QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
    QCOMPARE(m_events->errors(), QStringList{QStringLiteral("error 10 Pong not received within expected time.")});
    // One ping, then DISCONNECT and a normal close. The client reports the end when it sends
    // DISCONNECT; the peer reads the frame a moment later.
    QTRY_COMPARE(afterConnect(), (QList<QByteArray>{sessionHex("C0 00"), sessionHex("E0 00")}));
    // The close code is read only after the peer has seen the client leave; before that it would
    // not be final.
    QTRY_VERIFY(m_peer->clientGone);
    QCOMPARE(m_peer->closeCode, int(QWebSocketProtocol::CloseCodeNormal));
    QVERIFY(m_events->events.contains(QStringLiteral("state 3")));
}

void TestMqttSession::answeredPingsKeepTheSession()
{
    connectClient(100);
    // Four pings mean that earlier pongs were accepted: the test above shows that one missing pong
    // ends the session after a single ping.
    QTRY_VERIFY_WITH_TIMEOUT(afterConnect().size() >= 4, 10000);
    for (const QByteArray &packet : afterConnect())
        QCOMPARE(packet, sessionHex("C0 00"));
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTED);
    QVERIFY(m_events->errors().isEmpty());
}

void TestMqttSession::keepAliveStopsWhenOffline()
{
    connectClient(100);
    m_peer->close();
    QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
    // Several periods later nothing has ticked into the closed session.
    QTest::qWait(500);
    // A tick after the close would find its ping unanswered and report error 10, so an empty error
    // list shows that the timer has stopped.
    QVERIFY(m_events->errors().isEmpty());
    // A new attempt, slow to be accepted, is not ended by a tick left from the old session.
    m_peer->connack.clear();
    // With an empty connack the peer accepts the connection but sends no answer to CONNECT, which
    // holds the client in CONNECTING until the test sends the CONNACK itself.
    QMqttNetworkRequest request;
    request.setUrl(m_peer->url());
    m_client->connectToHost(request, QMqttWill(), QString(), QByteArray());
    // The first packet is the CONNECT of the old session. Both attempts use the same parameters
    // and so the same bytes, and finding them twice means that the new CONNECT has arrived. The
    // list size would not do, because pings of the first session may be in between.
    QTRY_VERIFY(m_peer->received.count(m_peer->received.first()) == 2);
    // Four periods of 100 ms, enough for a leftover tick to fire during the attempt.
    QTest::qWait(400);
    QVERIFY(m_events->errors().isEmpty());
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTING);
    m_peer->send(sessionHex("20 02 00 00"));
    QTRY_COMPARE(m_events->count(QStringLiteral("connected")), 2);
}

// Requests get identifiers 1 to 4 in the order of the calls. The peer answers them as 3, 1, 4, 2,
// so the results can come out right only if each acknowledgement is matched by its identifier and
// not by arrival order.
void TestMqttSession::requestsWaitForTheirAcknowledgement()
{
    connectClient();
    Results results;
    m_client->publish(QStringLiteral("t"), "hi", results.callback(QStringLiteral("publish")));
    m_client->subscribe(QStringLiteral("a/b"), QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("granted")));
    m_client->subscribe(QStringLiteral("c/d"), QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("refused")));
    m_client->unsubscribe(QStringLiteral("a/b"), results.callback(QStringLiteral("unsubscribe")));
    QTRY_COMPARE(afterConnect().size(), 4);
    QCOMPARE(afterConnect(), (QList<QByteArray>{sessionHex("32 07 00 01 74 00 01 68 69"), sessionHex("82 08 00 02 00 03 61 2F 62 01"),
                                                sessionHex("82 08 00 03 00 03 63 2F 64 01"), sessionHex("A2 07 00 04 00 03 61 2F 62")}));
    // Unknown identifiers do nothing; several packets in one message are all handled.
    m_peer->send(sessionHex("40 02 00 09") + sessionHex("90 03 00 08 01"));
    // One WebSocket message with two packets: a SUBACK refusing identifier 3 with code 80, then
    // the PUBACK for identifier 1. Both callbacks must run, in that order.
    m_peer->send(sessionHex("90 03 00 03 80") + sessionHex("40 02 00 01"));
    m_peer->send(sessionHex("B0 02 00 04"));
    m_peer->send(sessionHex("90 03 00 02 01"));
    QTRY_COMPARE(results.calls.size(), 4);
    QCOMPARE(results.calls, (QStringList{QStringLiteral("refused false"), QStringLiteral("publish true"),
                                         QStringLiteral("unsubscribe true"), QStringLiteral("granted true")}));
    // A second acknowledgement of the same identifier runs nothing again.
    m_peer->send(sessionHex("40 02 00 01"));
    // Nothing is expected to happen, so there is no condition to poll; the wait gives a wrong
    // second call time to show up.
    QTest::qWait(100);
    QCOMPARE(results.calls.size(), 4);
}

void TestMqttSession::requestsWhileNotConnectedFailNextTurn()
{
    Results results;
    m_client->publish(QStringLiteral("t"), "m", results.callback(QStringLiteral("offline publish")));
    m_client->subscribe(QStringLiteral("t"), QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("offline subscribe")));
    // Even a request that fails at once must not call back from inside the call; the result comes
    // from the event loop, so callers need not expect re-entry.
    QVERIFY(results.calls.isEmpty());
    m_peer->connack.clear();
    QMqttNetworkRequest request;
    request.setUrl(m_peer->url());
    m_client->connectToHost(request, QMqttWill(), QString(), QByteArray());
    m_client->unsubscribe(QStringLiteral("t"), results.callback(QStringLiteral("connecting unsubscribe")));
    // Once CONNECT has arrived the socket is up but the CONNACK is still withheld. The publish
    // that follows therefore tests the second half of CONNECTING, while the unsubscribe above was
    // made before the event loop had run.
    QTRY_COMPARE(m_peer->received.size(), 1);
    m_client->publish(QStringLiteral("t"), "m", results.callback(QStringLiteral("connecting publish")));
    // The first three callbacks may have run during the wait above, so the list need not be empty;
    // the fourth must still be missing right after its call.
    QVERIFY(results.calls.size() < 4);
    QTRY_COMPARE(results.calls, (QStringList{QStringLiteral("offline publish false"), QStringLiteral("offline subscribe false"),
                                             QStringLiteral("connecting unsubscribe false"),
                                             QStringLiteral("connecting publish false")}));
    // Nothing but CONNECT went out, and the keep-alive clock did not end the attempt.
    m_peer->send(sessionHex("20 02 00 00"));
    QTRY_COMPARE(m_client->state(), QMqttProtocol::CONNECTED);
    QTest::qWait(100);
    // Requests made too early are failed, not queued: once the session is up none of them is sent
    // after all.
    QCOMPARE(m_peer->received.size(), 1);
    QVERIFY(m_events->errors().isEmpty());
}

void TestMqttSession::endOfSessionFailsWaitingRequests()
{
    connectClient();
    Results results;
    m_client->publish(QStringLiteral("t"), "m", results.callback(QStringLiteral("publish")));
    m_client->subscribe(QStringLiteral("t"), QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("subscribe")));
    // Both packets must have reached the peer before it closes, so that the requests are waiting
    // for an acknowledgement and not merely unsent.
    QTRY_COMPARE(afterConnect().size(), 2);
    m_peer->close();
    QTRY_COMPARE(results.calls.size(), 2);
    // The waiting requests are failed in the order they were made, each once.
    QCOMPARE(results.calls, (QStringList{QStringLiteral("publish false"), QStringLiteral("subscribe false")}));
    QCOMPARE(m_events->count(QStringLiteral("disconnected")), 1);
}

void TestMqttSession::identifierWrapSkipsWaitingRequests()
{
    connectClient();
    auto *session = m_client->findChild<QMqttClientPrivate *>();
    Results results;
    m_client->publish(QStringLiteral("t"), "first", results.callback(QStringLiteral("id 1")));
    // The field holds the identifier used last, so the next one is 65535. After that the 16-bit
    // value wraps: 0 is not a valid identifier, 1 still belongs to the unanswered first publish,
    // so the third publish gets 2.
    session->packetIdentifier = 65534;
    m_client->publish(QStringLiteral("t"), "last", results.callback(QStringLiteral("id 65535")));
    m_client->publish(QStringLiteral("t"), "wrapped", results.callback(QStringLiteral("id 2")));
    QTRY_COMPARE(afterConnect().size(), 3);
    QCOMPARE(publishPacketId(afterConnect().at(0)), sessionHex("00 01"));
    QCOMPARE(publishPacketId(afterConnect().at(1)), sessionHex("FF FF"));
    QCOMPARE(publishPacketId(afterConnect().at(2)), sessionHex("00 02"));
    // Acknowledged newest first, to show that each identifier still leads to its own callback
    // after the wrap.
    m_peer->send(sessionHex("40 02 00 02"));
    m_peer->send(sessionHex("40 02 FF FF"));
    m_peer->send(sessionHex("40 02 00 01"));
    QTRY_COMPARE(results.calls, (QStringList{QStringLiteral("id 2 true"), QStringLiteral("id 65535 true"),
                                             QStringLiteral("id 1 true")}));
}

void TestMqttSession::oversizedRequestIsNeverSent()
{
    connectClient();
    Results results;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Data is too big")));
    // A topic length is written in 16 bits, so 65535 bytes is the limit and 65536 is one too many.
    // The request is dropped with a warning and its callback gets false.
    m_client->publish(QString(65536, QLatin1Char('t')), "m", results.callback(QStringLiteral("oversized")));
    m_client->publish(QStringLiteral("t"), "m", results.callback(QStringLiteral("small")));
    QTRY_COMPARE(afterConnect().size(), 1);
    // The small publish carries identifier 2: the dropped request had already used up identifier
    // 1.
    QCOMPARE(afterConnect().first(), sessionHex("32 06 00 01 74 00 02 6D"));
    QTRY_COMPARE(results.calls, QStringList{QStringLiteral("oversized false")});
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTED);
}

// A + must fill a whole level, and a # must fill a whole level and be the last one. Empty levels
// are allowed, an empty filter is not, and a leading $ needs no special treatment.
void TestMqttSession::topicFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("sent");
    QTest::newRow("a/+/c") << QStringLiteral("a/+/c") << true;
    QTest::newRow("a/#") << QStringLiteral("a/#") << true;
    QTest::newRow("#") << QStringLiteral("#") << true;
    QTest::newRow("empty levels") << QStringLiteral("a//b/") << true;
    QTest::newRow("$aws shadow") << QStringLiteral("$aws/things/+/shadow/update") << true;
    QTest::newRow("a/#/c") << QStringLiteral("a/#/c") << false;
    QTest::newRow("a+b") << QStringLiteral("a+b") << false;
    QTest::newRow("#x") << QStringLiteral("#x") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestMqttSession::topicFilters()
{
    QFETCH(QString, filter);
    QFETCH(bool, sent);
    connectClient();
    Results results;
    // Must come before the call that warns. An expectation covers one message and fails the test
    // if the message does not come, so subscribe and unsubscribe each need their own.
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid topic name detected:")));
    m_client->subscribe(filter, QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("subscribe")));
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Invalid topic name detected:")));
    m_client->unsubscribe(filter, results.callback(QStringLiteral("unsubscribe")));
    QVERIFY(results.calls.isEmpty());
    if (sent) {
        QTRY_COMPARE(afterConnect().size(), 2);
        QVERIFY(afterConnect().at(0).startsWith(char(0x82)));
        QVERIFY(afterConnect().at(1).startsWith(char(0xA2)));
        // The filter has to go out unchanged, with wildcards and empty levels as given.
        QVERIFY(afterConnect().at(0).contains(filter.toUtf8()));
        return;
    }
    QTRY_COMPARE(results.calls, (QStringList{QStringLiteral("subscribe false"), QStringLiteral("unsubscribe false")}));
    QTest::qWait(50);
    QVERIFY(afterConnect().isEmpty());
}

void TestMqttSession::acknowledgesIncomingMessages()
{
    connectClient();
    // QoS 1 with identifier 7 is answered by PUBACK 40, QoS 2 with identifier 8 by PUBREC 50, and
    // the QoS 0 message by nothing, hence two packets after three messages.
    m_peer->send(sessionHex("32 07 00 01 61 00 07 71 31"));
    m_peer->send(sessionHex("34 07 00 01 62 00 08 71 32"));
    m_peer->send(sessionHex("30 04 00 01 63 71"));
    QTRY_COMPARE(afterConnect().size(), 2);
    // PUBREL is the second step of QoS 2 and makes the client finish with PUBCOMP 70 for the same
    // identifier.
    m_peer->send(sessionHex("62 02 00 08"));
    QTRY_COMPARE(afterConnect().size(), 3);
    QCOMPARE(afterConnect(), (QList<QByteArray>{sessionHex("40 02 00 07"), sessionHex("50 02 00 08"), sessionHex("70 02 00 08")}));
    // Skips the three events of connecting. "b" stands before "c", and "c" was sent before the
    // PUBREL, so a QoS 2 message is delivered when its PUBLISH arrives and not at the end of the
    // exchange.
    QCOMPARE(m_events->events.mid(3), (QStringList{QStringLiteral("message a q1"), QStringLiteral("message b q2"),
                                                   QStringLiteral("message c q")}));
}

void TestMqttSession::parserErrorsLeaveTheSessionUp()
{
    connectClient();
    QTest::ignoreMessage(QtWarningMsg, "Invalid return code detected in SUBACK packet: 3");
    // The SUBACK for identifier 7 carries two return codes, 03 and 01; 03 is not a valid one. This
    // is reported as an error, but unlike the malformed packets below it does not close the
    // connection.
    m_peer->send(sessionHex("90 04 00 07 03 01"));
    QTRY_COMPARE(m_events->errors(),
                 QStringList{QStringLiteral("error 7 Invalid return code detected in SUBACK packet: 3")});
    QTest::qWait(50);
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTED);
}

// MQTT 3.1.1 rules a client enforces on what the broker sends. The client subscribes first
// (packet identifier 1), then the peer sends one crafted packet: it either breaks the protocol
// and the connection is closed, or refuses the subscription, or is taken. A packet that is taken
// is followed by a SUBACK granting QoS 1, so every row ends with the subscription's outcome.
void TestMqttSession::craftedPacketsFromThePeer_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("outcome");  // "closed", "subscription failed" or "accepted"
    QTest::addColumn<QString>("detail");   // the error when closed, the event when accepted

    // The closing details begin with the error number and a space; the test puts "error " before
    // them for the event and cuts off the first two characters for the log line.
    const QString flags = QStringLiteral("8 Invalid flags in %1 packet.");
    const QString length = QStringLiteral("7 Invalid %1 packet received");
    const QString topic = QStringLiteral("8 Invalid PUBLISH packet received. Topic name holds a "
                                         "wildcard, NUL or invalid UTF-8.");
    const QString closed = QStringLiteral("closed");
    // Reserved flag bits of the fixed header.
    QTest::newRow("SUBACK with flags 2") << sessionHex("92 03 00 01 01") << closed << flags.arg("SUBACK");
    QTest::newRow("CONNACK with flags 1") << sessionHex("21 02 00 00") << closed << flags.arg("CONNACK");
    QTest::newRow("PINGRESP with flags 8") << sessionHex("D8 00") << closed << flags.arg("PINGRESP");
    QTest::newRow("PUBACK with flags 1") << sessionHex("41 02 00 01") << closed << flags.arg("PUBACK");
    QTest::newRow("PUBREC with flags 2") << sessionHex("52 02 00 01") << closed << flags.arg("PUBREC");
    // PUBREL is the exception among these types: its low four bits must be 2, so first byte 62 is
    // right and both 60 and 64 are wrong.
    QTest::newRow("PUBREL with flags 0") << sessionHex("60 02 00 01") << closed << flags.arg("PUBREL");
    QTest::newRow("PUBREL with flags 4") << sessionHex("64 02 00 01") << closed << flags.arg("PUBREL");
    QTest::newRow("PUBCOMP with flags 8") << sessionHex("78 02 00 01") << closed << flags.arg("PUBCOMP");
    QTest::newRow("UNSUBACK with flags 2") << sessionHex("B2 02 00 01") << closed << flags.arg("UNSUBACK");
    // The QoS sits in bits 1 and 2 of the first byte. In 96 the low half is 6, which gives QoS 3,
    // and that is reported instead of the wrong flags, with the same error as for a PUBLISH.
    QTest::newRow("QoS 3 on a SUBACK")
        << sessionHex("96 03 00 01 01") << closed
        << QStringLiteral("7 Error reading packet: 7 (Invalid qos value detected 3).");
    QTest::newRow("PUBLISH at QoS 3")
        << sessionHex("36 05 00 01 74 00 01") << closed
        << QStringLiteral("7 Error reading packet: 7 (Invalid qos value detected 3).");
    // Remaining Lengths the standard fixes.
    QTest::newRow("CONNACK of 3 bytes") << sessionHex("20 03 00 00 00") << closed << length.arg("CONNACK");
    // The acknowledgements in this group have a fixed body of 2 bytes and PINGRESP has none, so
    // too short is as wrong as too long.
    QTest::newRow("CONNACK of 1 byte") << sessionHex("20 01 00") << closed << length.arg("CONNACK");
    QTest::newRow("PUBACK of 3 bytes") << sessionHex("40 03 00 01 00") << closed << length.arg("PUBACK");
    QTest::newRow("PUBACK of 1 byte") << sessionHex("40 01 00") << closed << length.arg("PUBACK");
    QTest::newRow("PUBREC of 3 bytes") << sessionHex("50 03 00 01 00") << closed << length.arg("PUBREC");
    QTest::newRow("PUBREL of 4 bytes") << sessionHex("62 04 00 01 00 02") << closed << length.arg("PUBREL");
    QTest::newRow("PUBCOMP of 0 bytes") << sessionHex("70 00") << closed << length.arg("PUBCOMP");
    QTest::newRow("UNSUBACK of 3 bytes") << sessionHex("B0 03 00 01 00") << closed << length.arg("UNSUBACK");
    QTest::newRow("PINGRESP of 1 byte") << sessionHex("D0 01 00") << closed << length.arg("PINGRESP");
    // Topic names a server may not send.
    QTest::newRow("topic with +") << sessionHex("30 05 00 03 61 2F 2B") << closed << topic;
    QTest::newRow("topic with #") << sessionHex("30 03 00 01 23") << closed << topic;
    QTest::newRow("topic with + inside a level") << sessionHex("30 05 00 03 61 2B 62") << closed << topic;
    QTest::newRow("topic with NUL") << sessionHex("30 04 00 02 61 00") << closed << topic;
    QTest::newRow("topic with a lone continuation byte") << sessionHex("30 04 00 02 61 80") << closed << topic;
    // C0 80 spells U+0000 in two bytes where one is enough; UTF-8 forbids that, and a lenient
    // decoder would let a NUL through.
    QTest::newRow("topic with an overlong NUL") << sessionHex("30 04 00 02 C0 80") << closed << topic;
    // ED A0 80 would be U+D800, half of a surrogate pair, which has no valid UTF-8 form.
    QTest::newRow("topic with an encoded surrogate") << sessionHex("30 05 00 03 ED A0 80") << closed << topic;
    // F0 announces four bytes, but the topic ends after two.
    QTest::newRow("topic with a cut sequence") << sessionHex("30 04 00 02 F0 9F") << closed << topic;
    QTest::newRow("topic beyond U+10FFFF") << sessionHex("30 06 00 04 F4 90 80 80") << closed << topic;
    // Packet identifiers and DUP.
    QTest::newRow("identifier 0 at QoS 1")
        << sessionHex("32 05 00 01 74 00 00") << closed
        << QStringLiteral("8 Invalid PUBLISH packet received. Packet identifier 0 at QoS 1.");
    QTest::newRow("identifier 0 at QoS 2")
        << sessionHex("34 07 00 01 74 00 00 68 69") << closed
        << QStringLiteral("8 Invalid PUBLISH packet received. Packet identifier 0 at QoS 2.");
    // First byte 38 is PUBLISH with the DUP bit 8 and QoS 0. A QoS 0 message is never sent again,
    // so the two exclude each other.
    QTest::newRow("DUP at QoS 0")
        << sessionHex("38 05 00 01 74 68 69") << closed
        << QStringLiteral("8 Invalid PUBLISH packet received. DUP flag set at QoS 0.");
    // The Remaining Length promises 7 bytes and the message ends after 3. The client closes
    // instead of waiting for the rest in a later message.
    QTest::newRow("packet cut short")
        << sessionHex("32 07 00 01 74") << closed
        << QStringLiteral("7 Error reading packet: 7 (Payload of packet is too small).");
    // A bad packet first in a message: what follows it in the message is not taken.
    QTest::newRow("violation before a good PUBLISH")
        << sessionHex("30 03 00 01 23 30 05 00 01 74 68 69") << closed << topic;

    const QString failed = QStringLiteral("subscription failed");
    QTest::newRow("SUBACK refusing") << sessionHex("90 03 00 01 80") << failed << QString();
    // An acknowledgement that grants nothing counts as a refusal; the request must not stay
    // waiting, and the connection stays up.
    QTest::newRow("SUBACK without return codes") << sessionHex("90 02 00 01") << failed << QString();

    const QString accepted = QStringLiteral("accepted");
    QTest::newRow("SUBACK granting QoS 1") << sessionHex("90 03 00 01 01") << accepted << QString();
    // The broker may grant less than the QoS 1 that was asked for; the subscription still
    // succeeds.
    QTest::newRow("SUBACK granting QoS 0") << sessionHex("90 03 00 01 00") << accepted << QString();
    // First byte 3C is PUBLISH with DUP (8) and QoS 2 (4). DUP is allowed above QoS 0, and the
    // message is delivered as usual.
    QTest::newRow("PUBLISH at QoS 2 with DUP")
        << sessionHex("3C 07 00 01 74 00 05 68 69") << accepted << QStringLiteral("message t hi");
    QTest::newRow("PUBLISH retained at QoS 1")
        << sessionHex("33 09 00 03 61 2F 62 00 05 68 69") << accepted << QStringLiteral("message a/b hi");
    // The topic length counts bytes, not characters: C3 A9 is 2 bytes for the single character
    // U+00E9.
    QTest::newRow("PUBLISH with a multi-byte topic")
        << sessionHex("30 06 00 02 C3 A9 68 69") << accepted << QStringLiteral("message %1 hi").arg(QChar(0xE9));
    QTest::newRow("PUBLISH with a four-byte character")
        << sessionHex("30 08 00 04 F0 9F 98 80 68 69") << accepted
        << QStringLiteral("message %1 hi").arg(QString::fromUcs4(U"\U0001F600"));
    QTest::newRow("PINGRESP") << sessionHex("D0 00") << accepted << QString();
    QTest::newRow("UNSUBACK for nothing waiting") << sessionHex("B0 02 00 09") << accepted << QString();
}

void TestMqttSession::craftedPacketsFromThePeer()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, outcome);
    QFETCH(QString, detail);
    connectClient();
    Results results;
    m_client->subscribe(QStringLiteral("a/#"), QMqttProtocol::AT_LEAST_ONCE,
                        results.callback(QStringLiteral("subscribe")));
    // The subscription must be on its way with identifier 1 before the crafted packet is sent;
    // otherwise a SUBACK for it would find nothing waiting.
    QTRY_COMPARE(afterConnect().size(), 1);
    CapturedLog log;
    m_peer->send(packet);
    const QStringList afterConnected = {QStringLiteral("state 1"), QStringLiteral("state 2"),
                                        QStringLiteral("connected")};

    if (outcome == QLatin1String("closed")) {
        QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
        const QStringList ending = {QStringLiteral("error ") + detail, QStringLiteral("state 0"),
                                    QStringLiteral("disconnected")};
        // Comparing the whole list also proves that there was one error and that no message event
        // came from a good PUBLISH behind the bad packet.
        QCOMPARE(m_events->events, afterConnected + ending);
        QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe false")});
        QCOMPARE(m_client->state(), QMqttProtocol::OFFLINE);
        QTRY_VERIFY(m_peer->clientGone);
        const QStringList failures = log.lines().filter(QStringLiteral("QtMqtt.QMqttClient [FAIL]"));
        // One violation gives one failure line, even when more packets follow in the same message.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().endsWith(detail.mid(2)), qPrintable(failures.first()));
        return;
    }
    if (outcome == QLatin1String("subscription failed")) {
        QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe false")});
    } else {
        // A packet starting with 90 is itself the SUBACK that settles the subscription. After any
        // other accepted packet it is still waiting, and granting it now shows that the session
        // goes on working.
        if (!packet.startsWith(char(0x90)))
            m_peer->send(sessionHex("90 03 00 01 01"));
        QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe true")});
    }
    QTest::qWait(50);
    // An accepted packet without a detail, such as PINGRESP, must leave no event at all.
    const QStringList expected = detail.isEmpty() ? afterConnected : afterConnected + QStringList(detail);
    QCOMPARE(m_events->events, expected);
    QCOMPARE(m_client->state(), QMqttProtocol::CONNECTED);
}

// Credentials that cannot be written into the upgrade request: nothing goes out.
void TestMqttSession::unsignableRequestOpensNoConnection()
{
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_peer->port());
    QAwsIoTClient iot(QStringLiteral("c"));
    MqttClientEvents events(&iot);
    // Expected ahead of the call, since the warning may already come from inside connectToHost().
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] Request not signed")));
    // The access key holds a line break, which cannot stand inside a header value, so signing has
    // to fail before a socket is opened.
    iot.connectToHost(QStringLiteral("127.0.0.1"), QStringLiteral("eu-west-1"), QString(), QByteArray(),
                      QDateTime::currentMSecsSinceEpoch(), QStringLiteral("AKID\r\nX-Injected: 1"),
                      QStringLiteral("secret"), QString());
    QTRY_COMPARE(events.errors(),
                 QStringList{QStringLiteral("error 11 The connection request could not be signed.")});
    QTest::qWait(100);
    // The error alone does not show that nothing went out; after the wait the peer must still have
    // seen no connection.
    QVERIFY(!m_peer->hasClient());
    // No state change: the client never left OFFLINE.
    QCOMPARE(events.events, events.errors());
}

void TestMqttSession::disconnectClosesNormally()
{
    // While the client is offline this call does nothing: no state change, no "disconnected" and
    // no error.
    m_client->disconnectFromHost();
    QVERIFY(m_events->events.isEmpty());
    connectClient();
    m_client->disconnectFromHost();
    QTRY_COMPARE(m_events->count(QStringLiteral("disconnected")), 1);
    QTRY_VERIFY(m_peer->clientGone);
    // A requested end sends the MQTT DISCONNECT packet E0 00 before the WebSocket is closed, which
    // the broker takes as a clean end and so does not publish the will.
    QCOMPARE(afterConnect(), QList<QByteArray>{sessionHex("E0 00")});
    QCOMPARE(m_peer->closeCode, int(QWebSocketProtocol::CloseCodeNormal));
    // The full path of a normal session: connecting, connected, then state 3 while closing, and
    // "disconnected" only after state 0 has been reported.
    QCOMPARE(m_events->events, (QStringList{QStringLiteral("state 1"), QStringLiteral("state 2"), QStringLiteral("connected"),
                                            QStringLiteral("state 3"), QStringLiteral("state 0"),
                                            QStringLiteral("disconnected")}));
    QVERIFY(m_events->errors().isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included after it;
// without that the test would not link.
MV_TEST_GUILESS_MAIN(TestMqttSession)
#include "tst_mqttsession.moc"
