/*
 * Checks how an archive class unpacks, writes, and packs to gzip, by looking at its return values,
 * its error texts and what is left on disk. A test starts from a numbered folder of its own under
 * one temporary root, so files from one case do not reach another. Reading cases build a zip,
 * sometimes damage its bytes, open it and unpack into "target". Writing cases hand a QSaveFile to
 * the archive, add entries, commit, and then read the result back with libzip, the system's tools
 * or a second archive object. Functions ending in _data fill the table of rows for the test of the
 * same name, which runs once per row.
 */
#include <QtTest>

#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include "MvArchive.h"
#include "MvZipWriter.h"
#include "SmallDisk.h"
#include "ZipFixture.h"

// Lets a whole list of entries travel through QVariant, which addColumn and QFETCH need to carry
// it as one cell of a data row.
Q_DECLARE_METATYPE(QList<ZipEntry>)

// The zip and gzip layer against real archives: hostile ones made byte by byte with libzip,
// and ours read back with libzip.
class TestMvArchive : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed, so single tests do not
    // clean up after themselves.
    QTemporaryDir m_root;
    // Number of the last folder handed out. It only grows, so two rows of one test also get
    // different folders.
    int m_serial = 0;

    // The system's unzip tests every entry's CRC and sizes.
    static void verifyWithUnzip(const QString &zipPath)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zipPath});
        // This is false too when the program can not be started at all. A failed check in this
        // helper marks the running test as failed but returns only from the helper, so the caller
        // goes on to its next line.
        QVERIFY2(unzip.waitForFinished(60000), "unzip did not run");
        QVERIFY2(unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0,
                 unzip.readAllStandardOutput().constData());
    }

    // The compression column of each entry as the system's zipinfo lists it: "stor" for stored,
    // "defF" for deflated and marked as made by a fast level (as ours are).
    static QStringList zipinfoMethods(const QString &zipPath)
    {
        QProcess zipinfo;
        zipinfo.start(QStringLiteral("zipinfo"), {zipPath});
        // Failure comes back as a list of one text that no expected list holds, so the caller's
        // QCOMPARE fails and prints the reason.
        if (!zipinfo.waitForFinished(60000) || zipinfo.exitCode() != 0)
            return {QStringLiteral("zipinfo failed")};
        QStringList methods;
        const QList<QByteArray> lines = zipinfo.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> columns = line.simplified().split(' ');
            // An entry line reads like "-rw-r--r-- 2.0 unx 5000 bx stor 24-Jan-01 12:00 name":
            // nine columns or more, the system third and the method sixth. The count alone would
            // not do, as the heading "Zip file size: 900 bytes, number of entries: 2" also splits
            // into nine; its third column is "size:", which drops it. Blanks in a name only add
            // columns after the sixth.
            if (columns.size() >= 9 && columns.at(2) == "unx")
                methods.append(QString::fromLatin1(columns.at(5)));
        }
        return methods;
    }

    // The entry names as stored, read as the UTF-8 flag of each says (strictly: a name without
    // it is taken as CP437).
    static QStringList strictNames(const QString &zipPath)
    {
        QStringList names;
        int code = 0;
        // Null when the file can not be opened. The loop below then does not run and the caller
        // gets an empty list.
        zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
        for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i)
            names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_STRICT)));
        // Closes the archive without writing. The names were copied into QStrings before this,
        // since the pointers from zip_get_name belong to the archive.
        if (archive)
            zip_discard(archive);
        return names;
    }

    // The same seed gives the same bytes on every run, so a failure can be repeated. The buffer
    // may start uninitialized because the loop overwrites each byte, with the low eight bits of
    // one generated number.
    static QByteArray randomBytes(qint64 size, quint32 seed)
    {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        QRandomGenerator random(seed);
        for (char &byte : bytes)
            byte = char(random.generate() & 0xff);
        return bytes;
    }

    // A fresh case folder holding "target/" (where archives are unpacked) beside the archive,
    // so anything written outside the target shows up in the case folder.
    QString newCase()
    {
        // The counter goes up before it is used, so the first folder is "1". mkpath below creates
        // the case folder along with its "target".
        const QString folder = m_root.filePath(QString::number(++m_serial));
        QDir().mkpath(folder + QStringLiteral("/target"));
        return folder;
    }

private Q_SLOTS:
    // Qt Test runs this slot before the others and runs none of them if it fails, so the tests can
    // rely on the root folder being there.
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // Each row pairs a list of entries with the start of the error expected for it. Most lists
    // open with a harmless entry, so an unpacker that checked and wrote entry by entry would leave
    // ok.txt behind and be caught.
    void refusesHostileArchives_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QString>("error");
        const ZipEntry plain{"ok.txt", "fine"};
        QTest::newRow("parent") << QList<ZipEntry>{plain, {"../evil.txt", "x"}} << "entry name refused";
        // The path goes into "a", back out of it and then one level above the target. Looking only
        // at how the name begins would miss it.
        QTest::newRow("climbs-after-folder")
            << QList<ZipEntry>{plain, {"a/../../evil.txt", "x"}} << "entry name refused";
        QTest::newRow("absolute") << QList<ZipEntry>{plain, {"/tmp/evil.txt", "x"}} << "entry name refused";
        // On Unix a backslash is an ordinary character in a file name. The refusal shows that
        // names are judged with it as a separator, in line with unpacksOrdinaryArchives, where
        // windows\style.txt becomes a folder and a file.
        QTest::newRow("backslash-parent")
            << QList<ZipEntry>{plain, {"..\\evil.txt", "x"}} << "entry name refused";
        QTest::newRow("drive-letter")
            << QList<ZipEntry>{plain, {"C:\\evil.txt", "x"}} << "entry name refused";
        QTest::newRow("drive-letter-slash")
            << QList<ZipEntry>{plain, {"C:/evil.txt", "x"}} << "entry name refused";
        // For a link the entry's data is the path it points to, here two levels above the target.
        QTest::newRow("symlink")
            << QList<ZipEntry>{plain, {"link", "../../outside", S_IFLNK | 0777}} << "entry is a link";
        // The second entry has a harmless name by itself. Were the first one created as a link to
        // "/", dir/evil.txt would be written to the root of the file system, so the link has to be
        // refused by its mode.
        QTest::newRow("symlink-then-file-through-it")
            << QList<ZipEntry>{{"dir", "/", S_IFLNK | 0777}, {"dir/evil.txt", "x"}} << "entry is a link";
        QTest::newRow("device")
            << QList<ZipEntry>{plain, {"dev", "", S_IFCHR | 0644}} << "entry is not a file or folder";
        QTest::newRow("fifo")
            << QList<ZipEntry>{plain, {"fifo", "", S_IFIFO | 0644}} << "entry is not a file or folder";
        // Without encryption support the fixture could not build this entry, so the row is left
        // out instead of failing. The last true in its entry asks for encryption.
        if (encryptionAvailable())
            QTest::newRow("encrypted")
                << QList<ZipEntry>{plain, {"secret.txt", "hidden", S_IFREG | 0644, false, true}}
                << "entry is encrypted";
    }

    // Every check runs before the first byte is written: a refused archive leaves the target
    // empty and nothing beside it.
    void refusesHostileArchives()
    {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QString, error);
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/hostile.zip");
        QVERIFY(makeZip(zipPath, entries));

        MvArchive archive;
        // Opening has to succeed: these archives are well formed, and it is the unpacking that
        // must turn them down.
        QVERIFY2(archive.openForReading(zipPath), qPrintable(archive.errorString()));
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        // Only the start is compared, because a message may go on with details such as the entry's
        // name.
        QVERIFY2(archive.errorString().startsWith(error), qPrintable(archive.errorString()));
        // The listing covers the case folder and not just the target, so a file that climbed one
        // level out, as "../evil.txt" would, shows up as an extra name.
        QCOMPARE(listTree(folder), QStringList({QStringLiteral("hostile.zip"), QStringLiteral("target")}));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.txt")));
    }

    // These rows pass their own limits, ten entries and 16 MiB, so the outcome does not hang on
    // the defaults.
    void capsEntriesAndSize_data()
    {
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<int>("entrySize");
        QTest::addColumn<qint64>("maxEntries");
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<QString>("error");
        // 64 MB of zeros deflate to about 64 kB.
        QTest::newRow("deflate-bomb") << 1 << (64 << 20) << qint64(10) << qint64(16 << 20)
                                      << "archive too large once unpacked";
        // Four entries of 5 MiB make 20 MiB. Each is under the 16 MiB cap, so only a check on the
        // sum refuses them.
        QTest::newRow("bombs-that-add-up") << 4 << (5 << 20) << qint64(10) << qint64(16 << 20)
                                           << "archive too large once unpacked";
        // Twelve entries of ten bytes are 120 bytes in all, far under the size cap, which leaves
        // the count as the one reason to refuse.
        QTest::newRow("too-many-entries") << 12 << 10 << qint64(10) << qint64(16 << 20)
                                          << "too many entries";
    }

    // A zip of `count` entries "zeros0"... of `size` zero bytes each: they deflate about a
    // thousand to one, as a bomb does.
    static bool makeZeros(const QString &zipPath, int count, int size)
    {
        QList<ZipEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.append({QByteArray("zeros") + QByteArray::number(i), QByteArray(size, '\0')});
        return makeZip(zipPath, entries);
    }

    void capsEntriesAndSize()
    {
        QFETCH(int, entryCount);
        QFETCH(int, entrySize);
        QFETCH(qint64, maxEntries);
        QFETCH(qint64, maxTotal);
        QFETCH(QString, error);
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/bomb.zip");
        QVERIFY(makeZeros(zipPath, entryCount, entrySize));
        // The shift binds tighter than the comparison, so the limit is 1 MiB. It proves that the
        // zip itself is small and that the refusal must come from the unpacked size.
        QVERIFY(QFileInfo(zipPath).size() < 1 << 20);

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        // The braces build the limits argument in the order entries, then total bytes.
        // refusesExpansion leaves it out and so meets the defaults.
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target"), {maxEntries, maxTotal}));
        QVERIFY2(archive.errorString().startsWith(error), qPrintable(archive.errorString()));
        // The refusal has to come before anything is unpacked, since not even the entries that
        // would still fit may be there.
        QCOMPARE(listTree(folder + QStringLiteral("/target")), QStringList());
    }

    // The default caps: how far entries may expand, alone and together.
    void refusesExpansion_data()
    {
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<int>("entrySize");
        QTest::addColumn<QString>("error");
        // Zeros deflate about a thousand to one, as a bomb does.
        QTest::newRow("one-entry-bomb") << 1 << (64 << 20) << "entry expands too far: zeros0";
        // Each under the floor that tiny entries enjoy, together a bomb.
        QTest::newRow("small-bombs-adding-up") << 6 << (15 << 20) << "archive expands too far";
    }

    // The same bombs as in capsEntriesAndSize, but with no limits passed. In the second row six
    // entries of 15 MiB come to 90 MiB, and the error must blame the archive as a whole and not
    // one entry.
    void refusesExpansion()
    {
        QFETCH(int, entryCount);
        QFETCH(int, entrySize);
        QFETCH(QString, error);
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/bomb.zip");
        QVERIFY(makeZeros(zipPath, entryCount, entrySize));

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        QVERIFY2(archive.errorString().startsWith(error), qPrintable(archive.errorString()));
        QCOMPARE(listTree(folder + QStringLiteral("/target")), QStringList());
    }

    // What documents really hold passes the expansion caps: stored media, text that packs a
    // few times over, and tiny entries that pack as far as a bomb.
    void unpacksRealContent()
    {
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/real.zip");
        QByteArray media(20 << 20, Qt::Uninitialized);
        // A small generator fills 20 MiB with bytes that hardly compress, as a photo does. The
        // unsigned product wraps at 32 bits by definition, and the top byte is taken because the
        // low bits of such a generator repeat after short periods.
        quint32 seed = 7;
        for (char &byte : media) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        QByteArray text;
        // Grows the text until it reaches 20 MiB. The numbers change from line to line, so it
        // packs well but far less than a run of zeros does: for i = 4 the points are "13.00,4".
        for (int i = 0; text.size() < (20 << 20); ++i)
            text += "<polyline id=\"s" + QByteArray::number(i) + "\" points=\"" + QByteArray::number(i * 3.25, 'f', 2)
                    + "," + QByteArray::number(i % 977) + "\"/>\n";
        // The three entries cover one case each: text that is deflated, media that is stored and
        // so does not expand at all, and 1 MiB of a single byte value, which packs as tightly as a
        // bomb but is small.
        QVERIFY(makeZip(zipPath, {{"main.xml", text},
                                  {"images/photo.jpg", media, S_IFREG | 0644, true},
                                  {"images/blank.bmp", QByteArray(1 << 20, '\xff')}}));

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        QVERIFY2(archive.extractTo(folder + QStringLiteral("/target")), qPrintable(archive.errorString()));
        QCOMPARE(listTree(folder + QStringLiteral("/target")),
                 QStringList({"images", "images/blank.bmp", "images/photo.jpg", "main.xml"}));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/target/images/photo.jpg")).size(), media.size());
    }

    // An archive that does not fit the free space of its target is refused before anything is
    // written, whatever the other caps allow.
    void refusesWhatDoesNotFitTheDisk()
    {
        const QString folder = newCase();
        // Puts a 4 MiB file system on the target folder, so the free space is known and the
        // machine's real disk does not matter.
        SmallDisk disk(folder + QStringLiteral("/target"), 4 << 20);
        // Mounting may not be possible for the user running the tests. The case is then reported
        // as skipped, not as passed.
        if (!disk.isMounted())
            QSKIP("a tmpfs can not be mounted here");
        const QString zipPath = folder + QStringLiteral("/big.zip");
        // Each entry of 3 MiB would fit the 4 MiB disk and only the 6 MiB of both do not, so the
        // space check has to add them up. They are stored, which keeps the expansion caps out of
        // the matter.
        QVERIFY(makeZip(zipPath, {{"a.bin", QByteArray(3 << 20, 'a'), S_IFREG | 0644, true},
                                  {"b.bin", QByteArray(3 << 20, 'b'), S_IFREG | 0644, true}}));

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        QVERIFY2(archive.errorString().startsWith(QStringLiteral("not enough space to unpack")),
                 qPrintable(archive.errorString()));
        QCOMPARE(listTree(folder + QStringLiteral("/target")), QStringList());
    }

    void refusesBrokenFiles_data()
    {
        // Two more negative values are codes and not lengths: -2 keeps the first half and -3 cuts
        // ten bytes off the end. The record that closes a zip is at least 22 bytes long, so that
        // cut lands inside it.
        QTest::addColumn<int>("keep"); // bytes of a good archive kept; -1 writes garbage
        QTest::newRow("truncated-half") << -2;
        QTest::newRow("truncated-end-record") << -3;
        QTest::newRow("not-a-zip") << -1;
        QTest::newRow("empty-file") << 0;
    }

    void refusesBrokenFiles()
    {
        QFETCH(int, keep);
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/broken.zip");
        QVERIFY(makeZip(zipPath, {{"a.txt", QByteArray(5000, 'a')}, {"b.txt", "b"}}));
        QByteArray bytes = readAll(zipPath);
        // The garbage starts with the signature of a real zip entry, so a look at the first four
        // bytes would take it for an archive.
        if (keep == -1)
            bytes = "PK\x03\x04 this is not an archive at all";
        else if (keep == -2)
            bytes.truncate(bytes.size() / 2);
        else if (keep == -3)
            bytes.chop(10);
        else
            bytes.truncate(keep);
        QVERIFY(writeAll(zipPath, bytes));

        MvArchive archive;
        // Unlike the hostile archives, these fail at opening. The object must stay usable enough
        // to refuse extractTo afterwards and write nothing.
        QVERIFY(!archive.openForReading(zipPath));
        QVERIFY(!archive.errorString().isEmpty());
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        QCOMPARE(listTree(folder + QStringLiteral("/target")), QStringList());
    }

    // A damaged entry is caught while streaming; its partial file does not stay.
    void corruptEntryLeavesNoPartialFile()
    {
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/crc.zip");
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += QByteArray::number(i) + ' ';
        // Both entries are stored, so their text stands in the zip as it is and can be found and
        // changed there.
        QVERIFY(makeZip(zipPath, {{"good.txt", "good", S_IFREG | 0644, true}, {"text.txt", text, S_IFREG | 0644, true}}));
        QByteArray bytes = readAll(zipPath);
        // Finds the place where the numbers reach 100. Overwriting its first digit keeps every
        // length and offset as it was, so the archive still opens and the damage shows only once
        // the data is read.
        const qsizetype at = bytes.indexOf("100 101 102");
        QVERIFY(at > 0);
        bytes[at] = 'X'; // stored data: the CRC no longer matches
        QVERIFY(writeAll(zipPath, bytes));

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        QVERIFY2(archive.errorString().contains(QStringLiteral("CRC"), Qt::CaseInsensitive),
                 qPrintable(archive.errorString()));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/target/text.txt")));
    }

    void unpacksOrdinaryArchives()
    {
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/ok.zip");
        // Mixes what real archives carry: a folder entry, a private mode, entries with mode 0, a
        // backslash as separator, "." parts in a path and a name in CP437. The literal "\x81"
        // "ber.txt" is split because "b" and "e" are hex digits and would otherwise be read as
        // part of the escape; 0x81 is "ü" in CP437.
        QVERIFY(makeZip(zipPath, {
                                     {"images/", "", S_IFDIR | 0755},
                                     {"images/a.png", QByteArray(70000, 'p'), S_IFREG | 0600, true},
                                     {"main.xml", "<mvl/>"},
                                     {"windows\\style.txt", "w", 0},
                                     {"./dot/./x.txt", "dot", 0},
                                     {QByteArray("\x81" "ber.txt"), "cp437", 0, false, false, true},
                                     {"dup1.txt", "first"},
                                     {"dup2.txt", "second"},
                                 }));
        // Two entries of one name: the later one wins.
        QByteArray bytes = readAll(zipPath);
        // replace changes each occurrence, so the name in the entry's own header and the one in
        // the central directory stay alike. Both names have the same length, so no offset moves,
        // and the CRC covers only the data.
        bytes.replace("dup2.txt", "dup1.txt");
        QVERIFY(writeAll(zipPath, bytes));

        MvArchive archive;
        QList<qint64> progress;
        // Packs both numbers into one, as done times 100 plus total, so a single list records the
        // whole course.
        archive.setProgress([&](qint64 done, qint64 total) { progress.append(done * 100 + total); });
        QVERIFY2(archive.openForReading(zipPath), qPrintable(archive.errorString()));
        const QString target = folder + QStringLiteral("/target");
        QVERIFY2(archive.extractTo(target), qPrintable(archive.errorString()));
        // Eight entries become six files: the folder entry makes no file and the two "dup1.txt"
        // share one. Folders that have no entry of their own, "dot" and "windows", are created on
        // the way.
        QCOMPARE(listTree(target), QStringList({QStringLiteral("dot"), QStringLiteral("dot/x.txt"),
                                                QStringLiteral("dup1.txt"), QStringLiteral("images"),
                                                QStringLiteral("images/a.png"), QStringLiteral("main.xml"),
                                                QStringLiteral("windows"), QStringLiteral("windows/style.txt"),
                                                QString::fromUtf8("über.txt")}));
        QCOMPARE(readAll(target + QStringLiteral("/images/a.png")), QByteArray(70000, 'p'));
        QCOMPARE(readAll(target + QStringLiteral("/dup1.txt")), QByteArray("second"));
        // Files are ours to read and write whatever mode the archive carried.
        QCOMPARE(fileMode(target + QStringLiteral("/images/a.png")), 0644u);
        // One report per entry, counting the folder and the entry that is later overwritten. The
        // last is 8 of 8, which gives 8 * 100 + 8 = 808.
        QCOMPARE(progress.size(), 8);
        QCOMPARE(progress.last(), 808);

        QByteArray text;
        QVERIFY(archive.readEntry(QStringLiteral("main.xml"), 100, &text));
        QCOMPARE(text, QByteArray("<mvl/>"));
        // The entry has 70000 bytes against a limit of 1000. The failed read must also clear the
        // buffer, which still held "<mvl/>" from the call before.
        QVERIFY(!archive.readEntry(QStringLiteral("images/a.png"), 1000, &text));
        QVERIFY(text.isEmpty());
    }

    // A link already in the target folder does not carry an entry outside.
    void entriesDoNotFollowLinksInTheTarget()
    {
        const QString folder = newCase();
        QDir().mkpath(folder + QStringLiteral("/outside"));
        // Makes target/images a link to the folder "outside". The entry name images/a.png is
        // harmless, so checking names alone would let the file through the link.
        QVERIFY(QFile::link(folder + QStringLiteral("/outside"), folder + QStringLiteral("/target/images")));
        const QString zipPath = folder + QStringLiteral("/a.zip");
        QVERIFY(makeZip(zipPath, {{"images/a.png", "p"}}));

        MvArchive archive;
        QVERIFY(archive.openForReading(zipPath));
        QVERIFY(!archive.extractTo(folder + QStringLiteral("/target")));
        QVERIFY2(archive.errorString().contains(QStringLiteral("refused")), qPrintable(archive.errorString()));
        QCOMPARE(listTree(folder + QStringLiteral("/outside")), QStringList());
    }

    void writesAndReadsBack()
    {
        const QString folder = newCase();
        const QString media = folder + QStringLiteral("/photo.JPG");
        QVERIFY(writeAll(media, QByteArray(100000, 'j')));
        // Sets 0640 explicitly, so the mode expected in the listing does not depend on the umask
        // of the machine.
        QFile::setPermissions(media, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QString zipPath = folder + QStringLiteral("/out.mirvale");

        // The archive is given a pointer to this file. Locals are destroyed in reverse order, so
        // declaring the file first keeps it alive for as long as the archive.
        QSaveFile file(zipPath);
        MvArchive archive;
        QVERIFY(archive.openForWriting(&file));
        QVERIFY(archive.addData(QStringLiteral("main.xml"), QByteArray(5000, 'x')));
        QVERIFY(archive.addDirectory(QStringLiteral("images")));
        QVERIFY(archive.addFile(QStringLiteral("images/photo.JPG"), media));
        // A refused name and a missing source each return false on their own without spoiling the
        // archive: the commit below still succeeds, and the listing shows just the three good
        // entries.
        QVERIFY(!archive.addData(QStringLiteral("../evil.xml"), "x"));
        QVERIFY(!archive.addFile(QStringLiteral("images/missing.png"), folder + QStringLiteral("/missing.png")));
        QVERIFY2(archive.commit(), qPrintable(archive.errorString()));

        const QList<ZipListing> listing = listZip(zipPath);
        QCOMPARE(listing.size(), 3);
        QCOMPARE(listing.at(0).name, QByteArray("main.xml"));
        // The mode holds the file type as well as the permissions: 0100000 marks a regular file
        // and 040000 a folder, whose name also gets a closing slash.
        QCOMPARE(listing.at(0).mode, 0100644u);
        QCOMPARE(listing.at(0).method, int(ZIP_CM_DEFLATE));
        QCOMPARE(listing.at(1).name, QByteArray("images/"));
        QCOMPARE(listing.at(1).mode, 040755u);
        QCOMPARE(listing.at(2).name, QByteArray("images/photo.JPG"));
        QCOMPARE(listing.at(2).mode, 0100640u); // the source file's mode
        QCOMPARE(listing.at(2).method, int(ZIP_CM_STORE));

        MvArchive reader;
        // Opens the archive from bytes in memory, while most of the other tests open it by path.
        QVERIFY(reader.openForReading(readAll(zipPath)));
        QVERIFY(reader.extractTo(folder + QStringLiteral("/target")));
        QCOMPARE(readAll(folder + QStringLiteral("/target/images/photo.JPG")), QByteArray(100000, 'j'));
        QCOMPARE(readAll(folder + QStringLiteral("/target/main.xml")), QByteArray(5000, 'x'));
    }

    // Many entries deflated side by side at commit, from memory and from files, with an empty
    // one, one written twice under the same name (the later wins, in the first one's place) and
    // one too large to deflate ahead, come back in order and byte for byte.
    void manyEntriesRoundTrip()
    {
        const QString folder = newCase();
        QDir().mkpath(folder + QStringLiteral("/files"));
        QMap<QString, QByteArray> expected;
        // The names in the order expected in the zip. The map beside it sorts by key, so it can
        // check contents but not order.
        QStringList order;
        QSaveFile file(folder + QStringLiteral("/many.mirvale"));
        MvArchive archive;
        QVERIFY(archive.openForWriting(&file));
        // Entries grow from 50 to 449 lines, so they take different times to deflate and could
        // finish out of order. Odd numbers come from files and even ones from memory.
        for (int i = 0; i < 400; ++i) {
            QByteArray bytes;
            for (int line = 0; line < 50 + i; ++line)
                bytes += "<polyline points=\"" + QByteArray::number(i * line) + ",1 2,3\"/>\n";
            const QString name = QStringLiteral("pages/page%1.xml").arg(i);
            if (i % 2) {
                const QString local = folder + QStringLiteral("/files/%1.xml").arg(i);
                QVERIFY(writeAll(local, bytes));
                QVERIFY(archive.addFile(name, local));
            } else {
                QVERIFY(archive.addData(name, bytes));
            }
            expected.insert(name, bytes);
            order.append(name);
        }
        QVERIFY(archive.addData(QStringLiteral("empty.xml"), QByteArray()));
        expected.insert(QStringLiteral("empty.xml"), QByteArray());
        order.append(QStringLiteral("empty.xml"));
        // Page 7 is odd, so this replaces an entry from a file with one from memory. It is not
        // appended to the order again, because it keeps its first place; the zip then holds 400 +
        // 2 = 402 entries.
        QVERIFY(archive.addData(QStringLiteral("pages/page7.xml"), "replaced"));
        expected.insert(QStringLiteral("pages/page7.xml"), "replaced");
        const QByteArray line = "large entry, past what is deflated ahead\n";
        // The division rounds down, so one more line is added to get past 32 MiB. With 41 bytes a
        // line that is 818401 lines, or 33554441 bytes, nine more than 32 MiB.
        const QByteArray large = line.repeated(int((qint64(32) << 20) / line.size()) + 1);
        QVERIFY(archive.addData(QStringLiteral("large.xml"), large));
        expected.insert(QStringLiteral("large.xml"), large);
        order.append(QStringLiteral("large.xml"));
        QVERIFY2(archive.commit(), qPrintable(archive.errorString()));

        const QList<ZipListing> listing = listZip(file.fileName());
        QCOMPARE(listing.size(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(listing.at(i).name, order.at(i).toUtf8());
            // This holds for the empty entry too: the method follows from the name and not from
            // whether deflating gains anything.
            QCOMPARE(listing.at(i).method, int(ZIP_CM_DEFLATE));
        }
        verifyWithUnzip(file.fileName());
        MvArchive reader;
        QVERIFY(reader.openForReading(file.fileName()));
        QVERIFY2(reader.extractTo(folder + QStringLiteral("/target")), qPrintable(reader.errorString()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(readAll(folder + QStringLiteral("/target/") + it.key()), it.value());
    }

    // Packed media go in stored, whatever the case of their suffix; other files are deflated.
    // Stored and deflated files of the sizes where the copying and summing in chunks change
    // course, and a name outside ASCII, come back byte for byte through our reader, pass the
    // system's `unzip -t`, are listed by `zipinfo` with the compression chosen, and keep their
    // names (flagged as UTF-8 where they need it).
    void writesEntriesOfEverySize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("method");
        // Lines of text that deflate well instead of random bytes.
        QTest::addColumn<bool>("text");
        // Taken from the writer itself, so the rows keep hitting the edges of a chunk if its size
        // is changed.
        const qint64 chunk = MvZipWriter::CrcChunk;
        QTest::newRow("jpeg") << "images/photo.jpeg" << qint64(5000) << "stor" << false;
        QTest::newRow("upper-case-png") << "images/shot.PNG" << qint64(5000) << "stor" << false;
        QTest::newRow("svg") << "images/figure.svg" << qint64(200000) << "defF" << true;
        QTest::newRow("empty-stored") << "images/empty.png" << qint64(0) << "stor" << false;
        QTest::newRow("empty-deflated") << "notes/empty.txt" << qint64(0) << "defF" << false;
        QTest::newRow("one-byte-stored") << "images/dot.gif" << qint64(1) << "stor" << false;
        QTest::newRow("one-chunk-stored") << "videos/clip.mp4" << chunk << "stor" << false;
        QTest::newRow("chunk-and-a-byte-stored") << "videos/clip.webm" << chunk + 1 << "stor" << false;
        // Two full chunks and a third that is seven bytes short, so the last step handles a
        // partial chunk.
        QTest::newRow("three-chunks-stored") << "videos/long.mov" << 3 * chunk - 7 << "stor" << false;
        // Random bytes do not shrink, yet the entry has to be listed as deflated, because its
        // suffix is not one of packed media.
        QTest::newRow("one-chunk-deflated") << "pages/page.xml" << chunk << "defF" << false;
        QTest::newRow("non-ascii-name") << QStringLiteral("Bilder/Übersicht – 日本.jpg") << qint64(5000) << "stor" << false;
    }

    void writesEntriesOfEverySize()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, method);
        QFETCH(bool, text);
        const QString folder = newCase();
        QByteArray bytes;
        // For text the size is a minimum: whole lines are added until it is reached, so the last
        // may run a few bytes over. The checks compare with the bytes really built, so that does
        // no harm.
        for (int i = 0; text && bytes.size() < size; ++i)
            bytes += "sample " + QByteArray::number(i % 97) + '\n';
        // The seed follows from the size, so rows of different sizes get different data and each
        // row gets the same data on every run.
        if (!text)
            bytes = randomBytes(size, quint32(size) + 1);
        const QString local = folder + QStringLiteral("/local");
        QVERIFY(writeAll(local, bytes));
        const QString zipPath = folder + QStringLiteral("/out.mirvale");
        QSaveFile file(zipPath);
        MvArchive archive;
        QVERIFY(archive.openForWriting(&file));
        QVERIFY(archive.addData(QStringLiteral("main.xml"), "<mvl>" + QByteArray(3000, ' ') + "</mvl>"));
        QVERIFY(archive.addFile(name, local));
        QVERIFY2(archive.commit(), qPrintable(archive.errorString()));

        verifyWithUnzip(zipPath);
        // main.xml was added first and is deflated in each row, so only the second method changes
        // with the row.
        QCOMPARE(zipinfoMethods(zipPath), QStringList({QStringLiteral("defF"), method}));
        // Without the UTF-8 flag the name would be decoded as CP437, and "Übersicht" would come
        // back garbled.
        QCOMPARE(strictNames(zipPath), QStringList({QStringLiteral("main.xml"), name}));
        MvArchive reader;
        QVERIFY(reader.openForReading(zipPath));
        QVERIFY2(reader.extractTo(folder + QStringLiteral("/target")), qPrintable(reader.errorString()));
        QCOMPARE(readAll(folder + QStringLiteral("/target/") + name), bytes);
    }

    // A source file that disappears while the archive is being written (after the entries before
    // it went in) fails the commit with its name, and leaves the old archive byte for byte and no
    // partial file.
    void sourceGoneMidPack()
    {
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/doc.mirvale");
        QVERIFY(writeAll(zipPath, "OLD ARCHIVE"));
        const QString first = folder + QStringLiteral("/first.mp4");
        const QString second = folder + QStringLiteral("/second.mp4");
        QVERIFY(writeAll(first, randomBytes(MvZipWriter::CrcChunk + 100, 3)));
        QVERIFY(writeAll(second, randomBytes(1000, 4)));
        QSaveFile file(zipPath);
        MvArchive archive;
        QList<qint64> progress;
        // The report comes after an entry is done. At 2, main.xml and first.mp4 are in, so the
        // file vanishes just before its turn and after addFile had accepted it.
        archive.setProgress([&](qint64 done, qint64) {
            progress.append(done);
            if (done == 2)
                QFile::remove(second);
        });
        QVERIFY(archive.openForWriting(&file));
        QVERIFY(archive.addData(QStringLiteral("main.xml"), "<mvl/>"));
        QVERIFY(archive.addFile(QStringLiteral("first.mp4"), first));
        QVERIFY(archive.addFile(QStringLiteral("second.mp4"), second));
        QVERIFY(!archive.commit());
        // The third entry is not reported, since it never went in.
        QCOMPARE(progress, QList<qint64>({1, 2}));
        // The error has to hold the path of the local file, which says more to a user than the
        // entry name would.
        QVERIFY2(archive.errorString().contains(second), qPrintable(archive.errorString()));
        QCOMPARE(readAll(zipPath), QByteArray("OLD ARCHIVE"));
        // The QSaveFile is still alive here, so the failed commit itself must have removed the
        // temporary file, without waiting for a destructor.
        QCOMPARE(listTree(folder), QStringList({QStringLiteral("doc.mirvale"), QStringLiteral("first.mp4"),
                                                QStringLiteral("target")}));
    }

    // A stored file saved once and then rewritten with bytes of the same size, its modification
    // time set back as copying tools do, is summed anew: the next save's entry reads back whole.
    // (Settled first: only a file left alone for a while is taken as summed before.)
    void rewrittenFileIsSummedAgain()
    {
        const QString folder = newCase();
        const QString media = folder + QStringLiteral("/clip.mp4");
        QVERIFY(writeAll(media, randomBytes(5000, 7)));
        // Read before the first save, so that it can be put back after the rewrite.
        const QDateTime modified = QFileInfo(media).lastModified();
        QTest::qWait(3500);
        // Each save builds its own file and archive object, so a checksum remembered from the
        // first save has to live outside both. The chain of && stops at the first step that fails.
        const auto save = [&](const QString &zipPath) {
            QSaveFile file(zipPath);
            MvArchive archive;
            return archive.openForWriting(&file) && archive.addFile(QStringLiteral("clip.mp4"), media)
                   && archive.commit();
        };
        QVERIFY(save(folder + QStringLiteral("/first.mirvale")));

        const QByteArray rewritten = randomBytes(5000, 8);
        QVERIFY(writeAll(media, rewritten));
        QFile touched(media);
        // setFileTime works only on an open file. It comes after the rewrite, which would set the
        // time anew; size and modification time now match the first save, and neither tells the
        // two contents apart.
        QVERIFY(touched.open(QIODevice::ReadWrite)
                && touched.setFileTime(modified, QFileDevice::FileModificationTime));
        touched.close();
        QVERIFY(save(folder + QStringLiteral("/second.mirvale")));

        MvArchive reader;
        QVERIFY(reader.openForReading(readAll(folder + QStringLiteral("/second.mirvale"))));
        QVERIFY2(reader.extractTo(folder + QStringLiteral("/target")), qPrintable(reader.errorString()));
        QCOMPARE(readAll(folder + QStringLiteral("/target/clip.mp4")), rewritten);
    }

    // Archives past what the classic format addresses (4 GiB, 65,535 entries) need ZIP64, which
    // our own writer leaves to libzip.
    void classicFormatLimits_data()
    {
        // The largest value of a field is reserved in the zip format to say that the real number
        // is in a ZIP64 record. So 0xffffffff bytes, one less than 4 GiB, no longer fit while
        // 0xfffffffe do, and the entry count ends at 0xfffe in the same way.
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("fits");
        QTest::newRow("small") << qint64(3) << qint64(200) << true;
        QTest::newRow("just-under-4-gib") << qint64(1) << qint64(0xfffffffe) << true;
        QTest::newRow("4-gib") << qint64(1) << qint64(0xffffffff) << false;
        QTest::newRow("past-4-gib") << qint64(2) << (qint64(5) << 30) << false;
        QTest::newRow("most-entries") << qint64(0xfffe) << (qint64(1) << 20) << true;
        QTest::newRow("too-many-entries") << qint64(0xffff) << (qint64(1) << 20) << false;
    }

    void classicFormatLimits()
    {
        QFETCH(qint64, entries);
        QFETCH(qint64, bytes);
        QFETCH(bool, fits);
        // Only the arithmetic is tested, so no archive of several gigabytes has to be written.
        QCOMPARE(MvZipWriter::fitsClassicFormat(entries, bytes), fits);
    }

    // A file that disappears between being added and the commit fails the commit and leaves
    // nothing behind, whether it was to be stored or deflated ahead.
    void fileGoneAtCommit_data()
    {
        // The name alone decides the path taken: the same local file is stored as "clip.mp4" and
        // deflated as "notes.txt".
        QTest::addColumn<QString>("name");
        QTest::newRow("stored") << "clip.mp4";
        QTest::newRow("deflated") << "notes.txt";
    }

    void fileGoneAtCommit()
    {
        QFETCH(QString, name);
        const QString folder = newCase();
        const QString local = folder + QStringLiteral("/local");
        QVERIFY(writeAll(local, QByteArray(5000, 'z')));
        {
            QSaveFile file(folder + QStringLiteral("/doc.mirvale"));
            MvArchive archive;
            QVERIFY(archive.openForWriting(&file));
            QVERIFY(archive.addData(QStringLiteral("main.xml"), "<mvl/>"));
            QVERIFY(archive.addFile(name, local));
            // Removed after addFile has returned true, so the loss can come to light only in the
            // commit.
            QVERIFY(QFile::remove(local));
            QVERIFY(!archive.commit());
            QVERIFY(!archive.errorString().isEmpty());
        }
        // Listed after the block above has ended, when both the archive and its QSaveFile are
        // gone. The source was removed by the test, which leaves only "target".
        QCOMPARE(listTree(folder), QStringList(QStringLiteral("target")));
    }

    // The old file stays byte for byte until a commit succeeds, and nothing else appears.
    void writingIsAtomic_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("how");
        QTest::newRow("discard-over-old") << true << "discard";
        QTest::newRow("discard-new") << false << "discard";
        // No branch in the test matches "destroy": the archive has an entry but sees neither
        // commit nor discard, and simply goes out of scope.
        QTest::newRow("destroyed-over-old") << true << "destroy";
        QTest::newRow("empty-archive-over-old") << true << "empty";
        QTest::newRow("folder-gone-at-commit") << false << "folder-gone";
    }

    void writingIsAtomic()
    {
        QFETCH(bool, existing);
        QFETCH(QString, how);
        // Works one level below the case folder, so that "target" is not in the listing and the
        // whole folder can be removed in one of the rows.
        const QString folder = newCase() + QStringLiteral("/docs");
        QDir().mkpath(folder);
        const QString zipPath = folder + QStringLiteral("/doc.mirvale");
        if (existing)
            QVERIFY(writeAll(zipPath, "OLD CONTENT"));
        {
            QSaveFile file(zipPath);
            MvArchive archive;
            QVERIFY(archive.openForWriting(&file));
            if (how != QLatin1String("empty"))
                QVERIFY(archive.addData(QStringLiteral("main.xml"), "<mvl/>"));
            if (how == QLatin1String("discard")) {
                archive.discard();
            } else if (how == QLatin1String("empty")) {
                // Committing with no entries must fail, or an empty archive would take the place
                // of the old file.
                QVERIFY(!archive.commit());
            } else if (how == QLatin1String("folder-gone")) {
                // Takes away the folder, and with it the temporary file, between adding and
                // committing, so the final rename has nowhere to go.
                QVERIFY(QDir(folder).removeRecursively());
                QVERIFY(!archive.commit());
                QVERIFY(!archive.errorString().isEmpty());
            }
        }
        if (existing) {
            QCOMPARE(listTree(folder), QStringList(QStringLiteral("doc.mirvale")));
            QCOMPARE(readAll(zipPath), QByteArray("OLD CONTENT"));
        } else {
            QCOMPARE(listTree(folder), QStringList());
        }
    }

    // A replaced archive keeps the old file's mode; a new one gets the usual 0666 & ~umask.
    void newArchiveModes()
    {
        const QString folder = newCase();
        const QString oldPath = folder + QStringLiteral("/old.zip");
        QVERIFY(writeAll(oldPath, "old"));
        // 0640 differs from what a common umask such as 022 gives, so a mode that was not carried
        // over would be noticed.
        QFile::setPermissions(oldPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QString newPath = folder + QStringLiteral("/new.zip");
        for (const QString &path : {oldPath, newPath}) {
            QSaveFile file(path);
            MvArchive archive;
            QVERIFY(archive.openForWriting(&file));
            QVERIFY(archive.addData(QStringLiteral("a.txt"), "a"));
            QVERIFY(archive.commit());
        }
        QCOMPARE(fileMode(oldPath), 0640u);
        // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the expected mode is 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(fileMode(newPath), 0666u & ~mask);
    }

    void cancelledWriteLeavesOldFile()
    {
        const QString folder = newCase();
        const QString zipPath = folder + QStringLiteral("/doc.mirvale");
        QVERIFY(writeAll(zipPath, "OLD"));
        const QString media = folder + QStringLiteral("/big.mp4");
        QVERIFY(writeAll(media, QByteArray(8 << 20, 'v')));
        QSaveFile file(zipPath);
        MvArchive archive;
        bool stop = false;
        archive.setStopCheck([&] { return stop; });
        // The first progress report raises the flag, and the stop check sees it the next time it
        // is asked. The write is therefore cancelled after some work is done, with the 8 MiB file
        // still to come.
        archive.setProgress([&](qint64, qint64) { stop = true; });
        QVERIFY(archive.openForWriting(&file));
        QVERIFY(archive.addData(QStringLiteral("main.xml"), "<mvl/>"));
        QVERIFY(archive.addFile(QStringLiteral("big.mp4"), media));
        QVERIFY(!archive.commit());
        // Both checks run while the archive and its file are alive, so the cancelled commit must
        // already have cleared away its temporary file.
        QCOMPARE(readAll(zipPath), QByteArray("OLD"));
        QCOMPARE(listTree(folder), QStringList({QStringLiteral("big.mp4"), QStringLiteral("doc.mirvale"),
                                                QStringLiteral("target")}));
    }

    void gzipRoundTripAndRefusals()
    {
        QByteArray text;
        for (int i = 0; i < 10000; ++i)
            text += "snapshot " + QByteArray::number(i) + '\n';
        const QByteArray packed = MvArchive::gzip(text);
        // The two bytes that begin each gzip stream.
        QVERIFY(packed.startsWith("\x1f\x8b"));
        QVERIFY(packed.size() < text.size() / 4);
        QByteArray out;
        // The second argument is the most bytes the output may have, and an exact fit is allowed.
        // One byte less, further down, must fail and leave the output empty.
        QVERIFY(MvArchive::gunzip(packed, text.size(), &out));
        QCOMPARE(out, text);
        // Nothing packs to a valid stream with a header and a trailer, which unpacks to nothing
        // even under a limit of 0. That differs from the last check, where the input itself is
        // empty and is refused.
        QVERIFY(MvArchive::gunzip(MvArchive::gzip({}), 0, &out));
        QVERIFY(out.isEmpty());

        QString error;
        QVERIFY(!MvArchive::gunzip(packed, text.size() - 1, &out, &error));
        QVERIFY2(error.contains(QStringLiteral("larger")), qPrintable(error));
        QVERIFY(out.isEmpty());
        // The first half still has a good header, so the error has to come from the stream ending
        // early.
        QVERIFY(!MvArchive::gunzip(packed.left(packed.size() / 2), text.size(), &out, &error));
        QVERIFY2(error.contains(QStringLiteral("truncated")), qPrintable(error));
        QVERIFY(!MvArchive::gunzip("not gzip at all", 1000, &out, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!MvArchive::gunzip({}, 1000, &out, &error));
    }
};

#include "MvTestFamily.h"
// The class with Q_OBJECT is declared in a .cpp file, so the code that moc generates for it has to
// be included at the end, after the class is complete.
MV_TEST_GUILESS_MAIN(TestMvArchive)
#include "tst_mvarchive.moc"
