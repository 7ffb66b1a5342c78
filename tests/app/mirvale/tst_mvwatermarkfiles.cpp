#include "MvWatermarkFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Watermark pictures copied into the watermark folder: the picture they replace goes only when
// it is a file inside that folder, and the copy just written is never the one deleted.
class TestMvWatermarkFiles : public QObject
{
    Q_OBJECT

private:
    const QDateTime m_time{QDate(2026, 3, 4), QTime(5, 6, 7)};

private Q_SLOTS:
    void nameCarriesTimeAndSuffix()
    {
        QCOMPARE(MvWatermarkFiles::fileName(m_time, QStringLiteral("png")), QStringLiteral("watermark_20260304_050607.png"));
        QCOMPARE(MvWatermarkFiles::fileName(m_time, QString()), QStringLiteral("watermark_20260304_050607"));
    }

    // Where the previous picture lies decides whether it goes; the copy is made in every case.
    void previousGoesOnlyFromInsideTheFolder_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("older copy in the folder") << "folder/watermark_20260101_000000.png" << true;
        QTest::newRow("file outside the folder") << "outside/mine.png" << false;
        QTest::newRow("link in the folder to a file outside") << "folder/link.png" << false;
        QTest::newRow("path climbing out of the folder") << "folder/../outside/mine.png" << false;
        QTest::newRow("none stored") << "" << false;
    }

    void previousGoesOnlyFromInsideTheFolder()
    {
        QFETCH(QString, previous);
        QFETCH(bool, deleted);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("outside"))));
        QVERIFY(TestSupport::writeBytes(root.filePath(QStringLiteral("folder/watermark_20260101_000000.png")), "old"));
        QVERIFY(TestSupport::writeBytes(root.filePath(QStringLiteral("outside/mine.png")), "user's own"));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("outside/mine.png")), root.filePath(QStringLiteral("folder/link.png"))));
        QVERIFY(TestSupport::writeBytes(root.filePath(QStringLiteral("chosen.png")), "new picture"));

        const QString previousPath = previous.isEmpty() ? QString() : root.filePath(previous);
        const QString copy = MvWatermarkFiles::replace(folder, root.filePath(QStringLiteral("chosen.png")), previousPath, m_time);

        QCOMPARE(copy, folder + QStringLiteral("/watermark_20260304_050607.png"));
        QCOMPARE(TestSupport::readBytes(copy), QByteArray("new picture"));
        if (!previousPath.isEmpty())
            QCOMPARE(QFile::exists(previousPath), !deleted);
        // Whatever the stored path said, the user's file outside is never touched.
        QCOMPARE(TestSupport::readBytes(root.filePath(QStringLiteral("outside/mine.png"))), QByteArray("user's own"));
    }

    // Two choices within one second give the copy the previous picture's name: the new content
    // replaces the old one, and the file stays.
    void copyWithThePreviousNameIsKept()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString previous = folder + QStringLiteral("/watermark_20260304_050607.png");
        QVERIFY(TestSupport::writeBytes(previous, "first choice"));
        QVERIFY(TestSupport::writeBytes(root.filePath(QStringLiteral("second.png")), "second choice"));

        const QString copy = MvWatermarkFiles::replace(folder, root.filePath(QStringLiteral("second.png")), previous, m_time);

        QCOMPARE(copy, previous);
        QCOMPARE(TestSupport::readBytes(previous), QByteArray("second choice"));
    }

    // Choosing the current copy itself again keeps it.
    void choosingTheCurrentCopyKeepsIt()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString current = folder + QStringLiteral("/watermark_20260304_050607.png");
        QVERIFY(TestSupport::writeBytes(current, "picture"));

        QCOMPARE(MvWatermarkFiles::replace(folder, current, current, m_time), current);
        QCOMPARE(TestSupport::readBytes(current), QByteArray("picture"));
    }

    // A picture that cannot be copied changes nothing: the previous one stays, also when it
    // has the name the copy would have had.
    void failedCopyKeepsThePrevious_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing file") << "missing.png";
        QTest::newRow("folder") << "folder";
    }

    void failedCopyKeepsThePrevious()
    {
        QFETCH(QString, source);

        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString previous = folder + QStringLiteral("/watermark_20260304_050607.png");
        QVERIFY(TestSupport::writeBytes(previous, "current"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] watermark picture is no file")));
        QVERIFY(MvWatermarkFiles::replace(folder, root.filePath(source), previous, m_time).isEmpty());
        QCOMPARE(TestSupport::readBytes(previous), QByteArray("current"));
    }

    // The folder is made when it does not exist yet (first watermark of a new home folder).
    void missingFolderIsMade()
    {
        QTemporaryDir root;
        QVERIFY(TestSupport::writeBytes(root.filePath(QStringLiteral("chosen.jpg")), "jpeg"));
        const QString folder = root.filePath(QStringLiteral("home/watermark"));

        const QString copy = MvWatermarkFiles::replace(folder, root.filePath(QStringLiteral("chosen.jpg")), QString(), m_time);

        QCOMPARE(copy, folder + QStringLiteral("/watermark_20260304_050607.jpg"));
        QCOMPARE(TestSupport::readBytes(copy), QByteArray("jpeg"));
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestMvWatermarkFiles)

#include "tst_mvwatermarkfiles.moc"
