/*
 * Exercises a document reader end to end against real zip archives and the folders they unpack to.
 * A small reader subclass runs a replaceable function as its job on another thread, while the test
 * runs the main thread's events, because scenes, pages and items are made there. A spy records the
 * job's signals, and the tests then compare signals, scene and disk contents. The tests share one
 * temporary home, one QML registry and one parent object for scenes, so the set-up slot has to run
 * before a reader is built, and finished scenes are deleted to count as closed.
 */
#include <QtTest>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include "DocumentJobSpy.h"
#include "ModelFixture.h"
#include "MvDocumentReader.h"
#include "MvItemModelList.h"
#include "XS.h"
#include "ZipFixture.h"

// Needed with a statically linked QML plugin: without this reference nothing would pull it in and
// register its types.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// The smallest real reader: unpacks the archive into its data folder and makes one page per
// unpacked file, unless a test gives it another body.
class ArchiveReader : public MvDocumentReader
{
public:
    using Body = std::function<void(ArchiveReader *)>;

    explicit ArchiveReader(QObject *parent = nullptr)
        : MvDocumentReader(parent)
    {
    }
    // Has to wait here and not only in the base class: the job calls onStart() and body, and both
    // belong to this class, so they must outlive the job.
    ~ArchiveReader() override { stopAndWait(); }

    // Runs on the job's thread. Tests replace it before start(), since the job reads it without a
    // lock.
    Body body = [](ArchiveReader *reader) { reader->unpackAndMakePages(); };
    // Counts onBeforeCompleted() calls: 1 after a successful read, still 0 when the body added
    // errors. Tests look at it only once stopped has arrived.
    int beforeCompleted = 0;

    void unpackAndMakePages()
    {
        const QString folder = dataFolder().toLocalFile();
        // Adds no error of its own on failure; the tests for refused archives expect exactly one,
        // the one from unzip().
        if (!unzip(sourceUrl().toLocalFile(), folder))
            return;
        // The tree lists folders as well as files, hence the isFile() test below. With images,
        // images/a.png, images/b.png and main.xml, three pages are made from four names.
        const QStringList files = listTree(folder);
        for (const QString &file : files) {
            if (QFileInfo(folder + QLatin1Char('/') + file).isFile())
                createPageModel(scene());
        }
    }

    using MvDocumentReader::addError;
    using MvDocumentReader::addWarning;
    using MvDocumentReader::createItemModels;
    using MvDocumentReader::createPageModel;
    using MvDocumentReader::dataFolder;
    using MvDocumentReader::resolveDataFile;
    using MvDocumentReader::scene;
    using MvDocumentReader::shouldStop;
    using MvDocumentReader::sourceUrl;
    using MvDocumentReader::unzip;

protected:
    // Hands the whole job to body. The using declarations above make the protected base methods
    // public, so that lambdas written in the tests can call them through the reader pointer.
    void onStart() override { body(this); }
    void onBeforeCompleted() override { ++beforeCompleted; }
    void onReset() override {}
};

using ReaderSpy = DocumentJobSpy<MvDocumentReader>;

} // namespace

class TestMvDocumentReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<QmlRegistry> m_registry;
    // Passed to start() and becomes the parent of the finished scene. Declared after m_registry,
    // so it is destroyed first and takes leftover scenes with it while the registry still exists.
    QObject m_context;
    // Gives each archive a new path. Data folders are named after the hash of the document's URL,
    // so a new path also means a new folder.
    int m_serial = 0;

    // The default working folder, without a trailing slash; it holds only once initTestCase() has
    // set MIRVALE_HOME.
    QString docs() const { return m_home.path() + QStringLiteral("/temp/docs"); }

    QStringList dataFolders() const
    {
        return QDir(docs()).entryList({QStringLiteral("*.dir")}, QDir::Dirs, QDir::Name);
    }

    // Returns an empty string if the archive can't be written. Tests that use the default entries
    // rely on exactly two files, and on images/a.png holding the bytes "png".
    QString newArchive(const QList<ZipEntry> &entries = {{"main.xml", "<mvl/>"}, {"images/a.png", "png"}})
    {
        const QString path = m_files.filePath(QStringLiteral("doc%1.mirvale").arg(++m_serial));
        return makeZip(path, entries) ? path : QString();
    }

    // Needs the registry from initTestCase(). The earlyFailures() test builds its reader by hand
    // because it varies the module.
    std::unique_ptr<ArchiveReader> newReader()
    {
        auto reader = std::make_unique<ArchiveReader>();
        reader->setModule(m_registry->module.get());
        return reader;
    }

    // Reads `path` to its end and returns the scene, or null.
    MvSceneModel *read(ArchiveReader *reader, const QString &path, ReaderSpy *spy)
    {
        reader->start(QUrl::fromLocalFile(path), &m_context);
        // Waiting must run events: the job needs this thread to make its models, so a blocking
        // wait would stall it. The count is never reset here, so pass a fresh spy for each read.
        if (!QTest::qWaitFor([&] { return spy->stopped.count() > 0; }, 10000))
            return nullptr;
        return spy->scene();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Set before any reader is built, so that data folders land in the temporary home where
        // docs() looks for them.
        qputenv("MIRVALE_HOME", m_home.path().toUtf8());
        m_registry = std::make_unique<QmlRegistry>();
    }

    void readsArchiveIntoScene()
    {
        auto reader = newReader();
        ReaderSpy spy(reader.get());
        QSignalSpy progress(reader.get(), &MvDocumentReader::progress);
        // Four entries but three files: "images/" is a folder entry, which counts for unpacking
        // progress and makes no page.
        const QString path = newArchive({{"main.xml", "<mvl/>"}, {"images/", ""}, {"images/a.png", "a"}, {"images/b.png", "b"}});
        QList<MvItemModel *> items;
        QList<QThread *> threads;
        reader->body = [&](ArchiveReader *r) {
            r->unpackAndMakePages();
            MvPageModel *page = r->scene()->page(0);
            items = r->createItemModels(page, QList<MvModuleItem::Type>(3000, MvModuleItem::TypeRect));
            // Records each item's thread while still in the job, to show that the items already
            // belonged to the main thread when createItemModels() returned.
            for (MvItemModel *item : items)
                threads.append(item->thread());
        };
        MvSceneModel *scene = read(reader.get(), path, &spy);
        QVERIFY2(scene, qPrintable(spy.errors().join(QLatin1Char('\n'))));
        QCOMPARE(spy.stopped.count(), 1);
        // In completed, argument 1 is the document's URL and argument 2 the list of warnings.
        QCOMPARE(spy.completed.first().at(1).toUrl(), QUrl::fromLocalFile(path));
        QCOMPARE(spy.completed.first().at(2).toStringList(), QStringList());
        QCOMPARE(reader->beforeCompleted, 1);

        QCOMPARE(scene->parent(), &m_context);
        QCOMPARE(scene->thread(), QThread::currentThread());
        // JavaScript ownership lets the QML engine collect an unreferenced scene, but not while it
        // has a parent, as it does here.
        QCOMPARE(QQmlEngine::objectOwnership(scene), QQmlEngine::JavaScriptOwnership);
        QCOMPARE(scene->sourceUrl(), QUrl::fromLocalFile(path));
        // The hash is taken over the full URL string, scheme included, not over the bare path. The
        // scene's own folder URL ends in a slash, which lets relative media names be appended
        // directly.
        const QString folder = docs() + QLatin1Char('/') + XS::md5(QUrl::fromLocalFile(path).toString()) + QStringLiteral(".dir");
        QCOMPARE(scene->dataFolder(), QUrl::fromLocalFile(folder + QLatin1Char('/')));
        QCOMPARE(listTree(folder), QStringList({"images", "images/a.png", "images/b.png", "main.xml"}));
        QCOMPARE(scene->pageCount(), 3);

        // Items were made on the main thread, in order, each on top of the one before.
        QCOMPARE(items.size(), 3000);
        QCOMPARE(scene->page(0)->items()->count(), 3000);
        QVERIFY(std::all_of(threads.cbegin(), threads.cend(), [](QThread *t) { return t == QThread::currentThread(); }));
        // Starts at 1 to compare each item with its predecessor; the order must be strict, so two
        // equal z values fail.
        for (int i = 1; i < items.size(); ++i)
            QVERIFY(items.at(i)->z() > items.at(i - 1)->z());
        // Also guards the last() calls below, which must not be made on an empty list.
        QVERIFY(!progress.isEmpty());
        // All four entries unpacked: the unpacking's part of the read's share is full.
        QCOMPARE(progress.last().at(0).toDouble() / progress.last().at(1).toDouble(),
                 MvDocumentReader::UnpackShare);
        delete scene;
    }

    // Each row puts a harmless main.xml first where it can, so the test also shows that entries
    // ahead of the refused one do not stay on disk.
    void hostileArchivesFail_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QString>("error");
        // The name climbs two levels, out of the document's own folder and out of the docs folder.
        QTest::newRow("zip-slip") << QList<ZipEntry>{{"main.xml", "x"}, {"../../evil.txt", "x"}}
                                  << "entry name refused";
        QTest::newRow("symlink") << QList<ZipEntry>{{"main.xml", "x"}, {"images", "/etc", S_IFLNK | 0777}}
                                 << "entry is a link";
        // 3 << 20 is 3145728 bytes of spaces, three times the 1 << 20 limit set in the test,
        // though the archive itself compresses to far less.
        QTest::newRow("deflate-bomb") << QList<ZipEntry>{{"main.xml", QByteArray(3 << 20, ' ')}}
                                      << "archive too large once unpacked";
        // The row exists only where the zip helper can encrypt; elsewhere the other rows still
        // run.
        if (encryptionAvailable())
            QTest::newRow("encrypted") << QList<ZipEntry>{{"main.xml", "x", S_IFREG | 0644, false, true}}
                                       << "entry is encrypted";
    }

    void hostileArchivesFail()
    {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QString, error);
        auto reader = newReader();
        reader->setArchiveLimits({100, 1 << 20});
        ReaderSpy spy(reader.get());
        // Clears itself when the scene is deleted. It is filled before unpacking because a failed
        // read never hands its scene out.
        QPointer<MvSceneModel> built;
        reader->body = [&](ArchiveReader *r) {
            built = r->scene();
            r->unpackAndMakePages();
        };
        const QString path = newArchive(entries);
        QVERIFY(!read(reader.get(), path, &spy));
        QCOMPARE(spy.failed.count(), 1);
        QCOMPARE(spy.stopped.count(), 1);
        const QString folder = docs() + QLatin1Char('/') + XS::md5(QUrl::fromLocalFile(path).toString()) + QStringLiteral(".dir");
        // The three-argument arg() fills all places in one pass, so a percent sign in a path is
        // not taken for another placeholder.
        const QString prefix = QStringLiteral("can not unzip %1 to %2, error: %3").arg(path, folder, error);
        QVERIFY2(!spy.errors().isEmpty(), "no error");
        QVERIFY2(spy.errors().size() == 1 && spy.errors().first().startsWith(prefix),
                 qPrintable(spy.errors().join(QLatin1Char('\n'))));
        QCOMPARE(listTree(folder), QStringList());
        QCOMPARE(listTree(m_files.path()).filter(QStringLiteral("evil")), QStringList());
        QTRY_VERIFY(!built); // the half-built scene goes
    }

    // A bomb under the default caps: refused with the unpack error, and no data folder of it
    // stays behind.
    void refusedBombLeavesNoDataFolder()
    {
        auto reader = newReader();
        ReaderSpy spy(reader.get());
        reader->body = [](ArchiveReader *r) { r->unpackAndMakePages(); };
        // 64 << 20 is 67108864 zero bytes, and the next check keeps the archive below 1 << 20, so
        // the entry expands more than 64 times. No limits are set here, which leaves the reader's
        // defaults in force.
        const QString path = newArchive({{"main.xml", "<mvl/>"}, {"images/zeros.bmp", QByteArray(64 << 20, '\0')}});
        QVERIFY(QFileInfo(path).size() < (1 << 20));
        const QString folder = docs() + QLatin1Char('/') + XS::md5(QUrl::fromLocalFile(path).toString()) + QStringLiteral(".dir");
        // A folder left from an earlier read of the same file is replaced, then removed.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/images")));
        QVERIFY(!read(reader.get(), path, &spy));
        QCOMPARE(spy.failed.count(), 1);
        const QString prefix = QStringLiteral("can not unzip %1 to %2, error: entry expands too far").arg(path, folder);
        QVERIFY2(spy.errors().size() == 1 && spy.errors().first().startsWith(prefix),
                 qPrintable(spy.errors().join(QLatin1Char('\n'))));
        // Stricter than an empty listing: the folder itself has to be gone, including the images
        // folder made beforehand.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void earlyFailures_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("module"); // 0 none, 1 the registry, 2 a registry without scenes
        QTest::addColumn<QString>("error");
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/nowhere/doc.mirvale"));
        QTest::newRow("not-local") << QUrl(QStringLiteral("https://example.org/doc.mirvale")) << 1
                                   << "not a local file: https://example.org/doc.mirvale";
        QTest::newRow("no-module") << local << 0 << "module not specified";
        // Here a module is set, so the read gets past the "module not specified" case and fails
        // when the scene is to be made.
        QTest::newRow("no-scene-component") << local << 2 << "can't create scene";
    }

    void earlyFailures()
    {
        QFETCH(QUrl, url);
        QFETCH(int, module);
        QFETCH(QString, error);
        // Declared before the reader so that it outlives it; the reader keeps using the pointer it
        // was given.
        MvModule noScenes;
        ArchiveReader reader;
        reader.setModule(module == 1 ? m_registry->module.get() : module == 2 ? &noScenes : nullptr);
        bool ranBody = false;
        reader.body = [&](ArchiveReader *) { ranBody = true; };
        ReaderSpy spy(&reader);
        reader.start(url, &m_context);
        QTRY_COMPARE(spy.stopped.count(), 1);
        QCOMPARE(spy.completed.count(), 0);
        QCOMPARE(spy.errors(), QStringList(error));
        // Each of these failures has to come before onStart(), so the archive is never opened, and
        // the missing /nowhere path doesn't show up in the error.
        QVERIFY(!ranBody);
    }

    void errorsAndWarnings_data()
    {
        QTest::addColumn<QStringList>("errorTexts");
        QTest::addColumn<QStringList>("warningTexts");
        // One error is enough to fail the read. "bad", "bad", "worse" must arrive as "bad",
        // "worse", with the warning reported beside them.
        QTest::newRow("repeated-error") << QStringList{"bad", "bad", "worse"} << QStringList{"w"};
        // Warnings alone don't fail a read: it completes and carries "w1", "w2".
        QTest::newRow("warnings-only") << QStringList() << QStringList{"w1", "w1", "w2"};
    }

    void errorsAndWarnings()
    {
        QFETCH(QStringList, errorTexts);
        QFETCH(QStringList, warningTexts);
        auto reader = newReader();
        ReaderSpy spy(reader.get());
        reader->body = [&](ArchiveReader *r) {
            for (const QString &text : warningTexts)
                r->addWarning(text);
            for (const QString &text : errorTexts)
                r->addError(text);
        };
        MvSceneModel *scene = read(reader.get(), newArchive(), &spy);
        // Done only after the read, because the body loops over these same lists. The first of
        // each repeated text stays, so the order of reporting is checked too.
        errorTexts.removeDuplicates();
        warningTexts.removeDuplicates();
        if (errorTexts.isEmpty()) {
            QVERIFY(scene);
            QCOMPARE(spy.completed.first().at(2).toStringList(), warningTexts);
            delete scene;
        } else {
            QVERIFY(!scene);
            QCOMPARE(spy.errors(), errorTexts);
            // In failed the warnings are argument 1, not 2 as in completed.
            QCOMPARE(spy.failed.first().at(1).toStringList(), warningTexts);
            QCOMPARE(reader->beforeCompleted, 0);
        }
    }

    // Old data folders are pruned to the five newest besides the new one, but the folder of a
    // document still open is never touched, and reading it again unpacks beside it.
    void pruningSparesOpenDocuments()
    {
        // Folders left by earlier tests would count among the newest five and upset the expected
        // list.
        QDir(docs()).removeRecursively();
        auto reader = newReader();
        const QString first = newArchive();
        ReaderSpy spyFirst(reader.get());
        QPointer<MvSceneModel> open = read(reader.get(), first, &spyFirst);
        QVERIFY(open);
        const QString openFolder = open->dataFolder().toLocalFile();

        QStringList seven;
        // On the sixth read the five closed folders before it all stay. On the seventh there are
        // six, so the oldest goes and five remain beside the new one: six in total.
        for (int i = 0; i < 7; ++i) {
            QTest::qWait(15); // distinct modification times
            ReaderSpy spy(reader.get());
            const QString path = newArchive();
            seven.append(XS::md5(QUrl::fromLocalFile(path).toString()) + QStringLiteral(".dir"));
            // Deleting the scene closes the document and makes its folder eligible for pruning. A
            // failed read gives null, which delete accepts, and the next check catches it.
            delete read(reader.get(), path, &spy);
            QCOMPARE(spy.completed.count(), 1);
        }
        // Six of the seven closed documents remain, and the open one.
        QStringList expected = seven.mid(1);
        // The folder path ends in a slash, for which fileName() would be empty; cleanPath()
        // removes it.
        expected.append(QFileInfo(QDir::cleanPath(openFolder)).fileName());
        expected.sort();
        QCOMPARE(dataFolders(), expected);
        QCOMPARE(listTree(openFolder), QStringList({"images", "images/a.png", "main.xml"}));

        // The same document again while open: a second copy; the open one keeps its media.
        QVERIFY(writeAll(openFolder + QStringLiteral("/images/a.png"), "edited"));
        ReaderSpy again(reader.get());
        MvSceneModel *copy = read(reader.get(), first, &again);
        QVERIFY(copy);
        QVERIFY(copy->dataFolder() != open->dataFolder());
        QCOMPARE(readAll(openFolder + QStringLiteral("/images/a.png")), QByteArray("edited"));
        QCOMPARE(readAll(copy->dataFolder().toLocalFile() + QStringLiteral("images/a.png")), QByteArray("png"));
        delete copy;
        delete open;
    }

    void stopWhileRunningReportsOnlyStopped()
    {
        auto reader = newReader();
        ReaderSpy spy(reader.get());
        QSemaphore started;
        QPointer<MvSceneModel> built;
        // Signals that it is running, then polls shouldStop(), since stopping is cooperative. The
        // deadline ends the loop after ten seconds even if no stop request gets through.
        reader->body = [&](ArchiveReader *r) {
            built = r->scene();
            started.release();
            QDeadlineTimer deadline(10000);
            while (!r->shouldStop() && !deadline.hasExpired())
                QThread::msleep(1);
        };
        reader->start(QUrl::fromLocalFile(newArchive()), &m_context);
        // The scene is made on this thread first: keep its events running meanwhile.
        QVERIFY(QTest::qWaitFor([&] { return started.tryAcquire(); }, 10000));
        // The semaphore has shown that the body is running, so this stops an active job and not a
        // queued one.
        reader->stop();
        QTRY_COMPARE(spy.stopped.count(), 1);
        QCOMPARE(spy.completed.count() + spy.failed.count(), 0);
        QTRY_VERIFY(!built);
    }

    // Stopping one reader drops its own queued job only: the job of another reader queued
    // behind it still runs and reports.
    void stopWhileQueuedDropsOnlyThatJob()
    {
        auto busy = newReader();
        auto dropped = newReader();
        auto later = newReader();
        ReaderSpy busySpy(busy.get());
        ReaderSpy droppedSpy(dropped.get());
        ReaderSpy laterSpy(later.get());
        QSemaphore release;
        // Keeps the first job occupied so that the other two stay queued behind it, for ten
        // seconds at most.
        busy->body = [&](ArchiveReader *) { release.tryAcquire(1, 10000); };
        busy->start(QUrl::fromLocalFile(newArchive()), &m_context);
        dropped->start(QUrl::fromLocalFile(newArchive()), &m_context);
        later->start(QUrl::fromLocalFile(newArchive()), &m_context);
        // Must come before the release below, or the job could already have started and would then
        // report stopped.
        dropped->stop();
        release.release();
        // Waiting for the last job in the queue means the first one has finished as well.
        QTRY_COMPARE(laterSpy.stopped.count(), 1);
        QCOMPARE(laterSpy.completed.count(), 1);
        QCOMPARE(busySpy.completed.count(), 1);
        // Leaves time for a late signal from the dropped job. Unlike a job stopped while running,
        // it must not even report stopped.
        QTest::qWait(50);
        QCOMPARE(droppedSpy.stopped.count() + droppedSpy.completed.count() + droppedSpy.failed.count(), 0);
        delete laterSpy.scene();
        delete busySpy.scene();
    }

    // The scene loader deletes a replaced reader on the main thread while its job may be
    // waiting for the main thread to make a page: that must neither hang nor crash.
    void destroyWhileJobWaitsForMainThread()
    {
        auto reader = newReader();
        QSemaphore waiting;
        QSemaphore go;
        QPointer<MvSceneModel> built;
        // Starts as true so that the false checked below can only have come from the body, after
        // createPageModel() returned null.
        bool pageMade = true;
        reader->body = [&](ArchiveReader *r) {
            built = r->scene();
            waiting.release();
            go.tryAcquire(1, 10000);
            pageMade = r->createPageModel(r->scene()) != nullptr;
        };
        reader->start(QUrl::fromLocalFile(newArchive()), &m_context);
        // Runs events until the body is reached, because the scene has to be made on this thread
        // first. From then on the test blocks the thread on purpose.
        QVERIFY(QTest::qWaitFor([&] { return waiting.tryAcquire(); }, 10000));
        go.release();
        QThread::msleep(100); // the job is now blocked on this thread, which runs no events
        QElapsedTimer clock;
        clock.start();
        // The destructor waits for the job while the job waits for this thread, so stopping has to
        // release the pending page request.
        reader.reset();
        QVERIFY(clock.elapsed() < 5000);
        // Can be read without a lock, since the destructor returned only after the job had ended.
        QVERIFY(!pageMade);
        QTRY_VERIFY(!built);
    }

    void workingFolderStaysInsideTemp()
    {
        ArchiveReader reader;
        QSignalSpy changed(&reader, &MvDocumentReader::workingDirUrlChanged);
        const QUrl initial = reader.workingFolder();
        QCOMPARE(initial, QUrl::fromLocalFile(docs() + QLatin1Char('/')));
        // Expects one warning for the next call only, so it is repeated before the second one; the
        // test fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] working folder")));
        reader.setWorkingFolder(QUrl::fromLocalFile(m_files.path()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] working folder")));
        // Begins with the allowed temp path but resolves to the parent of the home folder, so
        // comparing the start of the raw string would not be enough to refuse it.
        reader.setWorkingFolder(QUrl::fromLocalFile(m_home.path() + QStringLiteral("/temp/../..")));
        QCOMPARE(reader.workingFolder(), initial);
        QCOMPARE(changed.count(), 0);
        reader.setWorkingFolder(QUrl::fromLocalFile(m_home.path() + QStringLiteral("/temp/imports")));
        // The folder was given without a trailing slash and comes back with one. Only this
        // accepted change emits the signal.
        QCOMPARE(reader.workingFolder(), QUrl::fromLocalFile(m_home.path() + QStringLiteral("/temp/imports/")));
        QCOMPARE(changed.count(), 1);
    }

    void mediaNamesStayInDataFolder()
    {
        auto reader = newReader();
        ReaderSpy spy(reader.get());
        QUrl inside;
        QUrl outside;
        reader->body = [&](ArchiveReader *r) {
            r->unpackAndMakePages();
            inside = r->resolveDataFile(QStringLiteral("images/a.png"));
            // A name that leaves the data folder gives an empty URL and a warning, not an error,
            // so the read still completes.
            outside = r->resolveDataFile(QStringLiteral("../../secret.png"));
        };
        MvSceneModel *scene = read(reader.get(), newArchive(), &spy);
        QVERIFY(scene);
        QCOMPARE(inside, QUrl::fromLocalFile(scene->dataFolder().toLocalFile() + QStringLiteral("images/a.png")));
        QVERIFY(outside.isEmpty());
        const QStringList warnings = spy.completed.first().at(2).toStringList();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith(QStringLiteral("media name refused: ../../secret.png")));
        delete scene;
    }
};

#include "MvTestFamily.h"
// The .moc file has to be included below because the Q_OBJECT class is defined in a .cpp file, not
// in a header.
MV_TEST_MAIN(TestMvDocumentReader)
#include "tst_mvdocumentreader.moc"
