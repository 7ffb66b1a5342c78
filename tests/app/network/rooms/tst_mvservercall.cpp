// Signed requests to the room server against its loopback stand-in, which checks every
// signature, time window, method, option and access token: what a call adds to the request,
// whose access token it carries, and that nothing leaves without a signing key.
#include "MvServerCall.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"
#include "XS.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {

// Starts as not done, so a caller can tell a call that never completed from one that completed
// with code 0.
struct Outcome
{
    bool done = false;
    int code = 0;
    QJsonObject reply;
};

// Runs the call and waits for its completion.
Outcome run(const QSharedPointer<MvServerCall> &call)
{
    // The completion holds its own share of the outcome: if the wait below gives up and run()
    // returns, a late completion still writes to live memory and not to a dead stack frame.
    auto outcome = std::make_shared<Outcome>();
    call->execute([outcome](int code, const QString &, const QJsonObject &reply) {
        *outcome = {true, code, reply};
    });
    // qWaitFor() turns the event loop, which the network reply needs to arrive. After 10 s this
    // only warns; the test fails through its own check of done.
    if (!QTest::qWaitFor([outcome] { return outcome->done; }, 10000))
        qWarning("the call did not complete");
    return *outcome;
}

QSharedPointer<MvServerCall> hostRightCall(const RoomServerStandIn &server)
{
    auto call = MvServerCall::create(QUrl(server.baseUrl().toString() + QStringLiteral("room/right/host")), nullptr);
    call->setOption(QStringLiteral("room_type"), QStringLiteral("C"));
    call->setOption(QStringLiteral("room_id"), QString());
    call->setOption(QStringLiteral("member_id"), QString());
    call->setOption(QStringLiteral("member_name"), QStringLiteral("Host"));
    return call;
}

}  // namespace

// Each test function and data row gets a fixture of its own, so the server's recorded requests may
// be indexed from the front.
class TestMvServerCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<RoomServerFixture>();
        QVERIFY(m_fixture->start());
        // The token is static and outlives the fixture. Clearing it here keeps a token left by a
        // test that stopped at a failed check out of the next one.
        MvServerCall::setAccessToken(QString());
    }

    void cleanup() { m_fixture.reset(); }

    // The request carries JSON headers, the time, its signature as lower-case hex, and the
    // (still empty) access token; the stand-in accepts it.
    void signedRequestPassesTheServer()
    {
        RoomServerStandIn &server = m_fixture->server;
        const Outcome outcome = run(hostRightCall(server));
        QVERIFY(outcome.done);
        QCOMPARE(outcome.reply.value(QStringLiteral("result_code")).toInt(), 200);
        const QList<RoomServerStandIn::Call> calls = server.calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().refusal, QString());

        const LoopbackHttpServer::Request request = server.http().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        const QByteArray time = request.headers.value("signature-time");
        // A missing or malformed header reads as 0 and lands far outside the two seconds, which
        // are there for a slow run.
        QVERIFY(qAbs(time.toLongLong() - QDateTime::currentSecsSinceEpoch()) <= 2);
        // Recomputed over the very bytes of the time header, so that both sides sign the same
        // text.
        QCOMPARE(QString::fromLatin1(request.headers.value("signature")), XS::hmacSha256(time, RoomTestKey));
        // value() gives an empty array for an absent header as well, so only contains() shows that
        // the header was sent.
        QVERIFY(request.headers.contains("mvl-access-token"));
        QCOMPARE(request.headers.value("mvl-access-token"), QByteArray());
        QCOMPARE(request.json().value(QStringLiteral("member_name")).toString(), QStringLiteral("Host"));
    }

    // Within one second the time and so the signature repeat: the signature covers nothing else.
    void twoRequestsInOneSecondShareTheSignature()
    {
        RoomServerStandIn &server = m_fixture->server;
        // Two calls may straddle a second, such as one stamped 100 and the next 101, and then
        // rightly differ in signature. Such a pair proves nothing and the attempt is repeated, up
        // to three in all.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Without this, indices 0 and 1 below would still point at the first attempt's pair.
            server.http().clearRequests();
            auto first = hostRightCall(server);
            auto second = hostRightCall(server);
            first->execute();
            second->execute();
            QVERIFY(server.http().waitForRequests(2));
            const auto requests = server.http().requests();
            if (requests[0].headers.value("signature-time") != requests[1].headers.value("signature-time"))
                continue;  // the second began at the next second
            QCOMPARE(requests[0].headers.value("signature"), requests[1].headers.value("signature"));
            return;
        }
        QFAIL("no two requests within one second");
    }

    // Each call carries the token of the room client that made it, or the process-wide one.
    void accessTokenOfTheRoomClient()
    {
        RoomServerStandIn &server = m_fixture->server;
        const MvAccessToken::Ptr host = MvAccessToken::create();
        const MvAccessToken::Ptr member = MvAccessToken::create();
        host->setValue(QStringLiteral("token-of-the-host"));
        member->setValue(QStringLiteral("token-of-the-member"));
        MvServerCall::setAccessToken(QStringLiteral("token-of-the-process"));
        auto hostCall = hostRightCall(server);
        auto memberCall = hostRightCall(server);
        auto plainCall = hostRightCall(server);
        // A holder takes precedence over the process-wide token; plainCall gets none and falls
        // back to it.
        hostCall->setAccessTokenHolder(host);
        memberCall->setAccessTokenHolder(member);
        hostCall->execute();
        memberCall->execute();
        plainCall->execute();
        QVERIFY(server.http().waitForRequests(3));
        // The order in which the three requests arrive is not fixed, so the tokens are compared as
        // a set. Were one token sent twice, a value would be missing and the comparison would
        // fail.
        QSet<QByteArray> tokens;
        for (const auto &request : server.http().requests())
            tokens.insert(request.headers.value("mvl-access-token"));
        QCOMPARE(tokens, (QSet<QByteArray>{"token-of-the-host", "token-of-the-member", "token-of-the-process"}));
        MvServerCall::setAccessToken(QString());
    }

    // Without a signing key nothing is sent, and the completion still learns of the failure.
    void noSigningKeyNothingSent()
    {
        RoomServerStandIn &server = m_fixture->server;
        // The address stays valid and only the key is taken away, so the missing key is what has
        // to stop the request.
        QVERIFY(m_fixture->loadEnv(server.baseUrl().toString(), QByteArray()));
        // Both warnings have to be announced before the call runs; Qt Test also fails the function
        // if an announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] room server request not sent")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\].*no request was sent")));
        const Outcome outcome = run(hostRightCall(server));
        QVERIFY(outcome.done);
        QCOMPARE(outcome.code, int(XNetworkCall::CodeInvalidRequest));
        // A request that did leave might reach the server only after the completion, so the event
        // loop runs a little longer before the check.
        QTest::qWait(100);
        QVERIFY(server.http().requests().isEmpty());
    }

    // What the stand-in refuses, sent by hand as another client could.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<qint64>("timeOffset");
        QTest::addColumn<bool>("goodSignature");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");

        const QByteArray host = R"({"room_type":"C","room_id":"","member_id":"","member_name":"H"})";
        // The rows at 290 and 310 s lie on either side of the limit, not on it, so a second that
        // passes between stamping and checking changes no result.
        QTest::newRow("inside the window") << "room/right/host" << QByteArray("POST") << qint64(-290) << true << host << 200 << "";
        QTest::newRow("time too old") << "room/right/host" << QByteArray("POST") << qint64(-310) << true << host << 401 << "signature";
        QTest::newRow("time ahead") << "room/right/host" << QByteArray("POST") << qint64(310) << true << host << 401 << "signature";
        QTest::newRow("wrong signature") << "room/right/host" << QByteArray("POST") << qint64(0) << false << host << 401 << "signature";
        QTest::newRow("missing option") << "room/right/host" << QByteArray("POST") << qint64(0) << true
                                        << QByteArray(R"({"room_type":"C"})") << 400 << "options";
        QTest::newRow("wrong method") << "room/join" << QByteArray("GET") << qint64(0) << true << QByteArray() << 400 << "method";
        // No row sends an access token, yet room/right/host accepts the first one: the token is
        // asked for by some endpoints only.
        QTest::newRow("room row without token") << "room/members" << QByteArray("POST") << qint64(0) << true
                                                << QByteArray("{}") << 401 << "token";
    }

    void serverRefusals()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(qint64, timeOffset);
        QFETCH(bool, goodSignature);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, refusal);

        RoomServerStandIn &server = m_fixture->server;
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server.baseUrl().toString() + endpoint));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Formatted once, so the header and the signature use the same bytes.
        const QByteArray time = QByteArray::number(QDateTime::currentSecsSinceEpoch() + timeOffset);
        request.setRawHeader("Signature-Time", time);
        // A signature made with another key is still well formed, so it can fail on its value
        // alone.
        request.setRawHeader("Signature", goodSignature ? XS::hmacSha256(time, RoomTestKey).toLatin1()
                                                        : XS::hmacSha256(time, "another key").toLatin1());
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        // Finished covers refusals too: a 401 ends the reply with an error, but its status code
        // can still be read.
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(server.calls().last().refusal, refusal);
        delete reply;
    }

    // The stand-in that scripts/services.sh runs as a process takes a signed call too, and
    // refuses one signed with another key.
    void serviceProcessChecksSignatures()
    {
        QFile file(QStringLiteral(MIRVALE_SERVICES_FILE));
        QMap<QString, QString> values;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                // Splits at the first '=', so a value may hold further ones: "A=b=c" gives "A" and
                // "b=c". Lines without a name before the '=', blank ones included, are skipped.
                const qsizetype equals = line.indexOf('=');
                if (equals > 0)
                    values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
            }
        }
        if (!values.contains(QStringLiteral("ROOM_SERVER_URL")))
            QSKIP("[SKIP] no room server process: start it with scripts/services.sh");
        const QString url = values.value(QStringLiteral("ROOM_SERVER_URL"));
        // The environment is loaded before each call is created, first with the service's own key
        // and then with a wrong one, against the same process.
        for (const QByteArray &key : {values.value(QStringLiteral("ROOM_SERVER_KEY")).toUtf8(), QByteArray("wrong")}) {
            QVERIFY(m_fixture->loadEnv(url, key));
            auto call = MvServerCall::create(QUrl(url + QStringLiteral("room/right/host")), nullptr);
            call->setOption(QStringLiteral("room_type"), QStringLiteral("C"));
            call->setOption(QStringLiteral("room_id"), QString());
            call->setOption(QStringLiteral("member_id"), QString());
            call->setOption(QStringLiteral("member_name"), QStringLiteral("Host"));
            const Outcome outcome = run(call);
            QVERIFY(outcome.done);
            QCOMPARE(outcome.reply.value(QStringLiteral("result_code")).toInt(), key == "wrong" ? 401 : 200);
        }
    }

private:
    std::unique_ptr<RoomServerFixture> m_fixture;
};

MV_TEST_MAIN(TestMvServerCall)
#include "tst_mvservercall.moc"
