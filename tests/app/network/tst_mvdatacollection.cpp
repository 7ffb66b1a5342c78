/*
 * Checks how usage events travel from fire() to the analytics server: dropped without consent,
 * held while the location is looked up, then sent with the place attached. One loopback server,
 * shared by the tests, plays both the tracking and the reverse-geocoding service on separate
 * paths. initTestCase() points the environment at it and installs the fake position source and
 * clock. m_hasSource and the expected log lines have to be set before makeCollection(), because
 * the lookup starts inside it. A fix sent through m_source, or the lack of a source, settles the
 * location, and waitForEvents() reads back what arrived.
 */
#include <QtTest>

#include "AnalyticsFixture.h"
#include "KelboAnalytics.h"
#include "MvDataCollection.h"
#include "MvLocationLookup.h"
#include "XEnvironment.h"
#include "XMatomoAnalyticsService.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace AnalyticsFixture;
using Response = LoopbackHttpServer::Response;

// Lets Response serve as a column type for QTest::addColumn() and QFETCH(). The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Response)

namespace {

// What the clock installed in initTestCase() returns, in seconds. Tests move time by assigning to
// it.
qint64 fakeNow = 1700000000;

// Names its organization and application explicitly, so it is a different store from the plain
// QSettings() of this program. It follows the default format and so lands in the temporary
// directory, but only once initTestCase() has set format and path. QSettings cannot be copied;
// returning the temporary directly constructs it in place.
QSettings sharedStore()
{
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Varo"),
                     QStringLiteral("Common"));
}

const QJsonObject berlin{{"country", "Germany"}, {"country_code", "de"}, {"state", "Berlin"},
                         {"city", "Berlin"}};

}  // namespace

// Usage analytics against a loopback analytics server and reverse-geocoding service, with a
// position source the test drives: consent, the wait for the location, the properties of each
// event and the failures of the lookup.
class TestMvDataCollection : public QObject
{
    Q_OBJECT

private:
    // Holds the settings files of the run, so that the tests neither read nor change those of the
    // user.
    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
    // Read by the source factory at the moment a lookup starts; changing it later has no effect on
    // that lookup.
    bool m_hasSource = true;
    // Counts the sources handed out, which shows whether a lookup was started at all or started
    // anew.
    int m_sourcesMade = 0;
    // The source belongs to the parent that the lookup passes in and may be deleted by it. The
    // QPointer then turns null, which is why some checks accept either null or a stopped source.
    QPointer<FakePositionSource> m_source;
    std::unique_ptr<MvDataCollection> m_collection;

    // A collection as the program makes it at start, with or without the user's agreement.
    MvDataCollection *makeCollection(bool agreed)
    {
        // The agreement is stored before the collection is constructed, so that it is already
        // there when the collection starts.
        QSettings().setValue(QStringLiteral("agreePrivacyPolicy"), agreed ? 2 : 1);
        m_collection = std::make_unique<MvDataCollection>();
        // With no delay the sender does not hold events back to batch them, which keeps the waits
        // in the tests short.
        m_collection->service()->setFlushDelay(0);
        QCoreApplication::processEvents();  // the lookup starts from the event loop
        // m_collection keeps ownership; the pointer is good until cleanup() or the next
        // collection.
        return m_collection.get();
    }

    // Events that reached the analytics server within the wait.
    QList<QVariantMap> waitForEvents(int count, int ms = 5000)
    {
        // Returns as soon as enough events are there, or with fewer after the limit and a warning.
        // Callers therefore compare the size themselves, which also catches surplus events that
        // have already arrived.
        if (!QTest::qWaitFor([&] { return trackedEvents(m_server).size() >= count; }, ms))
            qWarning("fewer than %d events within %d ms", count, ms);
        return trackedEvents(m_server);
    }

    // No request of any kind within the wait.
    bool serverStaysQuiet(int ms = 150)
    {
        // The wait runs the event loop, so anything queued gets its chance to leave. The check
        // then covers both paths and everything since init() cleared the requests, not just this
        // wait.
        QTest::qWait(ms);
        return m_server.requests().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A plain QSettings() takes its location from these two names, the default format and the
        // path, so all four are set before the first one is created.
        QCoreApplication::setOrganizationName(QStringLiteral("MirvaleTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_mvdatacollection"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        QVERIFY(m_server.listen());
        // Only ever the loopback server, whatever the built-in options say.
        XEnvironment::setVar(QStringLiteral("server.location"), QVariant());
        // Set after initialize(), so that these values replace the built-in ones.
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             m_server.url(trackingPath).toString());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.idsite"), 15);
        XEnvironment::setVar(QStringLiteral("analytics.openstreetmap.api.reverse"),
                             m_server.url(reversePath).toString());
        // Comes back as dimension2 of each event.
        XEnvironment::setVar(QStringLiteral("modelID"), QStringLiteral("TestBoard"));
        // The factory is static and captures this, which holds because the test object lives for
        // the whole run. Returning null stands for a machine without a position source and is not
        // counted in m_sourcesMade.
        MvLocationLookup::setSourceFactory([this](QObject *parent) -> QGeoPositionInfoSource * {
            if (!m_hasSource)
                return nullptr;
            ++m_sourcesMade;
            m_source = new FakePositionSource(parent);
            return m_source;
        });
        // Reads the variable at every call and not once, so a later change of fakeNow takes effect
        // in a running collection.
        MvDataCollection::setClock([] { return fakeNow; });
    }

    void init()
    {
        m_server.clearRequests();
        m_server.setDefaultResponse(trackingPath, Response::json({{"status", "success"}}));
        // failedReverseGeocodingSettlesWithoutACity() replaces this reply on the shared server, so
        // it is put back before each test.
        m_server.setDefaultResponse(reversePath, Response::json(placeReply(berlin)));
        m_hasSource = true;
        m_sourcesMade = 0;
    }

    // Runs after failed tests too, so a lookup still waiting for a fix does not reach into the
    // next test.
    void cleanup() { m_collection.reset(); }

    void nothingLeavesBeforeConsent()
    {
        MvDataCollection *collection = makeCollection(false);
        QVERIFY(!collection->isActive());
        collection->fire(MvDataCollection::A_START, MvDataCollection::START);
        collection->fire(MvDataCollection::B_PEN, MvDataCollection::PEN_STROKESIZE, 2.0);
        collection->exportFile(QStringLiteral("pdf"), true, true);
        // Nothing is queued for later either: events fired without consent are gone for good.
        QCOMPARE(collection->waitingCount(), 0);
        // No position is asked for and nothing reaches either service.
        QCOMPARE(m_sourcesMade, 0);
        QVERIFY(serverStaysQuiet());

        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: true");
        collection->setActive(true);
        // Unlike at program start, the source is there as soon as setActive() returns, without a
        // turn of the event loop.
        QCOMPARE(m_sourcesMade, 1);
        QVERIFY(m_source->isUpdating());
        collection->fire(MvDataCollection::C_UNDO, MvDataCollection::UNDO);
        m_source->sendFix(52.52, 13.405);
        const QList<QVariantMap> events = waitForEvents(1);
        // One event, and it is the undo: had the earlier three been kept, "start" would have come
        // first.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value("e_a"), "undo");
    }

    void eventsWaitForTheLocationAndLeaveInOrder()
    {
        MvDataCollection *collection = makeCollection(true);
        QCOMPARE(m_sourcesMade, 1);
        collection->fire(MvDataCollection::A_START, MvDataCollection::START);
        collection->fire(MvDataCollection::B_PEN, MvDataCollection::PEN_STROKESIZE, 2.346);
        collection->fire(MvDataCollection::B_HOTKEYS, MvDataCollection::HOTKEYS_AND_SHORTCUT,
                         QStringLiteral("spacebar"));
        QCOMPARE(collection->waitingCount(), 3);
        // Without a position there is nothing to look up yet, so not even the geocoding service
        // has been asked.
        QVERIFY(serverStaysQuiet());

        m_source->sendFix(52.52, 13.405);
        // The lookup may have deleted its source by now or just stopped it; both count as done.
        QVERIFY(!m_source || !m_source->isUpdating());  // one fix is all it takes
        QVERIFY(m_server.waitForRequests(1));
        // The first request being the lookup also shows that no event overtook it.
        const LoopbackHttpServer::Request lookup = m_server.requests().first();
        QCOMPARE(lookup.path, reversePath);
        QCOMPARE(lookup.method, QByteArray("GET"));
        QCOMPARE(lookup.headers.value("accept-language"), QByteArray("en"));
        QCOMPARE(lookup.queryValue("format"), "jsonv2");
        QCOMPARE(lookup.queryValue("lat").toDouble(), 52.52);
        QCOMPARE(lookup.queryValue("lon").toDouble(), 13.405);

        const QList<QVariantMap> events = waitForEvents(3);
        QCOMPARE(events.size(), 3);
        const QStringList actions{events[0].value("e_a").toString(),
                                  events[1].value("e_a").toString(),
                                  events[2].value("e_a").toString()};
        QCOMPARE(actions, (QStringList{"start", "pen_strokesize", "hotkeys_and_shortcut"}));
        QCOMPARE(events[0].value("e_c"), "A_start");
        // The 2.346 fired above, rounded to two decimals.
        QCOMPARE(events[1].value("e_v"), "2.35");
        QCOMPARE(events[2].value("e_n"), "spacebar");
        // All three were fired before the place was known and still carry it, so it is added when
        // they leave and not when they are fired. "country" takes the country code, dimension11
        // the country's name.
        for (const QVariantMap &event : events) {
            QCOMPARE(event.value("city"), "Berlin");
            QCOMPARE(event.value("dimension12"), "Berlin");
            QCOMPARE(event.value("country"), "de");
            QCOMPARE(event.value("dimension11"), "Germany");
            QCOMPARE(event.value("dimension13"), "Berlin");
            QCOMPARE(event.value("dimension1"), collection->deviceId());
            QCOMPARE(event.value("dimension2"), "TestBoard");
            QCOMPARE(event.value("dimension3"), XEnvironment::versionName());
            QCOMPARE(event.value("dimension4"), "linux");
        }

        // Once settled, an event leaves at once, with the same place.
        collection->fire(MvDataCollection::C_PAGE, MvDataCollection::PAGE_NUMBER);
        QCOMPARE(collection->waitingCount(), 0);
        QCOMPARE(waitForEvents(4).last().value("city"), "Berlin");
        // Four events, but one geocoding request: the place is kept and reused.
        QCOMPARE(m_server.requests(reversePath).size(), 1);
    }

    void withdrawingConsentDropsWhatWaits()
    {
        MvDataCollection *collection = makeCollection(true);
        // No fix has been sent, so both events are still waiting when consent is withdrawn.
        collection->fire(MvDataCollection::A_START, MvDataCollection::START);
        collection->fire(MvDataCollection::B_ERASER, MvDataCollection::ERASER);
        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: false");
        collection->setActive(false);
        QCOMPARE(collection->waitingCount(), 0);
        QVERIFY(!m_source || !m_source->isUpdating());

        // Agreeing again looks the location up anew; the dropped events never leave.
        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: true");
        collection->setActive(true);
        // The second source shows that the interrupted lookup is not resumed but replaced.
        QCOMPARE(m_sourcesMade, 2);
        collection->fire(MvDataCollection::C_UNDO, MvDataCollection::REDO);
        m_source->sendFix(1.0, 2.0);
        const QList<QVariantMap> events = waitForEvents(1);
        // waitForEvents() returns at the first event. The extra time lets a dropped one show up
        // late, and the count is then taken afresh.
        QTest::qWait(100);
        QCOMPARE(trackedEvents(m_server).size(), 1);
        QCOMPARE(events.first().value("e_a"), "redo");
    }

    void eventsFromAnotherThreadArriveInOrder()
    {
        // Without a source the location settles at once, so the events need no fix to leave.
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        QThread *worker = QThread::create([collection] {
            for (int i = 0; i < 5; ++i)
                collection->fire(MvDataCollection::D_CW, MvDataCollection::CW_START,
                                 QString::number(i));
        });
        worker->start();
        // Blocks this thread and with it its event loop. A fire() that waited for the main thread
        // would therefore run into the 5 s limit; the events are delivered only in the wait below.
        QVERIFY(worker->wait(5000));
        delete worker;
        const QList<QVariantMap> events = waitForEvents(5);
        QCOMPARE(events.size(), 5);
        // e_n carries the loop index, so index and position have to agree.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(events[i].value("e_n"), QString::number(i));
    }

    void withdrawingConsentDropsWhatTheSenderHolds()
    {
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        // With the location settled, the next event passes straight through the collection to the
        // sender, whose queue is the one under test here.
        QVERIFY(collection->isLocationSettled());
        // Replaces the zero delay from makeCollection(): a minute is longer than the test runs, so
        // the event stays pending.
        collection->service()->setFlushDelay(60000);
        collection->fire(MvDataCollection::A_MENU, MvDataCollection::MENU);
        QCOMPARE(collection->service()->pendingCount(), 1);
        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: false");
        collection->setActive(false);
        QCOMPARE(collection->service()->pendingCount(), 0);
        // Asks for the sending outright, so that the quiet below does not rest on the long delay.
        collection->service()->flush();
        QVERIFY(serverStaysQuiet());
    }

    void lookupEndsWithoutAPlace_data()
    {
        // "none" gives the factory no source, "error" makes the source report one, and "silent"
        // does neither and runs into the time limit.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("log");
        QTest::newRow("no position source") << "none" << "no position source";
        QTest::newRow("position source error") << "error" << "position source error";
        QTest::newRow("no fix within the limit") << "silent" << "no position within";
    }

    void lookupEndsWithoutAPlace()
    {
        QFETCH(QString, how);
        QFETCH(QString, log);
        m_hasSource = how != QLatin1String("none");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(log));
        QSettings().setValue(QStringLiteral("agreePrivacyPolicy"), 2);
        // Built step by step and not through makeCollection(), because the 200 ms limit has to be
        // in place before the event loop starts the lookup.
        m_collection = std::make_unique<MvDataCollection>();
        m_collection->service()->setFlushDelay(0);
        m_collection->setLocationTimeout(200);
        QCoreApplication::processEvents();
        m_collection->fire(MvDataCollection::A_START, MvDataCollection::START);
        // Sent after the event was fired, so the error has to release an event that is already
        // waiting.
        if (how == QLatin1String("error"))
            m_source->sendError(QGeoPositionInfoSource::AccessError);

        const QList<QVariantMap> events = waitForEvents(1);
        QCOMPARE(events.size(), 1);
        // Without a place the city key is still sent, while the keys for the country are left out
        // altogether.
        QVERIFY(events.first().contains("city"));
        QCOMPARE(events.first().value("city"), "");
        QCOMPARE(events.first().value("dimension12"), "");
        QVERIFY(!events.first().contains("country"));
        QVERIFY(!events.first().contains("dimension11"));
        // No position means no geocoding request; the lookup ends before that step.
        QVERIFY(m_server.requests(reversePath).isEmpty());
        QVERIFY(m_collection->isLocationSettled());
    }

    void failedReverseGeocodingSettlesWithoutACity_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addColumn<QString>("log");
        // A further warning, from the layer that parses the reply; when it is empty, none is
        // announced.
        QTest::addColumn<QString>("transportLog");
        // The code in the log is the HTTP status when the reply could be read, and 0 when the JSON
        // is malformed or the connection dropped.
        QTest::newRow("error object")
            << Response::json({{"error", QJsonObject{{"code", 400}, {"message", "bad request"}}}}, 400)
            << "[FAIL] fail to get city Http result code:400 error:bad request" << "";
        // Status 200 is no success by itself: an error text in the reply, or osm_id 0 as in the
        // next row, counts as a failure too.
        QTest::newRow("no place") << Response::json({{"error", "Unable to geocode"}})
                                  << "[FAIL] fail to get city Http result code:200 error:Unable to geocode"
                                  << "";
        QTest::newRow("osm_id 0") << Response::json(placeReply(berlin, {}, 0))
                                  << "[FAIL] fail to get city Http result code:200 error:" << "";
        QTest::newRow("server error page") << Response::text("oops", 500, "text/html")
                                           << "[FAIL] fail to get city Http result code:500" << "";
        QTest::newRow("malformed json") << Response::text("{\"osm_id\": 5, \"address\": {")
                                        << "[FAIL] fail to get city Http result code:0 error:malformed"
                                        << "malformed JSON reply";
        QTest::newRow("connection dropped") << Response::dropped()
                                            << "[FAIL] fail to get city Http result code:0" << "";
    }

    void failedReverseGeocodingSettlesWithoutACity()
    {
        QFETCH(Response, reply);
        QFETCH(QString, log);
        QFETCH(QString, transportLog);
        m_server.setDefaultResponse(reversePath, reply);
        MvDataCollection *collection = makeCollection(true);
        collection->fire(MvDataCollection::A_OPENFILE, MvDataCollection::OPENFILE);
        if (!transportLog.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(transportLog));
        // The text is escaped because "[FAIL]" would otherwise be read as a character class. The
        // pattern is not anchored, so a row may give just the beginning of the message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(log)));
        m_source->sendFix(48.85, 2.35);

        const QList<QVariantMap> events = waitForEvents(1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value("city"), "");
        QVERIFY(!events.first().contains("country"));
        QVERIFY(collection->isLocationSettled());
    }

    void waitingEventsAreCapped()
    {
        MvDataCollection *collection = makeCollection(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("analytics events dropped"));
        // Five events more than the queue takes, while no fix has arrived to empty it.
        for (int i = 0; i < MvDataCollection::MaxWaitingEvents + 5; ++i)
            collection->fire(MvDataCollection::B_PEN, MvDataCollection::PEN_TYPE,
                             QString::number(i));
        QCOMPARE(collection->waitingCount(), MvDataCollection::MaxWaitingEvents);
        m_source->sendFix(1.0, 1.0);
        const QList<QVariantMap> events = waitForEvents(MvDataCollection::MaxWaitingEvents);
        QCOMPARE(events.size(), MvDataCollection::MaxWaitingEvents);
        // The earliest events are kept and the latest five refused. Had the oldest been pushed out
        // instead, the first name would be "5".
        QCOMPARE(events.first().value("e_n"), "0");
        QCOMPARE(events.last().value("e_n"), QString::number(MvDataCollection::MaxWaitingEvents - 1));
    }

    void unknownCategoryOrActionIsIgnored_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("action");
        // Valid numbers start at 1. The last ones are 29 for categories and 117 for actions, as
        // namesSent() checks, so the rows past the end try 30 and 118.
        QTest::newRow("category 0") << 0 << int(MvDataCollection::START);
        QTest::newRow("category past the last") << int(MvDataCollection::FLOATINGTOOL) + 1
                                                << int(MvDataCollection::START);
        QTest::newRow("action 0") << int(MvDataCollection::A_START) << 0;
        QTest::newRow("action past the last")
            << int(MvDataCollection::A_START)
            << int(MvDataCollection::CW_CLASSROOM_TEACHERISOFFLINE) + 1;
        QTest::newRow("negative") << -1 << -1;
    }

    void unknownCategoryOrActionIsIgnored()
    {
        QFETCH(int, category);
        QFETCH(int, action);
        // With the location settled, an accepted event would leave at once, so a quiet server
        // proves that it was ignored and not merely held back.
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown category or action"));
        collection->fire(category, action, QStringLiteral("x"));
        QCOMPARE(collection->waitingCount(), 0);
        QVERIFY(serverStaysQuiet());
    }

    void exitReportsSecondsSinceStart_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("seconds");
        // Fired at 1700000000, and the exit at 1700000125: the difference of 125 is sent as the
        // value.
        QTest::newRow("125 s after start") << true << "125";
        QTest::newRow("no start in this run") << false << "";
    }

    void exitReportsSecondsSinceStart()
    {
        QFETCH(bool, started);
        QFETCH(QString, seconds);
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        // The previous row has moved the clock on, so it is set back first.
        fakeNow = 1700000000;
        if (started)
            collection->fire(MvDataCollection::A_START, MvDataCollection::START);
        fakeNow += 125;
        collection->fire(MvDataCollection::A_EXIT, MvDataCollection::EXIT);
        const QList<QVariantMap> events = waitForEvents(started ? 2 : 1);
        QCOMPARE(events.last().value("e_a"), "exit");
        // Without a start there is no time to count from, and the key is left out instead of being
        // sent as 0.
        QCOMPARE(events.last().contains("e_v"), !seconds.isEmpty());
        if (!seconds.isEmpty())
            QCOMPARE(events.last().value("e_v"), seconds);
    }

    void valuesAreRoundedToTwoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("sent");
        QTest::newRow("2.346 up") << 2.346 << 2.35 << "2.35";
        QTest::newRow("2.344 down") << 2.344 << 2.34 << "2.34";
        QTest::newRow("negative away from zero") << -2.346 << -2.35 << "-2.35";
        // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths become 13, and -12.5
        // become -13 in the next row. By contrast 2.346 is 234.6 hundredths and simply rounds to
        // 235.
        QTest::newRow("half away from zero") << 0.125 << 0.13 << "0.13";
        QTest::newRow("negative half away from zero") << -0.125 << -0.13 << "-0.13";
        // Trailing zeros are not sent: "3" and not "3.00".
        QTest::newRow("whole number") << 3.0 << 3.0 << "3";
        // 0.4 hundredths round to 0, which is still sent as a value.
        QTest::newRow("below a hundredth") << 0.004 << 0.0 << "0";
    }

    void valuesAreRoundedToTwoDecimals()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QFETCH(QString, sent);
        QCOMPARE(MvDataCollection::roundValue(value), rounded);
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        collection->fire(MvDataCollection::B_PEN, MvDataCollection::PEN_STROKESIZE, value);
        QCOMPARE(waitForEvents(1).first().value("e_v"), sent);
    }

    void selectionEvents_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QVariantMap>("expected");  // an invalid value: the key must be absent
        // A default QVariant is invalid, which marks a key that must not appear in the event.
        const QVariant absent;
        QTest::newRow("two items") << QList<int>{1, 7} << int(MvDataCollection::SELECT_DUPLICATE)
                                   << "" << QVariantMap{{"dimension7", "multiple"}, {"e_n", absent}, {"e_v", absent}};
        // An item type without a kind of its own still produces an event, with "none" as its kind.
        QTest::newRow("a table") << QList<int>{16} << int(MvDataCollection::SELECT_LOCK) << "lock"
                                 << QVariantMap{{"dimension7", "none"}, {"e_n", "lock"}};
        // For resizing and rotating, the name is read as a number and goes to e_v; for locking and
        // link clicks it stays text in e_n.
        QTest::newRow("a polyline resized") << QList<int>{1} << int(MvDataCollection::SELECT_RESIZE)
                                            << "12000" << QVariantMap{{"dimension7", "draw"}, {"e_v", "12000"}, {"e_n", absent}};
        QTest::newRow("an image rotated") << QList<int>{9} << int(MvDataCollection::SELECT_ROTATE)
                                          << "45.5" << QVariantMap{{"dimension7", "image"}, {"e_v", "45.5"}};
        // The event is still sent, without the value.
        QTest::newRow("rotation that is no number") << QList<int>{9} << int(MvDataCollection::SELECT_ROTATE)
                                                    << "wide" << QVariantMap{{"dimension7", "image"}, {"e_v", absent}};
        QTest::newRow("a link clicked") << QList<int>{13} << int(MvDataCollection::HYPERLINK_CLICK)
                                        << "open" << QVariantMap{{"dimension7", "link"}, {"e_n", "open"}};
        // Deleting carries no name, so the one passed in is left out.
        QTest::newRow("a memo deleted") << QList<int>{11} << int(MvDataCollection::SELECT_DELETE)
                                        << "ignored" << QVariantMap{{"dimension7", "stickynote"}, {"e_n", absent}};
        // An empty map stands for no event at all, here and in the next row.
        QTest::newRow("action outside the selection range")
            << QList<int>{1} << int(MvDataCollection::CROP) << "" << QVariantMap();
        QTest::newRow("nothing selected") << QList<int>{} << int(MvDataCollection::SELECT_LOCK)
                                          << "lock" << QVariantMap();
    }

    void selectionEvents()
    {
        QFETCH(QList<int>, types);
        QFETCH(int, action);
        QFETCH(QString, valueName);
        QFETCH(QVariantMap, expected);
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        // Parent of the items, so they are deleted on every way out of the function.
        QObject owner;
        QList<QObject *> items;
        for (int type : types) {
            auto *item = new QObject(&owner);
            // Plain objects with a "type" property are enough: the property is what select() gets
            // to tell the items apart.
            item->setProperty("type", type);
            items.append(item);
        }
        if (valueName == QLatin1String("wide"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a number"));
        collection->select(items, action, valueName);
        if (expected.isEmpty()) {
            QVERIFY(serverStaysQuiet());
            return;
        }
        const QList<QVariantMap> events = waitForEvents(1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value("e_c"), "B_select");
        // The two cases are kept apart because value() of a missing key is itself an invalid
        // QVariant; contains() states the absence plainly.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.value().isValid())
                QCOMPARE(events.first().value(it.key()), it.value());
            else
                QVERIFY2(!events.first().contains(it.key()), qPrintable(it.key()));
        }
    }

    void selectionKindByItemType_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("kind");
        // The position in the list is the item type: 1 is "draw", 9 is "image", 13 is "link".
        const QStringList kinds{"none",  "draw",   "none",       "shapes", "shapes",
                                "shapes", "shapes", "text",      "video",  "image",
                                "shapes", "stickynote", "audio", "link",   "youtube",
                                "googlefile", "none", "none",   "none"};
        for (int type = 0; type < kinds.size(); ++type)
            QTest::addRow("type %d", type) << QList<int>{type} << kinds[type];
        // The number of items decides before their kind does: two of type 5 are "multiple"
        // although each alone is "shapes".
        QTest::newRow("two of one kind") << QList<int>{5, 5} << "multiple";
    }

    void selectionKindByItemType()
    {
        QFETCH(QList<int>, types);
        QFETCH(QString, kind);
        QCOMPARE(MvDataCollection::selectionKind(types), kind);
    }

    void cityFallbacks_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        // Found and city are separate: a reply may count as found and still yield no city.
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("city");
        // Counted from the end: "United States" is first, "Oregon" second and "Springfield" third,
        // the part used when the address has neither city nor town.
        const QString fiveParts = QStringLiteral("12, Main Street, Springfield, Oregon, United States");
        QTest::newRow("city") << placeReply({{"city", "Lyon"}, {"town", "Villeurbanne"}}, fiveParts)
                              << true << "Lyon";
        QTest::newRow("town when no city") << placeReply({{"town", "Hallstatt"}}, fiveParts) << true
                                           << "Hallstatt";
        QTest::newRow("third part from the end of five")
            << placeReply({{"country", "United States"}}, fiveParts) << true << "Springfield";
        QTest::newRow("display name of two parts") << placeReply({}, "Oregon, United States")
                                                   << true << "";
        // A blank third part is taken as it is; the parse does not move on to "x".
        QTest::newRow("empty third part") << placeReply({}, "x, , Oregon, United States")
                                          << true << "";
        // 11234567890 is above 4294967295, so an id cut to 32 bits would be altered.
        QTest::newRow("osm id past 32 bits") << placeReply({{"city", "Oslo"}}, {}, 11234567890LL)
                                             << true << "Oslo";
        QTest::newRow("osm id as text") << QJsonObject{{"osm_id", "77"}, {"address", QJsonObject{{"city", "Rome"}}}}
                                        << true << "Rome";
        // The id is checked before the address: even with a city in the reply, the place stays
        // without one.
        QTest::newRow("osm id 0") << placeReply({{"city", "Nowhere"}}, {}, 0) << false << "";
        QTest::newRow("no osm id") << QJsonObject{{"address", QJsonObject{{"city", "Nowhere"}}}}
                                   << false << "";
    }

    void cityFallbacks()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, found);
        QFETCH(QString, city);
        MvLocationLookup::Place place;
        QCOMPARE(MvLocationLookup::parseReply(reply, place), found);
        QCOMPARE(place.city, city);
    }

    void deviceIdentifier_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::newRow("shared with the maker's other software") << "SHARED-DEVICE-ID";
        QTest::newRow("none shared yet") << "";
    }

    void deviceIdentifier()
    {
        QFETCH(QString, shared);
        sharedStore().setValue(QStringLiteral("ExtraInfo/UUID"), shared);
        // Removes the program's own identifier left by earlier tests, so each row starts without
        // one.
        QSettings().remove(XMatomoAnalyticsService::uuidSettingsKey());
        m_hasSource = false;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        MvDataCollection *collection = makeCollection(true);
        const QString own = XMatomoAnalyticsService::uuid();
        QVERIFY(!own.isEmpty());
        // An identifier already in the shared store wins over the program's own. Otherwise the own
        // one is used and, as the check of the store below shows, written there as well.
        const QString expected = shared.isEmpty() ? own : shared;
        QCOMPARE(collection->deviceId(), expected);
        QCOMPARE(sharedStore().value(QStringLiteral("ExtraInfo/UUID")).toString(), expected);
        collection->fire(MvDataCollection::A_SETTINGS, MvDataCollection::SETTINGS);
        QCOMPARE(waitForEvents(1).first().value("dimension1"), expected);
    }

    void namesSent()
    {
        // Categories keep their capital first letter and have the rest in lower case, except
        // FLOATINGTOOL, which has a text of its own. Action names are entirely in lower case.
        QCOMPARE(MvDataCollection::categoryName(MvDataCollection::A_START), "A_start");
        QCOMPARE(MvDataCollection::categoryName(MvDataCollection::B_SELECT), "B_select");
        QCOMPARE(MvDataCollection::categoryName(MvDataCollection::B_SHAPES), "B_shapes");
        QCOMPARE(MvDataCollection::categoryName(MvDataCollection::FLOATINGTOOL), "Floating tool");
        QCOMPARE(MvDataCollection::actionName(MvDataCollection::RECORD_START), "record_start");
        QCOMPARE(MvDataCollection::actionName(MvDataCollection::CW_CLASSROOM_TEACHERISOFFLINE),
                 "cw_classroom_teacherisoffline");
        // Pins the last action and the last category: inserting or removing an enumerator before
        // them would shift the numbers and fail here.
        QCOMPARE(int(MvDataCollection::CW_CLASSROOM_TEACHERISOFFLINE), 117);
        QCOMPARE(int(MvDataCollection::FLOATINGTOOL), 29);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvDataCollection)
#include "tst_mvdatacollection.moc"
