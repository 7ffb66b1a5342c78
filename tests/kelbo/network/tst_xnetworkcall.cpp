/*
 * Exercises an HTTP call object against a server running in the same process and checks what its
 * completion receives, what the server recorded and what was logged. A test scripts an answer for
 * a path, starts a call through run(), which keeps the event loop turning until the completion
 * arrives, and then compares the returned Outcome or the recorded request. The server is shared by
 * the test functions, and its recorded requests are cleared before each one, so requests().first()
 * is the current test's own. The lifetime tests call execute() directly, because they watch the
 * object itself through guards rather than its result.
 */
#include <QtTest>

#include "LoopbackHttpResponseType.h"
#include "XNetworkCall.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace {

// The default code, 0, is also the code of a successful call, so code alone cannot tell success
// from a completion that never came; calls can.
struct Outcome
{
    int calls = 0;
    int code = 0;
    QString error;
    QJsonObject reply;
    bool onMainThread = false;
};

// Runs the call and waits for its completion; calls stays 0 when none came in time.
Outcome run(XNetworkCall &call, int waitMs = 5000)
{
    Outcome outcome;
    call.execute([&outcome](int code, const QString &error, const QJsonObject &reply) {
        ++outcome.calls;
        outcome.code = code;
        outcome.error = error;
        outcome.reply = reply;
        // The delivering thread can only be observed from inside the completion, so it is compared
        // here with the thread of the application object and kept for the later checks.
        outcome.onMainThread = QThread::currentThread() == qApp->thread();
    });
    // qWaitFor processes events while it polls, which lets the completion run in this same thread.
    // A blocking wait would stop the network code from making progress.
    if (!QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, waitMs))
        qWarning("no completion within %d ms", waitMs);
    return outcome;
}

// Global because a Qt message handler is a plain function pointer and cannot carry captured state.
QStringList capturedLog;

// The type and the context are dropped, so checks on the captured text apply to messages of each
// severity alike.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

// A call that signs its requests in the hook, as the room server's calls do.
class SigningCall : public XNetworkCall
{
public:
    using XNetworkCall::XNetworkCall;

protected:
    // The base implementation takes over last, when the header and the content type are already in
    // place. The content type is set on the call and the header on the request, which covers both
    // ways a hook can influence what is sent.
    QNetworkReply *onNetworkRequest(QNetworkAccessManager *manager, QNetworkRequest *request) override
    {
        setContentType(QStringLiteral("application/x-www-form-urlencoded"));
        request->setRawHeader("Signature-Time", "1700000000");
        return XNetworkCall::onNetworkRequest(manager, request);
    }
};

}  // namespace

// The JSON call against a loopback server: what the completion gets for each kind of answer,
// where options go, TLS refusal, redacted logs and the call's lifetime.
class TestXNetworkCall : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }
    // Qt Test runs init() before each data row too, so an expectation such as requests().size() ==
    // 1 refers to a single row.
    void init() { m_server.clearRequests(); }

    // The rows spell out how one integer carries the result: 0 for success, the positive HTTP
    // status for an error answer, the negated QNetworkReply error for a transport failure, and the
    // class's own constants for replies it rejects. The last columns are the expected
    // classification of that code by toNetworkError() and toHttpStatus(), and the warning that
    // must be logged, as a regular expression.
    void completionCodes_data()
    {
        using Response = LoopbackHttpServer::Response;
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("replyKey");
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("warning");

        QTest::newRow("json object") << Response::json({{"a", 1}}) << 5000 << 0 << "a" << false
                                     << 200 << "";
        // An empty body is a success and not malformed JSON. The original status is not kept in
        // the code: 204 becomes 0, and toHttpStatus(0) answers 200.
        QTest::newRow("empty 204") << Response::text("", 204) << 5000 << 0 << "" << false << 200
                                   << "";
        // An error status does not discard the body, so the completion can still read the
        // service's own error object.
        QTest::newRow("500 with an error object")
            << Response::json({{"message", "boom"}}, 500) << 5000 << 500 << "message" << false
            << 500 << "";
        // The status takes precedence over parsing: a body that is no JSON still reports 404, with
        // no malformed-reply warning.
        QTest::newRow("404 as plain text") << Response::text("nope", 404, "text/plain") << 5000
                                           << 404 << "" << false << 404 << "";
        QTest::newRow("malformed json")
            << Response::text("{\"a\":") << 5000 << int(XNetworkCall::CodeMalformedReply) << ""
            << false << 0 << "malformed JSON reply";
        // This is valid JSON, but the completion hands out a QJsonObject, so an array at the top
        // level has no place to go and counts as malformed.
        QTest::newRow("json array") << Response::text("[1,2]") << 5000
                                    << int(XNetworkCall::CodeMalformedReply) << "" << false << 0
                                    << "malformed JSON reply";
        QTest::newRow("connection dropped")
            << Response::dropped() << 5000 << -int(QNetworkReply::RemoteHostClosedError) << ""
            << true << 0 << "";
        // The call's limit of 300 ms lies far below the 5000 ms that run() waits, so it is the
        // call's own timeout that ends the request and still produces a completion.
        QTest::newRow("no answer within the limit")
            << Response::hanging() << 300 << -int(QNetworkReply::TimeoutError) << "" << true << 0
            << "";
    }

    void completionCodes()
    {
        QFETCH(LoopbackHttpServer::Response, response);
        QFETCH(int, timeoutMs);
        QFETCH(int, code);
        QFETCH(QString, replyKey);
        QFETCH(bool, networkError);
        QFETCH(int, httpStatus);
        QFETCH(QString, warning);

        // Each row gets its own path, because a default response stays set on the shared server
        // and could otherwise answer a later row.
        const QString path = QStringLiteral("/codes/") + QString::fromLatin1(QTest::currentDataTag());
        // Also for the client's own retry of a request whose connection closed.
        m_server.setDefaultResponse(path, response);
        // Must come before the call. It is also a check: Qt Test fails the function when an
        // announced message never arrives.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        XNetworkCall call(m_server.url(path), QStringLiteral("GET"));
        call.setTimeout(timeoutMs);
        const Outcome outcome = run(call);

        QCOMPARE(outcome.code, code);
        QVERIFY(outcome.onMainThread);
        QCOMPARE(XNetworkCall::toNetworkError(outcome.code), networkError);
        QCOMPARE(XNetworkCall::toHttpStatus(outcome.code), httpStatus);
        QCOMPARE(call.code(), code);
        if (!replyKey.isEmpty())
            QVERIFY(outcome.reply.contains(replyKey));
        // Exactly once, also when the connection dies after the answer or the timer fires late.
        QTest::qWait(50);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!call.isRunning());
    }

    void refusedConnectionIsANetworkError()
    {
        // Port 0 lets the system pick a free port. Closing the probe then leaves a port number on
        // which nothing listens, so connecting to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        XNetworkCall call(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
        const Outcome outcome = run(call);
        QCOMPARE(outcome.code, -int(QNetworkReply::ConnectionRefusedError));
        QVERIFY(XNetworkCall::toNetworkError(outcome.code));
        QCOMPARE(XNetworkCall::toHttpStatus(outcome.code), 0);
    }

    // The rows state the placement rule: GET and DELETE carry options in the query, while the
    // default method and PUT send a JSON body. A form content type turns the body of a POST into
    // encoded pairs.
    void optionsPlacement_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("place");

        QTest::newRow("GET in the query") << "GET" << "" << "query";
        QTest::newRow("DELETE in the query") << "DELETE" << "" << "query";
        QTest::newRow("default method as a JSON body") << "" << "" << "json";
        QTest::newRow("PUT as a JSON body") << "PUT" << "" << "json";
        QTest::newRow("POST as a form") << "POST" << "application/x-www-form-urlencoded"
                                        << "form";
    }

    void optionsPlacement()
    {
        QFETCH(QString, method);
        QFETCH(QString, contentType);
        QFETCH(QString, place);

        const QString path = QStringLiteral("/options");
        m_server.enqueue(path, LoopbackHttpServer::Response::json({}));
        QUrl url = m_server.url(path);
        // The URL already has a query, which has to survive: in the query rows, v=1 is expected
        // ahead of the options.
        url.setQuery(QStringLiteral("v=1"));
        std::unique_ptr<XNetworkCall> call(method.isEmpty() ? new XNetworkCall(url)
                                                            : new XNetworkCall(url, method));
        if (!contentType.isEmpty())
            call->setContentType(contentType);
        call->setHeader(QStringLiteral("Action"), QStringLiteral("CheckAndroidVerInfo"));
        // Each special character would break a careless encoder: a raw "&" splits the pair, a raw
        // "+" reads as a space, and the accented letter needs UTF-8.
        const QString text = QStringLiteral("a+b c&d=\u00e9");
        call->setOption(QStringLiteral("text"), text);
        call->setOption(QStringLiteral("number"), 4200);
        call->setOption(QStringLiteral("flag"), true);
        call->setOption(QStringLiteral("list"), QJsonArray{1, QStringLiteral("x")});
        QCOMPARE(run(*call).code, 0);

        QCOMPARE(m_server.requests().size(), 1);
        const LoopbackHttpServer::Request request = m_server.requests().first();
        QCOMPARE(request.method, method.isEmpty() ? QByteArray("POST") : method.toLatin1());
        QCOMPARE(request.headers.value("action"), QByteArray("CheckAndroidVerInfo"));
        if (place == QLatin1String("query")) {
            // A list of pairs rather than a map, so the order in which the options were set is
            // checked too. Values that are not text become text: 4200 as "4200", true as "true",
            // the array as compact JSON.
            const QList<QPair<QString, QString>> expected{
                {"v", "1"}, {"text", text}, {"number", "4200"}, {"flag", "true"},
                {"list", "[1,\"x\"]"}};
            QCOMPARE(request.query, expected);
            QVERIFY(request.body.isEmpty());
        } else if (place == QLatin1String("json")) {
            QVERIFY(request.headers.value("content-type").startsWith("application/json"));
            const QJsonObject body = request.json();
            QCOMPARE(body.value("text").toString(), text);
            QCOMPARE(body.value("number").toDouble(), 4200.0);
            QCOMPARE(body.value("flag").toBool(), true);
            QCOMPARE(body.value("list").toArray(), (QJsonArray{1, QStringLiteral("x")}));
        } else {
            QVERIFY(request.headers.value("content-type").startsWith(
                "application/x-www-form-urlencoded"));
            // Splitting the raw body gives exactly four pairs only if the "&" inside the text
            // value was encoded.
            const QStringList pairs = QString::fromUtf8(request.body).split(u'&');
            QCOMPARE(pairs.size(), 4);
            // The server reads "+" as a space: a literal plus must travel encoded.
            QVERIFY(pairs.first().contains(QStringLiteral("%2B")));
            // section() takes everything after the first "=". fromPercentEncoding() leaves "+"
            // alone, so the comparison also requires that the space travelled as %20 and not as a
            // plus.
            QCOMPARE(QUrl::fromPercentEncoding(pairs.first().section(u'=', 1).toUtf8()), text);
        }
    }

    void hookSeesTheRequestBeforeItLeaves()
    {
        const QString path = QStringLiteral("/signed");
        m_server.enqueue(path, LoopbackHttpServer::Response::json({}));
        SigningCall call(m_server.url(path));
        // The blank in the value makes the encoding visible: the form body must read m%201.
        call.setOption(QStringLiteral("member_id"), QStringLiteral("m 1"));
        QCOMPARE(run(call).code, 0);
        const LoopbackHttpServer::Request request = m_server.requests().first();
        QCOMPARE(request.headers.value("signature-time"), QByteArray("1700000000"));
        // The content type chosen in the hook shapes the body.
        QCOMPARE(request.body, QByteArray("member_id=m%201"));
    }

    // The server presents a certificate from the test's own resources, and nothing here registers
    // it as trusted. The handshake therefore has to fail, and the empty request list shows that no
    // HTTP request got through before the refusal.
    void untrustedCertificateFailsTheCall()
    {
        QFile certificateFile(QStringLiteral(":/loopback-cert.pem"));
        QFile keyFile(QStringLiteral(":/loopback-key.pem"));
        QVERIFY(certificateFile.open(QIODevice::ReadOnly));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        LoopbackHttpServer tlsServer;
        QVERIFY(tlsServer.listenTls(QSslCertificate(certificateFile.readAll()),
                                    QSslKey(keyFile.readAll(), QSsl::Rsa)));
        tlsServer.setDefaultResponse(QStringLiteral("/secure"),
                                     LoopbackHttpServer::Response::json({{"ok", true}}));

        XNetworkCall call(tlsServer.url(QStringLiteral("/secure")), QStringLiteral("GET"));
        const Outcome outcome = run(call);
        QCOMPARE(outcome.code, -int(QNetworkReply::SslHandshakeFailedError));
        QVERIFY(outcome.reply.isEmpty());
        QVERIFY(tlsServer.requests().isEmpty());
    }

    // Each numbered marker stands for one place where a secret could reach the log: 1 and 2 in
    // headers, 3 in an option, 4 and 5 in the URL query, 6 in the URL password, 7 to 10 in the
    // reply. A marker in a failing log thus names the place that leaked.
    void logsCarryNoSecrets()
    {
        const QString path = QStringLiteral("/secrets");
        // The reply hides markers under a token header name, in an object nested below "token",
        // and in signed URLs whose own keys reveal nothing. One of those URLs has an upper-case
        // scheme, so redaction has to look at values as well as at key names.
        m_server.enqueue(path, LoopbackHttpServer::Response::json(
                                   {{"mvl-access-token", "SECRET-7"},
                                    {"data", QJsonObject{{"token", QJsonObject{{"secret", "SECRET-8"}}},
                                                         {"upload_url", "https://bucket.example/f?X-Amz-Signature=SECRET-9"}}},
                                    {"download_urls", QJsonObject{{"a/b/c/1_m_imagepng",
                                                                   "HTTP://bucket.example/g?X-Amz-Credential=SECRET-10&v=1"}}},
                                    {"note", "visible-reply"}}));
        // The second queued answer is malformed, so the second pass of the loop covers what is
        // logged for a reply that cannot be parsed.
        m_server.enqueue(path, LoopbackHttpServer::Response::text("{\"a\":", 200));

        QUrl url = m_server.url(path);
        url.setUserName(QStringLiteral("user"));
        url.setPassword(QStringLiteral("SECRET-6"));
        url.setQuery(QStringLiteral("X-Amz-Signature=SECRET-4&X-Amz-Credential=SECRET-5&page=2"));

        capturedLog.clear();
        XNetworkCall::setVerbose(true);
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        for (int i = 0; i < 2; ++i) {
            XNetworkCall call(url, QStringLiteral("POST"));
            call.setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer SECRET-1"));
            call.setHeader(QStringLiteral("mvl-access-token"), QStringLiteral("SECRET-2"));
            call.setOption(QStringLiteral("token"), QStringLiteral("SECRET-3"));
            call.setOption(QStringLiteral("member_name"), QStringLiteral("visible-option"));
            run(call);
        }
        // The handler and the verbose flag are restored before the first check, because a failing
        // QVERIFY returns at once and would leave both in place for the following tests.
        qInstallMessageHandler(previous);
        XNetworkCall::setVerbose(false);

        const QString log = capturedLog.join(u'\n');
        // The visible texts are checked first: without them an empty log would satisfy the search
        // for secrets.
        QVERIFY2(log.contains(QStringLiteral("visible-reply")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("visible-option")));
        QVERIFY(log.contains(QStringLiteral("page=2")));
        QVERIFY(log.contains(QStringLiteral("malformed JSON reply")));
        QVERIFY(log.contains(QStringLiteral("bucket.example/f")));
        for (int i = 1; i <= 10; ++i)
            QVERIFY2(!log.contains(QStringLiteral("SECRET-%1").arg(i)), qPrintable(log));
        // The secrets still travel to the service: only the log is cleaned.
        const LoopbackHttpServer::Request request = m_server.requests().first();
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer SECRET-1"));
        QCOMPARE(request.queryValue(QStringLiteral("X-Amz-Signature")), QStringLiteral("SECRET-4"));
    }

    void sharedCallOutlivesItsLastReference()
    {
        const QString path = QStringLiteral("/shared");
        m_server.enqueue(path, LoopbackHttpServer::Response::json({{"done", true}}));
        QSharedPointer<XNetworkCall> call = XNetworkCall::share(new XNetworkCall(m_server.url(path)));
        // QPointer turns null when the object is destroyed, so it reports the deletion without
        // keeping the call alive.
        QPointer<XNetworkCall> guard(call.data());
        bool done = false;
        call->execute([&done](int code, const QString &, const QJsonObject &reply) {
            done = code == 0 && reply.value("done").toBool();
        });
        // Drops the last reference while the request is still in flight. The object has to stay
        // until its completion has run and only then go away.
        call.reset();
        QVERIFY(guard);
        QTRY_VERIFY(done);
        QTRY_VERIFY(guard.isNull());
    }

    // The parent deletes the call while the shared pointer still refers to it, so the later
    // reset() runs with nothing left to delete. Deleting twice would be undefined behaviour rather
    // than a failed comparison.
    void sharedCallDeletedByItsParentIsNotDeletedAgain()
    {
        auto *parent = new QObject;
        QSharedPointer<XNetworkCall> call =
            XNetworkCall::share(new XNetworkCall(m_server.url(QStringLiteral("/x")), parent));
        delete parent;
        call.reset();  // must not touch the deleted call
        QVERIFY(true);
    }

    void destroyedWhileRunningNeverCompletes()
    {
        const QString path = QStringLiteral("/slow");
        m_server.enqueue(path, LoopbackHttpServer::Response::hanging());
        auto *parent = new QObject;
        auto *call = new XNetworkCall(m_server.url(path), QStringLiteral("GET"), parent);
        int calls = 0;
        call->execute([&calls](int, const QString &, const QJsonObject &) { ++calls; });
        // Waits until the request has reached the server, so the call is really under way when its
        // parent is deleted.
        QVERIFY(m_server.waitForRequests(1));
        delete parent;
        // Gives a late completion 100 ms of event processing in which to show up.
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }

    void autoDeleteAfterCompletion()
    {
        const QString path = QStringLiteral("/auto");
        m_server.enqueue(path, LoopbackHttpServer::Response::json({}));
        // Created without a parent and never deleted by the test: with auto-delete on, the call
        // frees itself after its completion.
        auto *call = new XNetworkCall(m_server.url(path), QStringLiteral("GET"));
        call->setAutoDelete(true);
        QPointer<XNetworkCall> guard(call);
        bool done = false;
        call->execute([&done](int, const QString &, const QJsonObject &) { done = true; });
        QTRY_VERIFY(done);
        QTRY_VERIFY(guard.isNull());
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/file"));
        QTest::newRow("relative") << QUrl(QStringLiteral("/api/v1/"));
        QTest::newRow("empty") << QUrl();
    }

    void refusedRequests()
    {
        QFETCH(QUrl, url);
        XNetworkCall call(url);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("network call refused")));
        int calls = 0;
        int code = 0;
        // A refusal is reported twice over: execute() returns false at once, and the completion
        // still arrives later through the event loop with CodeInvalidRequest.
        QVERIFY(!call.execute([&](int c, const QString &, const QJsonObject &) {
            ++calls;
            code = c;
        }));
        // Never from inside execute(): callers may still be setting up.
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(code, int(XNetworkCall::CodeInvalidRequest));
        QVERIFY(m_server.requests().isEmpty());
    }

    void executeOffTheMainThreadIsRefused()
    {
        XNetworkCall call(m_server.url(QStringLiteral("/thread")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("main thread")));
        bool started = true;
        bool onMainThread = false;
        int code = 0;
        QThread *worker = QThread::create([&] {
            started = call.execute([&](int c, const QString &, const QJsonObject &) {
                code = c;
                onMainThread = QThread::currentThread() == qApp->thread();
            });
        });
        worker->start();
        // Waiting for the worker makes it safe to read started here. It also blocks this thread's
        // event loop, so the completion can run only once QTRY_COMPARE processes events.
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(!started);
        QTRY_COMPARE(code, int(XNetworkCall::CodeInvalidRequest));
        QVERIFY(onMainThread);
        QVERIFY(m_server.requests().isEmpty());
    }

    void replyLargerThanTheLimitIsRefused()
    {
        const QString path = QStringLiteral("/large");
        // The body is valid JSON of 9 + 10000 + 2 = 10011 bytes against a limit of 64, so its size
        // is the only reason to refuse it.
        const QByteArray big = "{\"data\":\"" + QByteArray(10000, 'x') + "\"}";
        m_server.enqueue(path, LoopbackHttpServer::Response::text(big));
        XNetworkCall call(m_server.url(path), QStringLiteral("GET"));
        call.setMaxReplySize(64);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("reply too large")));
        const Outcome outcome = run(call);
        QCOMPARE(outcome.code, int(XNetworkCall::CodeReplyTooLarge));
        QVERIFY(outcome.reply.isEmpty());
    }

    // The rule in rows: https is allowed for a named host, http only for a loopback host, and
    // nothing else. The look-alike row demands that the whole host is compared, since its name
    // merely begins with 127.0.0.1.
    void secureOrLoopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://analytics.example/matomo.php" << true;
        QTest::newRow("http loopback address") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:80/x" << true;
        QTest::newRow("http elsewhere") << "http://analytics.example/matomo.php" << false;
        QTest::newRow("look-alike host") << "http://127.0.0.1.example/x" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void secureOrLoopback()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(XNetworkCall::isSecureOrLoopback(QUrl(url)), allowed);
    }
};

#include "MvTestFamily.h"
// The .moc include that follows is needed because a Q_OBJECT class declared in a source file has
// its meta-object code generated separately. Without it the test slots could not be found.
MV_TEST_MAIN(TestXNetworkCall)
#include "tst_xnetworkcall.moc"
