/*
 * Checks how huge pages are asked of glibc's allocator, first on plain byte strings and then on a
 * running program. The first two tests feed text to functions and compare what comes back. The
 * last one starts a separate probe process in a controlled environment, then reads the file where
 * it logs its starts and the text it prints. Its expectations are built with the functions the
 * earlier tests check, and they follow the huge page mode of the machine it runs on.
 */
#include <QtTest>

#include "XMallocTuning.h"

#include <QProcess>
#include <QTemporaryDir>

// The allocator setting for huge pages: the tunables text, the system's mode, and the restart of
// a real program with it.
class TestXMallocTuning : public QObject
{
    Q_OBJECT

private slots:
    void tunables_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QByteArray() << QByteArray("glibc.malloc.hugetlb=1");
        // Entries are joined by colons, and the new one goes last.
        QTest::newRow("others kept") << QByteArray("glibc.malloc.tcache_count=7")
                                     << QByteArray("glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1");
        // The colon already there serves as the separator, so no empty entry arises between the
        // two.
        QTest::newRow("trailing colon") << QByteArray("glibc.malloc.tcache_count=7:")
                                        << QByteArray("glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1");
        // A value the user gave stays, even one that turns huge pages off.
        QTest::newRow("refused by the user") << QByteArray("glibc.malloc.hugetlb=0")
                                             << QByteArray("glibc.malloc.hugetlb=0");
        // The name is found in the middle of the list too, and its value 2 is not replaced by 1.
        QTest::newRow("set among others") << QByteArray("a.b=1:glibc.malloc.hugetlb=2:c.d=3")
                                          << QByteArray("a.b=1:glibc.malloc.hugetlb=2:c.d=3");
        // Names must match whole: hugetlbx merely begins with hugetlb, so the setting still counts
        // as missing.
        QTest::newRow("a longer name is another tunable")
            << QByteArray("glibc.malloc.hugetlbx=0")
            << QByteArray("glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1");
    }

    void tunables()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, expected);
        QCOMPARE(XMallocTuning::tunablesWithHugePages(current), expected);
    }

    void systemMode_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("onRequest");
        // The kernel lists all modes and puts brackets round the one in force; only madvise leaves
        // it to the program to ask.
        QTest::newRow("madvise") << QByteArray("always [madvise] never\n") << true;
        QTest::newRow("always") << QByteArray("[always] madvise never\n") << false;
        QTest::newRow("never") << QByteArray("always madvise [never]\n") << false;
        // Empty text stands for a mode file that could not be read, and then nothing is asked for.
        QTest::newRow("unreadable") << QByteArray() << false;
    }

    void systemMode()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, onRequest);
        QCOMPARE(XMallocTuning::hugePagesOnRequest(setting), onRequest);
    }

    // The probe program started with the tunables `before` (null: unset). It starts again once
    // with huge pages asked for when the system gives them on request and the user did not set
    // them; either way it goes on with its arguments intact and with the environment it was
    // started with, so that what it starts in turn inherits nothing.
    void restart_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("userSetting");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("other tunables") << QByteArray("glibc.malloc.tcache_count=7") << false;
        QTest::newRow("refused by the user") << QByteArray("glibc.malloc.hugetlb=0") << true;
    }

    void restart()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, userSetting);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString startsFile = dir.filePath(QStringLiteral("starts"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are cleared first, so that settings of the shell running the tests cannot
        // change the outcome.
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        env.remove(QStringLiteral("MIRVALE_TUNABLES_BEFORE"));
        // Null means the variable is not set at all, which differs from setting it to empty text.
        if (!before.isNull())
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromUtf8(before));
        QProcess probe;
        probe.setProcessEnvironment(env);
        // A blank inside an argument, an empty argument and an option would show any loss or
        // splitting when the program starts itself again.
        probe.start(QStringLiteral(MALLOC_TUNING_PROBE),
                    {startsFile, QStringLiteral("two words"), QString(), QStringLiteral("--flag=x")});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);

        const QString shown = before.isNull() ? QStringLiteral("<unset>") : QString::fromUtf8(before);
        QFile startsLog(startsFile);
        QVERIFY(startsLog.open(QIODevice::ReadOnly));
        const QStringList starts = QString::fromUtf8(startsLog.readAll()).split('\n', Qt::SkipEmptyParts);
        QFile modeFile(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        // Where the mode file is missing, as on a kernel without this feature, the test expects a
        // single start.
        const bool onRequest = modeFile.open(QIODevice::ReadOnly)
                               && XMallocTuning::hugePagesOnRequest(modeFile.readAll());
        QStringList expectedStarts{shown};
        // On a madvise system, tcache_count=7 gives two lines: the first start shows that entry
        // alone, the second shows it followed by :glibc.malloc.hugetlb=1. With hugetlb=0 set by
        // the user there is one line.
        if (onRequest && !userSetting)
            expectedStarts << QString::fromUtf8(XMallocTuning::tunablesWithHugePages(before));
        QCOMPARE(starts, expectedStarts);

        const QStringList output = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The empty argument is printed inside brackets, so its line is not dropped with the empty
        // parts of the split.
        const QStringList expectedOutput{QStringLiteral("tunables ") + shown, QStringLiteral("before <unset>"),
                                         QStringLiteral("arg [two words]"), QStringLiteral("arg []"),
                                         QStringLiteral("arg [--flag=x]")};
        QCOMPARE(output, expectedOutput);
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXMallocTuning)
#include "tst_xmalloctuning.moc"
