#include <QtTest>

#include <QQmlExtensionPlugin>
#include <QSemaphore>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <functional>

#include "DocumentJobSpy.h"
#include "ModelFixture.h"
#include "MvArchive.h"
#include "MvDocumentWriter.h"
#include "SmallDisk.h"
#include "ZipFixture.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// The smallest real writer: "main.xml" lists the page names of the scene it writes, followed
// by the entries and media a test asks for.
class ListWriter : public MvDocumentWriter
{
public:
    ~ListWriter() override { stopAndWait(); }

    QMap<QString, QByteArray> texts;  // further entries written with writeFile
    QMap<QString, QUrl> media;        // files registered with addFile
    std::function<void()> beforeWrite;  // runs on the queue before anything is written
    std::function<void()> beforeClose;  // runs on the queue before the archive is written out
    QPointer<MvSceneModel> written;     // the scene the job saw

    using MvDocumentWriter::scene;

protected:
    void onStart() override
    {
        written = scene();
        if (beforeWrite)
            beforeWrite();
        if (!isFolderTarget() && !openZip(targetUrl().toLocalFile()))
            return;
        QStringList pages;
        for (int i = 0; i < scene()->pageCount(); ++i)
            pages.append(scene()->page(i)->objectName());
        writeFile(QStringLiteral("main.xml"), pages.join(QLatin1Char('\n')).toUtf8());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            writeFile(it.key(), it.value());
        for (auto it = media.cbegin(); it != media.cend(); ++it)
            addFile(it.key(), it.value());
        copyFiles();
    }
    void onBeforeCompleted() override
    {
        if (beforeClose)
            beforeClose();
    }
    void onReset() override {}
};

using WriterSpy = DocumentJobSpy<MvDocumentWriter>;

class TestMvDocumentWriter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_serial = 0;
    std::unique_ptr<SceneFixture> m_fixture;

    QString newFolder()
    {
        const QString folder = m_root.filePath(QString::number(++m_serial));
        QDir().mkpath(folder);
        return folder;
    }

    MvSceneModel &scene() { return m_fixture->scene; }

    bool save(ListWriter *writer, WriterSpy *spy, const QUrl &url)
    {
        writer->start(&scene(), url);
        return QTest::qWaitFor([&] { return spy->stopped.count() > 0; }, 20000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void init()
    {
        m_fixture = std::make_unique<SceneFixture>();
        m_fixture->page->setObjectName(QStringLiteral("page-1"));
        scene().insertPage()->setObjectName(QStringLiteral("page-2"));
    }

    void cleanup() { m_fixture.reset(); }

    void fullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("replaces"); // a file of that name was saved before
        QTest::newRow("save-over-a-file") << true;
        QTest::newRow("save-as-a-new-file") << false;
    }

    // A save that runs out of space on a real (small) file system says so, with the system's
    // own reason, and leaves the old file byte for byte (or no new file) and no partial file.
    void fullDiskLeavesTheOldFile()
    {
        QFETCH(bool, replaces);
        const QString folder = newFolder() + QStringLiteral("/disk");
        SmallDisk disk(folder, 2 << 20);
        if (!disk.isMounted())
            QSKIP("a tmpfs can not be mounted here");
        const QString target = folder + QStringLiteral("/doc.mirvale");
        if (replaces) {
            ListWriter first;
            WriterSpy spy(&first);
            QVERIFY(save(&first, &spy, QUrl::fromLocalFile(target)));
            QCOMPARE(spy.completed.count(), 1);
        }
        const QByteArray before = readAll(target);
        // A picture larger than what is left once the disk is almost full.
        const QString media = newFolder() + QStringLiteral("/photo.jpg");
        QByteArray picture(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 7919) >> 3);
        QVERIFY(writeAll(media, picture));
        const qint64 left = QStorageInfo(folder).bytesAvailable();
        QVERIFY(writeAll(folder + QStringLiteral("/filler"), QByteArray(left - (256 << 10), 'f')));

        ListWriter writer;
        writer.media = {{"images/photo.jpg", QUrl::fromLocalFile(media)}};
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(target)));
        QCOMPARE(spy.failed.count(), 1);
        const QStringList errors = spy.failed.first().at(3).toStringList();
        const QString expected = QStringLiteral("not enough space to save %1, the file is unchanged, error: %2")
                                     .arg(target, qt_error_string(ENOSPC));
        QCOMPARE(errors, QStringList(expected));
        QCOMPARE(readAll(target), before);
        QCOMPARE(QFileInfo::exists(target), replaces);
        const QStringList remaining = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(remaining, replaces ? QStringList({"doc.mirvale", "filler"}) : QStringList({"filler"}));
    }

    // Folder entries come once each, before the first file inside them.
    void zipTargetFolderEntries()
    {
        const QString folder = newFolder();
        const QString media = folder + QStringLiteral("/photo.jpg");
        QVERIFY(writeAll(media, QByteArray(50000, 'j')));
        ListWriter writer;
        writer.texts = {{"images/a.svg", "a"}, {"images/b.svg", "b"}, {"a/b/c.svg", "c"}};
        writer.media = {{"images/photo.jpg", QUrl::fromLocalFile(media)}};
        WriterSpy spy(&writer);
        const QString target = folder + QStringLiteral("/doc.mirvale");
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(target)));
        QCOMPARE(spy.completed.count(), 1);
        QCOMPARE(spy.completed.first().at(0).value<MvSceneModel *>(), &scene());
        QCOMPARE(spy.completed.first().at(1).toUrl(), QUrl::fromLocalFile(target));

        QStringList names;
        QMap<QString, quint32> modes;
        QMap<QString, int> methods;
        for (const ZipListing &entry : listZip(target)) {
            names.append(QString::fromUtf8(entry.name));
            modes.insert(QString::fromUtf8(entry.name), entry.mode);
            methods.insert(QString::fromUtf8(entry.name), entry.method);
        }
        QCOMPARE(names, QStringList({"main.xml", "a/", "a/b/", "a/b/c.svg", "images/", "images/a.svg",
                                     "images/b.svg", "images/photo.jpg"}));
        QCOMPARE(modes.value("images/"), 040755u);
        QCOMPARE(modes.value("a/b/"), 040755u);
        QCOMPARE(modes.value("main.xml"), 0100644u);
        QCOMPARE(methods.value("main.xml"), int(ZIP_CM_DEFLATE));
        QCOMPARE(methods.value("images/photo.jpg"), int(ZIP_CM_STORE));

        MvArchive archive;
        QVERIFY(archive.openForReading(target));
        QByteArray text;
        QVERIFY(archive.readEntry(QStringLiteral("main.xml"), 1000, &text));
        QCOMPARE(text, QByteArray("page-1\npage-2"));
    }

    // Into a folder: a new folder named by a trailing "/", then a save again into the folder
    // the media already lie in.
    void folderTargetRoundTrip()
    {
        const QString folder = newFolder() + QStringLiteral("/new folder/");
        const QString media = m_root.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(writeAll(media, "video"));
        ListWriter writer;
        writer.media = {{"media/clip.mp4", QUrl::fromLocalFile(media)}};
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(folder)));
        QVERIFY2(spy.completed.count() == 1, qPrintable(spy.errors().join(QLatin1Char('\n'))));
        QCOMPARE(listTree(folder), QStringList({"main.xml", "media", "media/clip.mp4"}));
        QCOMPARE(readAll(folder + QStringLiteral("media/clip.mp4")), QByteArray("video"));

        // Saved again from the folder itself, after a page was added.
        scene().insertPage()->setObjectName(QStringLiteral("page-3"));
        writer.media = {{"media/clip.mp4", QUrl::fromLocalFile(folder + QStringLiteral("media/clip.mp4"))}};
        WriterSpy again(&writer);
        QVERIFY(save(&writer, &again, QUrl::fromLocalFile(folder + QStringLiteral("main.xml")).adjusted(QUrl::RemoveFilename)));
        QVERIFY2(again.completed.count() == 1, qPrintable(again.errors().join(QLatin1Char('\n'))));
        QCOMPARE(readAll(folder + QStringLiteral("media/clip.mp4")), QByteArray("video"));
        QCOMPARE(readAll(folder + QStringLiteral("main.xml")), QByteArray("page-1\npage-2\npage-3"));

        // Another file of the same name replaces the old one.
        QVERIFY(writeAll(media, "new video"));
        writer.media = {{"media/clip.mp4", QUrl::fromLocalFile(media)}};
        WriterSpy third(&writer);
        QVERIFY(save(&writer, &third, QUrl::fromLocalFile(folder)));
        QCOMPARE(third.completed.count(), 1);
        QCOMPARE(readAll(folder + QStringLiteral("media/clip.mp4")), QByteArray("new video"));
    }

    void failedMediaFailsTheSave_data()
    {
        QTest::addColumn<bool>("zipTarget");
        QTest::addColumn<QString>("error");
        QTest::newRow("zip") << true << "can't add target file: media/missing.png";
        QTest::newRow("folder") << false << "can't copy target file: media/missing.png";
    }

    // One media file that cannot be copied fails the save, the others are still copied into a
    // folder, and an old zip stays byte for byte.
    void failedMediaFailsTheSave()
    {
        QFETCH(bool, zipTarget);
        QFETCH(QString, error);
        const QString folder = newFolder();
        const QString good = folder + QStringLiteral("/good.png");
        QVERIFY(writeAll(good, "good"));
        const QString target = zipTarget ? folder + QStringLiteral("/out/doc.mirvale") : folder + QStringLiteral("/out/");
        if (zipTarget)
            QVERIFY(writeAll(target, "OLD DOCUMENT"));
        ListWriter writer;
        writer.media = {{"media/a-good.png", QUrl::fromLocalFile(good)},
                        {"media/missing.png", QUrl::fromLocalFile(folder + QStringLiteral("/missing.png"))},
                        {"media/z-good.png", QUrl::fromLocalFile(good)}};
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(target)));
        QCOMPARE(spy.completed.count(), 0);
        QCOMPARE(spy.errors(), QStringList(error));
        if (zipTarget) {
            QCOMPARE(listTree(folder + QStringLiteral("/out")), QStringList("doc.mirvale"));
            QCOMPARE(readAll(target), QByteArray("OLD DOCUMENT"));
        } else {
            QCOMPARE(listTree(target), QStringList({"main.xml", "media", "media/a-good.png", "media/z-good.png"}));
        }
    }

    // A save to a new file that fails leaves no file at all.
    void failedNewSaveLeavesNothing()
    {
        const QString folder = newFolder();
        ListWriter writer;
        writer.media = {{"media/missing.png", QUrl::fromLocalFile(folder + QStringLiteral("/missing.png"))}};
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(folder + QStringLiteral("/doc.mirvale"))));
        QCOMPARE(spy.failed.count(), 1);
        QCOMPARE(listTree(folder), QStringList());
    }

    // Writing the archive out is part of the save: when it fails, the save fails.
    void failedCommitIsAnError()
    {
        const QString folder = newFolder() + QStringLiteral("/gone");
        QDir().mkpath(folder);
        ListWriter writer;
        writer.beforeClose = [&] { QDir(folder).removeRecursively(); };
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(folder + QStringLiteral("/doc.mirvale"))));
        QCOMPARE(spy.completed.count(), 0);
        QCOMPARE(spy.errors().size(), 1);
        QVERIFY2(spy.errors().first().startsWith(QStringLiteral("can't write to zip file ") + folder),
                 qPrintable(spy.errors().first()));
    }

    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asMedia");
        QTest::newRow("text-climbs") << "images/../../evil.svg" << false;
        QTest::newRow("text-absolute") << "/tmp/evil.svg" << false;
        QTest::newRow("media-climbs") << "../evil.png" << true;
        QTest::newRow("media-backslash") << "..\\evil.png" << true;
    }

    void unsafeNamesRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, asMedia);
        const QString folder = newFolder();
        QDir().mkpath(folder + QStringLiteral("/out"));
        const QString media = m_root.filePath(QStringLiteral("m.png"));
        QVERIFY(writeAll(media, "m"));
        for (const bool zipTarget : {true, false}) {
            ListWriter writer;
            if (asMedia)
                writer.media = {{name, QUrl::fromLocalFile(media)}};
            else
                writer.texts = {{name, "x"}};
            WriterSpy spy(&writer);
            const QString target = folder + (zipTarget ? QStringLiteral("/out/doc.mirvale") : QStringLiteral("/out/"));
            QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(target)));
            QCOMPARE(spy.failed.count(), 1);
            QVERIFY2(spy.errors().first().contains(name), qPrintable(spy.errors().first()));
        }
        QCOMPARE(listTree(m_root.path()).filter(QStringLiteral("evil")), QStringList());
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.svg")));
    }

    // Stopped in the middle of writing a large archive: only stopped(), and the previous
    // document is intact with nothing left beside it.
    void stopMidwayKeepsPreviousFile()
    {
        const QString folder = newFolder();
        const QString media = m_root.filePath(QStringLiteral("big.mp4"));
        QVERIFY(writeAll(media, QByteArray(32 << 20, 'v')));
        const QString target = folder + QStringLiteral("/doc.mirvale");
        QVERIFY(writeAll(target, "PREVIOUS"));
        ListWriter writer;
        writer.media = {{"media/big.mp4", QUrl::fromLocalFile(media)}};
        WriterSpy spy(&writer);
        int reports = 0;
        connect(&writer, &MvDocumentWriter::progress, &writer, [&](int done, int total) {
            QVERIFY(done <= total);
            if (++reports == 2)
                writer.stop();
        }, Qt::DirectConnection);
        QVERIFY(save(&writer, &spy, QUrl::fromLocalFile(target)));
        QCOMPARE(reports, 2);
        QCOMPARE(spy.completed.count() + spy.failed.count(), 0);
        QCOMPARE(spy.stopped.count(), 1);
        QCOMPARE(listTree(folder), QStringList("doc.mirvale"));
        QCOMPARE(readAll(target), QByteArray("PREVIOUS"));
    }

    // A writer deleted while saving (the loader replaced it) waits for its job, and the
    // previous document stays.
    void destroyedMidwayKeepsPreviousFile()
    {
        const QString folder = newFolder();
        const QString target = folder + QStringLiteral("/doc.mirvale");
        QVERIFY(writeAll(target, "PREVIOUS"));
        auto writer = std::make_unique<ListWriter>();
        QSemaphore started;
        writer->beforeWrite = [&] {
            started.release();
            QThread::msleep(100);
        };
        writer->start(&scene(), QUrl::fromLocalFile(target));
        QVERIFY(started.tryAcquire(1, 10000));
        writer.reset();
        QCOMPARE(listTree(folder), QStringList("doc.mirvale"));
        QCOMPARE(readAll(target), QByteArray("PREVIOUS"));
    }

    // The job writes the scene as it was at start(): edits made meanwhile on the main thread
    // touch neither the save nor the snapshot, which is a copy of its own.
    void writesTheSceneAsStarted()
    {
        const QString folder = newFolder();
        ListWriter writer;
        QSemaphore edited;
        writer.beforeWrite = [&] { edited.tryAcquire(1, 10000); };
        WriterSpy spy(&writer);
        writer.start(&scene(), QUrl::fromLocalFile(folder + QStringLiteral("/doc.mirvale")));
        scene().deletePage(0);
        scene().insertPage()->setObjectName(QStringLiteral("added-later"));
        edited.release();
        QTRY_COMPARE(spy.stopped.count(), 1);
        QCOMPARE(spy.completed.count(), 1);
        MvArchive archive;
        QVERIFY(archive.openForReading(folder + QStringLiteral("/doc.mirvale")));
        QByteArray text;
        QVERIFY(archive.readEntry(QStringLiteral("main.xml"), 1000, &text));
        QCOMPARE(text, QByteArray("page-1\npage-2"));
        QTRY_VERIFY(!writer.written); // the snapshot is gone once the job let go of it
    }

    void notLocalFileFails()
    {
        ListWriter writer;
        WriterSpy spy(&writer);
        QVERIFY(save(&writer, &spy, QUrl(QStringLiteral("https://example.org/doc.mirvale"))));
        QCOMPARE(spy.errors(), QStringList("not a local file: https://example.org/doc.mirvale"));
    }
};

} // namespace

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvDocumentWriter)
#include "tst_mvdocumentwriter.moc"
