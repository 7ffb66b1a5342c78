// The stored custom colour list across program starts: each step runs in a new process (the
// settings store caches within one), which loads the real colour panel.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The steps share nothing but the folder in m_home: each call of probe() starts a process that
// finds what the earlier ones stored there, and init() empties the settings between tests.
class TestColorStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // Runs the probe with the arguments; its report, or an empty object on failure.
    QJsonObject probe(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt on Linux keeps user settings below this folder, so the probe neither reads nor
        // changes those of the person running the test.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("MIRVALE_HOME"), m_home.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(COLORLISTPROBE), arguments);
        // Also false when the program could not be started. The exit status is checked apart from
        // the code, since a crash leaves no meaningful exit code.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning().noquote() << "probe" << arguments << "failed:" << process.readAllStandardError();
            return {};
        }
        // Only the last line is parsed, so other output before the report does no harm. split()
        // returns at least one element, so last() is valid even without output, and the result is
        // then an empty object.
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }

    // A missing key or a value that is no array gives an empty list.
    static QStringList strings(const QJsonValue &value)
    {
        QStringList list;
        for (const QJsonValue &entry : value.toArray())
            list << entry.toString();
        return list;
    }

    // Compact, so the array is passed as one argument without line breaks, such as ["#8241ff"].
    static QString json(const QStringList &list)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_home.isValid());
        // Runs before each test function and each data row, so every one starts without stored
        // colours.
        QDir(m_home.filePath(QStringLiteral("config"))).removeRecursively();
    }

    void storedListReadByANewProcess_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("one colour") << QStringList{"#8241ff"} << QStringList{"#8241ff"};
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty << QStringLiteral("#10%1").arg(i, 4, 16, QLatin1Char('0'));
        // The panel shows at most 24 colours and keeps the first ones. The entries run from
        // "#100000" to "#10001d" (29 in hexadecimal); the last one kept is "#100017" (23).
        QTest::newRow("thirty colours") << thirty << thirty.mid(0, 24);
        // Entries that are no colour are dropped, among them the five digits of "#12345". The rest
        // keep their order and come back in lower case.
        QTest::newRow("unreadable entries")
            << QStringList{"#zzzzzz", "", "not a colour", "#00AAEE", "#12345", "#8241ff"}
            << QStringList{"#00aaee", "#8241ff"};
    }

    void storedListReadByANewProcess()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        // A failed probe returns an empty object, so this stops the test before it reads a list
        // that was not written.
        QVERIFY(!probe({QStringLiteral("write"), json(stored)}).isEmpty());
        const QJsonObject read = probe({QStringLiteral("read")});
        QCOMPARE(strings(read.value(QStringLiteral("list"))), shown);
        QStringList model = shown;
        // The add cell follows the colours only while there is room: one colour gives two model
        // entries, 24 colours give 24.
        if (model.size() < 24)
            model << QStringLiteral("AddNew");
        QCOMPARE(strings(read.value(QStringLiteral("model"))), model);
    }

    // The last colour deleted leaves an empty list, which a new process reads as no colours.
    void emptiedListReadByANewProcess()
    {
        QCOMPARE(strings(probe({QStringLiteral("add"), QStringLiteral("#8241ff")}).value(QStringLiteral("list"))),
                 QStringList{"#8241ff"});
        // The argument is the index of the entry, here the only one.
        QCOMPARE(strings(probe({QStringLiteral("delete"), QStringLiteral("0")}).value(QStringLiteral("list"))),
                 QStringList{});
        const QJsonObject read = probe({QStringLiteral("read")});
        QCOMPARE(strings(read.value(QStringLiteral("list"))), QStringList{});
        // The add cell also proves that a report arrived, as a failed probe would give an empty
        // model.
        QCOMPARE(strings(read.value(QStringLiteral("model"))), QStringList{"AddNew"});
    }

    // Colours added in two program runs are both kept.
    void addsOfTwoRunsAccumulate()
    {
        probe({QStringLiteral("add"), QStringLiteral("#111111")});
        probe({QStringLiteral("add"), QStringLiteral("#222222")});
        // The second run has to load the first colour before it stores its own, and new colours go
        // to the end.
        QCOMPARE(strings(probe({QStringLiteral("read")}).value(QStringLiteral("list"))),
                 (QStringList{"#111111", "#222222"}));
    }
};

// No GUI application is needed here, as the panel lives in the probe's processes.
QTEST_GUILESS_MAIN(TestColorStore)
#include "tst_colorstore.moc"
