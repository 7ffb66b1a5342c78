/*
 * Calls the start-up helpers directly in the test process, without starting the program. Two
 * tables cover how a project argument becomes a URL and which URLs are accepted for handing over.
 * The hand-over test puts a recording window into the shared KelboContext and lets the event loop
 * deliver the requests. The environment is set up once, before the tests, and the shared window
 * pointer is reset by the test that sets it.
 */
#include <QtTest>

#include "KelboContext.h"
#include "MvStartup.h"
#include "XEnvironment.h"

#include <QQuickWindow>
#include <QTemporaryDir>

// A root window that records what the "openProject" task hands it.
class RecordingWindow : public QQuickWindow
{
    Q_OBJECT
public:
    // In order of arrival, so a test can see both how many requests came through and which.
    QList<QUrl> opened;
    // Invokable, so it can be called by name through the meta-object system. QVariant is the
    // parameter type an untyped QML function has there.
    Q_INVOKABLE void openProject(const QVariant &url) { opened.append(url.toUrl()); }
};

class TestStartupRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Test mode is switched on first, so standard paths looked up from here on avoid the
        // user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("Mirvale"));
    }

    // Text without a scheme becomes a file URL, even when relative, and text with another scheme
    // gives an empty URL and a warning. Empty input gives an empty URL without being counted as
    // skipped. A value that is a URL already passes unchanged, so https is kept there though http
    // as text is refused.
    void projectUrl_data()
    {
        QTest::addColumn<QVariant>("project");
        QTest::addColumn<QUrl>("expected");
        QTest::addColumn<bool>("skipped");

        QTest::newRow("absolute path") << QVariant(QStringLiteral("/home/u/a.mirvale"))
                                       << QUrl::fromLocalFile(QStringLiteral("/home/u/a.mirvale")) << false;
        QTest::newRow("drive letter") << QVariant(QStringLiteral("C:\\lessons\\a.iwb"))
                                      << QUrl::fromLocalFile(QStringLiteral("C:\\lessons\\a.iwb")) << false;
        QTest::newRow("file url") << QVariant(QStringLiteral("file:///tmp/a.iwb"))
                                  << QUrl(QStringLiteral("file:///tmp/a.iwb")) << false;
        QTest::newRow("file prefix is case-sensitive") << QVariant(QStringLiteral("FILE:///x.iwb")) << QUrl() << true;
        QTest::newRow("other scheme") << QVariant(QStringLiteral("http://h/a.iwb")) << QUrl() << true;
        QTest::newRow("relative path") << QVariant(QStringLiteral("rel/a.mirvale"))
                                       << QUrl::fromLocalFile(QStringLiteral("rel/a.mirvale")) << false;
        QTest::newRow("empty text") << QVariant(QString()) << QUrl() << false;
        QTest::newRow("invalid variant") << QVariant() << QUrl() << false;
        QTest::newRow("url variant") << QVariant(QUrl(QStringLiteral("https://h/a.iwb")))
                                     << QUrl(QStringLiteral("https://h/a.iwb")) << false;
    }

    void projectUrl()
    {
        QFETCH(QVariant, project);
        QFETCH(QUrl, expected);
        QFETCH(bool, skipped);
        // An announced message that does not arrive fails the test, so this line makes the warning
        // a requirement.
        if (skipped)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\] unsupported uri:")));
        QCOMPARE(MvStartup::projectUrl(project), expected);
    }

    // Accepted are local files with a known suffix in any case. The suffix has to follow a dot, so
    // a file named just "iwb" is refused, and a remote address is refused despite its suffix.
    void handOverFilter_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("IWB in capitals") << QUrl::fromLocalFile(QStringLiteral("/d/A.IWB")) << true;
        QTest::newRow("notebook") << QUrl::fromLocalFile(QStringLiteral("/d/a.notebook")) << true;
        QTest::newRow("mixed-case mirvale") << QUrl::fromLocalFile(QStringLiteral("/d/a.Mirvale")) << true;
        QTest::newRow("pdf") << QUrl::fromLocalFile(QStringLiteral("/d/a.pdf")) << false;
        QTest::newRow("no suffix") << QUrl::fromLocalFile(QStringLiteral("/d/iwb")) << false;
        QTest::newRow("remote iwb") << QUrl(QStringLiteral("http://h/a.iwb")) << false;
        QTest::newRow("empty") << QUrl() << false;
    }

    void handOverFilter()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, accepted);
        QCOMPARE(MvStartup::acceptsHandOver(url), accepted);
    }

    void secondHandOverWhilePendingIsDropped()
    {
        RecordingWindow window;
        KelboContext::instance()->setWindow(&window);
        const QUrl first = QUrl::fromLocalFile(QStringLiteral("/d/first.iwb"));
        const QUrl second = QUrl::fromLocalFile(QStringLiteral("/d/second.iwb"));

        // Both calls are made before the event loop runs, so the second finds the first still
        // pending.
        MvStartup::openProject(first);
        MvStartup::openProject(second);
        QTRY_COMPARE(window.opened.size(), 1);
        // Gives a wrongly queued second request the chance to arrive before the list is compared.
        QCoreApplication::processEvents();
        QCOMPARE(window.opened, QList<QUrl>{first});

        // Once the task has run, the next request opens again.
        MvStartup::openProject(second);
        QTRY_COMPARE(window.opened.size(), 2);
        QCOMPARE(window.opened.last(), second);
        // The window lives on this function's stack, so the context must let go of it before the
        // function returns.
        KelboContext::instance()->setWindow(nullptr);
    }

    void lockLivesInTheUsersTemporaryFolder()
    {
        QTemporaryDir userTemp;
        // Set after initTestCase() has run, so the lock path has to follow the variable as it is
        // when asked for.
        qputenv("TMPDIR", userTemp.path().toLocal8Bit());
        QCOMPARE(MvStartup::lockFilePath(), userTemp.filePath(QStringLiteral("Mirvale.lock")));
        qunsetenv("TMPDIR");
        QVERIFY(MvStartup::lockFilePath().endsWith(QLatin1String("/Mirvale.lock")));
    }
};

// The recording window is a QQuickWindow and needs a GUI application object.
QTEST_MAIN(TestStartupRules)
#include "tst_startup_rules.moc"
