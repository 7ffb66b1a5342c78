/*
 * Exercises the platform layer through an application context made for the test. initTestCase()
 * installs the factory, creates the shared context and registers the URL filter, and the later
 * tests rely on all three. A delivered URL has to pass both the filter and the context before the
 * signal is emitted. The context also supplies the QML file selector and the preferred screen name
 * that the platform layer then uses.
 */
#include <QtTest>

#include "KelboContext.h"
#include "XEnvironment.h"
#include "XPlatform.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

// A context that refuses one URL and adds one QML file selector, as an application would.
class TestContext : public KelboContext
{
public:
    bool onBlockIntent(const QUrl &url) override
    {
        return url.fileName() == QLatin1String("blocked.iwb");
    }
    void onQmlFeatures(QStringList &selectors) override
    {
        // The test's selector is added before the base class sees the list.
        selectors << QStringLiteral("no_recorder");
        KelboContext::onQmlFeatures(selectors);
    }
};

bool isLocalIwb(const QUrl &url)
{
    // The suffix is lowered first, so LESSON.IWB passes as well; a remote URL fails whatever its
    // suffix.
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("iwb");
}

} // namespace

// The platform layer: URL hand-over, QML file selectors, and services that must not hang.
class TestXPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        XEnvironment::initialize(QStringLiteral("KelboPlatformTest"));
        // The factory must be in place before the first instance() call, or the shared context
        // would not be a TestContext.
        KelboContext::setFactory([] { return new TestContext; });
        KelboContext::instance();
        // A plain object type of our own: the tests need no QML module beyond the engine.
        qmlRegisterType<QObject>("KelboTest", 1, 0, "Holder");
        // From here on isLocalIwb decides which URLs deliverUrl() may pass on.
        QVERIFY(XPlatform::requestCustomUrlHandling(QString(), isLocalIwb));
    }

    void deliverUrlEmitsOnlyAcceptedUrls_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("local iwb") << QUrl("file:///tmp/lesson.iwb") << true;
        QTest::newRow("local IWB in capitals") << QUrl("file:///tmp/LESSON.IWB") << true;
        QTest::newRow("local pdf") << QUrl("file:///tmp/lesson.pdf") << false;
        QTest::newRow("remote iwb") << QUrl("https://example.org/lesson.iwb") << false;
        QTest::newRow("empty") << QUrl() << false;
        // This one passes the filter, being a local .iwb file, so the refusal can come only from
        // onBlockIntent().
        QTest::newRow("blocked by the context") << QUrl("file:///tmp/blocked.iwb") << false;
    }

    void deliverUrlEmitsOnlyAcceptedUrls()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, emitted);
        QSignalSpy spy(XPlatform::notifications(), &XPlatformNotifications::customUrlIntent);
        QCOMPARE(XPlatform::deliverUrl(url), emitted);
        // No event loop runs in between, so the signal must be emitted inside deliverUrl() itself.
        QCOMPARE(spy.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(spy.at(0).at(0).toUrl(), url);
    }

    void qmlEngineResolvesTheContextsSelectors()
    {
        QTemporaryDir dir;
        // Qt's file selectors look for variants in a folder beside the file, named with a plus
        // sign and the selector.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("+no_recorder")));
        // The QFile is closed when the lambda returns, so the text is on disk before the engine
        // reads it.
        const auto write = [&dir](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(QStringLiteral("Recorder.qml"), "import KelboTest\nHolder { property string kind: \"real\" }\n");
        write(QStringLiteral("+no_recorder/Recorder.qml"),
              "import KelboTest\nHolder { property string kind: \"stub\" }\n");

        QQmlEngine engine;
        QVariantMap options;
        // The engine is set up before the component loads, as the selector takes part in resolving
        // the file's URL.
        XPlatform::initializeQmlEngine(&engine, options);
        QCOMPARE(KelboContext::instance()->qmlFeatures(), QStringList{"no_recorder"});

        // The plain path is asked for, yet the variant from +no_recorder must be the one loaded.
        QQmlComponent component(&engine, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Recorder.qml"))));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("kind").toString(), QStringLiteral("stub"));
    }

    void keepAwakeWithoutSessionBusAnswersFalseQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!XPlatform::requestKeepAwake(true));
        QVERIFY(XPlatform::requestKeepAwake(false));  // nothing held: nothing to release
        // The bound covers both calls together, so neither may sit waiting for a service that does
        // not answer.
        QVERIFY(timer.elapsed() < 3000);
    }

    void preferredScreenFollowsTheContextsName()
    {
        KelboContext *context = KelboContext::instance();
        context->setPreferredScreen(QStringLiteral("no-such-screen"));
        // A name that matches no screen falls back to the primary one.
        QCOMPARE(XPlatform::preferredScreen(), QGuiApplication::primaryScreen());
        const QList<QScreen *> screens = QGuiApplication::screens();
        // With a single screen this is the primary again; only with several does the check tell a
        // match from the fallback.
        QScreen *last = screens.last();
        context->setPreferredScreen(last->name());
        QCOMPARE(XPlatform::preferredScreen(), last);
    }

    void cameraPermissionAnswersLaterAndOnlyToALiveContext()
    {
        QObject context;
        int answers = 0;
        bool granted = false;
        // The lambda refers to locals of this test, so the answer has to arrive before the test
        // returns.
        XPlatform::requestCameraPermission(&context, [&](bool ok) { ++answers; granted = ok; });
        QCOMPARE(answers, 0);  // never inside the call
        // This runs the event loop until the answer comes, or fails after a timeout.
        QTRY_COMPARE(answers, 1);
        QVERIFY(granted);

        auto *gone = new QObject;
        XPlatform::requestCameraPermission(gone, [&](bool) { ++answers; });
        // The context goes before the event loop turns again, so the pending answer must be
        // dropped.
        delete gone;
        // A stray answer gets 20 ms to arrive; the count has to stay at the 1 from the first
        // request.
        QTest::qWait(20);
        QCOMPARE(answers, 1);
    }

    void applicationResPathIsBesideTheProgram()
    {
        QCOMPARE(XPlatform::applicationResPath(QStringLiteral("qml")),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qml")));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestXPlatform)
#include "tst_xplatform.moc"
