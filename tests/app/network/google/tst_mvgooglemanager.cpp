#include "GoogleStandIn.h"
#include "LogCapture.h"
#include "MemoryKeyring.h"
#include "MvGoogleManager.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// The keyring entry that holds the tokens as JSON; storedAccessToken() reads it and one test fills
// it in advance.
const QString TokensName = QStringLiteral("google/tokens");

enum class Call { UserInfo, ClassInfo, Teachers, Students };

} // namespace

// The _data tables carry both enums through QVariant, which needs them declared as metatypes at
// global scope and before addColumn() or QFETCH uses them.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(GoogleStandIn::Redirect)

// The Google manager as the room client drives it: the sign-in opens the page with the
// recording browser (tests/support/browser/xdg-open first on PATH), which follows the stand-in's
// redirect to the manager's own reply server; the tokens go to a keyring in memory; the
// requests reach the stand-in's user info and Classroom.
class TestMvGoogleManager : public QObject
{
    Q_OBJECT

private:
    // Browser log and settings live under this one folder, and the environment is loaded with its
    // path, so the search for leaked secrets can walk a single tree.
    QTemporaryDir m_dir;
    MemoryKeyring m_keyring;
    std::unique_ptr<GoogleStandIn> m_google;
    std::unique_ptr<MvGoogleManager> m_manager;
    std::unique_ptr<LogCapture> m_log;

    QString browserLogPath() const { return m_dir.filePath(QStringLiteral("browser.log")); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings")); }

    // One URL per line, in the order of opening. No log file means that no page was opened yet, so
    // a missing file gives an empty list and callers can poll with QTRY_COMPARE.
    QStringList openedPages() const
    {
        QFile file(browserLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The options a deployment gives with --env, pointed at the stand-in.
    void loadEnvironment(const QString &clientSecret)
    {
        QVERIFY(m_google->loadEnvironment(m_dir.path(), clientSecret));
    }

    // The environment is loaded before the manager exists, so its options are in place for the
    // constructor and for initialize() alike. Port 0 lets the system pick a free port for the
    // reply server, which keeps runs from colliding; a test that needs a fixed port sets it
    // afterwards, before start().
    void makeManager(const QString &clientSecret = GoogleStandIn::ClientSecret)
    {
        loadEnvironment(clientSecret);
        m_manager = std::make_unique<MvGoogleManager>();
        m_manager->setLocalPort(0);
        m_manager->initialize();
    }

    // The manager asks for the user info by itself once it is linked, so that signal marks the end
    // of the whole sign-in. A failed check returns from this helper only: the test is marked as
    // failed, but its remaining lines still run.
    void signIn()
    {
        QSignalSpy userInfo(m_manager.get(), &MvGoogleManager::getUserInfoSucceeded);
        m_manager->start();
        QVERIFY(userInfo.wait(20000));
    }

    // A missing entry or invalid JSON falls through to an empty string, so a comparison with a
    // real token simply fails until the entry has been written.
    QString storedAccessToken() const
    {
        return QJsonDocument::fromJson(m_keyring.entries.value(TokensName).toUtf8())
            .object()
            .value(QStringLiteral("access_token"))
            .toString();
    }

private Q_SLOTS:
    // Process-wide settings come first, before a manager or a QSettings object exists: the browser
    // found through PATH, the place where settings are written, and the keyring that stands in for
    // the system's.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Put in front of the old value, because the first match in PATH wins; the rest stays so
        // that the script still finds its own tools.
        qputenv("PATH", QByteArray(MIRVALE_TEST_BROWSER_DIR) + ':' + qgetenv("PATH"));
        qputenv("MIRVALE_TEST_BROWSER_LOG", browserLogPath().toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("MirvaleGoogleTest"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsPath());
        MvSecretStore::setSystem(&m_keyring);
    }

    // Gives each test, and each row of a data table, the same starting point. The keyring is made
    // reachable again because withoutAKeyringTheTokensStayInMemory() switches that off.
    void init()
    {
        QFile::remove(browserLogPath());
        m_keyring.entries.clear();
        m_keyring.reachable = true;
        m_google = std::make_unique<GoogleStandIn>();
        QVERIFY(m_google->listen());
        m_log = std::make_unique<LogCapture>();
    }

    void cleanup()
    {
        m_manager.reset();
        m_log.reset();
        m_google.reset();
    }

    // The store keeps a pointer to a member of this object, so it is taken back before the object
    // goes away.
    void cleanupTestCase() { MvSecretStore::setSystem(nullptr); }

    // The whole way from start() to a course's members, with the PKCE challenge and the state in
    // the page the browser opened, the tokens in the keyring only, and no secret in any log.
    void signInThroughTheBrowserReadsClassroom()
    {
        makeManager();
        // The spies are created before start(), since a spy records only what is emitted after it
        // was attached.
        QSignalSpy pages(m_manager.get(), &MvGoogleManager::aboutToOpenUrl);
        QSignalSpy closes(m_manager.get(), &MvGoogleManager::aboutToCloseWebview);
        QSignalSpy userInfo(m_manager.get(), &MvGoogleManager::getUserInfoSucceeded);
        m_manager->start();
        QVERIFY(userInfo.wait(20000));
        QCOMPARE(userInfo.first().first().toJsonValue()[QStringLiteral("email")].toString(),
                 QStringLiteral("teacher@school.example"));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(closes.size(), 1);
        QVERIFY(m_manager->isLinked());
        QCOMPARE(m_google->tokenExchanges(), 1);
        QCOMPARE(m_manager->replyPort(), quint16(0));  // the reply server is closed again

        const QStringList opened = openedPages();
        QCOMPARE(opened.size(), 1);
        const QUrl page(opened.first());
        QCOMPARE(page, pages.first().first().toUrl());
        QCOMPARE(page.port(), m_google->authorizeUrl().port());
        const QUrlQuery query(page);
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // An S256 challenge is a SHA-256 hash in base64url without padding: 32 bytes are 256 bits,
        // at 6 bits a character that makes 43 characters.
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
        QVERIFY(!query.queryItemValue(QStringLiteral("state")).isEmpty());
        // Scopes and redirect address are percent-encoded inside the query, so they are compared
        // fully decoded.
        QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), GoogleStandIn::Scopes);
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));

        QSignalSpy classInfo(m_manager.get(), &MvGoogleManager::getClassInfoSucceeded);
        m_manager->getClassInfo();
        QVERIFY(classInfo.wait(10000));
        const QJsonArray courses = classInfo.first().first().toJsonValue()[QStringLiteral("courses")].toArray();
        QCOMPARE(courses, GoogleStandIn::courses());  // "Error analysis" is a course, not a failure

        QSignalSpy members(m_manager.get(), &MvGoogleManager::getMemberListSucceeded);
        // One call fetches both lists: the manager asks for the students after the teachers and
        // signals once with the two together. The request count further down confirms that the
        // students were asked for exactly once.
        m_manager->getTeachersList(QStringLiteral("c1"));
        QVERIFY(members.wait(10000));
        const auto member = [](const char *id, const char *name, const char *photo) {
            return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                               {QStringLiteral("name"), QString::fromLatin1(name)},
                               {QStringLiteral("type"), QStringLiteral("G")},
                               {QStringLiteral("profile_photo"), QString::fromLatin1(photo)}};
        };
        // Members t2 and s2 check that a person without a name or photo stays in the list, with
        // the keys present and empty.
        const QJsonObject expected{
            {QStringLiteral("teachers"),
             QJsonArray{member("t1", "Ada Teacher", "https://photos.example/ada.png"), member("t2", "", "")}},
            {QStringLiteral("students"),
             QJsonArray{member("s1", "Ben Student", "https://photos.example/ben.png"),
                        member("s2", "Cleo Student", "")}}};
        QCOMPARE(members.first().first().toJsonValue().toObject(), expected);
        QCOMPARE(m_google->server().requests(QStringLiteral("/v1/courses/c1/students")).size(), 1);

        // The tokens are in the keyring, and nowhere else.
        QTRY_COMPARE(storedAccessToken(), m_google->lastAccessToken());
        // QSettings writes to disk lazily; without the sync the file search below could miss a
        // token still waiting in memory.
        QSettings().sync();
        const QStringList secrets = m_google->secretsSeen();
        // Pins the number of secrets, so that the two searches cannot pass merely because the list
        // to look for was empty or short.
        QCOMPARE(secrets.size(), 4);  // code, verifier, access and refresh token
        QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path == browserLogPath())
                continue;  // the browser's own record (state and challenge, no secret)
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            for (const QString &secret : secrets)
                QVERIFY2(!content.contains(secret.toUtf8()), qPrintable(path));
        }
        const QString logText = m_log->lines().join(QLatin1Char('\n'));
        for (const QString &secret : secrets)
            QVERIFY2(!logText.contains(secret), "a code or token reached the log");
    }

    // Every start forgets the stored sign-in (also one an earlier run left in the keyring) and
    // asks the browser again.
    void startWithAStoredTokenStillOpensThePage()
    {
        m_keyring.entries.insert(TokensName, QStringLiteral(R"({"access_token":"earlier-run","refresh_token":"r"})"));
        makeManager();
        signIn();
        QTRY_COMPARE(storedAccessToken(), m_google->lastAccessToken());
        // Kept for the comparison at the end: if both sign-ins received the same token, the
        // keyring check alone could not show that the second one replaced it.
        const QString first = storedAccessToken();

        signIn();
        QCOMPARE(openedPages().size(), 2);
        QCOMPARE(m_google->tokenExchanges(), 2);
        QTRY_COMPARE(storedAccessToken(), m_google->lastAccessToken());
        QVERIFY(storedAccessToken() != first);
    }

    // An access token about to run out is renewed with the refresh token before a request goes
    // out; a refused renewal ends the request as failed without sending it.
    void shortLivedTokenIsRenewedBeforeARequest_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("renewed") << false;
        QTest::newRow("renewal refused") << true;
    }

    void shortLivedTokenIsRenewedBeforeARequest()
    {
        QFETCH(bool, refused);
        makeManager();
        // Must be set before start(), as the lifetime is handed out with the token. At 30 the
        // first token already counts as running out when the user info is requested, so the good
        // case shows one exchange, one refresh and one user info request.
        m_google->setTokenLifetime(30);
        m_google->refuseRefreshes(refused);
        QSignalSpy userInfo(m_manager.get(), &MvGoogleManager::getUserInfoSucceeded);
        m_manager->start();  // the user info request follows the sign-in at once
        if (!refused) {
            QVERIFY(userInfo.wait(20000));
            QCOMPARE(m_google->tokenExchanges(), 1);
            QCOMPARE(m_google->refreshes(), 1);
            const auto sent = m_google->server().requests(QStringLiteral("/oauth2/v1/userinfo"));
            QCOMPARE(sent.size(), 1);
            // The last token issued is the one from the refresh, so this shows that the request
            // waited for the renewal and did not go out with the first token.
            QCOMPARE(sent.first().headers.value("authorization"), "Bearer " + m_google->lastAccessToken().toLatin1());
            QTRY_COMPARE(storedAccessToken(), m_google->lastAccessToken());
        } else {
            // There is no success signal to wait for here, so the log line marks the end; only
            // after it do the checks that nothing was signalled or sent mean anything.
            QTRY_COMPARE(m_log->count(QStringLiteral("[Fail] Reply error: AuthenticationRequiredError")), 1);
            QCOMPARE(m_log->count(QStringLiteral("[FAIL] Google sign-in: the access token could not be renewed")), 1);
            QCOMPARE(userInfo.size(), 0);
            QVERIFY(m_google->server().requests(QStringLiteral("/oauth2/v1/userinfo")).isEmpty());
        }
        const QString logText = m_log->lines().join(QLatin1Char('\n'));
        for (const QString &secret : m_google->secretsSeen())
            QVERIFY2(!logText.contains(secret), "a code or token reached the log");
    }

    // Each row pairs a call with its own log text, as the wording differs between the user info
    // and course calls, the teachers and the students.
    void requestBeforeSignInSendsNothing_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("text");
        QTest::newRow("user info") << Call::UserInfo << QStringLiteral("[Fail] Application is not linked!");
        QTest::newRow("courses") << Call::ClassInfo << QStringLiteral("[Fail] Application is not linked!");
        QTest::newRow("teachers") << Call::Teachers << QStringLiteral("[Fail] Google is not linked!");
        QTest::newRow("students") << Call::Students << QStringLiteral("[Fail] Google service is not linked!");
    }

    void requestBeforeSignInSendsNothing()
    {
        QFETCH(Call, call);
        QFETCH(QString, text);
        makeManager();
        QSignalSpy failed(m_manager.get(), &MvGoogleManager::linkingFailed);
        switch (call) {
        case Call::UserInfo: m_manager->getUserInfo(); break;
        case Call::ClassInfo: m_manager->getClassInfo(); break;
        case Call::Teachers: m_manager->getTeachersList(QStringLiteral("c1")); break;
        case Call::Students: m_manager->getStudentsList(QStringLiteral("c1")); break;
        }
        // Checked without waiting: the refusal has to be signalled inside the call itself, not
        // later from the event loop.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(m_log->count(text), 1);
        // Leaves time for a request sent by mistake to arrive; an immediate look would find the
        // list empty in either case.
        QTest::qWait(200);
        QVERIFY(m_google->server().requests().isEmpty());
    }

    // A reply to a request that a newer one replaced is dropped.
    void staleReplyIsIgnored()
    {
        makeManager();
        signIn();
        QSignalSpy classInfo(m_manager.get(), &MvGoogleManager::getClassInfoSucceeded);
        QSignalSpy userInfo(m_manager.get(), &MvGoogleManager::getUserInfoSucceeded);
        // Both calls are made without returning to the event loop, so the second replaces the
        // first before a reply to it can be handled.
        m_manager->getClassInfo();
        m_manager->getUserInfo();
        QVERIFY(userInfo.wait(10000));
        QTRY_COMPARE(m_google->server().requests(QStringLiteral("/v1/courses")).size(), 1);
        QTest::qWait(300);
        QCOMPARE(classInfo.size(), 0);
        QCOMPARE(userInfo.size(), 1);
    }

    // Course c2 has no teachers, so the chain stops between its two requests: a log line, no
    // member list and no request for the students.
    void courseWithoutTeachersEndsTheChain()
    {
        makeManager();
        signIn();
        QSignalSpy members(m_manager.get(), &MvGoogleManager::getMemberListSucceeded);
        m_manager->getTeachersList(QStringLiteral("c2"));
        QTRY_COMPARE(m_log->count(QStringLiteral("[Fail] cannot get course id from teacher")), 1);
        QTest::qWait(200);
        QCOMPARE(members.size(), 0);
        QVERIFY(m_google->server().requests(QStringLiteral("/v1/courses/c2/students")).isEmpty());
    }

    void unusableRepliesEndTheChain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QByteArray googleError = R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})";
        QTest::newRow("revoked token 401") << 401 << googleError << QStringLiteral("[Fail] Reply error:");
        QTest::newRow("refused 403") << 403 << googleError << QStringLiteral("[Fail] Reply error:");
        QTest::newRow("server error 500") << 500 << QByteArray("{}") << QStringLiteral("[Fail] Reply error:");
        // The HTTP status alone is not enough: this body arrives with 200, and its error member
        // must still make the request fail, under a different log text from the rows above.
        QTest::newRow("error member with 200") << 200 << googleError << QStringLiteral("[Fail] Request failed");
    }

    // A failed reply is logged and gives no signal; the next request works as before.
    void unusableRepliesEndTheChain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        makeManager();
        signIn();
        m_google->server().enqueue(QStringLiteral("/v1/courses"), LoopbackHttpServer::Response::text(body, status));
        QSignalSpy classInfo(m_manager.get(), &MvGoogleManager::getClassInfoSucceeded);
        m_manager->getClassInfo();
        QTRY_COMPARE(m_log->count(text), 1);
        QCOMPARE(classInfo.size(), 0);
        m_manager->getClassInfo();
        QVERIFY(classInfo.wait(10000));
    }

    void refusedRedirectEndsTheSignIn_data()
    {
        QTest::addColumn<GoogleStandIn::Redirect>("redirect");
        QTest::addColumn<QString>("text");
        QTest::newRow("foreign state") << GoogleStandIn::Redirect::ForeignState
                                       << QStringLiteral("[FAIL] Google sign-in: an answer whose state is not ours was refused");
        QTest::newRow("denied by the user") << GoogleStandIn::Redirect::Denied
                                            << QStringLiteral("[FAIL] Google sign-in: the sign-in was refused or cancelled in the browser");
    }

    // A redirect whose state is not the one sent, or that carries an error, ends the sign-in
    // before any code exchange.
    void refusedRedirectEndsTheSignIn()
    {
        QFETCH(GoogleStandIn::Redirect, redirect);
        QFETCH(QString, text);
        makeManager();
        m_google->setRedirect(redirect);
        QSignalSpy failed(m_manager.get(), &MvGoogleManager::linkingFailed);
        m_manager->start();
        QVERIFY(failed.wait(20000));
        QCOMPARE(m_log->count(text), 1);
        // The refusal must come before the code is used, so no token request is made, the reply
        // server is closed and the keyring stays empty.
        QVERIFY(m_google->server().requests(QStringLiteral("/token")).isEmpty());
        QVERIFY(!m_manager->isLinked());
        QCOMPARE(m_manager->replyPort(), quint16(0));
        QVERIFY(m_keyring.entries.isEmpty());
    }

    // The token endpoint refuses the exchange (here: a wrong client secret): the sign-in fails.
    void refusedCodeExchangeFailsTheSignIn()
    {
        // The wrong secret goes only to the manager's environment, so browser and redirect work as
        // usual and the failure comes at the token endpoint, after exactly one request.
        makeManager(QStringLiteral("not-the-secret"));
        QSignalSpy failed(m_manager.get(), &MvGoogleManager::linkingFailed);
        QSignalSpy userInfo(m_manager.get(), &MvGoogleManager::getUserInfoSucceeded);
        m_manager->start();
        QVERIFY(failed.wait(20000));
        QCOMPARE(m_google->server().requests(QStringLiteral("/token")).size(), 1);
        QCOMPARE(m_log->count(QStringLiteral("[FAIL] Google sign-in: the code exchange was refused")), 1);
        QVERIFY(!m_manager->isLinked());
        QCOMPARE(userInfo.size(), 0);
    }

    // While the sign-in waits for its redirect, the reply server answers on 127.0.0.1 only, and
    // Cancel closes it.
    void replyServerListensOnLoopbackOnly()
    {
        makeManager();
        // A sign-in page that does not redirect: the user has not signed in yet.
        m_google->server().enqueue(QStringLiteral("/o/oauth2/auth"),
                                   LoopbackHttpServer::Response::text("<html>sign in</html>", 200, "text/html"));
        m_manager->start();
        QTRY_COMPARE(openedPages().size(), 1);
        // Read while the sign-in is still waiting, because replyPort() goes back to 0 once the
        // server is closed.
        const quint16 port = m_manager->replyPort();
        QVERIFY(port != 0);
        // Uses a new socket for each attempt and blocks for at most 2000 ms, so an address that
        // silently drops packets delays the test without hanging it.
        const auto reachable = [port](const QHostAddress &address) {
            QTcpSocket socket;
            socket.connectToHost(address, port);
            return socket.waitForConnected(2000);
        };
        // Comes first to show that the port is open at all; without it, the failed connections
        // below would prove nothing.
        QVERIFY(reachable(QHostAddress(QHostAddress::LocalHost)));
        int others = 0;
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            ++others;
            QVERIFY2(!reachable(address), qPrintable(address.toString()));
        }
        m_manager->cancel();
        QCOMPARE(m_manager->replyPort(), quint16(0));
        QTRY_VERIFY(!reachable(QHostAddress(QHostAddress::LocalHost)));
        // Skipped at the end and not at the start, so that the loopback and closing checks still
        // count on a machine with no other IPv4 address.
        if (others == 0)
            QSKIP("no address but loopback here: only the closing was checked");
    }

    void takenPortFailsTheSignIn()
    {
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::LocalHost));
        makeManager();
        // Replaces the port 0 from makeManager() with one that the blocker already holds on the
        // same address, so the reply server cannot listen.
        m_manager->setLocalPort(blocker.serverPort());
        QSignalSpy failed(m_manager.get(), &MvGoogleManager::linkingFailed);
        QSignalSpy pages(m_manager.get(), &MvGoogleManager::aboutToOpenUrl);
        m_manager->start();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(m_log->count(QStringLiteral("[FAIL] Google sign-in: port %1 of 127.0.0.1 is taken")
                                  .arg(blocker.serverPort())),
                 1);
        // With no server to receive the redirect, the sign-in has to stop before the browser is
        // opened.
        QCOMPARE(pages.size(), 0);
        QVERIFY(m_google->server().requests().isEmpty());
    }

    // Without a keyring the sign-in works for this run, and says so once.
    void withoutAKeyringTheTokensStayInMemory()
    {
        m_keyring.reachable = false;
        makeManager();
        signIn();
        QVERIFY(m_manager->isLinked());
        // Exactly one line, although the sign-in has tokens to store and would have several
        // occasions to complain.
        QCOMPARE(m_log->count(QStringLiteral("[SKIP] no secret store: the google sign-in is kept in memory for this run only")), 1);
        QVERIFY(m_keyring.entries.isEmpty());
    }
};

// No window system is needed: the guiless main creates a QCoreApplication, whose event loop is
// enough for sockets and timers. The moc include has to follow because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMvGoogleManager)
#include "tst_mvgooglemanager.moc"
