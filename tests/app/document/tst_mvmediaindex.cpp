/*
 * Looks up media names in any letter case against a folder tree of real files and symbolic links.
 * The tree is built once under a temporary root; each data row then asks a fresh index for one
 * name and compares the answer with the spelling on disk. The tree is shared by the tests, and the
 * folder-switching test adds a file to it, so a row that expects a name to be missing must not use
 * that file's name.
 */
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "MvMediaIndex.h"

// Media names looked up in a real data folder without regard to letter case.
class TestMvMediaIndex : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_base;

    // Makes the parent folders first, because opening a QFile does not create them. The file's
    // content is its own relative name, which gives the write something to count.
    bool touch(const QString &name)
    {
        const QString path = m_base + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_base = m_root.filePath(QStringLiteral("doc.dir"));
        // The three spellings of "twin" need a file system that tells letter case apart; on one
        // that folds case they would be one file and the ambiguous rows would fail.
        for (const char *name : {"images/photo.png", "images/Twin.png", "images/twin.png",
                                 "images/TWIN.PNG", "Videos/Clip.MP4", "audios/sub/Song.mp3"})
            QVERIFY(touch(QString::fromLatin1(name)));
        QDir().mkpath(m_root.filePath(QStringLiteral("outside")));
        // The file exists, so an empty answer for it means the path was refused and not that
        // nothing was there.
        QFile secret(m_root.filePath(QStringLiteral("outside/secret.png")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(m_root.filePath(QStringLiteral("outside")),
                            m_base + QStringLiteral("/images/Escape")));
        // Links that stay inside are found as any entry; a file link that leaves is not.
        QVERIFY(QFile::link(m_base + QStringLiteral("/images/photo.png"),
                            m_base + QStringLiteral("/images/Alias.png")));
        QVERIFY(QFile::link(m_base + QStringLiteral("/audios"), m_base + QStringLiteral("/Sounds")));
        QVERIFY(QFile::link(m_root.filePath(QStringLiteral("outside/secret.png")),
                            m_base + QStringLiteral("/images/Leak.png")));
    }

    void find_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found"); // relative to the base; empty: not found
        QTest::newRow("exact") << "images/photo.png" << "images/photo.png";
        QTest::newRow("case-only-file") << "images/PHOTO.png" << "images/photo.png";
        QTest::newRow("case-only-folders") << "VIDEOS/clip.mp4" << "Videos/Clip.MP4";
        QTest::newRow("case-only-nested") << "Audios/SUB/song.MP3" << "audios/sub/Song.mp3";
        // Several entries fold alike: an exact one wins, else the first in code-point order.
        QTest::newRow("ambiguous-exact-twin") << "images/twin.png" << "images/twin.png";
        QTest::newRow("ambiguous-exact-upper") << "images/TWIN.PNG" << "images/TWIN.PNG";
        // 'T' (0x54) comes before 't' and 'W' (0x57) before 'w' (0x77), so TWIN.PNG precedes
        // Twin.png and twin.png.
        QTest::newRow("ambiguous-case-only") << "images/tWiN.pNg" << "images/TWIN.PNG";
        QTest::newRow("missing") << "images/nothing.png" << "";
        QTest::newRow("missing-folder") << "slides/photo.png" << "";
        QTest::newRow("parent") << "../outside/secret.png" << "";
        QTest::newRow("link-leaving-the-folder") << "images/escape/secret.png" << "";
        QTest::newRow("link-exact-case") << "images/Escape/secret.png" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("folder") << "IMAGES" << "images";
        QTest::newRow("file-link-inside") << "images/alias.PNG" << "images/Alias.png";
        QTest::newRow("folder-link-inside") << "sounds/Sub/SONG.mp3" << "Sounds/sub/Song.mp3";
        QTest::newRow("file-link-leaving") << "images/leak.png" << "";
        QTest::newRow("file-link-leaving-exact") << "images/Leak.png" << "";
    }

    void find()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        MvMediaIndex index;
        index.reset(m_base);
        // Starts as true so that a lookup that finds nothing has to clear it to pass the
        // comparison below.
        bool isFile = true;
        const QString path = index.find(name, &isFile);
        QCOMPARE(path, found.isEmpty() ? QString() : m_base + QLatin1Char('/') + found);
        QCOMPARE(isFile, !path.isEmpty() && QFileInfo(path).isFile());
        // Asked again, the index answers the same.
        QCOMPARE(index.find(name), path);
    }

    // One index follows the folder it was reset to, not the one it listed before.
    void resetForAnotherFolder()
    {
        MvMediaIndex index;
        index.reset(m_base);
        QVERIFY(!index.find(QStringLiteral("IMAGES/PHOTO.PNG")).isEmpty());
        const QString other = m_root.filePath(QStringLiteral("other.dir"));
        QVERIFY(QDir().mkpath(other + QStringLiteral("/images")));
        // The new folder has an empty "images", so a hit here could come only from the earlier
        // listing.
        index.reset(other);
        QCOMPARE(index.find(QStringLiteral("IMAGES/PHOTO.PNG")), QString());
        // Written after the index first listed this folder: the second reset must lead to a new
        // listing, not back to the old one.
        QVERIFY(touch(QStringLiteral("images/late.png")));
        index.reset(m_base);
        QCOMPARE(index.find(QStringLiteral("Images/LATE.png")), m_base + QStringLiteral("/images/late.png"));
    }
};

#include "MvTestFamily.h"
MV_TEST_APPLESS_MAIN(TestMvMediaIndex)
#include "tst_mvmediaindex.moc"
