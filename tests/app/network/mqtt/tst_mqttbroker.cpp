// The MQTT client and the IoT client against a real mosquitto on loopback (scripts/services.sh
// starts it): the whole session over WebSocket and over TLS with a test CA, QoS 2 delivery from
// another client, a refusal, an untrusted certificate, and a broker that dies under a request.
#include "MqttBrokerServices.h"
#include "MqttTestPeer.h"
#include "MvMqttTestSeam.h"
#include "MvTestFamily.h"
#include "QAwsIoTClient.h"
#include "QMqttClient.h"
#include "QMqttNetworkRequest.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>  // for kill, SIGSTOP

namespace {

// The UUID level gives each call a topic no other test or run shares, so a message left over from
// elsewhere cannot be counted here. uniqueTopic("qos2") gives mirvale/test/, the UUID, then /qos2.
QString uniqueTopic(const char *what)
{
    return QStringLiteral("mirvale/test/%1/%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), QLatin1String(what));
}

// A broker drops an existing session when a second client connects with the same id, so each
// client needs its own. Twelve hex digits of the UUID follow the 13 characters of the prefix, 25
// in total.
QString uniqueClientId()
{
    return QStringLiteral("mirvale-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Collects the outcomes of requests in the order their callbacks run, so one list comparison
// checks the result, the order and that nothing was called twice.
struct BrokerResults
{
    // The returned callback holds a pointer to this object, so the object must stay where it is
    // until the request has been answered. A call with true for "publish" appends "publish true".
    QMqttClient::Callback callback(const QString &name)
    {
        return [this, name](bool ok) { calls.append(name + (ok ? QStringLiteral(" true") : QStringLiteral(" false"))); };
    }
    QStringList calls;
};

// Passes a host but no port or scheme: those come from MvMqttTestSeam::setTransport, which must be
// called first.
void connectIot(QAwsIoTClient &iot)
{
    iot.connectToHost(QStringLiteral("127.0.0.1"), QStringLiteral("eu-west-1"), QString(), QByteArray(),
                      QDateTime::currentMSecsSinceEpoch(), QStringLiteral("AKIDTEST"), QStringLiteral("secret"),
                      QStringLiteral("token"));
}

// For tests that drive QMqttClient directly: the port is part of the URL, so they do not need the
// transport seam.
QNetworkRequest wsRequest(int port)
{
    QMqttNetworkRequest request;
    request.setUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(port)));
    return request;
}

}  // namespace

// Each test builds its own client, event recorder and topic, and shares just the broker services.
// Waiting is done with the QTRY macros, which run the event loop the sockets depend on.
class TestMqttBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void sessionThroughTheBroker();
    void receivesQos2FromAnotherClient();
    void noAnonymousListenerRefuses();
    void tlsWithTheTestCa();
    void untrustedCertificateEndsTheAttempt();
    void killedBrokerEndsTheSession();

private:
    MqttBrokerServices m_services;
};

// A failure here makes QtTest skip the test functions, so they can rely on the ports and the CA
// file being loaded.
void TestMqttBroker::initTestCase()
{
    QVERIFY2(m_services.load(), qPrintable(m_services.error()));
}

// Runs after each test function, failed ones too. Without it the CA set by tlsWithTheTestCa would
// still be in force in untrustedCertificateEndsTheAttempt, which needs it gone.
void TestMqttBroker::cleanup()
{
    MvMqttTestSeam::reset();
}

void TestMqttBroker::sessionThroughTheBroker()
{
    MvMqttTestSeam::setTransport(QStringLiteral("ws"), m_services.wsPort());
    QAwsIoTClient iot(uniqueClientId());
    MqttClientEvents events(&iot);
    connectIot(iot);
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);

    const QString topic = uniqueTopic("shadow/update");
    BrokerResults results;
    iot.subscribe(topic, results.callback(QStringLiteral("subscribe")));
    // Publishing waits for the subscription to be acknowledged, so a missing message cannot be
    // blamed on a subscription that was not there yet.
    QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe true")});
    iot.publish(topic, "{\"state\":1}", results.callback(QStringLiteral("publish")));
    QTRY_COMPARE(events.count(QStringLiteral("message")), 1);
    QVERIFY(events.events.contains(QStringLiteral("message %1 {\"state\":1}").arg(topic)));
    // The message and the publish acknowledgement may arrive in either order, so each is waited
    // for separately and their order is not compared.
    QTRY_COMPARE(results.calls.size(), 2);
    QCOMPARE(results.calls.last(), QStringLiteral("publish true"));

    iot.unsubscribe(topic, results.callback(QStringLiteral("unsubscribe")));
    QTRY_COMPARE(results.calls.size(), 3);
    QCOMPARE(results.calls.last(), QStringLiteral("unsubscribe true"));
    iot.publish(topic, "after", results.callback(QStringLiteral("publish after")));
    QTRY_COMPARE(results.calls.size(), 4);
    QCOMPARE(results.calls.last(), QStringLiteral("publish after true"));
    // Nothing signals that a message did not come. The wait gives a wrongly delivered "after" time
    // to arrive, and the count must still be the 1 from before.
    QTest::qWait(200);
    QCOMPARE(events.count(QStringLiteral("message")), 1);

    iot.disconnectFromHost();
    QTRY_COMPARE(events.count(QStringLiteral("disconnected")), 1);
    QCOMPARE(events.errors(), QStringList());
    QCOMPARE(events.events.last(), QStringLiteral("disconnected"));
}

void TestMqttBroker::receivesQos2FromAnotherClient()
{
    QMqttClient client(uniqueClientId(), {});
    MqttClientEvents events(&client);
    client.connectToHost(wsRequest(m_services.wsPort()), QMqttWill(), QString(), QByteArray());
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);
    const QString topic = uniqueTopic("qos2");
    BrokerResults results;
    client.subscribe(topic, QMqttProtocol::EXACTLY_ONCE, results.callback(QStringLiteral("subscribe")));
    QTRY_COMPARE(results.calls, QStringList{QStringLiteral("subscribe true")});

    // Each mosquitto_pub run is a separate client with its own connection, and the second starts
    // after the first has exited, which fixes the order of the payloads.
    for (const char *payload : {"once", "twice"}) {
        QProcess publisher;
        publisher.start(QStringLiteral("mosquitto_pub"),
                        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(m_services.mqttPort()), QStringLiteral("-q"), QStringLiteral("2"),
                         QStringLiteral("-t"), topic, QStringLiteral("-m"), QLatin1String(payload)});
        QVERIFY(publisher.waitForFinished(10000));
        QCOMPARE(publisher.exitCode(), 0);
    }
    // Each delivered once: the broker got PUBREC, sent PUBREL and got PUBCOMP for the first
    // before the second went out.
    QTRY_COMPARE(events.count(QStringLiteral("message")), 2);
    // The pause lets a repeated delivery show up. The comparison then skips the three events
    // recorded while connecting and takes everything after them, so a duplicate, a swap or a late
    // disconnect would fail it.
    QTest::qWait(300);
    QCOMPARE(events.events.mid(3), (QStringList{QStringLiteral("message %1 once").arg(topic),
                                                QStringLiteral("message %1 twice").arg(topic)}));
    QCOMPARE(client.state(), QMqttProtocol::CONNECTED);
    QCOMPARE(events.errors(), QStringList());
}

void TestMqttBroker::noAnonymousListenerRefuses()
{
    QMqttClient client(uniqueClientId(), {});
    MqttClientEvents events(&client);
    // The user name and password are null, so this is an anonymous login to a listener that does
    // not allow one.
    client.connectToHost(wsRequest(m_services.noAnonymousWsPort()), QMqttWill(), QString(), QByteArray());
    QTRY_COMPARE(events.count(QStringLiteral("disconnected")), 1);
    // The broker closes right after its refusal, so the closed socket may be reported first.
    QTRY_VERIFY(events.errors().contains(QStringLiteral("error 5 Connection refused")));
    QCOMPARE(events.count(QStringLiteral("connected")), 0);
    QCOMPARE(client.state(), QMqttProtocol::OFFLINE);
}

void TestMqttBroker::tlsWithTheTestCa()
{
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(m_services.caFile());
    // fromPath returns an empty list for a missing or unreadable file. Checking here keeps that
    // from turning up later as a puzzling TLS failure.
    QCOMPARE(authority.size(), 1);
    MvMqttTestSeam::setTransport(QStringLiteral("wss"), m_services.wssPort());
    MvMqttTestSeam::setCaCertificates(authority);
    QAwsIoTClient iot(uniqueClientId());
    MqttClientEvents events(&iot);
    connectIot(iot);
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);
    const QString topic = uniqueTopic("tls");
    BrokerResults results;
    iot.subscribe(topic, results.callback(QStringLiteral("subscribe")));
    // Sent without waiting for the subscription: both requests travel in order on one connection,
    // and the expected list below requires the subscribe result first.
    iot.publish(topic, "sealed", results.callback(QStringLiteral("publish")));
    QTRY_COMPARE(events.count(QStringLiteral("message")), 1);
    QTRY_COMPARE(results.calls, (QStringList{QStringLiteral("subscribe true"), QStringLiteral("publish true")}));
    iot.disconnectFromHost();
    QTRY_COMPARE(events.count(QStringLiteral("disconnected")), 1);
    QCOMPARE(events.errors(), QStringList());
}

void TestMqttBroker::untrustedCertificateEndsTheAttempt()
{
    // The system store does not know the test CA, and the IoT client ignores no TLS error.
    MvMqttTestSeam::setTransport(QStringLiteral("wss"), m_services.wssPort());
    QAwsIoTClient iot(uniqueClientId());
    MqttClientEvents events(&iot);
    connectIot(iot);
    QTRY_VERIFY(!events.errors().isEmpty());
    // The text between this start and the final full stop comes from the TLS library and can
    // differ by version, so just the two ends are compared.
    QVERIFY2(events.errors().first().startsWith(QLatin1String("error 11 SSL errors encountered: ")),
             qPrintable(events.errors().first()));
    QVERIFY(events.errors().first().endsWith(QLatin1String(".")));
    // Asks that state 0 was reported at some point, not where it stands relative to the error.
    QTRY_VERIFY(events.events.contains(QStringLiteral("state 0")));
    QTest::qWait(200);
    QCOMPARE(events.count(QStringLiteral("connected")), 0);
}

void TestMqttBroker::killedBrokerEndsTheSession()
{
    // A broker of this test's own: the shared one must live on.
    // Mosquitto 2.0 wants at least one plain listener beside its WebSocket ones.
    QTcpServer portFinder;
    QTcpServer plainPortFinder;
    // Port 0 lets the system pick a free port. Both servers listen at the same time, so the two
    // numbers must differ.
    QVERIFY(portFinder.listen(QHostAddress::LocalHost, 0));
    QVERIFY(plainPortFinder.listen(QHostAddress::LocalHost, 0));
    const quint16 port = portFinder.serverPort();
    const quint16 plainPort = plainPortFinder.serverPort();
    // Both ports have to be released before mosquitto starts, or it could not bind them.
    portFinder.close();
    plainPortFinder.close();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("mosquitto.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // With per_listener_settings, allow_anonymous belongs to the listener above it and is
    // therefore given twice. The user line matters when the test runs as root, where mosquitto
    // switches to the named account.
    config.write(QStringLiteral("per_listener_settings true\npersistence false\nuser %1\nlistener %2 127.0.0.1\n"
                                "protocol websockets\nallow_anonymous true\nlistener %3 127.0.0.1\nallow_anonymous true\n")
                     .arg(qEnvironmentVariable("USER", QStringLiteral("root")))
                     .arg(port)
                     .arg(plainPort)
                     .toUtf8());
    // Closing flushes the buffered text, so the broker reads a complete file.
    config.close();
    QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    // /usr/sbin is often not in an ordinary user's PATH, though packages install mosquitto there.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
    QVERIFY2(!program.isEmpty(), "mosquitto is not installed (scripts/install-deps.sh)");
    // The QProcess destructor kills a process that still runs, so a failed check below leaves no
    // broker behind.
    QProcess broker;
    broker.start(program, {QStringLiteral("-c"), config.fileName()});
    QVERIFY(broker.waitForStarted());
    // waitForStarted tells that the program was launched, not that it listens. The probe is
    // repeated until the port accepts a connection or ten seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(200);
        }(),
        10000);

    QMqttClient client(uniqueClientId(), {});
    MqttClientEvents events(&client);
    client.connectToHost(wsRequest(port), QMqttWill(), QString(), QByteArray());
    QTRY_COMPARE(events.count(QStringLiteral("connected")), 1);
    // Frozen, the broker acknowledges nothing; then it dies with the requests unanswered.
    ::kill(pid_t(broker.processId()), SIGSTOP);
    BrokerResults results;
    client.publish(uniqueTopic("dying"), "m", results.callback(QStringLiteral("publish")));
    client.subscribe(uniqueTopic("dying"), QMqttProtocol::AT_LEAST_ONCE, results.callback(QStringLiteral("subscribe")));
    // The stopped process still has its socket open, so the client sees a live connection. Neither
    // callback may run merely because the bytes were written.
    QTest::qWait(100);
    QVERIFY(results.calls.isEmpty());
    // kill() sends SIGKILL, which ends even a stopped process; SIGTERM would stay pending until it
    // was continued.
    broker.kill();
    QVERIFY(broker.waitForFinished());
    QTRY_COMPARE(events.count(QStringLiteral("disconnected")), 1);
    // Losing the connection must answer both open requests with false, once each and in the order
    // they were made.
    QTRY_COMPARE(results.calls, (QStringList{QStringLiteral("publish false"), QStringLiteral("subscribe false")}));
    QCOMPARE(client.state(), QMqttProtocol::OFFLINE);
}

MV_TEST_GUILESS_MAIN(TestMqttBroker)
#include "tst_mqttbroker.moc"
