/*
 * Runs single downloads through XFileDownload and checks three things: the completion code, the
 * message and what is left on disk. fetchDownload() turns the callback into a return value by
 * running the event loop, so each test reads as a plain call followed by comparisons. The outcomes
 * rows talk to a loopback server and start with an old target file in place. The refusal rows need
 * no server, because the request has to fail before a connection matters.
 */
#include <QtTest>

#include "LoopbackHttpResponseType.h"
#include "LoopbackHttpServer.h"
#include "XFileDownload.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {

struct DownloadOutcome
{
    // Code 0 also means success, so only this counter tells a finished download from one that
    // never completed.
    int calls = 0;
    int code = 0;
    QString message;
};

DownloadOutcome fetchDownload(const QUrl &url, const QString &path, const QString &md5, bool replace = true)
{
    DownloadOutcome outcome;
    XFileDownload::download(url, path, md5, replace, nullptr, [&outcome](int code, const QString &message) {
        ++outcome.calls;
        outcome.code = code;
        outcome.message = message;
    });
    // Waiting runs the event loop and ends at the first completion, including one already
    // delivered inside download(). After ten seconds without one, the outcome goes back with calls
    // still 0.
    if (!QTest::qWaitFor([&outcome] { return outcome.calls > 0; }, 10000))
        qWarning("no completion in time");
    return outcome;
}

QByteArray readDownloaded(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which reads as an
    // empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QString md5OfBytes(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

class TestXFileDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever the answer, the target holds either the whole verified body or what it held
    // before: never a part, never a refused body.
    void outcomes_data()
    {
        QTest::addColumn<LoopbackHttpServer::Response>("response");
        QTest::addColumn<QString>("md5");
        // Expected codes come in kinds: 0 for success, the HTTP status itself for a refusal such
        // as 403, a negated Qt network error, or one of the XFileDownload constants.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("content");

        const QByteArray body = "picture bytes";
        LoopbackHttpServer::Response ok = LoopbackHttpServer::Response::text(body, 200, "image/png");
        QTest::newRow("no md5 asked") << ok << QString() << 0 << body;
        // toHex() gives lower case, so the upper-case digest differs from the computed one in case
        // only.
        QTest::newRow("md5 matches, any case") << ok << md5OfBytes(body).toUpper() << 0 << body;
        QTest::newRow("md5 differs") << ok << md5OfBytes("other bytes") << int(XFileDownload::CodeChecksumMismatch)
                                     << QByteArray("old");
        QTest::newRow("refused with a body")
            << LoopbackHttpServer::Response::text("<Error>AccessDenied</Error>", 403, "application/xml")
            << QString() << 403 << QByteArray("old");
        // Only the announced length changes; the body stays at 13 bytes. The refusal therefore has
        // to come from the header, and a length equal to DefaultMaxSize already counts as too
        // large.
        LoopbackHttpServer::Response huge = ok;
        huge.declaredLength = XFileDownload::DefaultMaxSize;
        QTest::newRow("announced 2 GiB") << huge << QString() << int(XFileDownload::CodeTooLarge)
                                         << QByteArray("old");
        // RemoteHostClosedError is 2, so the expected code is -2, which cannot be confused with a
        // positive HTTP status.
        QTest::newRow("connection dropped") << LoopbackHttpServer::Response::dropped() << QString()
                                            << -int(QNetworkReply::RemoteHostClosedError) << QByteArray("old");
    }
    void outcomes()
    {
        QFETCH(LoopbackHttpServer::Response, response);
        QFETCH(QString, md5);
        QFETCH(int, code);
        QFETCH(QByteArray, content);

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The default answer, not a queued one: the client repeats a GET whose connection dropped.
        server.setDefaultResponse(QStringLiteral("/bucket/file"), response);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.png"));
        {
            // The inner scope closes the file before the download starts, so "old" is flushed to
            // disk and no open handle stands in the way of replacing it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QUrl url = server.url(QStringLiteral("/bucket/file"));
        // Qt error strings can quote the whole request URL, so the signature in the query must be
        // checked for in the message below.
        url.setQuery(QStringLiteral("X-Amz-Signature=s3cr3t"));
        const DownloadOutcome outcome = fetchDownload(url, path, md5);
        QCOMPARE(outcome.calls, 1);
        QCOMPARE(outcome.code, code);
        QVERIFY2(!outcome.message.contains(QLatin1String("s3cr3t")), qPrintable(outcome.message));
        // The target must be the only file left, with no partial file beside it. The comparison is
        // retried because cleanup may finish after the callback.
        QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.png")});
        QCOMPARE(readDownloaded(path), content);
    }

    void refusesBeforeAnyTransfer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("code");

        // The target is absent and replacing is allowed here, so only the URL can be the reason
        // for the refusal. The next row reverses this: the URL is plain http, and the existing
        // file with replace off must give a file error, not a network error.
        QTest::newRow("file URL") << QStringLiteral("file:///etc/passwd") << false << true
                                  << int(XFileDownload::CodeInvalidRequest);
        QTest::newRow("existing target kept") << QStringLiteral("http://127.0.0.1:1/x") << true << false
                                              << int(XFileDownload::CodeFileError);
    }
    void refusesBeforeAnyTransfer()
    {
        QFETCH(QString, url);
        QFETCH(bool, existing);
        QFETCH(bool, replace);
        QFETCH(int, code);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("target"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const DownloadOutcome outcome = fetchDownload(QUrl(url), path, {}, replace);
        QCOMPARE(outcome.code, code);
        QCOMPARE(readDownloaded(path), existing ? QByteArray("old") : QByteArray("<none>"));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestXFileDownload)
#include "tst_xfiledownload.moc"
