#include <QtTest>

#include "XEnvironment.h"

#include <QSysInfo>
#include <QTemporaryDir>

// Environment options: the built-in file, files loaded on top, typed reads and the variant
// lookups (choice and device choice).
class TestXEnvironment : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("KelboTest"));
    }

    void readsBuiltInOptionsAndVersion()
    {
        QCOMPARE(XEnvironment::appName(), QStringLiteral("KelboTest"));
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.plain")).toString(),
                 QStringLiteral("from-builtin"));
        QCOMPARE(XEnvironment::versionName(), QStringLiteral("6.1.2"));
        QCOMPARE(XEnvironment::versionCode(), 612);
    }

    void typedRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("false text is bool false") << "false" << QVariant(true) << QVariant(false);
        QTest::newRow("FALSE text is bool false") << "FALSE" << QVariant(true) << QVariant(false);
        QTest::newRow("zero is bool false") << "0" << QVariant(true) << QVariant(false);
        QTest::newRow("empty is bool false") << "" << QVariant(true) << QVariant(false);
        QTest::newRow("true text is bool true") << "true" << QVariant(false) << QVariant(true);
        QTest::newRow("int") << "42" << QVariant(0) << QVariant(42);
        QTest::newRow("int with blanks") << " 12 " << QVariant(0) << QVariant(12);
        QTest::newRow("int not a number keeps default") << "abc" << QVariant(7) << QVariant(7);
        QTest::newRow("qint64 beyond int") << "10485760000" << QVariant(qint64(0))
                                           << QVariant(qint64(10485760000LL));
        QTest::newRow("double") << "3.5" << QVariant(0.0) << QVariant(3.5);
        QTest::newRow("string stays text") << "012" << QVariant(QString()) << QVariant(QStringLiteral("012"));
        QTest::newRow("no default gives text") << "12" << QVariant() << QVariant(QStringLiteral("12"));
    }

    void typedRead()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("typed.") + QString::fromLatin1(QTest::currentDataTag());
        XEnvironment::setVar(key, text);
        const QVariant value = XEnvironment::var(key, def);
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }

    void absentKeyGivesDefault()
    {
        QCOMPARE(XEnvironment::var(QStringLiteral("no.such.key"), 5), QVariant(5));
        QVERIFY(!XEnvironment::var(QStringLiteral("no.such.key")).isValid());
    }

    void varChoice_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("staging variant") << "staging" << "https://staging.example.org";
        QTest::newRow("test variant") << "test" << "https://test.example.org";
        QTest::newRow("unknown location falls back") << "cn" << "https://example.org";
        QTest::newRow("no location falls back") << "" << "https://example.org";
    }

    void varChoice()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        XEnvironment::setVar(QStringLiteral("server.location"),
                             location.isEmpty() ? QVariant() : QVariant(location));
        QCOMPARE(XEnvironment::varChoice(QStringLiteral("server.url"),
                                         QStringLiteral("server.location")).toString(),
                 expected);
        XEnvironment::setVar(QStringLiteral("server.location"), QStringLiteral("staging"));
    }

    // Each row defines the forms from "firstDefined" on (in lookup order) and expects that form.
    void varDeviceChoiceOrder_data()
    {
        const QString arch = QSysInfo::buildCpuArchitecture();
        const QString hostArch = QSysInfo::currentCpuArchitecture();
        const QStringList forms{
            QStringLiteral("Acme.IFP-65"), QStringLiteral("rk3588"),
            QStringLiteral("linux.") + arch, QStringLiteral("linux.host-") + hostArch,
            QStringLiteral("linux"), QString()};
        QTest::addColumn<QStringList>("defined");
        QTest::addColumn<QString>("expected");
        const char *names[] = {"manufacturer.model", "soc", "platform.arch", "platform.host-arch",
                               "platform", "plain"};
        for (int first = 0; first < forms.size(); ++first)
            QTest::newRow(names[first]) << forms.mid(first) << forms.at(first);
    }

    void varDeviceChoiceOrder()
    {
        QFETCH(QStringList, defined);
        QFETCH(QString, expected);
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("IFP-65"));
        const QString key = QStringLiteral("feature.") + QString::fromLatin1(QTest::currentDataTag());
        for (const QString &suffix : defined) {
            const QString full = suffix.isEmpty() ? key : key + QLatin1Char('.') + suffix;
            XEnvironment::setVar(full, suffix.isEmpty() ? QStringLiteral("<plain>") : suffix);
        }
        const QString value = XEnvironment::varDeviceChoice(key).toString();
        QCOMPARE(value, expected.isEmpty() ? QStringLiteral("<plain>") : expected);
        XEnvironment::setDeviceIdentity({}, {});
    }

    void varDeviceChoiceSkipsSocOfUnknownModel()
    {
        // A model missing from the device table has no chipset: its soc row must not apply.
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("Other-1"));
        XEnvironment::setVar(QStringLiteral("socless.rk3588"), QStringLiteral("soc"));
        XEnvironment::setVar(QStringLiteral("socless"), QStringLiteral("plain"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("socless")).toString(),
                 QStringLiteral("plain"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("socless.absent"), 3), QVariant(3));
        XEnvironment::setDeviceIdentity({}, {});
    }

    void varDeviceChoiceTypedDefault()
    {
        XEnvironment::setVar(QStringLiteral("using.thing"), QStringLiteral("true"));
        XEnvironment::setVar(QStringLiteral("using.thing.linux"), QStringLiteral("false"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("using.thing"), true), QVariant(false));
    }

    void loadVarsOverrides()
    {
        const QString file = writeFile(QStringLiteral("override.env"),
            "<environment>\n"
            "  <option key=\"builtin.overridden\">from-file</option>\n"
            "  <option key=\"file.only\">  padded  </option>\n"
            "  <device model=\"Board-9\" soc=\"mt9669\"/>\n"
            "</environment>\n");
        QVERIFY(XEnvironment::loadVars(file));
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.overridden")).toString(),
                 QStringLiteral("from-file"));
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.plain")).toString(),
                 QStringLiteral("from-builtin"));
        QCOMPARE(XEnvironment::var(QStringLiteral("file.only")).toString(), QStringLiteral("padded"));

        // The device table of a loaded file takes part in device choices.
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("Board-9"));
        XEnvironment::setVar(QStringLiteral("board.mt9669"), QStringLiteral("chip"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("board")).toString(),
                 QStringLiteral("chip"));
        XEnvironment::setDeviceIdentity({}, {});
    }

    void loadVarsRejectsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("key=value\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("wrong root") << QByteArray("<options><option key=\"guard\">bad</option></options>");
        QTest::newRow("option without key")
            << QByteArray("<environment><option key=\"guard\">bad</option><option>x</option></environment>");
        QTest::newRow("unterminated")
            << QByteArray("<environment><option key=\"guard\">bad</option><option key=\"y\">");
        QTest::newRow("missing file") << QByteArray("<missing>");
    }

    void loadVarsRejectsBadFiles()
    {
        QFETCH(QByteArray, content);
        XEnvironment::setVar(QStringLiteral("guard"), QStringLiteral("kept"));
        const QString path = content == "<missing>"
            ? m_dir.filePath(QStringLiteral("does-not-exist.env"))
            : writeFile(QStringLiteral("bad.env"), content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        QVERIFY(!XEnvironment::loadVars(path));
        // Options read before the fault in the same file are not applied either.
        QCOMPARE(XEnvironment::var(QStringLiteral("guard")).toString(), QStringLiteral("kept"));
        QVERIFY(!XEnvironment::hasVar(QStringLiteral("y")));
    }

    void homeDirPath_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("usesVariable");
        QTest::newRow("variable names the folder") << "home-a/nested" << true;
        QTest::newRow("root is refused") << "/" << false;
        QTest::newRow("blank is ignored") << "  " << false;
    }

    void homeDirPath()
    {
        QFETCH(QString, variable);
        QFETCH(bool, usesVariable);
        const QString value = variable.startsWith(QLatin1Char('h')) ? m_dir.filePath(variable) : variable;
        qputenv("MIRVALE_HOME", value.toUtf8());
        const QString home = XEnvironment::homeDirPath();
        qunsetenv("MIRVALE_HOME");
        QVERIFY(!home.isEmpty());
        QVERIFY(!QDir(home).isRoot());
        QVERIFY(QDir(home).exists());
        QCOMPARE(home == QDir::cleanPath(value), usesVariable);
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXEnvironment)
#include "tst_xenvironment.moc"
