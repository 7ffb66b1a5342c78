#include "GoogleStandIn.h"
#include "MemoryKeyring.h"
#include "MvCloudManager.h"
#include "MvGoogleManager.h"
#include "RoomTestFixture.h"
#include "TestAppContext.h"

#include <QFile>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>  // for the room server

// The room server stand-in on loopback as the test files see it (`roomServer`): the room
// client made by the views talks to it; a test plans its refusals and reads what it was asked.
class RoomServerControl : public QObject
{
    Q_OBJECT

public:
    bool start() { return m_fixture.start(); }

    // The next call of the endpoint ("room/right/client") is answered with this result code.
    Q_INVOKABLE void failNext(const QString &endpoint, int resultCode)
    {
        RoomServerStandIn::Failure failure;
        failure.resultCode = resultCode;
        m_fixture.server.failNext(endpoint, failure);
    }

    // The options of the last call of the endpoint; empty before any.
    Q_INVOKABLE QJsonObject lastOptions(const QString &endpoint) const
    {
        const QList<RoomServerStandIn::Call> calls = m_fixture.server.calls(endpoint);
        return calls.isEmpty() ? QJsonObject() : calls.last().options;
    }

    Q_INVOKABLE int callCount(const QString &endpoint) const { return m_fixture.server.calls(endpoint).size(); }

    Q_INVOKABLE void reset()
    {
        m_fixture.server.clearFailures();
        m_fixture.server.clearCalls();
    }

private:
    RoomServerFixture m_fixture;
};

// Google's sign-in on loopback as the test files see it (`googleSignIn`): the room clients made
// afterwards sign in there, through the recording browser first on PATH.
class GoogleSignInControl : public QObject
{
    Q_OBJECT

public:
    bool start(const QString &folder)
    {
        m_browserLog = folder + QStringLiteral("/browser.log");
        qputenv("PATH", QByteArray(MIRVALE_TEST_BROWSER_DIR) + ':' + qgetenv("PATH"));
        qputenv("MIRVALE_TEST_BROWSER_LOG", m_browserLog.toLocal8Bit());
        MvSecretStore::setSystem(&m_keyring);
        return m_google.listen() && m_google.loadEnvironment(folder);
    }

    // The room client's sign-in answers on a free port instead of 8888, so that tests can run
    // side by side.
    Q_INVOKABLE void prepare(QObject *roomClient)
    {
        if (auto *manager = qobject_cast<MvCloudManager *>(roomClient))
            manager->google()->setLocalPort(0);
    }

    // "code", "foreign state" or "declined": how the sign-in page answers.
    Q_INVOKABLE void setAnswer(const QString &answer)
    {
        m_google.setRedirect(answer == QLatin1String("declined")      ? GoogleStandIn::Redirect::Denied
                             : answer == QLatin1String("foreign state") ? GoogleStandIn::Redirect::ForeignState
                                                                        : GoogleStandIn::Redirect::Code);
    }

    // Whether the browser only shows the page, its user not finished there yet.
    Q_INVOKABLE void setBrowserWaits(bool waits)
    {
        if (waits)
            qputenv("MIRVALE_TEST_BROWSER_WAITS", "1");
        else
            qunsetenv("MIRVALE_TEST_BROWSER_WAITS");
    }

    // The addresses the browser was given, oldest first.
    Q_INVOKABLE QStringList browserLog() const
    {
        QFile file(m_browserLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    Q_INVOKABLE QString authorizeUrl() const { return m_google.authorizeUrl().toString(); }

    // Requests the stand-in answered on the path ("/v1/courses/c1/students") so far.
    Q_INVOKABLE int requestCount(const QString &path) { return m_google.server().requests(path).size(); }

    // The port the room client's sign-in waits on for the browser's redirect; 0 when none waits.
    Q_INVOKABLE int replyPort(QObject *roomClient) const
    {
        auto *manager = qobject_cast<MvCloudManager *>(roomClient);
        return manager ? manager->google()->replyPort() : -1;
    }

private:
    GoogleStandIn m_google;
    MemoryKeyring m_keyring;
    QString m_browserLog;
};

// The room views offscreen: their rules as tables and the views on the program's own modules,
// in a home folder and user settings of the test's own, with the room server stand-in.
class RoomsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
        m_server = std::make_unique<RoomServerControl>();
        if (!m_server->start())
            qFatal("the room server stand-in did not start");
        m_google = std::make_unique<GoogleSignInControl>();
        if (!m_google->start(m_home.path()))
            qFatal("the Google stand-in did not start");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("roomServer"), m_server.get());
        engine->rootContext()->setContextProperty(QStringLiteral("googleSignIn"), m_google.get());
    }

    void cleanupTestCase()
    {
        m_google.reset();
        m_server.reset();
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<RoomServerControl> m_server;
    std::unique_ptr<GoogleSignInControl> m_google;
};

QUICK_TEST_MAIN_WITH_SETUP(rooms, RoomsSetup)

#include "tst_rooms.moc"
