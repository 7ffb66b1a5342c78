/*
 * Runs short QML statements in a real engine and compares the analytics events that reach an
 * in-process HTTP server with those each row expects. initTestCase() redirects settings and server
 * addresses, waits for the location to settle and then creates the engine. From there a statement
 * goes through runStatement() into the singleton, out over HTTP, and back to the test through
 * trackedEvents(). The server, the engine and the singleton are shared by all tests, so requests
 * are cleared before each one and a changed singleton state has to be put back.
 */
#include <QtTest>

#include "AnalyticsFixture.h"
#include "MvDataCollection.h"
#include "MvLocationLookup.h"
#include "XEnvironment.h"
#include "XMatomoAnalyticsService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>

using namespace AnalyticsFixture;

// The singleton "MVLDataCollection" as QML calls it, against a loopback analytics server: each
// row is a QML statement and the events the server must receive for it.
class TestMvDataCollectionQml : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
    QQmlEngine *m_engine = nullptr;

    // Runs the statement in an object that imports the module; "item(type)" makes an object
    // with the given item-type number.
    bool runStatement(const QString &statement)
    {
        // The statement becomes the body of run(). item(7) builds an object from "QtObject {
        // property int type: 7 }" whose parent is the root object, so it lives no longer than the
        // statement's own object.
        const QString source = QStringLiteral(
            "import QtQml\nimport Mirvale\n"
            "QtObject {\n"
            "  function item(t) { return Qt.createQmlObject('import QtQml; QtObject { property int type: ' + t + ' }', this) }\n"
            "  function run() { %1 }\n"
            "}\n").arg(statement);
        QQmlComponent component(m_engine);
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/statement.qml")));
        // create() returns null when the text does not compile or an import is not found; the
        // component's error text then explains the failed row. The pointer destroys the root and
        // its items on return.
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        // True means that run() could be called. An exception thrown inside the JavaScript is
        // printed as a warning, and shows up in the test as events that do not arrive.
        return QMetaObject::invokeMethod(object.get(), "run");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("MIRVALE_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("MirvaleTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_mvdatacollection_qml"));
        // Format and path must be set before the first QSettings object is made, as existing
        // objects do not follow a later change. With the names above, the values go to
        // MirvaleTests/tst_mvdatacollection_qml.ini in the temporary folder and the user's own
        // settings stay untouched.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings().setValue(QStringLiteral("agreePrivacyPolicy"), 2);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        QVERIFY(m_server.listen());
        m_server.setDefaultResponse(trackingPath, LoopbackHttpServer::Response::json({}));
        // Only ever the loopback server, whatever the built-in options say.
        XEnvironment::setVar(QStringLiteral("server.location"), QVariant());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.api"),
                             m_server.url(trackingPath).toString());
        XEnvironment::setVar(QStringLiteral("analytics.matomo.idsite"), 15);
        XEnvironment::setVar(QStringLiteral("analytics.openstreetmap.api.reverse"),
                             m_server.url(reversePath).toString());
        // No position: the location settles at once and events leave as they are fired.
        MvLocationLookup::setSourceFactory([](QObject *) { return nullptr; });
        // Must be registered before the message is logged. It is also an expectation: the function
        // fails if no such message comes.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no position source"));
        // The tests below wait just 50 or 100 ms to see that nothing more arrives, which a long
        // flush delay would make meaningless.
        MvDataCollection::instance()->service()->setFlushDelay(0);
        QTRY_VERIFY(MvDataCollection::instance()->isLocationSettled());

        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    }

    // QtTest calls this before every data row too; without it the events of earlier rows would be
    // counted in the next one.
    void init() { m_server.clearRequests(); }

    void statements_data()
    {
        QTest::addColumn<QString>("statement");
        // A JSON array of the events expected, each with the parameters it must carry; a null
        // value means the parameter must be absent.
        QTest::addColumn<QString>("expected");

        // 2.346 must arrive as 2.35: rounded to two decimals, not cut.
        QTest::newRow("fire with a number")
            << "MVLDataCollection.fire(MVLDataCollection.B_PEN, MVLDataCollection.PEN_STROKESIZE, 2.346)"
            << R"([{"e_c":"B_pen","e_a":"pen_strokesize","e_v":"2.35","e_n":null}])";
        QTest::newRow("fire with a text")
            << "MVLDataCollection.fire(MVLDataCollection.B_HOTKEYS, MVLDataCollection.HOTKEYS_AND_SHORTCUT, 'spacebar')"
            << R"([{"e_c":"B_hotkeys","e_a":"hotkeys_and_shortcut","e_n":"spacebar","e_v":null}])";
        QTest::newRow("fire with neither")
            << "MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.UNDO)"
            << R"([{"e_c":"C_undo","e_a":"undo","e_n":null,"e_v":null}])";
        // A whole number arrives without decimals, "3" and not "3.00".
        QTest::newRow("fire with a text and a number")
            << "MVLDataCollection.fire(MVLDataCollection.D_CW, MVLDataCollection.CW_MEMBERLIST_REFRESH, 'online', 3)"
            << R"([{"e_c":"D_cw","e_a":"cw_memberlist_refresh","e_n":"online","e_v":"3"}])";
        // The object's keys are sent as parameter names. dimension4 is not in the statement, so it
        // is added on the way, and this row expects to run on Linux.
        QTest::newRow("fire with properties")
            << "MVLDataCollection.fire(MVLDataCollection.FLOATINGTOOL, MVLDataCollection.FLOATING_PEN, {dimension6: 'detail'})"
            << R"([{"e_c":"Floating tool","e_a":"floating_pen","dimension6":"detail","dimension4":"linux"}])";
        // One call gives two events, in this order: true selects "selectall" in the first, false
        // gives "off" in the second, which must not carry dimension6.
        QTest::newRow("export")
            << "MVLDataCollection.exportFile('pdf', true, false)"
            << R"([{"e_c":"A_export","e_a":"export","e_n":"pdf","dimension6":"selectall"},
                   {"e_c":"A_export","e_a":"timestamp","e_n":"off","dimension6":null}])";
        QTest::newRow("export unchecked with time stamp")
            << "MVLDataCollection.exportFile('png', false, true)"
            << R"([{"e_a":"export","e_n":"png","dimension6":"uncheck"},{"e_a":"timestamp","e_n":"on"}])";
        QTest::newRow("new page")
            << "MVLDataCollection.newPage('3/5')"
            << R"([{"e_c":"C_page","e_a":"page_function","e_n":"newpage_plus","dimension6":"3/5"}])";
        // The colour is sent in lower case with its alpha digits first; the opaque 'red' of the
        // next row becomes "#ff0000", without alpha.
        QTest::newRow("custom colour with pen type")
            << "MVLDataCollection.color(MVLDataCollection.B_PEN, MVLDataCollection.PEN_COLOR, false, '#80FF0000', 'highlighter')"
            << R"([{"e_c":"B_pen","e_a":"pen_color","dimension8":"customize","dimension9":"#80ff0000","e_n":"highlighter"}])";
        QTest::newRow("standard colour")
            << "MVLDataCollection.color(MVLDataCollection.B_TEXT, MVLDataCollection.TEXT_COLOR, true, 'red')"
            << R"([{"e_a":"text_color","dimension8":"default","dimension9":"#ff0000","e_n":null}])";
        QTest::newRow("record with duration")
            << "MVLDataCollection.record(MVLDataCollection.RECORD_STOP, 'desktop', 42)"
            << R"([{"e_c":"A_record","e_a":"record_stop","e_v":"42","dimension6":"desktop"}])";
        // A missing duration is sent as "0", unlike a missing number in fire(), where e_v is
        // absent.
        QTest::newRow("record without duration")
            << "MVLDataCollection.record(MVLDataCollection.RECORD_START, 'desktop')"
            << R"([{"e_a":"record_start","e_v":"0"}])";
        QTest::newRow("one student made editable")
            << "MVLDataCollection.changeEditable(3, 10)"
            << R"([{"e_c":"D_cw","e_a":"cw_memberlist_editable","dimension6":"3/10","e_n":null}])";
        // The third argument switches to the "_all" action, the fourth picks the text. Left out,
        // as in the next row, the fourth counts as false and gives "uneditable_all".
        QTest::newRow("everyone made editable")
            << "MVLDataCollection.changeEditable(10, 10, true, true)"
            << R"([{"e_a":"cw_memberlist_editable_all","dimension6":"10/10","e_n":"editable_all"}])";
        QTest::newRow("everyone made read-only")
            << "MVLDataCollection.changeEditable(0, 10, true)"
            << R"([{"e_a":"cw_memberlist_editable_all","e_n":"uneditable_all"}])";
        QTest::newRow("selection of two items")
            << "MVLDataCollection.select([item(1), item(16)], MVLDataCollection.SELECT_ORDER, 'front')"
            << R"([{"e_c":"B_select","e_a":"select_order","dimension7":"multiple","e_n":"front"}])";
        // The value '250' is a string here as well, but for a resize it is expected in e_v,
        // whereas 'front' above goes to e_n.
        QTest::newRow("selection of a text resized")
            << "MVLDataCollection.select([item(7)], MVLDataCollection.SELECT_RESIZE, '250')"
            << R"([{"e_a":"select_resize","dimension7":"text","e_v":"250"}])";
    }

    void statements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const QJsonArray wanted = QJsonDocument::fromJson(expected.toUtf8()).array();
        // Malformed JSON parses to an empty array, and the loops below would then pass without
        // checking anything.
        QVERIFY(!wanted.isEmpty());
        QVERIFY(runStatement(statement));

        // Polls for at least the wanted number, then waits a little longer so that surplus events
        // can arrive and fail the exact count below.
        QTRY_VERIFY(trackedEvents(m_server).size() >= wanted.size());
        QTest::qWait(50);
        const QList<QVariantMap> events = trackedEvents(m_server);
        QCOMPARE(events.size(), wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            const QJsonObject parameters = wanted.at(i).toObject();
            // Parameters the row does not list are not checked. Expected values must be JSON
            // strings, since toString() gives an empty string for a number.
            for (auto it = parameters.begin(); it != parameters.end(); ++it) {
                const QString where = QStringLiteral("event %1, %2").arg(i).arg(it.key());
                if (it.value().isNull())
                    QVERIFY2(!events[i].contains(it.key()), qPrintable(where));
                else
                    QVERIFY2(events[i].value(it.key()) == it.value().toString(),
                             qPrintable(where + QStringLiteral(": ")
                                        + events[i].value(it.key()).toString()));
            }
        }
    }

    void singletonIsTheProgramsInstanceAndOutlivesCollection()
    {
        QQmlComponent component(m_engine);
        component.setData("import QtQml\nimport Mirvale\n"
                          "QtObject { property QtObject collection: MVLDataCollection }",
                          QUrl(QStringLiteral("qrc:/singleton.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // A QPointer turns null when its object is destroyed, which is what the last check relies
        // on.
        QPointer<QObject> collection = object->property("collection").value<QObject *>();
        QCOMPARE(collection.data(), MvDataCollection::instance());
        QCOMPARE(QJSEngine::objectOwnership(collection), QJSEngine::CppOwnership);
        object.reset();
        m_engine->collectGarbage();
        // Garbage collection may delete objects through deleteLater(), so pending deletions are
        // carried out before looking at the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(collection);
    }

    void isActiveIsWritableFromQml()
    {
        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: false");
        QVERIFY(runStatement(QStringLiteral("MVLDataCollection.isActive = false")));
        QVERIFY(!MvDataCollection::instance()->isActive());
        QVERIFY(runStatement(QStringLiteral(
            "MVLDataCollection.fire(MVLDataCollection.C_UNDO, MVLDataCollection.UNDO)")));
        // The absence of a request cannot be polled for, so a fixed time passes before the check.
        QTest::qWait(100);
        QVERIFY(m_server.requests().isEmpty());
        QTest::ignoreMessage(QtInfoMsg, "[DataCollection] isActive: true");
        // The singleton outlives this function, so it is switched on again for whatever runs
        // afterwards.
        QVERIFY(runStatement(QStringLiteral("MVLDataCollection.isActive = true")));
        QVERIFY(MvDataCollection::instance()->isActive());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvDataCollectionQml)
#include "tst_mvdatacollection_qml.moc"
