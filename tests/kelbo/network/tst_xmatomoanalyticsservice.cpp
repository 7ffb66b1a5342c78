/*
 * Drives XMatomoAnalyticsService from end to end: events posted through the KelboAnalytics
 * singleton are queued, sent in batches to a loopback server and decoded back into key and value
 * pairs for comparison. The server and the settings directory are shared by all tests, while
 * init() resets the recorded requests, the default answer and the configuration before each one.
 * Each test starts its own service after any change to the address or site number, and the service
 * is destroyed when the test returns. Flush and retry delays are chosen per test, either to let
 * traffic happen quickly or to hold events in the queue where they can be counted.
 */
#include <QtTest>

#include "KelboAnalytics.h"
#include "LoopbackHttpResponseType.h"
#include "XEnvironment.h"
#include "XMatomoAnalyticsService.h"

#include <QJsonArray>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using Pairs = QList<QPair<QString, QString>>;

const QString trackingPath = QStringLiteral("/matomo.php");

QString valueOf(const Pairs &pairs, const QString &key)
{
    // The first match wins. A missing key and an empty value both come back as an empty string, so
    // tests for absence use hasKey() instead.
    for (const auto &[name, value] : pairs) {
        if (name == key)
            return value;
    }
    return {};
}

bool hasKey(const Pairs &pairs, const QString &key)
{
    return std::any_of(pairs.begin(), pairs.end(), [&key](const auto &pair) { return pair.first == key; });
}

// The tracking queries of one bulk request, as the server reads them.
QList<Pairs> trackedEvents(const LoopbackHttpServer::Request &request)
{
    QList<Pairs> events;
    // A body without a "requests" array yields an empty list, which the size comparisons in the
    // tests then report.
    for (const QJsonValue &entry : request.json().value(QStringLiteral("requests")).toArray()) {
        const QString query = entry.toString();
        // A leading question mark has to go before parsing, or "?idsite=15" would yield a key
        // named "?idsite".
        events.append(LoopbackHttpServer::parseQuery(query.mid(query.startsWith(u'?') ? 1 : 0)
                                                          .toUtf8()));
    }
    return events;
}

void postNumbered(int count)
{
    // The counter is passed as the event name and arrives as "e_n", so a test can read order and
    // losses from the numbers. The loop never returns to the event loop, so timers cannot fire
    // between two posts.
    for (int i = 0; i < count; ++i)
        KelboAnalytics::instance()->postEvent(QStringLiteral("B_pen"), QStringLiteral("pen_type"),
                                              QString::number(i), {});
}

}  // namespace

// The Matomo sender against a loopback tracking server: the requests that arrive, the visitor
// identifier, refused addresses, retries and the limits of its queue.
class TestXMatomoAnalyticsService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;

    static std::unique_ptr<XMatomoAnalyticsService> startService(int flushDelayMs = 0)
    {
        // The delays are set before the service runs, so they already apply to its first events. A
        // retry delay of 50 ms lets the tests see a retry, or its absence, within a short wait.
        // The caller owns the service and ends it by leaving scope.
        auto service = std::make_unique<XMatomoAnalyticsService>();
        service->setFlushDelay(flushDelayMs);
        service->setRetryDelay(50);
        service->setRunning(true);
        return service;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("KelboTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_xmatomoanalyticsservice"));
        // Names, format and path must be in place before the first default-constructed QSettings,
        // which picks its file from them. The path applies to the INI format only, hence the
        // change of default format. Together they keep the visitor identifier in the temporary
        // directory and out of the user's own settings.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        XEnvironment::initialize(QStringLiteral("KelboNetworkTest"));
        QVERIFY(m_server.listen());
    }

    void init()
    {
        // This runs before every test function and every data row. Some tests replace the address,
        // the site number or the default answer, and without the reset those values would leak
        // into the next test.
        m_server.clearRequests();
        m_server.setDefaultResponse(trackingPath,
                                    LoopbackHttpServer::Response::json({{"status", "success"}}));
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             m_server.url(trackingPath).toString());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.idsite"), 15);
        XEnvironment::setVar(QStringLiteral("analytics.matomo.token"), QStringLiteral("TOKEN-SECRET"));
    }

    void eventsArriveAsOneBulkRequestInOrder()
    {
        // With no flush delay and three posts made without returning to the event loop, all events
        // are expected to share one request.
        const auto service = startService();
        KelboAnalytics *sink = KelboAnalytics::instance();
        sink->postEvent(QStringLiteral("A_start"), QStringLiteral("start"), QString(), {});
        sink->postEvent(QStringLiteral("Floating tool"), QStringLiteral("floating_pen"),
                        QStringLiteral("named"), {});
        // These parameters cover a name that competes with the argument, a number, characters with
        // a special meaning in a query ("+" and "#"), non-ASCII text, and a token that must not be
        // passed on.
        sink->postEvent(QStringLiteral("B_hotkeys"), QStringLiteral("hotkeys_and_shortcut"),
                        QStringLiteral("argument name"),
                        {{"e_n", "ctrl+select"}, {"e_v", 2.35}, {"dimension9", "#ff0000"},
                         {"city", QStringLiteral("S\u00e3o Paulo")}, {"token_auth", "TOKEN-SECRET"}});

        QVERIFY(m_server.waitForRequests(1));
        // The pause gives a second request time to show up, so the count below can prove there was
        // exactly one.
        QTest::qWait(50);
        QCOMPARE(m_server.requests().size(), 1);
        const LoopbackHttpServer::Request request = m_server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // Neither the configured token nor the one given as an event parameter may appear in the
        // body, and the key itself must be gone too.
        QVERIFY(!request.body.contains("TOKEN-SECRET"));
        QVERIFY(!request.body.contains("token_auth"));

        const QList<Pairs> events = trackedEvents(request);
        QCOMPARE(events.size(), 3);
        const QString visitor = valueOf(events[0], QStringLiteral("_id"));
        // The visitor value is the first 16 of the 32 hexadecimal digits of the stored identifier.
        QCOMPARE(visitor, XMatomoAnalyticsService::uuid().left(16));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(visitor).hasMatch());
        for (const Pairs &event : events) {
            QCOMPARE(valueOf(event, QStringLiteral("idsite")), QStringLiteral("15"));
            QCOMPARE(valueOf(event, QStringLiteral("rec")), QStringLiteral("1"));
            QCOMPARE(valueOf(event, QStringLiteral("_id")), visitor);
        }
        QCOMPARE(valueOf(events[0], QStringLiteral("e_c")), QStringLiteral("A_start"));
        // An empty name must leave the key out altogether; valueOf() could not tell that from an
        // empty value.
        QVERIFY(!hasKey(events[0], QStringLiteral("e_n")));
        QCOMPARE(valueOf(events[1], QStringLiteral("e_c")), QStringLiteral("Floating tool"));
        QCOMPARE(valueOf(events[1], QStringLiteral("e_n")), QStringLiteral("named"));
        // The parameter "e_n" wins over the name argument; "+" survives the server's decoding.
        QCOMPARE(valueOf(events[2], QStringLiteral("e_a")), QStringLiteral("hotkeys_and_shortcut"));
        QCOMPARE(valueOf(events[2], QStringLiteral("e_n")), QStringLiteral("ctrl+select"));
        QCOMPARE(valueOf(events[2], QStringLiteral("e_v")), QStringLiteral("2.35"));
        QCOMPARE(valueOf(events[2], QStringLiteral("dimension9")), QStringLiteral("#ff0000"));
        QCOMPARE(valueOf(events[2], QStringLiteral("city")), QStringLiteral("S\u00e3o Paulo"));
    }

    void stoppedServiceSendsNothing()
    {
        // A ten-second flush delay keeps the events queued for the whole test, so that the count
        // can be read before and after stopping.
        const auto service = startService(10000);
        postNumbered(3);
        QCOMPARE(service->pendingCount(), 3);
        // Stopping empties the queue at once. Events posted afterwards are not accepted, so even
        // an explicit flush has nothing to send.
        service->setRunning(false);
        QCOMPARE(service->pendingCount(), 0);
        postNumbered(2);
        service->flush();
        QTest::qWait(100);
        QVERIFY(m_server.requests().isEmpty());
    }

    void visitorIdentifierIsMadeOnceAndKept()
    {
        // Earlier tests may already have stored an identifier. Removing it shows that uuid() only
        // reads, and that starting a service is what creates the value.
        QSettings().remove(XMatomoAnalyticsService::uuidSettingsKey());
        QVERIFY(XMatomoAnalyticsService::uuid().isEmpty());
        QString first;
        {
            // The first service is gone at the end of this scope, so the second start below has to
            // find the stored value and keep it.
            const auto service = startService();
            first = XMatomoAnalyticsService::uuid();
        }
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
        const auto again = startService();
        QCOMPARE(XMatomoAnalyticsService::uuid(), first);
    }

    void unusableConfigurationSendsNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("siteId");
        QTest::addColumn<QString>("log");
        // Each row names a fragment of the log message for its own reason, so a configuration
        // refused for a different reason fails the test. "%1" stands for the port of the loopback
        // server, known only at run time.
        QTest::newRow("no address") << "" << 15 << "no analytics address";
        QTest::newRow("not http") << "ftp://127.0.0.1:%1/matomo.php" << 15 << "not https";
        QTest::newRow("no site number") << "http://127.0.0.1:%1/matomo.php" << 0 << "site number";
    }

    void unusableConfigurationSendsNothing()
    {
        QFETCH(QString, address);
        QFETCH(int, siteId);
        QFETCH(QString, log);
        // Only addresses with a marker go through arg(), because calling it on a string without
        // one logs a warning of its own.
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             address.contains(u'%') ? address.arg(m_server.port()) : address);
        XEnvironment::setVar(QStringLiteral("analytics.matomo.idsite"), siteId);
        // Registered before the service starts, so the message is caught whether it comes at
        // start, on posting or on flushing. The test fails if it never comes. A missing address is
        // only informational, the other cases are warnings.
        QTest::ignoreMessage(address.isEmpty() ? QtInfoMsg : QtWarningMsg, QRegularExpression(log));
        const auto service = startService();
        postNumbered(2);
        service->flush();
        QTest::qWait(100);
        // Events are not held back for a later configuration: the queue must be empty, not merely
        // unsent.
        QCOMPARE(service->pendingCount(), 0);
        QVERIFY(m_server.requests().isEmpty());
    }

    void deliveryOutcomes_data()
    {
        using Response = LoopbackHttpServer::Response;
        QTest::addColumn<Response>("first");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("delivered");
        // The response column is only the first answer; later requests get the default success. A
        // retried batch therefore makes two requests and ends as delivered, while one given up
        // makes a single request and ends as failed.
        QTest::newRow("503 is retried") << Response::json({}, 503) << 2 << true;
        QTest::newRow("429 is retried") << Response::json({}, 429) << 2 << true;
        QTest::newRow("400 is given up") << Response::json({}, 400) << 1 << false;
        QTest::newRow("malformed answer is given up") << Response::text("<html>") << 1 << false;
    }

    void deliveryOutcomes()
    {
        QFETCH(LoopbackHttpServer::Response, first);
        QFETCH(int, requests);
        QFETCH(bool, delivered);
        // The queued answer is used once, then the default set by init() takes over.
        m_server.enqueue(trackingPath, first);
        const auto service = startService();
        QSignalSpy finished(service.get(), &XMatomoAnalyticsService::batchFinished);
        // Every row expects this warning, including those delivered in the end, because the first
        // attempt fails in all of them.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        postNumbered(2);

        // The signal reports the final result of a batch, not each attempt, so a retried batch
        // still gives exactly one. Its arguments are the success flag and the number of events.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), delivered);
        QCOMPARE(finished.first().at(1).toInt(), 2);
        QTest::qWait(150);  // several retry delays: nothing more may come
        const QList<LoopbackHttpServer::Request> arrived = m_server.requests();
        QCOMPARE(arrived.size(), requests);
        // A retry has to carry the same two events again, neither split up nor reduced.
        for (const LoopbackHttpServer::Request &request : arrived)
            QCOMPARE(trackedEvents(request).size(), 2);
        QCOMPARE(service->pendingCount(), 0);
    }

    void unreachableServerKeepsEventsForRetry()
    {
        // Listening on port 0 makes the system pick a free port. Once the probe is closed nothing
        // listens there, so connections are refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             QStringLiteral("http://127.0.0.1:%1/matomo.php").arg(port));
        const auto service = startService();
        // Replaces the 50 ms from startService() so that no retry can start during the 300 ms wait
        // and take the events out of the queue again.
        service->setRetryDelay(60000);
        QSignalSpy finished(service.get(), &XMatomoAnalyticsService::batchFinished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("retried later")));
        postNumbered(2);
        QTest::qWait(300);
        // The failed batch has returned to the queue, and batchFinished stays silent because the
        // batch is still undecided.
        QCOMPARE(service->pendingCount(), 2);
        QCOMPARE(finished.size(), 0);
    }

    void discardStopsRetries()
    {
        // Every answer is a 503, so the retries would go on if discarding did not stop them.
        m_server.setDefaultResponse(trackingPath, LoopbackHttpServer::Response::json({}, 503));
        const auto service = startService();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("retried later")));
        postNumbered(1);
        QVERIFY(m_server.waitForRequests(1));
        QTRY_COMPARE(service->pendingCount(), 1);  // back in the queue, waiting for its retry
        // The call goes through the singleton, not the service, and must still clear the events
        // waiting for their retry.
        KelboAnalytics::instance()->discardPending();
        QCOMPARE(service->pendingCount(), 0);
        // 200 ms spans four retry delays, enough for a surviving retry timer to show up as a
        // second request.
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), 1);
    }

    void batchesKeepTheOrderOfEvents()
    {
        const auto service = startService(10000);
        postNumbered(120);
        service->flush();
        QVERIFY(m_server.waitForRequests(3));
        QStringList names;
        QList<int> sizes;
        for (const LoopbackHttpServer::Request &request : m_server.requests()) {
            const QList<Pairs> events = trackedEvents(request);
            sizes.append(int(events.size()));
            for (const Pairs &event : events)
                names.append(valueOf(event, QStringLiteral("e_n")));
        }
        // A batch holds at most 50 events, so 120 events arrive as 50, 50 and 20. The names
        // collected across all requests must then run from 0 to 119 without a gap or swap at the
        // batch borders.
        QCOMPARE(sizes, (QList<int>{50, 50, 20}));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names[i], QString::number(i));
    }

    void oldestEventsGiveWayWhenTheQueueIsFull()
    {
        const auto service = startService(10000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("queue full")));
        // Ten events too many push out the ten oldest, numbered 0 to 9. The queue stays at its
        // limit, and the first event sent is number 10.
        postNumbered(XMatomoAnalyticsService::MaxPending + 10);
        QCOMPARE(service->pendingCount(), XMatomoAnalyticsService::MaxPending);
        service->flush();
        QVERIFY(m_server.waitForRequests(1));
        const QList<Pairs> events = trackedEvents(m_server.requests().first());
        QCOMPARE(valueOf(events.first(), QStringLiteral("e_n")), QStringLiteral("10"));
    }
};

#include "MvTestFamily.h"
// The class uses Q_OBJECT inside a .cpp file, so the moc output is included after its definition.
MV_TEST_MAIN(TestXMatomoAnalyticsService)
#include "tst_xmatomoanalyticsservice.moc"
