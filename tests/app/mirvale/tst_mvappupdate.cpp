// The update check against a loopback update service, and the installer's download, digest
// check and hand-over (the folder opened by a recording xdg-open, the installer never run).

#include <QtTest>

#include "LoopbackHttpResponseType.h"
#include "MvAppUpdate.h"
#include "XEnvironment.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using Response = LoopbackHttpServer::Response;

// A shell script standing for the installer: if anything ran it, the marker would appear.
const QByteArray kInstaller = "#!/bin/sh\ntouch \"$(dirname \"$0\")/installer-ran\"\n";

// Gives the digest as 32 lower-case hex digits. The same text goes out as "fileMd5" in offer() and
// is compared with MvAppUpdate::fileMd5() in replies().
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The link goes into the JSON as given, so the caller does the percent-encoding or leaves a
// placeholder. The default digest is that of kInstaller, so a download passes its check only if
// the server sends exactly those bytes.
QJsonObject offer(const QString &link, const QString &version = QStringLiteral("6.2.0"),
                  const QString &md5 = md5Of(kInstaller))
{
    return {{"downloadLink", link}, {"versionName", version}, {"fileMd5", md5}};
}

}  // namespace

// Each test drives a real MvAppUpdate against a server that init() makes and cleanup() deletes.
// The folder, the environment variables and the recording xdg-open from initTestCase() are shared
// by the whole run, so a test that leaves files or settings behind needs them undone in init() or
// cleanup().
class TestMvAppUpdate : public QObject
{
    Q_OBJECT

private:
    // Holds the home folder, the bin folder with the fake xdg-open, the download folder "update"
    // and opened.txt. It goes away with the test object.
    QTemporaryDir m_dir;
    // Null outside a running test function. Qt Test calls the _data() functions before init(), so
    // they can't ask it for an address.
    LoopbackHttpServer *m_server = nullptr;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Needs a listening server. The blank in the file name becomes %20 here, so the link reads
    // ".../files/Mirvale%20Setup.sh".
    QString installerLink() const
    {
        return QString::fromLatin1(m_server->url(QStringLiteral("/files/Mirvale Setup.sh"))
                                       .toEncoded());
    }

    // Checks once and waits for the outcome.
    static KelboAppUpdate::Status check(MvAppUpdate &updater)
    {
        // The spy has to exist before checkUpdate(), or a status change made inside that call
        // would go unseen.
        QSignalSpy changed(&updater, &KelboAppUpdate::statusChanged);
        // A check that doesn't start comes back as StatusNone, which no test expects, so the
        // caller's comparison fails at once.
        if (!updater.checkUpdate())
            return KelboAppUpdate::StatusNone;
        // When nothing happens for ten seconds the caller gets StatusChecking and fails on its
        // comparison instead of hanging.
        if (updater.status() == KelboAppUpdate::StatusChecking && !changed.wait(10000))
            return KelboAppUpdate::StatusChecking;
        // The first signal may only announce StatusChecking itself, so waiting goes on until
        // another status is reached or ten seconds pass without a signal.
        while (updater.status() == KelboAppUpdate::StatusChecking && changed.wait(10000)) {
        }
        return updater.status();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set ahead of XEnvironment::initialize(), so that the home folder is already the
        // temporary one when the environment is set up.
        qputenv("MIRVALE_HOME", path(QStringLiteral("home")).toUtf8());
        XEnvironment::initialize(QStringLiteral("AppUpdateTest"));
        // requestCarriesChannelAndVersionCode() builds on this number: it expects 42 to be sent as
        // 4200.
        QCOMPARE(XEnvironment::versionCode(), 42);

        // xdg-open stands first on PATH and records what it was asked to open.
        QDir().mkpath(path(QStringLiteral("bin")));
        QFile opener(path(QStringLiteral("bin/xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Writes each argument on a line of its own and appends, so a second call would show up as
        // further lines in opened.txt.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + path("opened.txt").toUtf8()
                     + "\"\n");
        // Closing writes out the buffered text. Linux also refuses to execute a file that is still
        // open for writing.
        opener.close();
        // Without the execute permission the search along PATH would pass over this script and
        // reach the desktop's own xdg-open.
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", path(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
    }

    void init()
    {
        // A new server for each test function and each data row starts with an empty request list,
        // which the exact counts in the tests rely on.
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
        // The staging address is chosen by the option "server.location".
        XEnvironment::setVar(QStringLiteral("appupdate.api.staging"),
                             m_server->url(QStringLiteral("/api")).toString());
        // requestCarriesChannelAndVersionCode() sets this to "ops", and the value would otherwise
        // last into the tests after it.
        XEnvironment::setVar(QStringLiteral("target"), QString());
    }

    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
        // An installer left here would make the next test's check answer
        // StatusNewVersionDownloaded instead of StatusNewVersionAvailable.
        QDir(path(QStringLiteral("update"))).removeRecursively();
        // The fake xdg-open appends, so an old record would mix with the next one.
        QFile::remove(path(QStringLiteral("opened.txt")));
    }

    void requestCarriesChannelAndVersionCode()
    {
        m_server->setDefaultResponse(QStringLiteral("/api"), Response::json({{"result_code", 1}}));
        MvAppUpdate updater;
        QCOMPARE(check(updater), KelboAppUpdate::StatusUpToDate);
        // Changed between two checks of the same updater: the target has to be read for each
        // request, not once when the object is made.
        XEnvironment::setVar(QStringLiteral("target"), QStringLiteral("ops"));
        QCOMPARE(check(updater), KelboAppUpdate::StatusUpToDate);

        const QList<LoopbackHttpServer::Request> requests = m_server->requests(QStringLiteral("/api"));
        // Exactly one request per check, with no retry and no extra call.
        QCOMPARE(requests.size(), 2);
        const LoopbackHttpServer::Request &first = requests.first();
        QCOMPARE(first.headers.value("action"), QByteArray("CheckAndroidVerInfo"));
        QCOMPARE(first.headers.value("apiversion"), QByteArray("1.0"));
        // The version code goes out multiplied by a hundred: 42 becomes 4200.
        QCOMPARE(first.json().value("versionCode"), QJsonValue(4200));
        QCOMPARE(first.json().value("packageName"), QJsonValue("mirvale-linux"));
        // With an empty target the package is "mirvale-linux"; the target "ops" takes the place of
        // "linux".
        QCOMPARE(requests.last().json().value("packageName"), QJsonValue("mirvale-ops"));
    }

    void replies_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logged");

        const int available = KelboAppUpdate::StatusNewVersionAvailable;
        const int upToDate = KelboAppUpdate::StatusUpToDate;
        const int other = KelboAppUpdate::StatusOtherError;
        const int network = KelboAppUpdate::StatusNetworkError;
        // The server doesn't exist yet while the rows are built. replies() puts the real link in
        // place of this text.
        const QString link = QStringLiteral("<link>");
        QTest::newRow("result_code 9906")
            << Response::json({{"result_code", 9906}, {"getUpdateList", offer(link)}})
            << available << false;
        // The service's result is accepted under either spelling of the field.
        QTest::newRow("ResultCode 9906")
            << Response::json({{"ResultCode", 9906}, {"getUpdateList", offer(link)}})
            << available << false;
        QTest::newRow("1") << Response::json({{"result_code", 1}}) << upToDate << false;
        for (int nothing : {9901, 9902, 9903, 9999})
            QTest::addRow("%d", nothing) << Response::json({{"result_code", nothing}})
                                         << upToDate << false;
        QTest::newRow("500 from the service")
            << Response::json({{"result_code", 500}, {"message", "busy"}}) << other << true;
        QTest::newRow("no result field") << Response::json({{"message", "?"}}) << other << true;
        // Only a JSON number counts as a result. The text "9906" is an error even though the offer
        // beside it is complete.
        QTest::newRow("result as text")
            << Response::json({{"result_code", "9906"}, {"getUpdateList", offer(link)}})
            << other << true;
        // An HTTP error is still an answer from the service, so it is StatusOtherError.
        // StatusNetworkError is kept for a connection that breaks, as in the row "connection
        // dropped".
        QTest::newRow("HTTP 500") << Response::text("{\"error\": 1}", 500) << other << true;
        QTest::newRow("bad JSON") << Response::text("{\"result_code\": 99") << other << true;
        QTest::newRow("connection dropped") << Response::dropped() << network << true;
        QTest::newRow("9906 without link")
            << Response::json({{"result_code", 9906}, {"getUpdateList", offer(QString())}})
            << other << true;
        QTest::newRow("9906 without offer") << Response::json({{"result_code", 9906}})
                                            << other << true;
        // A version of one blank counts as no version.
        QTest::newRow("9906 without version")
            << Response::json({{"result_code", 9906}, {"getUpdateList", offer(link, " ")}})
            << other << true;
        // Plain http to another host makes the whole offer unusable, although its version and
        // digest are in order.
        QTest::newRow("9906 over plain http")
            << Response::json({{"result_code", 9906},
                               {"getUpdateList", offer("http://downloads.example.org/setup.exe")}})
            << other << true;
        QTest::newRow("9906 with a file link")
            << Response::json({{"result_code", 9906},
                               {"getUpdateList", offer("file:///usr/bin/true")}})
            << other << true;
        // Without a digest the download couldn't be checked, so the offer is turned down before
        // anything is fetched.
        QTest::newRow("9906 without a digest")
            << Response::json({{"result_code", 9906}, {"getUpdateList", offer(link, "6.2.0", "")}})
            << other << true;
    }

    void replies()
    {
        QFETCH(Response, reply);
        QFETCH(int, status);
        QFETCH(bool, logged);

        // The link points at this run's server, percent-encoded as the service sends it.
        reply.body.replace("<link>", QUrl::toPercentEncoding(installerLink()));
        // Set after the placeholder is replaced, so that the server answers with the finished
        // body.
        m_server->setDefaultResponse(QStringLiteral("/api"), reply);
        // Failures are logged once, by the check; answers that offer nothing new are not.
        if (!logged)
            QTest::failOnWarning(QRegularExpression(QStringLiteral("\\[FAIL\\]")));
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                "^\\[FAIL\\] (fail to check update, error:|unusable update offer)")));

        MvAppUpdate updater;
        QCOMPARE(int(check(updater)), status);
        if (status == KelboAppUpdate::StatusNewVersionAvailable) {
            QCOMPARE(updater.versionName(), QStringLiteral("6.2.0"));
            // The offer holds the link encoded twice: the blank is %20 in the link and %2520 in
            // the JSON. The updater must undo exactly one layer.
            QCOMPARE(updater.downloadUrl(), QUrl(installerLink()));
            // Fully decoded, the path shows the blank again. A layer too many left in place would
            // show "%20" here.
            QCOMPARE(updater.downloadUrl().path(QUrl::FullyDecoded),
                     QStringLiteral("/files/Mirvale Setup.sh"));
            QCOMPARE(updater.fileMd5(), md5Of(kInstaller));
        }
    }

    void refusedConnectionIsANetworkError()
    {
        // Listening and closing again yields a port number the system had free, on which nothing
        // accepts connections any more.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // Overrides the address set by init(), which puts the loopback one back before the next
        // test.
        XEnvironment::setVar(QStringLiteral("appupdate.api.staging"),
                             QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));

        MvAppUpdate updater;
        QCOMPARE(check(updater), KelboAppUpdate::StatusNetworkError);
    }

    void serviceOverPlainHttpIsNotAsked()
    {
        XEnvironment::setVar(QStringLiteral("appupdate.api.staging"),
                             QStringLiteral("http://update.example.org/api"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        MvAppUpdate updater;
        // A request that was tried and failed would give StatusNetworkError, as in
        // refusedConnectionIsANetworkError(). StatusOtherError shows that the address itself was
        // turned down.
        QCOMPARE(check(updater), KelboAppUpdate::StatusOtherError);
        QVERIFY(m_server->requests().isEmpty());
    }

    void downloadedInstallerIsHandedOverNotRun()
    {
        m_server->setDefaultResponse(
            QStringLiteral("/api"),
            Response::json({{"result_code", 9906},
                            {"getUpdateList", offer(QString::fromLatin1(
                                                  QUrl::toPercentEncoding(installerLink())))}}));
        // The path is registered with its blank, although the link asks for it as %20.
        m_server->setDefaultResponse(QStringLiteral("/files/Mirvale Setup.sh"),
                                     Response::text(kInstaller, 200, "application/octet-stream"));
        MvAppUpdate updater;
        // Set before the check, because the check looks in this folder for an installer that is
        // already there.
        updater.setDownloadFolder(path(QStringLiteral("update")));
        QCOMPARE(check(updater), KelboAppUpdate::StatusNewVersionAvailable);
        // Nothing has been downloaded yet, so there is nothing to hand over.
        QVERIFY(!updater.installUpdate());

        QSignalSpy progress(&updater, &KelboAppUpdate::downloadProgress);
        QSignalSpy finished(&updater, &KelboAppUpdate::downloadFinished);
        QVERIFY(updater.startDownload());
        QCOMPARE(updater.status(), KelboAppUpdate::StatusDownloading);
        // A second start during a download is refused and leaves the first one running.
        QVERIFY(!updater.startDownload());
        QVERIFY(finished.wait(10000));
        QCOMPARE(updater.status(), KelboAppUpdate::StatusNewVersionDownloaded);
        QVERIFY(!progress.isEmpty());
        // The first argument is the number of bytes received; the last report must cover the whole
        // file.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(kInstaller.size()));

        const QString installer = updater.downloadedFile().toLocalFile();
        QCOMPARE(QFileInfo(installer).absolutePath(), path(QStringLiteral("update")));
        // The blank of the offered name is replaced by an underscore on disk.
        QCOMPARE(QFileInfo(installer).fileName(), QStringLiteral("Mirvale_Setup.sh"));
        QFile file(installer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kInstaller);
        file.close();

        // "Installing" opens the folder; the installer is not run.
        QVERIFY(updater.installUpdate());
        QFile opened(path(QStringLiteral("opened.txt")));
        // xdg-open runs as a process of its own, so its record appears some time later. The shell
        // creates the file before printf writes to it, hence the test for a size above zero.
        QTRY_VERIFY(opened.exists() && opened.size() > 0);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // One line only: a single call with the folder as its one argument, not the installer's
        // path.
        QCOMPARE(opened.readAll(), path(QStringLiteral("update")).toUtf8() + '\n');
        // The script would have put its marker in its own folder, next to itself.
        QVERIFY(!QFile::exists(path(QStringLiteral("update/installer-ran"))));

        // The next check finds the installer already there.
        MvAppUpdate later;
        later.setDownloadFolder(path(QStringLiteral("update")));
        // A new updater gets the same offer, finds a file with the offered digest and needs no
        // download.
        QCOMPARE(check(later), KelboAppUpdate::StatusNewVersionDownloaded);

        // A file changed after its check is not handed over, and is removed.
        QVERIFY(file.open(QIODevice::Append));
        // The added line changes the MD5, so installUpdate() has to compute the digest again and
        // not rely on the result of the check.
        file.write("echo more\n");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        QVERIFY(!later.installUpdate());
        QVERIFY(!QFile::exists(installer));
        // Back to "available", from where a new download can be started.
        QCOMPARE(later.status(), KelboAppUpdate::StatusNewVersionAvailable);
    }

    void qmlChecksAndReadsStatuses()
    {
        m_server->setDefaultResponse(QStringLiteral("/api"), Response::json({{"result_code", 1}}));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Mirvale 1.0\n"
                          "MVLAppUpdate {\n"
                          "  property bool upToDate: status === MVLAppUpdate.StatusUpToDate\n"
                          "  property int available: MVLAppUpdate.StatusNewVersionAvailable\n"
                          "  Component.onCompleted: checkUpdate()\n"
                          "}",
                          QUrl());
        // Declared after the engine and so destroyed before it, as an object made by a QML
        // component must not outlive its engine.
        std::unique_ptr<QObject> updater(component.create());
        QVERIFY2(updater, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<MvAppUpdate *>(updater.get()));
        QCOMPARE(updater->property("available").toInt(),
                 int(KelboAppUpdate::StatusNewVersionAvailable));
        // The reply comes through the event loop. The binding turns true only if the status
        // property notifies QML of its change.
        QTRY_VERIFY(updater->property("upToDate").toBool());
    }

    void failedDownloads_data()
    {
        QTest::addColumn<Response>("download");
        QTest::addColumn<int>("error");

        // The bytes arrive in full with status 200; only the comparison with the offered digest
        // can tell that they are wrong.
        QTest::newRow("wrong digest")
            << Response::text(kInstaller + "tampered", 200, "application/octet-stream")
            << int(KelboAppUpdate::DownloadChecksumMismatch);
        // For an HTTP failure the error code is the HTTP status itself.
        QTest::newRow("not found") << Response::text("{}", 404) << 404;
        // The answer doesn't complete, so the cancellation is sure to meet a running download.
        QTest::newRow("cancelled") << Response::hanging()
                                   << int(KelboAppUpdate::DownloadCancelled);
    }

    void failedDownloads()
    {
        QFETCH(Response, download);
        QFETCH(int, error);

        m_server->setDefaultResponse(
            QStringLiteral("/api"),
            Response::json({{"result_code", 9906},
                            {"getUpdateList", offer(QString::fromLatin1(
                                                  QUrl::toPercentEncoding(installerLink())))}}));
        m_server->setDefaultResponse(QStringLiteral("/files/Mirvale Setup.sh"), download);
        MvAppUpdate updater;
        updater.setDownloadFolder(path(QStringLiteral("update")));
        QCOMPARE(check(updater), KelboAppUpdate::StatusNewVersionAvailable);

        QSignalSpy failed(&updater, &KelboAppUpdate::downloadFailed);
        // Cancelling is the user's choice and no message is expected for it. Qt Test fails a test
        // whose expected message doesn't come, so the expectation is left out for that row.
        if (error != KelboAppUpdate::DownloadCancelled)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\]")));
        QVERIFY(updater.startDownload());
        if (error == KelboAppUpdate::DownloadCancelled) {
            // The check was the first request and the download is the second. Waiting for it makes
            // sure that the download has reached the server before it is cancelled.
            QVERIFY(m_server->waitForRequests(2));
            updater.cancelDownload();
        }
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toInt(), error);
        // A failed or cancelled download leaves the offer standing, so the user can try again.
        QCOMPARE(updater.status(), KelboAppUpdate::StatusNewVersionAvailable);
        QVERIFY(updater.downloadedFile().isEmpty());
        // Nothing, not even a partial file, is left in the folder.
        QCOMPARE(QDir(path(QStringLiteral("update"))).entryList(QDir::Files), QStringList());
        QVERIFY(!updater.installUpdate());
    }
};

#include "MvTestFamily.h"
// The Q_OBJECT class is declared in this source file and not in a header, so the moc file has to
// be included after it.
MV_TEST_MAIN(TestMvAppUpdate)
#include "tst_mvappupdate.moc"
