// The room client's cloud files against the room server stand-in and its storage: uploads that
// are shared, retried and recorded, local copies that are verified by the md5 in their names,
// packed snapshots that arrive unpacked (and stop at the size limit), and peer-given names that
// never reach outside the temporary folder.
#include "LogCapture.h"
#include "MvCloudManager.h"
#include "MvTestFamily.h"
#include "RoomTestFixture.h"
#include "StorageStandIn.h"
#include "XGzip.h"
#include "XS.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The endpoint as server.calls() names it, without host or API prefix. Its call count tells a
// shared fetch (1) and a refused name (0) from an ordinary one.
const QString DownloadUrls = QStringLiteral("file/download-url/generate");
// 32 lower-case hex digits, so the digest part of a hostile name is well formed and the refusal
// has to come from what the row altered.
const QString Md5Shape = QStringLiteral("0123456789abcdef0123456789abcdef");

// One colour gives the same bytes on each call and another colour gives other bytes. The tests use
// this both to compare a file with a second call and to make content that misses an md5.
QByteArray pngBytes(const QColor &color)
{
    QImage image(24, 16, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so without the fill the bytes and
    // their md5 would vary between calls.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray cloudFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Replaces what the file held. A short or failed write gives false, and the data is flushed when
// the QFile goes out of scope, so the client can read the file by its path afterwards.
bool writeCloudTestFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// setPath() takes the path as decoded text and adds no leading slash, which gives
// "cloud:test/rooms/...". The hostile names are parsed from whole strings instead, because their
// percent signs have to count as encoding.
QUrl cloudUrlOf(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("cloud"));
    url.setPath(path);
    return url;
}

// Log lines that show the signature of a transfer URL (the storage's are hex numbers).
int signaturesShown(const LogCapture &log)
{
    // Four or more hex digits must follow the equals sign, so "X-Amz-Signature=1f2e" matches and a
    // masked value such as "X-Amz-Signature=***" doesn't. The tests also count the bare parameter
    // name: one there and zero here means that the URL was logged with its signature hidden, not
    // that it was left out.
    static const QRegularExpression signature(QStringLiteral("X-Amz-Signature=[0-9a-f]{4,}"));
    int shown = 0;
    for (const QString &line : log.lines())
        shown += line.contains(signature) ? 1 : 0;
    // Lines are counted, not matches: a line with two signatures adds one.
    return shown;
}

// Waits for a completion with one URL.
struct UrlProbe
{
    // Counting the calls, rather than keeping a flag, lets a test notice a completion that runs
    // twice.
    int calls = 0;
    QUrl url;
    // The callback keeps a pointer to the probe, so the probe has to stay in place until the
    // request has completed.
    MvCloudManager::UrlCompletion completion()
    {
        return [this](const QUrl &value) {
            ++calls;
            url = value;
        };
    }
    bool wait(int ms = 10000) { return QTest::qWaitFor([this] { return calls > 0; }, ms); }
};

// The counterpart of UrlProbe for completions that tell success. ok starts false, so a completion
// that never ran reads as a failure; wait() tells the two apart.
struct BoolProbe
{
    int calls = 0;
    bool ok = false;
    MvCloudManager::BoolCompletion completion()
    {
        return [this](bool value) {
            ++calls;
            ok = value;
        };
    }
    bool wait(int ms = 10000) { return QTest::qWaitFor([this] { return calls > 0; }, ms); }
};

}  // namespace

// Qt Test runs init() and cleanup() around each data row, so the request and transfer counters
// start at zero and a row counts only its own traffic. m_host opens the room and does most of the
// work. joinedMember() adds a second client with a folder of its own, so a file it returns can't
// be a copy that the host left behind.
class TestMvCloudFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server is running and has its storage before the host asks for a room. The room id that
    // comes back is part of the cloud paths the tests expect, so nothing can go on without it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fixture = std::make_unique<RoomServerFixture>();
        QVERIFY(m_fixture->start());
        m_storageStandIn = std::make_unique<StorageStandIn>();
        QVERIFY(storage().listen());
        m_fixture->server.setStorage(&storage());
        m_host = makeMember(QStringLiteral("host"));
        CompletionProbe right;
        m_host->loadRoomHostInfo(right.completion());
        QVERIFY(right.wait());
        QVERIFY(right.ok);
    }

    // The client goes first, while the servers it talks to still exist. The storage outlives the
    // server, which was given its address, and the folder is removed last, when no client uses it.
    void cleanup()
    {
        m_host.reset();
        m_fixture.reset();
        m_storageStandIn.reset();
        m_dir.reset();
    }

    // An image goes up once, is recorded with its type, md5 and size, and comes down to another
    // member byte for byte under its content name.
    void imageRoundTrip()
    {
        const QByteArray png = pngBytes(Qt::red);
        const QString local = m_dir->filePath(QStringLiteral("picked.png"));
        QVERIFY(writeCloudTestFile(local, png));
        const QString md5 = XS::md5OfFile(local);

        BoolProbe first;
        BoolProbe second;
        m_host->uploadFile(QUrl::fromLocalFile(local), QStringLiteral("image/png"), first.completion());
        // Started before the event loop can run, so the first upload is still under way. Both
        // completions must report success while the server sees one request.
        m_host->uploadFile(QUrl::fromLocalFile(local), QStringLiteral("image/png"), second.completion());
        QVERIFY(first.wait() && second.wait());
        QVERIFY(first.ok && second.ok);
        QCOMPARE(m_fixture->server.calls(QStringLiteral("file/upload")).size(), 1);

        const QString path = m_host->cloudPathForFile(QUrl::fromLocalFile(local));
        // The name is size, md5 and type without its slash: a picture of 90 bytes in room C1
        // becomes test/rooms/C1/90_<md5>_imagepng.
        QCOMPARE(path, QStringLiteral("test/rooms/%1/%2_%3_imagepng").arg(m_host->roomId()).arg(png.size()).arg(md5));
        QCOMPARE(storage().file(path), png);
        const QJsonObject saved = m_fixture->server.savedFiles().value(path);
        QCOMPARE(saved.value(QStringLiteral("mime_type")).toString(), QStringLiteral("image/png"));
        QCOMPARE(saved.value(QStringLiteral("md5")).toString(), md5);
        QCOMPARE(saved.value(QStringLiteral("size")).toInteger(), qint64(png.size()));

        auto member = joinedMember();
        UrlProbe fetched;
        member->getCloudFile(cloudUrlOf(path), fetched.completion());
        QVERIFY(fetched.wait());
        // The local name is the last part of the cloud path plus an extension taken from its type,
        // so "..._imagepng" is stored as "..._imagepng.png".
        QCOMPARE(fetched.url.toLocalFile(),
                 m_dir->filePath(QStringLiteral("member/%1_%2_imagepng.png").arg(png.size()).arg(md5)));
        QCOMPARE(cloudFileBytes(fetched.url.toLocalFile()), png);
    }

    // A packed snapshot arrives as plain text, and the path of the last upload is the one the
    // server told for it, or the room's snapshot path when it told none.
    void snapshotRoundTrip_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<bool>("pathTold");
        QTest::addColumn<QString>("pathPattern");
        QTest::newRow("room snapshot") << false << true << QStringLiteral("^test/snapshot/%1_applicationgzip$");
        // Inserted pages get "p" and digits after the room id, so they are stored beside the
        // room's own snapshot and not over it.
        QTest::newRow("inserted pages") << true << true << QStringLiteral("^test/snapshot/%1p\\d+_applicationgzip$");
        // insert is true here on purpose: for a room snapshot the told path and the fallback would
        // be the same, and the row would prove nothing.
        QTest::newRow("path not told") << true << false << QStringLiteral("^test/snapshot/%1_applicationgzip$");
    }
    void snapshotRoundTrip()
    {
        QFETCH(bool, insert);
        QFETCH(bool, pathTold);
        QFETCH(QString, pathPattern);

        const QByteArray json = R"({"sequence_number":"42","pages":[{"id":"p1"}]})";
        const QString packed = m_dir->filePath(QStringLiteral("snapshot.gzip"));
        QVERIFY(writeCloudTestFile(packed, XGzip::gzip(json)));
        if (!pathTold) {
            // The URL is made for the room's snapshot path, so the bytes land where the fallback
            // points and the storage check below finds them.
            const QUrl upload = storage().uploadUrl(m_host->roomSnapshotPath());
            // The queued reply takes the place of the server's own answer to the next snapshot
            // upload request. It holds an upload URL but no path.
            m_fixture->server.http().enqueue(
                QStringLiteral("/test/api/v1/snapshot/upload"),
                LoopbackHttpServer::Response::json(
                    {{QStringLiteral("result_code"), 200},
                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("upload_url"), upload.toString()}}}}));
        }
        BoolProbe uploaded;
        m_host->uploadSnapshot(QUrl::fromLocalFile(packed), insert, uploaded.completion());
        QVERIFY(uploaded.wait());
        QVERIFY(uploaded.ok);
        const QString path = m_host->lastSnapshotPath();
        QVERIFY2(QRegularExpression(pathPattern.arg(m_host->roomId())).match(path).hasMatch(), qPrintable(path));
        // The storage keeps the packed bytes; unpacking is the work of the client that downloads.
        QVERIFY(XGzip::hasMagic(storage().file(path)));
        // Unlike images, snapshots are not recorded with the server after the transfer.
        QVERIFY(m_fixture->server.savedFiles().isEmpty());

        auto member = joinedMember();
        UrlProbe fetched;
        // downloadSnapshot() takes no path and fetches the room's own snapshot, so inserted pages
        // have to be asked for by the path the upload reported.
        if (insert)
            member->getCloudFile(cloudUrlOf(path), fetched.completion());
        else
            member->downloadSnapshot(fetched.completion());
        QVERIFY(fetched.wait());
        // The local file keeps the .gzip extension although it holds plain text by then, so its
        // name says nothing about whether it is packed.
        QCOMPARE(QFileInfo(fetched.url.toLocalFile()).fileName(), path.section(QLatin1Char('/'), -1) + QStringLiteral(".gzip"));
        QCOMPARE(cloudFileBytes(fetched.url.toLocalFile()), json);
    }

    // A local copy is served without a transfer only when its bytes match the md5 of its name;
    // snapshots change under one name and are always fetched.
    void localCopies_data()
    {
        // The transfers column counts only what the second fetch adds.
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("alterCopy");
        QTest::addColumn<int>("transfers");
        QTest::newRow("image copy intact") << false << false << 0;
        QTest::newRow("image copy altered") << false << true << 1;
        QTest::newRow("snapshot copy intact") << true << false << 1;
    }
    void localCopies()
    {
        QFETCH(bool, snapshot);
        QFETCH(bool, alterCopy);
        QFETCH(int, transfers);

        const QByteArray content = snapshot ? XGzip::gzip(R"({"sequence_number":"1"})") : pngBytes(Qt::blue);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        // A snapshot's name is built from the room id and holds no md5, so there is nothing to
        // verify a local copy against.
        const QString path = snapshot ? m_host->roomSnapshotPath()
                                      : QStringLiteral("test/rooms/%1/%2_%3_imagepng").arg(m_host->roomId()).arg(content.size()).arg(md5);
        storage().putFile(path, content);
        UrlProbe first;
        m_host->getCloudFile(cloudUrlOf(path), first.completion());
        QVERIFY(first.wait());
        QVERIFY(!first.url.isEmpty());
        if (alterCopy)
            QVERIFY(writeCloudTestFile(first.url.toLocalFile(), "tampered"));
        // The first fetch has already made a transfer, so the difference is compared. For the
        // altered image the count goes from 1 to 2, which gives the expected 1.
        const int before = storage().downloadCount();

        UrlProbe second;
        m_host->getCloudFile(cloudUrlOf(path), second.completion());
        QVERIFY(second.wait());
        // The URL is the same whether the copy was reused or fetched again, so only the transfer
        // count and the bytes can tell the cases apart.
        QCOMPARE(second.url, first.url);
        QCOMPARE(storage().downloadCount() - before, transfers);
        // For the altered image this proves the repair: the original bytes are back in place of
        // "tampered".
        QCOMPARE(cloudFileBytes(second.url.toLocalFile()), snapshot ? QByteArray(R"({"sequence_number":"1"})") : content);
    }

    // Concurrent requests for one local copy share one transfer.
    void concurrentFetchesShareOneTransfer()
    {
        const QByteArray png = pngBytes(Qt::green);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
        // The bytes are a PNG but the name says imagejpeg. The extension checked below therefore
        // comes from the name and not from the content, and the md5 still matches the bytes.
        const QString path = QStringLiteral("test/rooms/r/%1_%2_imagejpeg").arg(png.size()).arg(md5);
        storage().putFile(path, png);
        UrlProbe first;
        UrlProbe second;
        m_host->getCloudFile(cloudUrlOf(path), first.completion());
        // No event loop runs between the two calls, so the second request arrives while the first
        // is pending and has to join it.
        m_host->getCloudFile(cloudUrlOf(path), second.completion());
        QVERIFY(first.wait() && second.wait());
        QCOMPARE(first.url, second.url);
        QVERIFY(first.url.toLocalFile().endsWith(QStringLiteral("_imagejpeg.jpeg")));
        QCOMPARE(m_fixture->server.calls(DownloadUrls).size(), 1);
        QCOMPARE(storage().downloadCount(), 1);
    }

    // Names from peers: anything but the two forms the server gives out is refused before any
    // request, and nothing is written anywhere.
    void hostileNames_data()
    {
        QTest::addColumn<QUrl>("url");
        const QString good = QStringLiteral("7_%1_imagepng").arg(Md5Shape);
        // arg() fills only the lowest-numbered marker, %1, so the "%2" in each "%2F" survives and
        // reaches QUrl as an encoded slash. Once decoded, the part after the well-formed name
        // would climb four folders.
        QTest::newRow("encoded slashes") << QUrl(QStringLiteral("cloud:test/rooms/C1/%1%2F..%2F..%2F..%2Fescape").arg(good));
        QTest::newRow("dot dot") << QUrl(QStringLiteral("cloud:test/rooms/C1/.."));
        // There is no arg() call here, so "%2E%2E" reaches QUrl as written.
        QTest::newRow("encoded dot dot") << QUrl(QStringLiteral("cloud:test/rooms/C1/%2E%2E"));
        QTest::newRow("absolute") << QUrl(QStringLiteral("cloud:/etc/cron.d/job"));
        QTest::newRow("unknown extension") << QUrl(QStringLiteral("cloud:test/rooms/C1/7_%1_applicationx-sh").arg(Md5Shape));
        // Only the case of the digest differs from a well-formed name, so the md5 is matched as
        // lower-case hex.
        QTest::newRow("upper-case md5") << QUrl(QStringLiteral("cloud:test/rooms/C1/7_%1_imagepng").arg(Md5Shape.toUpper()));
        QTest::newRow("snapshot with a dot") << QUrl(QStringLiteral("cloud:test/snapshot/a.b_applicationgzip"));
        QTest::newRow("empty") << QUrl();
    }
    void hostileNames()
    {
        QFETCH(QUrl, url);
        LogCapture log;
        UrlProbe fetched;
        m_host->getCloudFile(url, fetched.completion());
        // Checked without waiting: a refusal completes before getCloudFile() returns, so callers
        // must be ready for their completion inside the call.
        QCOMPARE(fetched.calls, 1);
        QVERIFY(fetched.url.isEmpty());
        QCOMPARE(log.count(QStringLiteral("[FAIL]")), 1);
        // Gives a request that was started by mistake time to reach the server, so that the zero
        // below means something.
        QTest::qWait(20);
        QCOMPARE(m_fixture->server.calls(DownloadUrls).size(), 0);
        // makeMember() created "host", so it is the one entry allowed. The next line checks that
        // this folder is still empty.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("host")});
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("host"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Transfers that fail leave no file under the name, an older copy included, and their logs
    // never show the signature of the transfer URL.
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("bytes differ from the md5") << QStringLiteral("wrong body");
        QTest::newRow("2 GiB announced") << QStringLiteral("too large");
        QTest::newRow("storage refuses") << QStringLiteral("refused");
    }
    void failedDownloads()
    {
        QFETCH(QString, failure);
        const QByteArray png = pngBytes(Qt::yellow);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
        const QString path = QStringLiteral("test/rooms/r/%1_%2_imagepng").arg(png.size()).arg(md5);
        storage().putFile(path, png);
        // The black picture is a valid PNG but misses the md5 of the yellow one. The announced
        // length is exactly MaxFileSize, so the limit itself is already too large. The last case
        // answers with status 403.
        if (failure == QLatin1String("wrong body"))
            storage().serveWrongBody(path, pngBytes(Qt::black));
        else if (failure == QLatin1String("too large"))
            storage().announceLength(path, MvCloudManager::MaxFileSize);
        else
            storage().failDownload(path, 403);
        const QString local = m_dir->filePath(QStringLiteral("host/%1.png").arg(path.section(QLatin1Char('/'), -1)));
        // The planted copy fails its md5 check, which forces a transfer. When that fails too, the
        // old file must be gone rather than left to be taken for the right one.
        QVERIFY(writeCloudTestFile(local, "an older, wrong copy"));

        LogCapture log;
        UrlProbe fetched;
        m_host->getCloudFile(cloudUrlOf(path), fetched.completion());
        QVERIFY(fetched.wait());
        QVERIFY(fetched.url.isEmpty());
        QVERIFY(!QFileInfo::exists(local));
        QCOMPARE(log.count(QStringLiteral("[FAIL] can't download from")), 1);
        // The transfer URL is logged once with its signature parameter, and the next line checks
        // that no digits follow it.
        QCOMPARE(log.count(QStringLiteral("X-Amz-Signature=")), 1);
        QCOMPARE(signaturesShown(log), 0);
        // Polled, because a partial file may be removed slightly after the completion has run.
        QTRY_COMPARE(QDir(m_dir->filePath(QStringLiteral("host"))).entryList(QDir::Files), QStringList());

        // The storage serves the right bytes again: the next fetch repairs the copy.
        UrlProbe again;
        // Nothing is reset in between: the fault was used up by the first transfer, and the client
        // must not remember the failure for this path.
        m_host->getCloudFile(cloudUrlOf(path), again.completion());
        QVERIFY(again.wait());
        QCOMPARE(cloudFileBytes(again.url.toLocalFile()), png);
    }

    // A small packed file that unpacks beyond the limit stops there and leaves nothing.
    void gzipBombStopsAtTheLimit()
    {
        // The limit is 1 << 20 = 1,048,576 bytes and the content below is 16 << 20 = 16,777,216,
        // sixteen times as much. One repeated character packs very small, so the packed size gives
        // no warning.
        m_host->setMaxUnpackedSize(1 << 20);
        storage().putFile(m_host->roomSnapshotPath(), XGzip::gzip(QByteArray(16 << 20, '{')));
        LogCapture log;
        UrlProbe fetched;
        m_host->downloadSnapshot(fetched.completion());
        QVERIFY(fetched.wait());
        QVERIFY(fetched.url.isEmpty());
        QCOMPARE(log.count(QStringLiteral("[FAIL] can't unpack")), 1);
        QTRY_COMPARE(QDir(m_dir->filePath(QStringLiteral("host"))).entryList(QDir::Files), QStringList());
    }

    // Each upload step (request, transfer, record) is retried after 2, 4 and 8 s (scaled here),
    // then given up; a file the server holds already is not sent. Transfer URLs in the logs
    // never show their signature.
    void uploadOutcomes_data()
    {
        // The first three columns say how often each step fails, the last three how often it must
        // be tried. One try and three retries make 4, so 3 failures still succeed and 4 end the
        // upload.
        QTest::addColumn<int>("requestFailures");
        QTest::addColumn<int>("storageFailures");
        QTest::addColumn<int>("recordFailures");
        QTest::addColumn<bool>("alreadyStored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("storageAttempts");
        QTest::addColumn<int>("records");
        QTest::newRow("stored at once") << 0 << 0 << 0 << false << true << 1 << 1 << 1;
        QTest::newRow("request refused twice") << 2 << 0 << 0 << false << true << 3 << 1 << 1;
        QTest::newRow("request given up") << 4 << 0 << 0 << false << false << 4 << 0 << 0;
        QTest::newRow("stored on the last retry") << 0 << 3 << 0 << false << true << 1 << 4 << 1;
        QTest::newRow("storage given up") << 0 << 4 << 0 << false << false << 1 << 4 << 0;
        // Only the failing step is repeated: four attempts to record need no second request and no
        // second transfer.
        QTest::newRow("record given up") << 0 << 0 << 4 << false << false << 1 << 1 << 4;
        // The server's answer to the request is enough here: success with no transfer and no
        // record.
        QTest::newRow("held by the server") << 0 << 0 << 0 << true << true << 1 << 0 << 0;
    }
    void uploadOutcomes()
    {
        QFETCH(int, requestFailures);
        QFETCH(int, storageFailures);
        QFETCH(int, recordFailures);
        QFETCH(bool, alreadyStored);
        QFETCH(bool, ok);
        QFETCH(int, requests);
        QFETCH(int, storageAttempts);
        QFETCH(int, records);

        // Unscaled, a step that fails to the end would wait 2 + 4 + 8 = 14 s.
        m_host->setTimeScaleForTesting(100);
        const QByteArray png = pngBytes(Qt::cyan);
        const QString local = m_dir->filePath(QStringLiteral("upload.png"));
        QVERIFY(writeCloudTestFile(local, png));
        // The same bytes under the same content name are what makes the server treat the file as
        // held.
        if (alreadyStored)
            storage().putFile(QStringLiteral("test/rooms/%1/%2_%3_imagepng").arg(m_host->roomId()).arg(png.size()).arg(XS::md5OfFile(local)), png);
        storage().failUploads(500, storageFailures);
        RoomServerStandIn::Failure refusal;
        refusal.times = requestFailures;
        // A refusal is queued only for a step that is meant to fail, so the other steps get the
        // server's ordinary answers.
        if (requestFailures > 0)
            m_fixture->server.failNext(QStringLiteral("file/upload"), refusal);
        refusal.times = recordFailures;
        if (recordFailures > 0)
            m_fixture->server.failNext(QStringLiteral("file/save"), refusal);

        LogCapture log;
        BoolProbe uploaded;
        m_host->uploadFile(QUrl::fromLocalFile(local), QStringLiteral("image/png"), uploaded.completion());
        QVERIFY(uploaded.wait(20000));
        QCOMPARE(uploaded.calls, 1);
        QCOMPARE(uploaded.ok, ok);
        QCOMPARE(m_fixture->server.calls(QStringLiteral("file/upload")).size(), requests);
        QCOMPARE(storage().uploadCount(), storageAttempts);
        QCOMPARE(m_fixture->server.calls(QStringLiteral("file/save")).size(), records);
        // Each failed transfer logs one line, the last one included, and there are at most four
        // attempts.
        QCOMPARE(log.count(QStringLiteral("[FAIL] upload failed,")), qMin(storageFailures, 4));
        QCOMPARE(log.count(QStringLiteral("X-Amz-Signature=")), qMin(storageFailures, 4));
        QCOMPARE(signaturesShown(log), 0);
        // A file the server held already is named by the path it told, as a stored one is.
        QCOMPARE(m_host->cloudPathForFile(QUrl::fromLocalFile(local)).isEmpty(), !ok);
    }

    // Sizes travel as 32-bit integers: a file of 2 GiB is refused before anything is asked. The
    // file is sparse, so nothing of its size is written.
    void uploadRefusesFilesOfTwoGiB()
    {
        const QString local = m_dir->filePath(QStringLiteral("huge.png"));
        QFile huge(local);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Exactly MaxFileSize, so the limit is tested at its edge: a file of this size is already
        // refused.
        QVERIFY(huge.resize(MvCloudManager::MaxFileSize));
        huge.close();
        LogCapture log;
        BoolProbe uploaded;
        m_host->uploadFile(QUrl::fromLocalFile(local), QStringLiteral("image/png"), uploaded.completion());
        // The refusal is synchronous, as for a hostile name.
        QCOMPARE(uploaded.calls, 1);
        QVERIFY(!uploaded.ok);
        QCOMPARE(log.count(QStringLiteral("[FAIL] file too large")), 1);
        QTest::qWait(20);
        QCOMPARE(m_fixture->server.calls(QStringLiteral("file/upload")).size(), 0);
    }

    void saveFileNeedsFourParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sent");
        // The last part splits at its underscores into size 1024, md5 0123abcd and type imagepng,
        // which is sent as image/png. The short md5 passes, so saveFile() does not insist on 32
        // digits as getCloudFile() does.
        QTest::newRow("four parts") << QStringLiteral("a/b/c/1024_0123abcd_imagepng") << true;
        QTest::newRow("three parts") << QStringLiteral("a/b/1024_x_imagepng") << false;
        // The path has its four parts, but the last one splits into two pieces instead of three.
        QTest::newRow("two pieces") << QStringLiteral("a/b/c/1024_imagepng") << false;
    }
    void saveFileNeedsFourParts()
    {
        QFETCH(QString, path);
        QFETCH(bool, sent);
        LogCapture log;
        BoolProbe saved;
        m_host->saveFile(path, 0, saved.completion());
        QVERIFY(saved.wait());
        QVERIFY(!saved.ok);  // the storage holds none of them
        const auto calls = m_fixture->server.calls(QStringLiteral("file/save"));
        // saved.ok is false in each row, so the number of calls is what separates a name refused
        // locally from a record refused by the server.
        QCOMPARE(calls.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(calls.first().options.value(QStringLiteral("mime_type")).toString(), QStringLiteral("image/png"));
            QCOMPARE(calls.first().options.value(QStringLiteral("md5")).toString(), QStringLiteral("0123abcd"));
            QCOMPARE(calls.first().options.value(QStringLiteral("size")).toInt(), 1024);
        }
    }

    // The link preview and the shared-file service.
    void metaInfoAndStorageUrls()
    {
        QVariantMap info;
        bool ok = false;
        bool answered = false;
        m_host->getMetaInfo(QUrl(QStringLiteral("https://example.org/page")),
                            [&](bool isOk, const QVariantMap &map) {
                                answered = true;
                                ok = isOk;
                                info = map;
                            });
        QTRY_VERIFY(answered);
        QVERIFY(ok);
        QCOMPARE(info.value(QStringLiteral("title")).toString(), QStringLiteral("Page at example.org"));
        QCOMPARE(info.keys().size(), 4);

        QUrl upload;
        QUrl download;
        // The flag is reused; without the reset the wait below would end before the second answer
        // came.
        answered = false;
        m_host->requestStorageUrls(m_fixture->server.urlServiceUrl(), QStringLiteral("image/png"),
                                   [&](const QUrl &up, const QUrl &down) {
                                       answered = true;
                                       upload = up;
                                       download = down;
                                   });
        QTRY_VERIFY(answered);
        QVERIFY(upload.isValid() && !upload.isEmpty());
        QVERIFY(download.isValid() && !download.isEmpty());
        const QString shared = m_dir->filePath(QStringLiteral("shared.png"));
        QVERIFY(writeCloudTestFile(shared, pngBytes(Qt::magenta)));
        BoolProbe put;
        // The URL is given directly, so this transfer involves no cloud path derived from the
        // file.
        m_host->uploadToStorage(shared, upload, QString(), 0, put.completion());
        QVERIFY(put.wait());
        QVERIFY(put.ok);
        BoolProbe got;
        // The target is named by the caller and lies outside the host's temporary folder, unlike
        // the files getCloudFile() places.
        m_host->downloadFile(download, QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("back.png"))), got.completion());
        QVERIFY(got.wait());
        QVERIFY(got.ok);
        QCOMPARE(cloudFileBytes(m_dir->filePath(QStringLiteral("back.png"))), pngBytes(Qt::magenta));
    }

private:
    // Creates the folder before the client is told of it. Each client needs a name of its own, or
    // two would share their local copies.
    std::unique_ptr<MvCloudManager> makeMember(const QString &folder)
    {
        auto manager = std::make_unique<MvCloudManager>();
        QDir(m_dir->path()).mkpath(folder);
        manager->setTempFolder(m_dir->filePath(folder));
        return manager;
    }

    // A member of the host's room with a temporary folder of its own, "member".
    std::unique_ptr<MvCloudManager> joinedMember()
    {
        auto member = makeMember(QStringLiteral("member"));
        // The id has to be set before the client right is asked for, since that request is what
        // joins the room.
        member->setRoomId(m_host->roomId());
        CompletionProbe right;
        member->loadRoomClientInfo(right.completion());
        // QVERIFY can't be used in a function that returns a value, because it expands to a plain
        // return. A failed join is therefore only logged here, and the test fails at the fetch
        // that follows.
        if (!right.wait() || !right.ok)
            qWarning("the member could not join");
        return member;
    }

    // Valid only between init() and cleanup(), while the pointer is set.
    StorageStandIn &storage() { return *m_storageStandIn; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RoomServerFixture> m_fixture;
    std::unique_ptr<StorageStandIn> m_storageStandIn;
    std::unique_ptr<MvCloudManager> m_host;
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it.
MV_TEST_MAIN(TestMvCloudFiles)
#include "tst_mvcloudfiles.moc"
